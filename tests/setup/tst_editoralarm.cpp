// The NG alarm's actions in the region editor on a real main window:
// "Don't Detect" for one camera or all, the door rule, and the holds the
// re-check raises, read in the output word.
#include "modalscript.h"
#include "panelfixture.h"
#include "panelrecords.h"
#include "colorbutton.h"
#include "combobox.h"
#include "drawroiwidget.h"
#include "panelstyle.h"

#include <QtTest>

using namespace panel;

class TstEditorAlarm : public QObject {
    Q_OBJECT

    Folder* folder = nullptr;
    MoJuWizard* w = nullptr;
    DrawROIWidget* e = nullptr;
    QList<int> judged;
    bool judgeOK = true;
    int stateWhenJudged = -1;
    int wordWhenJudged = -1;

    // Two cameras, the mould stage alarming on camera 2.
    void alarm(std::function<void(WizardPara&)> settings = {})
    {
        folder->editParams([&](WizardPara& p) {
            p.machineMode = MachineMode::Standard;
            p.isDetectUsed[0] = p.isDetectUsed[1] = 1;
            p.isPswUsed = 0;
            p.isPswNoDetect = 0;
            p.isDoorClearAlarm = 0;
            p.isCutCloseOnAlarm = 0;
            if (settings)
                settings(p);
        });
        FakeCamera::install(2, 64, 48);
        w = buildWindow();
        e = w->drawROIWidget;
        w->judge = [this](CammerWidget* v, int) {
            judged << v->cameraNo;
            stateWhenJudged = w->resultState[1][1];
            wordWhenJudged = outputs();
            v->detectOK = judgeOK;
        };
        w->curStage = 1;
        w->cammerWidget[1]->detectOK = false;
        w->resultState[1][1] = 3;
        w->lastNG = true;
        w->screenState = ScreenState::Alarm;
        w->showCamera = 2;
        w->ChangeCammer();
        e->Reset(false);
        QVERIFY(editorReady(e));
        QCOMPARE(gSource, EditorSource::Live);
    }

private slots:
    void initTestCase() { initProcess(); }
    void init()
    {
        gLan = 1;
        folder = new Folder;
        QVERIFY(folder->ok());
        judged.clear();
        judgeOK = true;
        gisSafeDoorOpen = false;
    }
    void cleanup()
    {
        if (w)
            destroyWindow(w);
        delete folder;
        folder = nullptr;
    }

    void skipOneCamera()
    {
        alarm();
        const int records = recordTexts().size();
        e->SlotChangeCamera(0);
        QCOMPARE(w->showCamera, 0);
        {
            ModalScript boxes({true});
            QTest::mouseClick(e->btnNoCheck, Qt::LeftButton);
            QCOMPARE(boxes.asked, QStringList{PanelStyle::message(Msg::TipPleaseSwitchToTheAlarmCamera)});
        }
        QCOMPARE(w->screenState, ScreenState::Alarm);
        e->SlotChangeCamera(1);
        ModalScript boxes({true});
        QTest::mouseClick(e->btnNoCheck, Qt::LeftButton);
        QCOMPARE(boxes.asked, QStringList{PanelStyle::message(Msg::BeSureNotToDetectThisMoldForCamera).arg(2)});
        QCOMPARE(recordTexts().mid(records), QStringList{"Camera 2 do not detect the mold"});
        QCOMPARE(stateWhenJudged, 4); // marked before the mould was judged again
        QVERIFY(w->cammerWidget[1]->skipCheck[1]);
        QCOMPARE(judged, QList<int>{0}); // judged again without camera 2
        QVERIFY(w->screenState != ScreenState::Alarm); // the alarm is lifted
        QVERIFY(e->isHidden());
        QCOMPARE(gSource, EditorSource::Closed);
    }

    void skipAllCameras()
    {
        alarm();
        const int records = recordTexts().size();
        ModalScript boxes({true});
        QTest::mouseClick(e->btnNoCheck, Qt::LeftButton);
        QCOMPARE(boxes.asked, QStringList{PanelStyle::message(Msg::BeSureNotToDetectThisMold)});
        QCOMPARE(recordTexts().mid(records), QStringList{"All cameras do not detect this mold"});
        QCOMPARE(judged, QList<int>());
        QVERIFY(w->screenState != ScreenState::Alarm);
        QCOMPARE(gSource, EditorSource::Closed);
    }

    void answeredNoChangesNothing()
    {
        alarm();
        const int records = recordTexts().size();
        ModalScript boxes({false});
        QTest::mouseClick(e->btnNoCheck, Qt::LeftButton);
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(recordTexts().size(), records);
        QCOMPARE(w->resultState[1][1], 3);
        QCOMPARE(w->screenState, ScreenState::Alarm);
    }

