// An NG that comes while a command waits in a dialog: with passwords in use
// the command asks for a login, the cycle goes on in the login's event loop
// and raises the NG alarm behind it. When the operator logs in, the alarm
// must be what the screen shows: the editor on the live image with the
// re-check, the views tiled, the mould and the alarm held, the run state
// "stopped" in the titles and on the start/stop button alike; and the alarm
// still ends the ordinary way.
#include "cyclefixture.h"
#include "colorbutton.h"
#include "drawroiwidget.h"
#include "edit.h"
#include "indexbutton.h"
#include "numberinput.h"
#include "panelstyle.h"
#include "passwordbox.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QtTest>

using namespace panel;

namespace {

constexpr int kClamp = 0x001;
constexpr int kAlarm = 0x004;

} // namespace

class TstAlarmBehindDialog : public QObject, public CycleWindowFixture {
    Q_OBJECT

    // Mould stage only, inspected as soon as the mould opens; no re-detection;
    // passwords in use and nobody logged in.
    void configure()
    {
        WizardPara& p = *gpWPara;
        p.isProductDetect = 0;
        p.trigInDelay[1] = 0;
        p.reCheckNum = 0;
        p.inConfirmTime = 0;
        p.noInputTime = 0;
        p.isOutPulse = 0;
        p.isPswUsed = 1;
        w->accessLevel = AccessLevel::None;
        startDetecting();
    }

    // What the operator must see while the alarm holds.
    void verifyAlarmShown(const char* where)
    {
        const QByteArray at(where);
        QVERIFY2(w->screenState == ScreenState::Alarm, at + ": screen state " + QByteArray::number(w->screenState));
        QVERIFY2(w->runState == RunState::Stopped, at + ": run state " + QByteArray::number(w->runState));
        QVERIFY2(outputs() == (kClamp | kAlarm), at + ": word " + QByteArray::number(outputs(), 16));
        QVERIFY2(w->drawROIWidget->isVisibleTo(w), at);
        QVERIFY2(w->drawROIWidget->btnReCheck->isVisibleTo(w->drawROIWidget), at);
        QVERIFY2(!w->drawROIWidget->btnReturn->isVisibleTo(w->drawROIWidget), at);
        QVERIFY2(gSource == EditorSource::Live, at + ": source " + QByteArray::number(gSource));
        QVERIFY2(w->showCamera == numCamera, at);
        QVERIFY2(!w->cammerWidget[1]->detectOK, at);
        QVERIFY2(!w->indexButton->isVisibleTo(w), at);
        QVERIFY2(!w->wizardParaWidget->isVisibleTo(w), at);
        QVERIFY2(w->indexButton->startStopText() == "Start Detection", at + ": " + w->indexButton->startStopText().toUtf8());
    }

private slots:
    void initTestCase() { initProcess(); }
    void init()
    {
        start();
        if (!QTest::currentTestFailed())
            configure();
    }
    void cleanup() { stop(); }

    void ngWhileLoginIsOpen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("adjust area (the region editor)") << "adjust";
        QTest::newRow("system parameters") << "parameters";
        QTest::newRow("resample") << "resample";
        QTest::newRow("stop detection") << "stop";
    }
    void ngWhileLoginIsOpen()
    {
        QFETCH(QString, command);
        QCOMPARE(outputs(), 0);
        QCOMPARE(w->indexButton->startStopText(), QString("Stop Detection"));

        // The login box: the mould opens and camera 2 sees a part while it is
        // up; once the alarm holds, the operator logs in. Any further box is
        // counted and answered YES.
        int phase = 0;
        int otherBoxes = 0;
        QElapsedTimer clock;
        clock.start();
        QTimer operatorHand;
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (phase == 0 && modal == gpPasswordBox) {
                ngMask = 1 << 1;
                setInputs(0x001);
                w->Run();
                phase = 1;
            } else if (phase == 1 && (w->screenState == ScreenState::Alarm || clock.elapsed() > 10000)) {
                auto* login = static_cast<PasswordBox*>(gpPasswordBox);
                login->passwordEdit->setText(PasswordBox::datedCode(PasswordBox::clock()));
                login->accept();
                phase = 2;
            } else if (phase == 2 && modal) {
                ++otherBoxes;
                if (auto* box = qobject_cast<QDialog*>(modal))
                    box->accept();
            }
        });
        operatorHand.start(10);
        if (command == "adjust")
            w->SlotAdjustArea();
        else if (command == "parameters")
            w->SlotSystemPara();
        else if (command == "resample")
            w->SlotReTrain();
        else
            w->SlotStartStop();
        QCOMPARE(phase, 2);
        QCOMPARE(w->accessLevel, AccessLevel::Administrator);
        QCoreApplication::processEvents();
        operatorHand.stop();
        QCOMPARE(otherBoxes, 0);
        verifyAlarmShown("after the login");
        QCOMPARE(gFromTrain, 0);

        // Later passes change nothing while the door stays shut.
        w->Run();
        verifyAlarmShown("a pass later");

        // The door opens and shuts: the re-check finds the part gone and
        // lifts the alarm; detection runs again and the captions say so.
        ngMask = 0;
        setInputs(0x002);
        w->Run();
        QCOMPARE(w->runState, RunState::Detecting);
        QVERIFY(w->screenState != ScreenState::Alarm);
        QCOMPARE(outputs(), 0);
        QVERIFY(!w->drawROIWidget->isVisibleTo(w));
        QVERIFY(w->indexButton->isVisibleTo(w));
        QCOMPARE(w->indexButton->startStopText(), QString("Stop Detection"));
    }

    // The resample question is confirmed after an NG alarm came behind it:
    // the alarm keeps the screen and nothing is resampled, and the operator
    // is told so instead of the yes being lost without a word.
    void resampleConfirmedBehindAnAlarmIsTold()
    {
        w->accessLevel = AccessLevel::Administrator;
        bool asked = false;
        QTimer operatorHand;
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!question || question != gpChooseBox)
                return;
            if (!asked) {
                asked = true;
                ngMask = 1 << 1;
                setInputs(0x001);
                w->Run();
            } else if (w->screenState == ScreenState::Alarm) {
                question->done(1);
            }
        });
        operatorHand.start(10);
        w->SlotReTrain();
        operatorHand.stop();
        QVERIFY(asked);
        verifyAlarmShown("after the yes");
        QCOMPARE(gFromTrain, 0);
        QVERIFY(gpWarnBox->isVisible());
        QCOMPARE(gpWarnBox->text(), PanelStyle::message(Msg::ResamplingTemplate) + "\n" + PanelStyle::message(Msg::Cancel));
        for (int s = 0; s < gDNum; ++s)
            QVERIFY(!w->cammerWidget[0]->sampleWanted[s]);
    }

    // The alarm taken by itself (no dialog): the button bar that comes back
    // after it offers what the run state allows, on every way out.
    void captionFollowsTheRunState()
    {
        ngMask = 1 << 0;
        setInputs(0x001);
        w->Run();
        QTRY_COMPARE_WITH_TIMEOUT(w->screenState, ScreenState::Alarm, 10000);
        QCOMPARE(w->indexButton->startStopText(), QString("Start Detection"));
        w->indexButton->show();
        QCOMPARE(w->indexButton->startStopText(), QString("Start Detection"));
        w->StartDetect();
        QCOMPARE(w->indexButton->startStopText(), QString("Stop Detection"));
    }
};

QTEST_MAIN(TstAlarmBehindDialog)
#include "tst_alarmbehinddialog.moc"
