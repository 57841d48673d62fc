// The detection cycle driven pass by pass and tick by tick: which inputs
// start what, and the output word at every step, in every machine mode.
#include "cyclefixture.h"
#include "drawroiwidget.h"
#include "indexbutton.h"
#include "logcapture.h"
#include "warnbox.h"
#include "network.h"
#include "paneldevices.h"
#include "panelclock.h"
#include "resstatisticsparam.h"
#include "resultimagecomposer.h"
#include "resultimagehandover.h"
#include "savefialimagethread.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace panel;

namespace {

// Settings of a row: "name=value" separated by blanks.
void applySettings(WizardPara& p, const QString& text)
{
    // Each name a row may use, mapped to the field of the live record it sets. D0 to D3 reach
    // trigInDelay[0] to [3], and alarmPolarity reaches outPolarity[2]. A name missing here fails
    // the row.
    const QMap<QString, int32_t*> fields{
        {"machineMode", &p.machineMode},       {"subMode", &p.subMode},
        {"isSemiAuto", &p.isSemiAuto},         {"isProductDetect", &p.isProductDetect},
        {"isOutPulse", &p.isOutPulse},         {"isThimblePulse", &p.isThimblePulse},
        {"reCheckNum", &p.reCheckNum},         {"preCutTime", &p.preCutTime},
        {"closeReHold", &p.closeReHold},       {"thimbleReHold", &p.thimbleReHold},
        {"isCutCloseTimed", &p.isCutCloseTimed}, {"isCutThimbleTimed", &p.isCutThimbleTimed},
        {"isDoorTrigger", &p.isDoorTrigger},   {"isCutThimbleOnClamp", &p.isCutThimbleOnClamp},
        {"isNoThimbleInProduct", &p.isNoThimbleInProduct}, {"isCutCloseOnAlarm", &p.isCutCloseOnAlarm},
        {"isCutThimbleOnAlarm", &p.isCutThimbleOnAlarm}, {"inConfirmTime", &p.inConfirmTime},
        {"D0", &p.trigInDelay[0]},             {"D1", &p.trigInDelay[1]},
        {"D2", &p.trigInDelay[2]},             {"D3", &p.trigInDelay[3]},
        {"picNumOK", &p.picNumOK},             {"picNumNG", &p.picNumNG},
        {"isAutoUpdateTemp", &p.isAutoUpdateTemp}, {"noInputTime", &p.noInputTime},
        {"alarmPolarity", &p.outPolarity[2]},
    };
    // Pairs are split on blanks and then on '=': "D1=20" sets trigInDelay[1] to 20. toInt gives 0
    // for a value that is not a number, so "D1=x" sets 0 without failing.
    for (const QString& kv : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = kv.split('=');
        // A pair without exactly one '=', or with a name outside the map, fails the test and shows
        // the pair as the message.
        QVERIFY2(parts.size() == 2 && fields.contains(parts[0]), qPrintable(kv));
        *fields[parts[0]] = parts[1].toInt();
    }
}

} // namespace

// Drives the main window's detection cycle by hand. Inputs are set through the fixture and
// followed by a Run pass, stage delays are ticked by calling TimerUp rather than waiting on real
// timers, and cameras are steered through FakeCamera. Each outcome is read back as the output
// word, the run and screen states, the judge calls and the network reports.
class TstDetectCycle : public QObject, public CycleWindowFixture {
    Q_OBJECT

    int inputs = 0;
    // Rounds the last driveStage took to inspect its stage, checked by "ticks=". It is reset at
    // each driveStage, so a stage whose delay was not counting leaves 0.
    int lastTicks = 0;
    // Holds the result flag of each detectonceinfo report in the order sent. init fills it through
    // its connection and clears it, so "reports=" sees only this test's reports.
    QList<bool> reports; // sndDetectOnceInfo

    // Settings on the live record, then the stage layout derived as a load would.
    void configure(const QString& settings)
    {
        // Fields a row does not name are first put back to fixed values, so they do not carry over
        // from an earlier row: every polarity 0, delays 10/20/10/20, no confirmation time, no
        // watchdog and five pictures kept each way. The row's own settings then go on top.
        WizardPara& p = *gpWPara;
        for (int& polarity : p.outPolarity)
            polarity = 0;
        p.trigInDelay[0] = 10;
        p.trigInDelay[1] = 20;
        p.trigInDelay[2] = 10;
        p.trigInDelay[3] = 20;
        p.inConfirmTime = 0;
        p.noInputTime = 0;
        p.picNumOK = 5;
        p.picNumNG = 5;
        applySettings(p, settings);
        // The polarity flag is read from the settings text, not from the record. Only a literal
        // "alarmPolarity=1" passes 1.
        startDetecting(settings.contains("alarmPolarity=1") ? 1 : 0);
    }

    // Each in or out step is followed by exactly one Run pass on the new input word.
    void input(int bit, bool on)
    {
        // "in3" sets 1 << 3 = 0x8 in the word and "out3" clears it again; the other inputs stay as
        // they were.
        inputs = on ? inputs | (1 << bit) : inputs & ~(1 << bit);
        setInputs(inputs);
        w->Run();
    }

    // Ticks every counting stage, as their timers do, until stage u is
    // inspected; false when its delay was not counting.
    bool driveStage(int u)
    {
        // Reset before the early return, so a later "ticks=" after a stage that was not counting
        // reads 0.
        lastTicks = 0;
        // A stage without a counting delay returns false at once; the "stage" step turns that into
        // a failure.
        if (!w->stageTimer[u]->isActive())
            return false;
        // The loop is bounded at 10000 rounds, so a delay that never finishes cannot hang the
        // test.
        while (w->stageTimer[u]->isActive() && lastTicks < 10000) {
            // Records which delays count before this round starts. A delay that an earlier tick
            // starts during the round is therefore not ticked in that same round.
            bool counting[8];
            for (int s = 0; s < 8; ++s)
                counting[s] = w->stageTimer[s]->isActive();
            // Each delay that counted at the snapshot, and still counts now, gets one tick. A
            // stage stopped earlier in this round is skipped. In the mode 0 row, stage0 took 10
            // rounds and stage1 then 20 more.
            for (int s = 0; s < 8; ++s)
                if (counting[s] && w->stageTimer[s]->isActive())
                    w->TimerUp(s);
            // One round is one tick of every delay that is counting.
            ++lastTicks;
        }
        return true;
    }

