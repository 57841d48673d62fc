// Writes that fail again and again, from the GUI thread and from a writer
// thread: the log names each thing that could not be stored once, and the
// operator is told once, on the application's thread.
#include "logcapture.h"
#include "storagewarning.h"

#include <QThread>
#include <QtTest>

class TstStorageWarning : public QObject {
    Q_OBJECT
    LogCapture log;

private slots:
    void init()
    {
        StorageWarning::reset();
        log.start();
    }
    void cleanup()
    {
        log.stop();
        StorageWarning::setNotifier(nullptr);
    }

    void toldOnceLoggedOncePerThing()
    {
        int told = 0;
        QThread* toldOn = nullptr;
        StorageWarning::setNotifier([&] {
            ++told;
            toldOn = QThread::currentThread();
        });
        QThread* writer = QThread::create([] {
            for (int i = 0; i < 50; ++i)
                StorageWarning::report("counters in count.txt");
        });
        writer->start();
        for (int i = 0; i < 50; ++i) {
            StorageWarning::report("operation record in RECORD.db");
            StorageWarning::report("result statistics in ResStatistics.db");
        }
        QVERIFY(writer->wait(10000));
        delete writer;
        QVERIFY(StorageWarning::told());

        // The box is shown from the event loop, never from the writer.
        QTRY_COMPARE_WITH_TIMEOUT(told, 1, 5000);
        QCOMPARE(toldOn, QThread::currentThread());
        QCoreApplication::processEvents();
        QCOMPARE(told, 1);

        const QStringList l = LogCapture::texts(QString());
        QCOMPARE(l.size(), 3);
        for (const char* what :
             {"counters in count.txt", "operation record in RECORD.db", "result statistics in ResStatistics.db"})
            QCOMPARE(l.filter(what).size(), 1);
        QVERIFY2(l.filter("cannot store:").size() == 3, qPrintable(l.join('\n')));
    }

    // The log says what becomes of the data: kept and written later, or lost.
    void saysWhatBecomesOfIt_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("said");
        QTest::newRow("kept in memory") << true << "; it is kept in memory and written once storing works again";
        QTest::newRow("lost") << false << "; it is lost until storing works again";
    }
    void saysWhatBecomesOfIt()
    {
        QFETCH(bool, kept);
        QFETCH(QString, said);
        StorageWarning::report("result statistics in ResStatistics.db", kept);
        QCOMPARE(LogCapture::texts(QString()).size(), 1);
        QVERIFY2(LogCapture::texts(QString()).first().endsWith(said), qPrintable(LogCapture::texts(QString()).first()));
    }

    // Without a way to tell the operator (before the windows exist) the log
    // still says what failed.
    void withoutNotifierOnlyLogs()
    {
        StorageWarning::report("counters in count.txt");
        QCOMPARE(LogCapture::texts(QString()).size(), 1);
        QVERIFY(LogCapture::texts(QString()).first().contains("cannot store: counters in count.txt"));
    }
};

QTEST_GUILESS_MAIN(TstStorageWarning)
#include "tst_storagewarning.moc"
