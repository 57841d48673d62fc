// The ways out of the panel, in a real process: Exit(), exit() called from
// elsewhere (as the windowing system does when the display goes), SIGINT,
// SIGTERM and the end of the event loop each stop the threads exactly once
// before the process ends with its status; a second signal that a hung
// event loop cannot take ends it anyway.
#include <QProcess>
#include <QtTest>

#include <csignal>

class TstPanelShutdown : public QObject {
    Q_OBJECT

private slots:
    void waysOut_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("killed");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("stops");
        QTest::newRow("Exit") << "Exit" << false << 3 << 1;
        QTest::newRow("exit() from elsewhere") << "exit" << false << 4 << 1;
        QTest::newRow("SIGINT") << "SIGINT" << false << 0 << 1;
        QTest::newRow("SIGTERM") << "SIGTERM" << false << 0 << 1;
        QTest::newRow("SIGTERM before the application exists") << "SIGTERM at start" << false << 0 << 1;
        QTest::newRow("event loop ends") << "quit" << false << 5 << 1;
        QTest::newRow("second signal, hung event loop") << "hung" << true << int(SIGTERM) << 0;
    }
    void waysOut()
    {
        QFETCH(QString, mode);
        QFETCH(bool, killed);
        QFETCH(int, status);
        QFETCH(int, stops);
        QProcess p;
        p.start(SHUTDOWNPROBE, {mode});
        QVERIFY(p.waitForStarted(10000));
        QVERIFY(p.waitForFinished(30000));
        const QByteArray out = p.readAllStandardOutput();
        QVERIFY2(out.startsWith("running\n"), out.constData());
        QCOMPARE(out.count("threads stopped\n"), stops);
        QCOMPARE(p.exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
    }
};

QTEST_GUILESS_MAIN(TstPanelShutdown)
#include "tst_panelshutdown.moc"