    // Runs the steps of a script (see the rows of outputWords).
    void play(const QString& script)
    {
        // Steps are matched by prefix in this order, so the order matters. "ticks=" is tested
        // before "tick", "outng" is kept out of the "out" branch, and "in" takes any step that
        // begins with it.
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            // QVERIFY2, QCOMPARE and QFAIL return from play on failure, so the rest of the script
            // is not run.
            const QString where = "at step " + step;
            // "inN" sets input N and runs a pass.
            if (step.startsWith("in")) {
                input(step.mid(2).toInt(), true);
            } else if (step.startsWith("out") && step != "outng") {
                input(step.mid(3).toInt(), false);
            } else if (step == "run") {
                w->Run();
            } else if (step == "okall") {
                // "okall" clears the NG mask, so every later judgement passes.
                ngMask = 0;
            } else if (step.startsWith("ng")) {
                // "ngN" sets only bit N-1: "ng2" gives 0x2 and replaces any earlier "ngN". Camera
                // 2 then fails, as the alarm record reads "Camera 2 Alarm".
                ngMask = 1 << (step.mid(2).toInt() - 1);
            } else if (step.startsWith("stage")) {
                // "stageN" ticks every counting delay until stage N is inspected.
                QVERIFY2(driveStage(step.mid(5).toInt()), qPrintable(where + ": no delay counting"));
            } else if (step.startsWith("ticks=")) {
                // "ticks=N" checks how many rounds the last "stageN" took.
                QVERIFY2(lastTicks == step.mid(6).toInt(), qPrintable(where + QString(": %1 ticks").arg(lastTicks)));
            } else if (step.startsWith("tick")) {
                // "tickN" gives stage N alone a single tick.
                w->TimerUp(step.mid(4).toInt());
            } else if (step.startsWith("delay")) {
                // The ticks of the delay, then the tick that would inspect.
                const int u = step.mid(5).toInt();
                // Ticks while stage u's countdown stays above 0.11, then gives it once more for
                // the tick that inspects. It is bounded at 10000.
                for (int n = 0; w->countdown[u] > 0.11f && n < 10000; ++n)
                    w->TimerUp(u);
                w->TimerUp(u);
            } else if (step.startsWith("stall")) {
                // "stallN" makes camera N give no frames at all, so a stage that needs fresh
                // frames has to wait.
                FakeCamera::state(step.mid(5).toInt() - 1).always = false;
                FakeCamera::state(step.mid(5).toInt() - 1).newFrame = false;
            } else if (step.startsWith("frame")) {
                // "frameN" makes camera N give one new frame instead of a steady stream.
                FakeCamera::state(step.mid(5).toInt() - 1).always = false;
                FakeCamera::state(step.mid(5).toInt() - 1).newFrame = true;
            } else if (step.startsWith("late")) {
                // A frame taken a minute ago still waits in the driver.
                FakeCameraState& s = FakeCamera::state(step.mid(4).toInt() - 1);
                // The frame counts as new, but its capture time is set 60000 ms back, so it is
                // already old when it is copied.
                s.always = false;
                s.newFrame = true;
                s.takenMs = CammerWidget::clockMs() - 60000;
            } else if (step.startsWith("age")) {
                // "ageN" moves the time of camera N's held frame back 60000 ms, so that frame
                // reads as a minute old.
                w->cammerWidget[step.mid(3).toInt() - 1]->frameAtMs -= 60000;
            } else if (step.startsWith("waits")) {
                const int u = step.mid(5).toInt();
                // "waitsN" requires stage N's timer to still run and the freshness tracker to
                // still hold the stage as waiting.
                QVERIFY2(w->stageTimer[u]->isActive() && w->frameFreshness.waiting(u), qPrintable(where));
            } else if (step.startsWith("expire")) {
                const int u = step.mid(6).toInt();
                // "expireN" moves the start of the wait back 60000 ms, so the next tick finds the
                // bounded wait over.
                w->frameFreshness.setWaitingSince(u, w->frameFreshness.waitingSince(u) - 60000);
            } else if (step.startsWith("manual")) {
                // "manualN" calls the manual trigger slot for stage N.
                w->SlotManualTrig(step.mid(6).toInt());
            } else if (step.startsWith("warn")) {
                // The expected warning is one table entry formatted with the camera number,
                // followed by a second entry. The box must be visible and show exactly that text.
                const QString want = gaLanStr[151 * 4 + gLan].arg(step.mid(4).toInt()) + gaLanStr[39 * 4 + gLan];
                QVERIFY2(gpWarnBox->isVisible() && gpWarnBox->text() == want, qPrintable(where + ": " + gpWarnBox->text()));
            } else if (step.startsWith('=')) {
                // "=hex" reads the rest as hex, so "=005" means 0x005. A failure prints the actual
                // word as three hex digits.
                const int want = step.mid(1).toInt(nullptr, 16);
                QVERIFY2(outputs() == want,
                         qPrintable(where + QString(": word 0x%1").arg(outputs(), 3, 16, QChar('0'))));
            } else if (step.startsWith("rs=")) {
                // "rs=N" checks runState and "ss=N" checks screenState.
                QVERIFY2(w->runState == step.mid(3).toInt(), qPrintable(where + QString(": %1").arg(w->runState)));
            } else if (step.startsWith("ss=")) {
                QVERIFY2(w->screenState == step.mid(3).toInt(), qPrintable(where + QString(": %1").arg(w->screenState)));
            } else if (step.startsWith("calls=")) {
                // "calls=N" checks the judge count the fixture keeps.
                QVERIFY2(judged == step.mid(6).toInt(), qPrintable(where + QString(": %1 calls").arg(judged)));
            } else if (step.startsWith("timer=")) {
                // "timer=N" and "idle=N" check that stage N's delay timer is running or not
                // running.
                QVERIFY2(w->stageTimer[step.mid(6).toInt()]->isActive(), qPrintable(where));
            } else if (step.startsWith("idle=")) {
                QVERIFY2(!w->stageTimer[step.mid(5).toInt()]->isActive(), qPrintable(where));
            } else if (step == "stop") {
                // "stop" and "show" call StopDetect and TimerShow directly.
                w->StopDetect();
            } else if (step == "show") {
                w->TimerShow();
            } else if (step == "close") {
                // "close" requires the clamp hold timer to run, then calls its timeout handler at
                // once instead of waiting for it.
                QVERIFY2(w->closeHoldTimer->isActive(), qPrintable(where));
                w->OutTimerNotAllowClose();
            } else if (step == "noclose") {
                // "noclose" and "nooutng" check that the clamp hold timer and the NG output timer
                // are not running.
                QVERIFY2(!w->closeHoldTimer->isActive(), qPrintable(where));
            } else if (step == "nooutng") {
                QVERIFY2(!w->outNGTimer->isActive(), qPrintable(where));
            } else if (step == "thimble") {
                QVERIFY2(w->thimbleHoldTimer->isActive(), qPrintable(where));
                w->OutTimerNotAllowThimble();
            } else if (step == "outng") {
                QVERIFY2(w->outNGTimer->isActive(), qPrintable(where));
                w->OutTimerOutNG();
            } else if (step.startsWith("reports=")) {
                // "reports=ok,ng" compares the results of all reports so far, in order, joined
                // with commas.
                QStringList got;
                for (bool ok : reports)
                    got << (ok ? "ok" : "ng");
                QCOMPARE(got.join(','), step.mid(8));
            } else {
                // Any other step fails, so a mistyped step cannot pass unnoticed.
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }

private slots:
    void initTestCase()
    {
        // Process-wide setup runs once, before any test.
        initProcess();
    }
    void init()
    {
        // Each test gets a freshly started window. If the start fails, the test is skipped.
        start();
        if (QTest::currentTestFailed())
            return;
        inputs = 0;
        reports.clear();
        // Only reports whose path ends in detectonceinfo are recorded. The connection is made per
        // test and removed in cleanup, so connections do not pile up across tests.
        connect(QAM_NETMN::getInstance(), &QAM_NETMN::reportMade, this, [this](const QString& path, const QJsonObject& body) {
            if (path.endsWith("detectonceinfo"))
                reports << body.value("result").toBool();
        });
    }
    void cleanup()
    {
        // A failed statistics test leaves neither its counters nor its clock behind.
        gpResStatisticsParam = nullptr;
        // gpResStatisticsParam pointed at an object on a test's stack, so both the pointer and the
        // flag are cleared before that object is gone.
        gisUseStatistics = 0;
        // Clears the clock source. The one set in dayOfVerdicts captures a local variable, which
        // would dangle after that test.
        PanelClock::setSource({});
        // Drops every connection this object holds from the network instance, including the report
        // collector made in init.
        disconnect(QAM_NETMN::getInstance(), nullptr, this, nullptr);
        stop();
    }

    // Which input starts the cycle, which stages start on which input, the
    // station selected, and what the "either input" trigger matches.
    void triggers_data()
    {
        // Rows give the settings for configure and a script for play.
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("script");
        // In mode 0, input 0 starts the product and mould delays together.
        QTest::newRow("mode 0") << "" << "in0 timer=0 timer=1 out0";
        // In semi-automatic mode 0, input 0 starts only the product delay. The mould delay waits
        // for input 2, after the product stage has been inspected.
        QTest::newRow("mode 0, semi-automatic") << "isSemiAuto=1" << "in0 timer=0 idle=1 stage0 in2 timer=1";
        // Without the product stage, input 0 starts only the mould delay, which runs its 20 ticks
        // alone.
        QTest::newRow("mode 0, no product stage") << "isProductDetect=0" << "in0 idle=0 timer=1 stage1 ticks=20";
        QTest::newRow("mode 0, product delay adds to the mould's") << "" << "in0 stage0 ticks=10 stage1 ticks=20";
        // In mode 1 the mould delay starts on input 2 for the first station and on input 3 for the
        // second.
        QTest::newRow("mode 1, first station") << "machineMode=1 subMode=0" << "in0 timer=0 idle=1 stage0 in2 timer=1";
        QTest::newRow("mode 1, second station") << "machineMode=1 subMode=1" << "in0 timer=0 idle=1 stage0 in3 timer=1";
        // With subMode 2 and 3, whichever of inputs 2 and 3 the row names starts the mould delay.
        QTest::newRow("mode 1, both: input 3 is either") << "machineMode=1 subMode=2" << "in0 timer=0 stage0 in3 timer=1";
        QTest::newRow("mode 1, both: input 2 is either") << "machineMode=1 subMode=3" << "in0 stage0 in2 timer=1";
        QTest::newRow("mode 2, first station") << "machineMode=2 subMode=0" << "in0 timer=0 timer=1";
        // In mode 2 with the second station, input 0 starts nothing, and input 3 starts both
        // delays.
        QTest::newRow("mode 2, second station starts on 3") << "machineMode=2 subMode=1" << "in0 idle=0 idle=1 out0 in3 timer=0 timer=1";
        QTest::newRow("mode 2, both: 3 starts, 255 matches") << "machineMode=2 subMode=2" << "in3 timer=0 timer=1";
        QTest::newRow("mode 2, both: 0 starts") << "machineMode=2 subMode=3" << "in0 timer=0 timer=1";
    }
    // The script carries all the checks; this slot only applies the row.
    void triggers()
    {
        QFETCH(QString, settings);
        QFETCH(QString, script);
        configure(settings);
        play(script);
    }

    // Rows give the mouldSelect and curStage expected once the script has run.
    void stationAfterInput_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("station"); // mouldSelect
        QTest::addColumn<int>("inspected");
        // With only stage0 driven in mode 1 sub 1, curStage reads 2 and the second station is
        // selected.
        QTest::newRow("mode 1 sub 1: second station") << "machineMode=1 subMode=1" << "in0 stage0" << MouldSelect::Second << 2;
        QTest::newRow("mode 1 sub 2, input 3: second") << "machineMode=1 subMode=2" << "in0 stage0 in3 stage1" << MouldSelect::Second << 3;
        QTest::newRow("mode 1 sub 2, input 2: first") << "machineMode=1 subMode=2" << "in0 stage0 in2 stage1" << MouldSelect::First << 1;
        // Mode 2 sub 2 picks the station by input: input 3 selects the second station and input 0
        // the first.
        QTest::newRow("mode 2 sub 2, input 3") << "machineMode=2 subMode=2" << "in3 stage0" << MouldSelect::Second << 2;
        QTest::newRow("mode 2 sub 2, input 0") << "machineMode=2 subMode=2" << "in0 stage0" << MouldSelect::First << 0;
    }
    void stationAfterInput()
    {
        QFETCH(QString, settings);
        QFETCH(QString, script);
        QFETCH(int, station);
        QFETCH(int, inspected);
        configure(settings);
        play(script);
        // Both values are read after the last step, so they reflect the stage inspected last.
        QCOMPARE(w->mouldSelect, station);
        QCOMPARE(w->curStage, inspected);
    }

