// What the operator is told of a running IO board: lost when it falls
// silent, in every language (never the start-up's "IO initialization
// failed!"), and the notice withdrawn when the board answers again.
#include "ioboardnotice.h"
#include "iothread.h"
#include "main.h"
#include "messagetable.h"
#include "panelstyle.h"
#include "shots.h"
#include "warnbox.h"

#include <QtTest>

// Each slot runs once per data row, with init and cleanup around it, against the global gpWarnBox
// and language gLan.
class TstIOBoardNotice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fillMessageTable(); }
    void init()
    {
        // A fresh box per row, so one row's visibility and text never carry into the next.
        gpWarnBox = new WarnBox(nullptr);
    }
    void cleanup()
    {
        delete gpWarnBox;
        gpWarnBox = nullptr;
        // texts sets gLan per row; it goes back to 1, the language of the English rows.
        gLan = 1;
    }

    void texts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("health");
        QTest::addColumn<QString>("says");
        // Each row pairs a gLan index with a health code and a fragment the notice text must
        // contain.
        QTest::newRow("zh-CN lost") << 0 << int(IOThread::kBoardSilent) << "丢失";
        QTest::newRow("en lost") << 1 << int(IOThread::kBoardSilent) << "The IO board is lost";
        QTest::newRow("zh-TW lost") << 2 << int(IOThread::kBoardSilent) << "遺失";
        QTest::newRow("ja lost") << 3 << int(IOThread::kBoardSilent) << "接続が切れました";
        QTest::newRow("en ignores") << 1 << int(IOThread::kBoardIgnoresOutputs) << "does not take the outputs";
        QTest::newRow("ja ignores") << 3 << int(IOThread::kBoardIgnoresOutputs) << "受け付けません";
    }
    void texts()
    {
        QFETCH(int, language);
        QFETCH(int, health);
        QFETCH(QString, says);
        gLan = language;
        const QString t = IOBoardNotice::text(health);
        QVERIFY2(t.contains(says), qPrintable(t));
        QVERIFY(t != PanelStyle::message(Msg::IOInitializationFailed));
        QVERIFY(!t.contains("initialization"));
        // A board that answers has no notice text at all.
        QVERIFY(IOBoardNotice::text(IOThread::kBoardAnswers).isEmpty());
        IOBoardNotice::tell(health);
        QVERIFY(gpWarnBox->isVisible());
        // The file name carries both numbers, e.g. language 3 gives a name ending in "-lan3".
        panel::saveShot(gpWarnBox, QString("ioboard-health%1-lan%2").arg(health).arg(language));
    }

    void toldAndWithdrawn_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("otherTextSince");
        QTest::newRow("silent, answers again") << int(IOThread::kBoardSilent) << false;
        QTest::newRow("ignores outputs, sound again") << int(IOThread::kBoardIgnoresOutputs) << false;
        // Here another notice replaces the box's text before the board answers again.
        QTest::newRow("another notice since") << int(IOThread::kBoardSilent) << true;
    }
    void toldAndWithdrawn()
    {
        QFETCH(int, fault);
        QFETCH(bool, otherTextSince);
        IOBoardNotice::tell(fault);
        QVERIFY(gpWarnBox->isVisible());
        QCOMPARE(gpWarnBox->text(), IOBoardNotice::text(fault));
        if (otherTextSince)
            gpWarnBox->setText("Camera 2 lost");
        // The answer hides the box only while it still shows the board's notice, so visibility
        // must equal otherTextSince.
        IOBoardNotice::tell(IOThread::kBoardAnswers);
        QCOMPARE(gpWarnBox->isVisible(), otherTextSince);
    }
};

// QTEST_MAIN creates the application object the WarnBox widget needs.
QTEST_MAIN(TstIOBoardNotice)
#include "tst_ioboardnotice.moc"
