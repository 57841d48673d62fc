// The NG alarm's actions in the region editor on a real main window:
// "Don't Detect" for one camera or all, the door rule, and the holds the
// re-check raises, read in the output word.
#include "../monitor/modalscript.h"
#include "../monitor/panelfixture.h"
#include "../monitor/panelrecords.h"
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
            p.machineMode = 0;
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
        w->screenState = 2;
        w->showCamera = 2;
        w->ChangeCammer();
        e->Reset(false);
        QCOMPARE(gSource, 1);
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
            QCOMPARE(boxes.asked, QStringList{PanelStyle::message(107)});
        }
        QCOMPARE(w->screenState, 2);
        e->SlotChangeCamera(1);
        ModalScript boxes({true});
        QTest::mouseClick(e->btnNoCheck, Qt::LeftButton);
        QCOMPARE(boxes.asked, QStringList{PanelStyle::message(105).arg(2)});
        QCOMPARE(recordTexts().mid(records), QStringList{"Camera 2 do not detect the mold"});
        QCOMPARE(stateWhenJudged, 4); // marked before the mould was judged again
        QVERIFY(w->cammerWidget[1]->skipCheck[1]);
        QCOMPARE(judged, QList<int>{0}); // judged again without camera 2
        QVERIFY(w->screenState != 2); // the alarm is lifted
        QVERIFY(e->isHidden());
        QCOMPARE(gSource, -1);
    }

    void skipAllCameras()
    {
        alarm();
        const int records = recordTexts().size();
        ModalScript boxes({true});
        QTest::mouseClick(e->btnNoCheck, Qt::LeftButton);
        QCOMPARE(boxes.asked, QStringList{PanelStyle::message(102)});
        QCOMPARE(recordTexts().mid(records), QStringList{"All cameras do not detect this mold"});
        QCOMPARE(judged, QList<int>());
        QVERIFY(w->screenState != 2);
        QCOMPARE(gSource, -1);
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
        QCOMPARE(w->screenState, 2);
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
        QCOMPARE(boxes.asked, QStringList{PanelStyle::message(195)});
        QCOMPARE(recordTexts().size(), records);
        QCOMPARE(w->resultState[1][1], 3);
        QCOMPARE(w->cammerWidget[1]->templateCount[1], 1);
        QCOMPARE(outputs(), word);
        QCOMPARE(w->screenState, 2);
    }

    // The re-check raises the hold of the alarming stage's kind, unless the
    // settings leave it off; read when the first camera is judged again.
    void recheckHolds_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("noEjector");
        QTest::addColumn<int>("hold");
        QTest::addColumn<bool>("set");
        QTest::newRow("mould stage") << 1 << false << ControlPort::kClampHold << true;
        QTest::newRow("product stage") << 0 << false << ControlPort::kEjectorHold << true;
        QTest::newRow("product stage, no ejector hold in product") << 0 << true << ControlPort::kEjectorHold << false;
    }
    void recheckHolds()
    {
        QFETCH(int, stage);
        QFETCH(bool, noEjector);
        QFETCH(int, hold);
        QFETCH(bool, set);
        alarm([&](WizardPara& p) {
            p.isNoThimbleInProduct = noEjector;
            p.isThimblePulse = 0;
            p.isCutThimbleOnAlarm = 0;
        });
        QCOMPARE(bool(gpWPara->isNoThimbleInProduct), noEjector);
        w->curStage = stage;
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
        QCOMPARE(w->screenState, 2);
        // Still NG: the first NG camera from the one shown on.
        QCOMPARE(w->showCamera, 1);
    }
};

QTEST_MAIN(TstEditorAlarm)
#include "tst_editoralarm.moc"