    // In mode 0 the "either input" trigger matches nothing.
    void eitherInputMatchesNothingInMode0()
    {
        // trigInNo[1] is set after configure, so the derived stage layout has already been built
        // when it changes.
        configure("isSemiAuto=1");
        gpWPara->trigInNo[1] = 255;
        // After the product stage, neither input 2 nor input 3 starts the mould delay.
        play("in0 timer=0 idle=1 stage0 in2 in3 idle=1");
    }

    // The output word through whole cycles (all polarities 0).
    void outputWords_data()
    {
        // Trace of the word in the OK row: 0 at idle, 0x003 once input 0 comes, 0x001 after the
        // product stage's 10 ticks, 0 after the mould stage's 20 ticks.
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("script");
        QTest::newRow("OK cycle")
            << "" << "=000 in0 =003 stage0 ticks=10 =001 ss=1 show ss=0 stage1 ticks=20 =000 reports=ok,ok";
        // Camera 2 fails the mould stage: 0x004 joins for 0x005, run state 3, screen 2, and
        // reports ok,ng. Input 1 with everything OK clears the word to 0 after six judge calls.
        QTest::newRow("mould NG, alarm, lifted by the door")
            << "" << "in0 stage0 =001 ng2 stage1 =005 rs=3 ss=2 reports=ok,ng okall in1 =000 rs=1 ss=1 calls=6 reports=ok,ng";
        // One re-detection holds 0x001 without an NG report, and the OK re-check on the next pass
        // releases to 0.
        QTest::newRow("re-detection turns OK")
            << "reCheckNum=1" << "in0 stage0 ng2 stage1 =001 rs=1 reports=ok okall run =000 ss=1 reports=ok,ok";
        // With two re-detections, passes keep 0x001 until the third verdict gives 0x005. After
        // that, a pass adds no calls (8 stays).
        QTest::newRow("re-detections stay NG")
            << "reCheckNum=2" << "in0 stage0 ng1 stage1 =001 run =001 ss=1 run =005 ss=2 calls=8 run calls=8 reports=ok,ng";
        // A product NG gives 0x007 and leaves the mould delay idle. Lifting it starts the mould
        // delay with its own 20 ticks.
        QTest::newRow("product NG, lifted, mould with its own delay")
            << "" << "in0 ng1 stage0 =007 ss=2 rs=3 idle=1 okall in1 =001 ss=1 rs=1 out1 timer=1 stage1 ticks=20 =000";
        QTest::newRow("door opening clears the alarm")
            << "" << "in1 in0 stage0 ng1 stage1 =005 out1 =001 ss=2 okall in1 =000 ss=1";
        // calls rises by 2 only on the first in1 and again after out1 in1. Passes in between do
        // not reuse the input.
        QTest::newRow("the input that ends an alarm is used once")
            << "" << "in0 stage0 ng1 stage1 calls=4 in1 calls=6 =005 run run calls=6 out1 in1 calls=8";
        QTest::newRow("semi-automatic: Back ends a mould alarm")
            << "isSemiAuto=1" << "in0 stage0 in2 ng2 stage1 =005 out2 in2 calls=6 okall out2 in2 =000";
        // In pulse mode the clamp pulse ends when its timer fires; the NG adds 0x004, and "close"
        // clears it to 0.
        QTest::newRow("pulse mode")
            << "isOutPulse=1 closeReHold=5" << "in0 =000 stage0 =002 close =000 ng1 stage1 =005 ss=1 close =000 rs=1";
        QTest::newRow("pulse of length 0: the NG stands until the door's OK")
            << "isOutPulse=1 closeReHold=0 isDoorTrigger=1"
            << "in0 stage0 =002 noclose ng2 stage1 =005 noclose run run =005 in1 calls=6 =005 out1 okall in1 calls=8 =002 noclose";
        // The channel bits, 0x050 over the held word, stay through stage1 and later passes until
        // the next cycle starts.
        QTest::newRow("ejector pulse of length 0: the channels stand until the next cycle")
            << "isThimblePulse=1 thimbleReHold=0" << "in0 ng1 stage0 =053 nooutng okall stage1 =052 run =052 out0 in0 =001";
        QTest::newRow("ejector pulse, product NG on N1 and N3")
            << "isThimblePulse=1 thimbleReHold=3" << "in0 =001 ng1 stage0 =053 ss=1 rs=1 outng =001 reports=ng";
        // D1 is 20 ticks and preCutTime 5: 0x001 appears at the 16th tick, and stage1 needs 4
        // more, 20 in all.
        QTest::newRow("pre-cut 0.5 s of a 2.0 s mould delay")
            << "preCutTime=5 isProductDetect=0" << "in0 =000 tick1 tick1 tick1 tick1 tick1 tick1 tick1 tick1 tick1 tick1 tick1 tick1 tick1 tick1 tick1 =000 tick1 =001 stage1 ticks=4 =000";
        // preCutTime 100 is longer than the mould delay; the word goes from 0x002 to 0x003 after
        // one tick.
        QTest::newRow("pre-cut of 10.0 s still holds the mould")
            << "preCutTime=100 D0=10 D1=20" << "in0 =002 tick1 =003 stage0 =001 stage1 =000";
        QTest::newRow("clamp hold back after a timed re-hold")
            << "isCutCloseTimed=1 closeReHold=30" << "in0 stage0 stage1 =000 close =001";
        QTest::newRow("ejector hold back after a product OK")
            << "isCutThimbleTimed=1 thimbleReHold=4" << "in0 stage0 =001 thimble =003";
        QTest::newRow("ejector hold with the clamp release")
            << "isCutThimbleOnClamp=1" << "=002 in0 =003 stage0 =001 stage1 =002";
        QTest::newRow("no ejector control in the product stage")
            << "isNoThimbleInProduct=1" << "in0 =001 ng1 stage0 =005";
        QTest::newRow("no clamp at the start with cut-clamp-on-alarm")
            << "isCutCloseOnAlarm=1" << "in0 =002 stage0 =000 ng1 stage1 =005";
        // Alarm polarity 1 flips 0x004 in every word: 0x004 at idle, 0x007 after input 0, 0x001
        // with the NG.
        QTest::newRow("inverted alarm output")
            << "alarmPolarity=1" << "=004 in0 =007 stage0 =005 ng1 stage1 =001";
        // With both delays 0, input 0 alone gives four judge calls (two stages, two cameras) and
        // screen 1.
        QTest::newRow("delay 0 inspects in the same pass")
            << "D0=0 D1=0" << "in0 =000 calls=4 ss=1";
        // With the door trigger in semi-automatic mode, input 1 inspects the mould stage at once,
        // without a delay.
        QTest::newRow("door trigger inspects the mould at once")
            << "isDoorTrigger=1 isSemiAuto=1 D0=0" << "in0 idle=1 =001 calls=2 in1 calls=4 =000 ss=1";
        // Here the lifted product alarm starts the mould delay rather than inspecting at once;
        // out1 and a pass add no calls.
        QTest::newRow("door trigger: a product alarm lifted starts the mould with its delay")
            << "isDoorTrigger=1" << "in0 ng1 stage0 =007 okall in1 calls=4 =001 out1 run calls=4 timer=1 stage1 ticks=20 =000";
    }
    void outputWords()
    {
        QFETCH(QString, settings);
        QFETCH(QString, script);
        configure(settings);
        // Camera 1's stage-0 regions are on the channels N1 and N3.
        CammerSingleton& store = *w->cammerWidget[0]->savedStore;
        // Camera 1's stage 0 gets two regions, with outputs 0 and 2.
        store.roiNum[0] = 2;
        store.roiOut[0] = 0;
        store.roiOut[1] = 2;
        play(script);
    }