    // The door must be opened first: neither action changes anything.
    void doorClosed_data()
    {
        QTest::addColumn<bool>("addTemplate");
        QTest::newRow("Don't Detect") << false;
        QTest::newRow("Add As Temp") << true;
    }
    void doorClosed()
    {
        QFETCH(bool, addTemplate);
        alarm([](WizardPara& p) { p.isDoorClearAlarm = 1; });
        e->SlotChangeCamera(1);
        const int records = recordTexts().size();
        const int word = outputs();
        ModalScript boxes({true});
        QTest::mouseClick(addTemplate ? e->btnAddTemp : e->btnNoCheck, Qt::LeftButton);
        QCOMPARE(boxes.asked, QStringList{PanelStyle::message(Msg::OpenTheSafetyDoorToLiftThe)});
        QCOMPARE(recordTexts().size(), records);
        QCOMPARE(w->resultState[1][1], 3);
        // The editor reads a stage's templates only to show them: read it
        // here to count them.
        w->cammerWidget[1]->useStage(1);
        QCOMPARE(w->cammerWidget[1]->templateCount[1], 1);
        QCOMPARE(outputs(), word);
        QCOMPARE(w->screenState, ScreenState::Alarm);
    }

    // The re-check raises the hold of the alarming stage's kind, unless the
    // settings leave it off, and waits on that kind's cameras; read when the
    // first camera is judged again. In machine mode 1 stages 2 and 3 are the
    // second mould's product and mould stages.
    void recheckHolds_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("cutClose");
        QTest::addColumn<bool>("noEjector");
        QTest::addColumn<int>("hold");
        QTest::addColumn<bool>("set");
        const int clamp = ControlPort::kClampHold;
        const int ejector = ControlPort::kEjectorHold;
        QTest::newRow("mould stage") << 0 << 1 << false << false << clamp << true;
        QTest::newRow("mould stage, clamp cut on alarm") << 0 << 1 << true << false << clamp << false;
        QTest::newRow("product stage") << 0 << 0 << false << false << ejector << true;
        QTest::newRow("product stage, no ejector hold in product") << 0 << 0 << false << true << ejector << false;
        QTest::newRow("product stage, clamp cut on alarm") << 0 << 0 << true << false << ejector << true;
        QTest::newRow("mode 1, first mould stage") << 1 << 1 << false << false << clamp << true;
        QTest::newRow("mode 1, second mould stage") << 1 << 3 << false << false << clamp << true;
        QTest::newRow("mode 1, second mould stage, clamp cut on alarm") << 1 << 3 << true << false << clamp << false;
        QTest::newRow("mode 1, first product stage") << 1 << 0 << false << false << ejector << true;
        QTest::newRow("mode 1, second product stage") << 1 << 2 << false << false << ejector << true;
        QTest::newRow("mode 1, second product stage, no ejector hold in product") << 1 << 2 << false << true << ejector << false;
    }
    void recheckHolds()
    {
        QFETCH(int, mode);
        QFETCH(int, stage);
        QFETCH(bool, cutClose);
        QFETCH(bool, noEjector);
        QFETCH(int, hold);
        QFETCH(bool, set);
        alarm([&](WizardPara& p) {
            // The loaded mode is the one the screen last chose to switch to.
            p.machineMode = p.newMachineMode = mode;
            p.subMode = SubMode::BothMoulds; // both moulds
            p.isProductDetect = 1;
            p.isCutCloseOnAlarm = cutClose;
            p.isNoThimbleInProduct = noEjector;
            p.isThimblePulse = 0;
            p.isCutThimbleOnAlarm = 0;
        });
        QCOMPARE(gpWPara->machineMode, mode);
        QVERIFY(gpWPara->isDetectUsed[stage]);
        QCOMPARE(bool(gpWPara->isNoThimbleInProduct), noEjector);
        const int kind = mode == 0 ? stage : stage % 2;
        w->curStage = stage;
        w->resultState[1][stage] = 3;
        w->waitMask[0] = w->waitMask[1] = 0;
        int waitWhenJudged[2] = {-1, -1};
        w->judge = [&](CammerWidget* v, int) {
            if (judged.isEmpty()) {
                stateWhenJudged = w->resultState[1][stage];
                wordWhenJudged = outputs();
                waitWhenJudged[0] = w->waitMask[0];
                waitWhenJudged[1] = w->waitMask[1];
            }
            judged << v->cameraNo;
            v->detectOK = judgeOK;
        };
        e->SlotChangeCamera(1);
        judgeOK = false;
        // The word with the hold off, and with it on.
        gpControlIO->IOSetOut(hold, 1);
        gpControlIO->IOFlashOut();
        const int on = outputs() & (1 << hold);
        gpControlIO->IOSetOut(hold, 0);
        gpControlIO->IOFlashOut();
        const int off = outputs() & (1 << hold);
        QVERIFY(on != off);
        QTest::mouseClick(e->btnReCheck, Qt::LeftButton);
        QCOMPARE(wordWhenJudged & (1 << hold), set ? on : off);
        QCOMPARE(judged, (QList<int>{0, 1}));
        // Camera 1 is judged first; camera 2 still waits, in the stage kind's mask.
        QCOMPARE(waitWhenJudged[kind], 1 << 1);
        QCOMPARE(waitWhenJudged[1 - kind], 0);
        QCOMPARE(stateWhenJudged, 7); // the alarming camera marked re-checked
        QCOMPARE(w->screenState, ScreenState::Alarm);
        // Still NG: the first NG camera from the one shown on.
        QCOMPARE(w->showCamera, 1);
    }
};

QTEST_MAIN(TstEditorAlarm)
#include "tst_editoralarm.moc"