    // Held input edges are confirmed after the confirmation time; a shorter
    // pulse is ignored, and no edge is timed while a delay counts.
    void inputConfirmation()
    {
        // A confirmation time of 5 gives a 500 ms confirmation timer, and input 0 starts nothing
        // until it is confirmed.
        configure("inConfirmTime=5");
        play("in0 =000 idle=0");
        QVERIFY(w->confirmTimer[0]->isActive());
        QCOMPARE(w->confirmTimer[0]->interval(), 500);
        play("out0");
        // The input has fallen before the handler runs, so the handler stops the timer and starts
        // nothing.
        w->TimerCheckInput0();
        QVERIFY(!w->confirmTimer[0]->isActive());
        // This time input 0 is held when the handler runs, and the next pass starts the cycle
        // (0x003).
        play("run =000 idle=0 in0");
        w->TimerCheckInput0();
        // While stage 0's delay counts, input 2's edge starts no confirmation timer.
        play("=000 run =003 timer=0 out1 in2");
        QVERIFY(!w->confirmTimer[2]->isActive());
    }

    // Each row plays "before", then loses camera 2, plays "during", restores camera 2 and plays
    // "after".
    void lostCamera_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("during");
        QTest::addColumn<QString>("after");
        // Stage 0's delay stops while the camera is away. After the return the stage waits, and is
        // judged once a frame taken after the return comes.
        QTest::newRow("lost during the delay: the stage goes on, on frames from the return")
            << "in0 =003 timer=0" << "idle=0 =003 calls=0 run =003 idle=0 idle=1"
            << "stall2 run timer=0 delay0 waits0 calls=0 frame2 tick0 calls=2 =001";
        // A stage already waiting for frames makes no call while the camera is away, and waits
        // again after the return.
        QTest::newRow("lost while a stage waits for frames")
            << "in0 stall2 delay0 waits0 calls=0" << "idle=0 calls=0" << "run timer=0 tick0 waits0 frame2 tick0 calls=2 =001";
        // An opening seen while the camera is away starts no delay until the return.
        QTest::newRow("an opening while the camera is away: its cycle starts on the return")
            << "" << "in0 idle=0 calls=0" << "run timer=0 stage0 calls=2 =001";
        // Closing and reopening while away gives one cycle after the return, with a single pair of
        // calls.
        QTest::newRow("closed and opened again while away: one cycle, judged after the return")
            << "in0 =003 timer=0" << "out0 in0 idle=0 calls=0" << "run timer=0 stage0 calls=2 =001";
        // After StopDetect, the return starts no stage and makes no call.
        QTest::newRow("stopped while away: nothing goes on") << "in0 =003 timer=0" << "stop" << "run idle=0 idle=1 calls=0";
    }
    // A lost camera holds the clamp and puts off the stages under way: no
    // delay may run out and judge the last frame it sent. The opening stays
    // the cycle's: once the camera is back its stages go on, judged on frames
    // taken from then on (given up, an opening the IO thread holds would
    // wait unjudged with the mould open).
    void lostCamera()
    {
        QFETCH(QString, before);
        QFETCH(QString, during);
        QFETCH(QString, after);
        configure("");
        // The rate check timer is stopped, so TimerFPS runs only when the test calls it.
        w->cammerWidget[1]->fpsCheckTimer->stop();
        play(before);
        // With no connection and no frames, the next rate check marks camera 2 dead and reports
        // one loss.
        FakeCamera::state(1).connected = false;
        FakeCamera::state(1).frames = 0;
        w->cammerWidget[1]->TimerFPS();
        QVERIFY(!w->cammerWidget[1]->isAlive);
        QCOMPARE(FakeCamera::state(1).losses, 1);
        w->cammerWidget[1]->TimerFPS(); // retried, still gone: no second report
        QCOMPARE(FakeCamera::state(1).losses, 1);
        // The next pass sets the run timer to 500 ms, clears camerasOK, sets 0x001 in the word and
        // shows the warning entry.
        play("run");
        QCOMPARE(w->runTimer->interval(), 500);
        QVERIFY(!w->camerasOK);
        QVERIFY(outputs() & 1);
        QCOMPARE(gpWarnBox->text(), gaLanStr[39 * 4 + gLan]);
        play(during);
        // Reconnected: one rate check brings the camera back, and the "after" steps must end with
        // camerasOK set again.
        FakeCamera::state(1).connected = true;
        w->cammerWidget[1]->TimerFPS();
        QVERIFY(w->cammerWidget[1]->isAlive);
        play(after);
        QVERIFY(w->camerasOK);
    }

    void freshFrames_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("script");
        // When the bounded wait ends, only camera 1 is judged (one call) and camera 2 counts as
        // NG: 0x007, screen 2, run state 3, and the warning names camera 2.
        QTest::newRow("a camera silent since before the cycle")
            << "" << "stall2 in0 =003 delay0 waits0 calls=0 =003 expire0 tick0 idle=0 calls=1 =007 ss=2 rs=3 warn2";
        // The held frame is aged during the delay, so it no longer counts as fresh and the stage
        // waits.
        QTest::newRow("a camera that stops during the delay")
            << "" << "in0 run stall2 age2 delay0 waits0 =003 expire0 tick0 calls=1 =007 ss=2 warn2";
        // A frame captured before the stall but copied later is still too old.
        QTest::newRow("a frame taken before the stall, copied late")
            << "" << "in0 run stall2 age2 late2 delay0 waits0 =003 expire0 tick0 calls=1 =007 ss=2 warn2";
        // A frame that comes during the wait lets the stage judge both cameras and release to
        // 0x001.
        QTest::newRow("a frame that comes while the stage waits")
            << "" << "stall2 in0 delay0 waits0 calls=0 frame2 tick0 idle=0 calls=2 =001 ss=1";
        // Frames already there before input 0 do not count. With D1 at 0, the stage waits for
        // frames taken after the trigger.
        QTest::newRow("delay 0: only frames after the trigger")
            << "isProductDetect=0 D1=0" << "frame1 frame2 in0 =001 calls=0 waits1 frame1 frame2 tick1 calls=2 =000 ss=1";
        // A silent camera's NG is not re-detected to OK: the next pass ends in 0x005.
        QTest::newRow("a mould NG on a silent camera is no re-detection away from OK")
            << "reCheckNum=1" << "in0 stage0 =001 stall2 age2 delay1 expire1 tick1 calls=3 =001 run calls=4 =005 ss=2";
        // A manual snapshot waits for frames like a timed stage. Its NG on camera 2 then holds the
        // alarm.
        QTest::newRow("manual snapshot waits, then its alarm holds")
            << "" << "stall2 manual1 run =000 calls=0 waits1 expire1 tick1 calls=1 =005 ss=2 rs=3";
    }
    // A stage is judged only on frames the cameras delivered after its
    // trigger and recently: a camera without one is NG for the stage after
    // a bounded wait, named in the warning, and nothing is released.
    void freshFrames()
    {
        QFETCH(QString, settings);
        QFETCH(QString, script);
        configure(settings);
        play(script);
    }

    // The window of fresh frames follows the best rate the camera has shown
    // at its speed: a failing camera's falling rate does not widen it.
    void frameWindowFollowsTheBestRate()
    {
        // Traced windows: 400 ms with no rate yet, 800 after a check of 5 frames, and 300 after 20
        // frames that a later 3 does not widen. After SetSpeed, a check of 1 frame gives 1500.
        configure("");
        CammerWidget* v = w->cammerWidget[1];
        QCOMPARE(MoJuWizard::frameWindowMs(v), 400);
        FakeCamera::state(1).frames = 5;
        v->TimerFPS();
        QCOMPARE(MoJuWizard::frameWindowMs(v), 800);
        FakeCamera::state(1).frames = 20;
        v->TimerFPS();
        FakeCamera::state(1).frames = 3;
        v->TimerFPS();
        QCOMPARE(MoJuWizard::frameWindowMs(v), 300);
        FakeCamera::state(1).frames = 1;
        v->SetSpeed();
        v->TimerFPS();
        QCOMPARE(MoJuWizard::frameWindowMs(v), 1500);
    }

    // A resample takes no template from a camera without a fresh frame: an
    // old frame may show the part before it left the mould.
    void resampleSkipsAStaleCamera()
    {
        configure("");
        // Both cameras are set to want a sample of both stages.
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 2; ++s)
                w->cammerWidget[c]->sampleWanted[s] = true;
        w->runState = RunState::Sampling;
        // Camera 2 stays silent until its wait ends.
        play("stall2 in0 delay0 waits0 expire0 tick0 idle=0 warn2");
        // Camera 1 gave its sample and camera 2 still wants one. The run stays in Sampling, with
        // no alarm state.
        QVERIFY(!w->cammerWidget[0]->sampleWanted[0]);
        QVERIFY(w->cammerWidget[1]->sampleWanted[0]);
        QCOMPARE(w->runState, RunState::Sampling);
    }

    // A door inspection that has to wait for frames after the door is still
    // the door's when the frames come (its result image says so).
    void doorInspectionWaitsForFrames()
    {
        configure("isDoorTrigger=1 isSemiAuto=1 D0=0");
        QList<int> doors;
        // The wrapper records doorTrigger at each judge call, then passes the call on to the plain
        // judge.
        const MoJuWizard::Judge plain = w->judge;
        w->judge = [&](CammerWidget* v, int stage) {
            doors << w->doorTrigger;
            plain(v, stage);
        };
        // Both cameras stall before the door opens, so the door stage waits until both give a
        // frame.
        play("in0 idle=1 =001 calls=2 stall1 stall2 in1 waits1 calls=2 =001 frame1 frame2 tick1 idle=1 calls=4 =000");
        // The two calls before the door see 0 and the two on frames after it see 1. Afterwards the
        // flag is back to 0.
        QCOMPARE(doors, (QList<int>{0, 0, 1, 1}));
        QCOMPARE(w->doorTrigger, 0);
    }

    // No cycle start for noInputTime seconds: clamp hold, record, warning.
    void noInputWatchdog()
    {
        configure("noInputTime=3");
        play("in0");
        QVERIFY(w->noInputTimer->isActive());
        // noInputTime 3 gives a 3000 ms watchdog, started by input 0.
        QCOMPARE(w->noInputTimer->interval(), 3000);
        play("stage0 stage1 =000");
        // InCheck is called directly, as if the watchdog had fired: the word becomes 0x001, the
        // warning is shown and a record is written.
        w->InCheck();
        QCOMPARE(outputs(), 0x001);
        QVERIFY(w->noInputShown);
        QSqlQuery q(QSqlDatabase::database("dbRecord"));
        QVERIFY(q.exec("SELECT remarks FROM RECORD WHERE remarks='Warnning: No Input Signal'"));
        QVERIFY(q.next());
        // A new cycle start clears the shown flag.
        play("out0 in0 =003");
        QVERIFY(!w->noInputShown);
    }

    // Watchdog times whose milliseconds pass an int: the timer neither wraps
    // to a negative interval (never firing) nor to a shorter one.
    void noInputWatchdogOfLongTimes_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("interval");
        // 2147483 s is 2147483000 ms, just under INT_MAX (2147483647), and is kept as it is.
        QTest::newRow("largest in an int of ms") << 2147483 << 2147483000;
        // 3000000 s is 3000000000 ms, more than an int holds, so the interval is capped at
        // INT_MAX.
        QTest::newRow("wraps negative in an int") << 3000000 << INT_MAX;
        QTest::newRow("wraps to 14 days in an int") << 100000000 << INT_MAX;
    }
    void noInputWatchdogOfLongTimes()
    {
        QFETCH(int, seconds);
        QFETCH(int, interval);
        configure(QString("noInputTime=%1").arg(seconds));
        play("in0");
        QVERIFY(w->noInputTimer->isActive());
        QCOMPARE(w->noInputTimer->interval(), interval);
    }

    // The NG alarm: record, views tiled, editor open; lifted by an OK re-check.
    void alarmRecordAndScreens()
    {
        configure("");
        play("in0 stage0 ng2 stage1 =005");
        // After the mould NG, the views are tiled (showCamera 2), the region editor opens and the
        // editor source is Live.
        QCOMPARE(w->showCamera, 2);
        QVERIFY(w->drawROIWidget->isVisibleTo(w));
        QCOMPARE(gSource, EditorSource::Live);
        QSqlQuery q(QSqlDatabase::database("dbRecord"));
        QVERIFY(q.exec("SELECT remarks FROM RECORD ORDER BY rowid DESC LIMIT 1"));
        QVERIFY(q.next());
        // "Camera %1 " per NG camera, then "Alarm" (the blank kept before a Latin word).
        QCOMPARE(q.value(0).toString(), QString("Camera 2 Alarm"));
        // Camera 2 counts one NG in history slot 1, the mould stage.
        QCOMPARE(w->cammerWidget[1]->ngHistoryCount[1], 1);
        // Lifting the alarm closes the editor and sets the source to Closed.
        play("okall in1 =000 ss=1");
        QVERIFY(!w->drawROIWidget->isVisibleTo(w));
        QCOMPARE(gSource, EditorSource::Closed);
    }

    // Every final verdict is counted, with or without kept pictures; the
    // count file follows each mould verdict.
    void statisticsAndCounts_data()
    {
        // Pictures kept per verdict: 5, or none.
        QTest::addColumn<int>("keep");
        QTest::newRow("pictures kept") << 5;
        QTest::newRow("no pictures kept") << 0;
    }
    void statisticsAndCounts()
    {
        QFETCH(int, keep);
        configure(QString("picNumOK=%1 picNumNG=%1").arg(keep));
        // The picture counts are set in the globals as well as on the record.
        gPicNumOK = gPicNumNG = keep;
        gisUseStatistics = 1;
        ResStatisticsParam stats;
        gpResStatisticsParam = &stats;
        // count.txt is removed first, so the later wait sees a file written by this test.
        QFile::remove("count.txt");
        // The first cycle is all OK; the second fails camera 1 at the mould stage. Camera (0,1)
        // thus has one NG of two, and camera (1,1) none.
        play("in0 stage0 stage1 show out0 in0 stage0 ng1 stage1");
        stats.setFindCount();
        const auto total = [&](int c, int s) {
            return stats.getCount(WholeDay, true, c, s) + stats.getCount(WholeDay, false, c, s);
        };
        QCOMPARE(total(0, 0), 2);
        QCOMPARE(total(0, 1), 2);
        QCOMPARE(stats.getCount(WholeDay, false, 0, 1), 1);
        QCOMPARE(stats.getCount(WholeDay, false, 1, 1), 0);
        // Written by the counters' own thread.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists("count.txt"), 10000);
        gpResStatisticsParam = nullptr;
        gisUseStatistics = 0;
    }

    // A re-detection that turns OK leaves one OK picture of the mould stage
    // and counts it; an NG alarm lifted by a re-check leaves the pair.
    void resultImages()
    {
        // One re-detection, so camera 2's mould NG can turn OK on the next pass.
        configure("reCheckNum=1");
        gPicNumOK = gPicNumNG = 5;
        play("in0 stage0 ng2 stage1 okall run =000");
        const QDir ok1("alarmimage/camera1/detect2/OK"), ok2("alarmimage/camera2/detect2/OK");
        QTRY_COMPARE_WITH_TIMEOUT(ok1.entryList({"*.jpg"}).size() + ok2.entryList({"*.jpg"}).size(), 2, 10000);
        QCOMPARE(QDir("alarmimage/camera2/detect2/NG").entryList({"*.jpg"}).size(), 0);
        // Two verdicts counted for camera 2, none failed.
        QTRY_COMPARE_WITH_TIMEOUT(gAllNum[1].load(), 2, 10000); // product and mould OK
        QCOMPARE(gFailNum[1].load(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists("count.txt"), 10000);

        // No re-detection: the alarm holds the NG picture until the re-check.
        gpWPara->reCheckNum = 0;
        // reCheckNum is set on the live record, so the next cycle holds its NG as an alarm with
        // resultState 3.
        play("show out0 in0 stage0 ng2 stage1 =005");
        const QDir ng2("alarmimage/camera2/detect2/NG");
        QCOMPARE(w->resultState[1][1], 3);
        play("okall in1 =000");
        QTRY_COMPARE_WITH_TIMEOUT(ng2.entryList({"*.jpg"}).size(), 2, 10000);
        // The counters follow the pictures: the product stage's OK one, and
        // the pair in the NG folder as two NG.
        QCOMPARE(gAllNum[1].load(), 5);
        QCOMPARE(gFailNum[1].load(), 2);
    }

    // The statistics count the verdicts as they come: the alarm's NG stays an
    // NG when the re-check lifts the alarm.
    void statisticsKeepTheAlarm()
    {
        configure("reCheckNum=0");
        gPicNumOK = gPicNumNG = 5;
        gisUseStatistics = 1;
        ResStatisticsParam stats;
        gpResStatisticsParam = &stats;
        stats.setFindCount();
        // Baselines are taken first, since earlier tests in the same process may have left counts.
        const int okBefore = stats.getCount(WholeDay, true, 1, 1);
        const int ngBefore = stats.getCount(WholeDay, false, 1, 1);
        const int failBefore = gFailNum[1].load();
        play("in0 stage0 ng2 stage1 =005");
        QCOMPARE(w->resultState[1][1], 3);
        stats.setFindCount();
        // The NG is counted when the alarm is raised.
        QCOMPARE(stats.getCount(WholeDay, false, 1, 1), ngBefore + 1);
        play("okall in1 =000");
        // Lifting the alarm adds two failures (the pair), yet the statistics keep one NG and no
        // new OK.
        QCOMPARE(gFailNum[1].load(), failBefore + 2);
        stats.setFindCount();
        QCOMPARE(stats.getCount(WholeDay, false, 1, 1), ngBefore + 1);
        QCOMPARE(stats.getCount(WholeDay, true, 1, 1), okBefore);
        gpResStatisticsParam = nullptr;
        gisUseStatistics = 0;
    }

    // A statistics day of verdicts from the cycle: counted in their clock
    // hour, midnight inside the day, 08:00 archives it and starts afresh,
    // and a restart in between keeps every count.
    void dayOfVerdicts()
    {
        configure("");
        gPicNumOK = gPicNumNG = 0;
        gisUseStatistics = 1;
        // The clock starts at 07:30 and every cycle's verdict reads this local time through the
        // clock source.
        QDateTime now(QDate(2024, 5, 2), QTime(7, 30));
        PanelClock::setSource([&now] { return now; });
        // Counts of camera 2's mould stage in a statistics file.
        auto stored = [](const QString& file) {
            QPair<QList<int>, QList<int>> hours;
            {
                // A named connection of its own is opened and removed around each read. The inner
                // block ends the query and the database handle first, since removeDatabase expects
                // no connection in use.
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dayOfVerdicts");
                db.setDatabaseName(file);
                if (db.open()) {
                    QSqlQuery q(db);
                    // Parses value1 and value2 of that row into hourly lists. A missing row leaves
                    // both lists empty.
                    if (q.exec("select value1, value2 from resstatistics where name='C1_D1'") && q.next())
                        hours = {ResStatisticsParam::parseHours(q.value(0).toString()),
                                 ResStatisticsParam::parseHours(q.value(1).toString())};
                }
            }
            QSqlDatabase::removeDatabase("dayOfVerdicts");
            return hours;
        };
        // Builds 24 zero hours and sets the given ones: {{8, 1}} puts 1 at index 8.
        auto hoursWith = [](std::initializer_list<std::pair<int, int>> counts) {
            QList<int> h;
            for (int i = 0; i < 24; ++i)
                h << 0;
            for (auto [hour, n] : counts)
                h[hour] = n;
            return h;
        };
        // Each cycle ends with all inputs off, so the next starts on a fresh edge of input 0. The
        // NG cycle lifts its alarm by the door.
        const QString okCycle = "okall in0 stage0 stage1 =000 out0";
        const QString ngCycle = "in0 stage0 ng2 stage1 =005 okall in1 =000 out1 out0";
        {
            auto stats = std::make_unique<ResStatisticsParam>();
            gpResStatisticsParam = stats.get();
            QCOMPARE(stats->dayName, QString("2024-05-01")); // before 08:00: yesterday's day
            play(okCycle);
            // The first verdict after 08:00 moves the statistics on to the new day.
            now = QDateTime(QDate(2024, 5, 2), QTime(8, 0, 30));
            play(okCycle);
            QCOMPARE(stats->dayName, QString("2024-05-02"));
            now = QDateTime(QDate(2024, 5, 2), QTime(13, 10));
            play(ngCycle);
            now = QDateTime(QDate(2024, 5, 2), QTime(23, 59, 30));
            play(okCycle);
            // A verdict just after midnight stays in the same statistics day, at hour 0.
            now = QDateTime(QDate(2024, 5, 3), QTime(0, 0, 30));
            play(okCycle);
            QCOMPARE(stats->dayName, QString("2024-05-02"));
            gpResStatisticsParam = nullptr;
        }
        const QList<int> okOfTheDay = hoursWith({{8, 1}, {23, 1}, {0, 1}});
        const QList<int> ngOfTheDay = hoursWith({{13, 1}});
        // The 07:30 OK went to the earlier day's archive at hour 7. The live file holds OK at
        // hours 8, 23 and 0, and NG at hour 13.
        QCOMPARE(stored("ResStatistics/2024-05-01.db"), qMakePair(hoursWith({{7, 1}}), hoursWith({})));
        QCOMPARE(stored("ResStatistics.db"), qMakePair(okOfTheDay, ngOfTheDay));

        // The panel restarts at 06:00 and finds the day as it was.
        now = QDateTime(QDate(2024, 5, 3), QTime(6, 0));
        {
            // A new statistics object reads back the live file unchanged.
            auto stats = std::make_unique<ResStatisticsParam>();
            gpResStatisticsParam = stats.get();
            QCOMPARE(stats->dayName, QString("2024-05-02"));
            stats->setFindCount();
            QCOMPARE(stats->getRes(WholeDay, true, 1, 1), okOfTheDay);
            QCOMPARE(stats->getRes(WholeDay, false, 1, 1), ngOfTheDay);
            // Hour 8 and the 13:00 NG fall in the day shift; hours 23 and 0 fall in the night
            // shift.
            QCOMPARE(stats->getCount(DayShift, true, 1, 1), 1);
            QCOMPARE(stats->getCount(NightShift, true, 1, 1), 2);
            QCOMPARE(stats->getCount(DayShift, false, 1, 1), 1);
            QCOMPARE(stats->getCount(WholeDay, true, 0, 1), 4); // camera 1 saw each of the day's moulds OK
            // The first verdict after 08:00 archives the day and starts the live file afresh with
            // that one OK at hour 8.
            now = QDateTime(QDate(2024, 5, 3), QTime(8, 0, 10));
            play(okCycle);
            QCOMPARE(stats->dayName, QString("2024-05-03"));
            gpResStatisticsParam = nullptr;
        }
        QCOMPARE(stored("ResStatistics/2024-05-02.db"), qMakePair(okOfTheDay, ngOfTheDay));
        QCOMPARE(stored("ResStatistics.db"), qMakePair(hoursWith({{8, 1}}), hoursWith({})));
    }

    // NG verdicts that come faster than the writer takes their pictures:
    // each keeps its own picture, none is refused or replaced.
    void ngPicturesWaitForTheWriter()
    {
        configure("isOutPulse=1 closeReHold=3");
        gPicNumOK = gPicNumNG = 10;
        // The shared writer is stopped and joined, so nothing is written while the three NG
        // verdicts queue.
        gpSaveFialImageThread->stop();
        QVERIFY(gpSaveFialImageThread->wait(10000));
        const QDir ng("alarmimage/camera1/detect1/NG");
        const int before = ng.entryList({"*.jpg"}).size();
        // Three pulse-mode product NGs on camera 1 follow each other; the third cycle ends at its
        // product stage.
        play("in0 ng1 stage0 okall stage1 show out0 in0 ng1 stage0 okall stage1 show out0 in0 ng1 stage0");
        ResultImageComposer::finish();
        // All three pictures wait in camera 0's stage 0 queue, with none dropped or merged.
        QCOMPARE(ResultImageHandover::queuedPictures(0, 0), 3);
        SaveFialImageThread writer;
        // A local writer without pacing empties the queue in one scan, then the shared writer is
        // started again.
        writer.setPaced(false);
        writer.scanOnce();
        QCOMPARE(ng.entryList({"*.jpg"}).size() - before, 3);
        gpSaveFialImageThread->start();
    }

    // The front lamps: an NG never lights the OK lamp.
    void verdictLamps_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("okLamp");
        QTest::newRow("OK") << "" << "in0 stage0" << true;
        QTest::newRow("ejector-pulse NG") << "isThimblePulse=1 thimbleReHold=3" << "in0 ng1 stage0" << false;
        QTest::newRow("pulse NG") << "isOutPulse=1 closeReHold=3" << "in0 ng1 stage0" << false;
    }
    void verdictLamps()
    {
        QFETCH(QString, settings);
        QFETCH(QString, script);
        QFETCH(bool, okLamp);
        configure(settings);
        play(script);
        // Bit 6 of the lamp state must match okLamp, and bit 7 its opposite.
        QCOMPARE(bool(LEDState() & (1 << 6)), okLamp);
        QCOMPARE(bool(LEDState() & (1 << 7)), !okLamp);
    }

    // Each verdict's log lines open and close it, so that a verdict that never
    // finished shows as one left open.
    void verdictLog_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("verdicts");
        QTest::newRow("OK mould and product") << "" << "in0 stage0 stage1" << 2;
        QTest::newRow("held NG") << "" << "in0 ng1 stage0" << 1;
        QTest::newRow("pulse NG") << "isOutPulse=1 closeReHold=3" << "in0 ng1 stage0" << 1;
    }
    void verdictLog()
    {
        QFETCH(QString, settings);
        QFETCH(QString, script);
        QFETCH(int, verdicts);
        configure(settings);
        // The log is captured only around the script, so only this row's verdicts are counted.
        LogCapture log;
        log.start();
        play(script);
        log.stop();
        QStringList expected;
        // Each verdict must leave exactly one start line and one end line, in that order. The OK
        // row has two verdicts.
        for (int i = 0; i < verdicts; ++i)
            expected << "**********************CheckNG start****************************"
                     << "**********************CheckNG end****************************";
        QCOMPARE(LogCapture::texts("CheckNG"), expected);
    }

    // The automatic template update writes the template of the stage that
    // was inspected and rebuilds that stage.
    void automaticTemplateUpdate()
    {
        configure("isAutoUpdateTemp=1");
        // Camera 1's frame is filled with 77, so the written template shows which frame it came
        // from.
        FakeCamera::state(0).frame.assign(FakeCamera::state(0).frame.size(), 77);
        play("in0 stage0 stage1");
        // The reshape flag is set for stage 1, the stage that was inspected last.
        QVERIFY(gisReShape);
        QCOMPARE(w->reshapeStage, 1);
        const QImage t("cammer12/template0.bmp");
        // The template is 64 by 48 with 8-bit pixels of 77; no template is written under cammer11.
        QCOMPARE(t.size(), QSize(64, 48));
        QCOMPARE(t.depth(), 8);
        QCOMPARE(int(t.constScanLine(10)[10]), 77);
        QVERIFY(!QFile::exists("cammer11/template0.bmp"));
        // TimerShow clears the reshape flag.
        play("show");
        QVERIFY(!gisReShape);
    }

    // A manual snapshot inspects the stage in the next pass; product
    // snapshots need the product stage.
    void manualSnapshot()
    {
        configure("");
        // The manual trigger only queues the stage; the next pass makes its two calls.
        w->SlotManualTrig1();
        play("run calls=2 =000 ss=1");
        configure("isProductDetect=0");
        QString asked;
        // Without the product stage, a product snapshot asks first. The modal is answered yes, and
        // its text is stored in asked.
        answerNextModal(true, &asked);
        w->SlotManualTrig0();
        // manualStage ends as gDNum.
        QCOMPARE(w->manualStage, gDNum);
        play("run calls=2");
    }

    // Stop and start commands with their outputs and the button text.
    void startStop()
    {
        configure("");
        // No password prompt, and a stop holds the clamp.
        gpWPara->isPswUsed = 0;
        gpWPara->isStopClamp = 1;
        play("in0 =003");
        // The stop asks for confirmation, answered yes. Run state 3, word 0x001 and no delay
        // started follow, and the button offers Start.
        answerNextModal(true);
        w->SlotStartStop();
        play("rs=3 =001 idle=0");
        QCOMPARE(w->indexButton->startStopText(), QString("Start Detection"));
        // While stopped, a new opening starts nothing and the word stays 0x001.
        play("out0 in0 rs=3 =001 idle=0");
        // Started again: run state 1, the word 0, and the next opening gives 0x003.
        w->SlotStartStop();
        play("rs=1 =000 out0 in0 =003");
        QCOMPARE(w->indexButton->startStopText(), QString("Stop Detection"));
    }
};

// QTEST_MAIN supplies main: it builds the application object and runs the private slots in order,
// with init and cleanup around each test slot.
QTEST_MAIN(TstDetectCycle)
#include "tst_detectcycle.moc"
