// The system parameter screen on a whole main window: pages and their way
// back, the commit by touch (YES, NO, refused), the stored result, and the
// operator password change.
#include "paramscreenfixture.h"
#include "cammersingleton.h"
#include "checkbox.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "edit.h"
#include "editbox.h"
#include "indexbutton.h"
#include "paramdatabases.h"
#include "panelstyle.h"
#include "warnbox.h"
#include "widgetchangecamera.h"
#include "wizardparawidget.h"

#include <QJsonObject>

#include <QtTest>
#include <cstring>

using namespace panel;

// Registers Msg so that changePassword_data can use it as a column type and changePassword can
// fetch it.
Q_DECLARE_METATYPE(Msg)

class TstWizardParaWidget : public QObject, public ParamScreenFixture {
    Q_OBJECT

    bool same() const { return std::memcmp(gpWPara, gpWParaBak, sizeof(WizardPara)) == 0; }

private slots:
    // Messages are compared in language 1; pagesPictured changes gLan and sets it back.
    void initTestCase()
    {
        initProcess();
        gLan = 1;
    }
    // Each test starts with two cameras.
    void init() { start(2); }
    void cleanup() { stop(); }

    // The screen is 1800 x 950 and centred: on a 1920 x 1080 display its top-left corner is (960 -
    // 900, 540 - 475) = (60, 65).
    void placedCentredAtItsSize()
    {
        open();
        QCOMPARE(s->size(), QSize(1800, 950));
        QCOMPARE(s->pos(), QPoint(gShowW / 2 - 900, gShowH / 2 - 475));
    }

    // Page numbers as checked: common 0, camera 1, IO 3, advanced 4. EBoxSharp on the camera page
    // follows CBoxFactoryShown. Hiding and showing the screen returns it to page 0 and camera 0.
    void pagesShowTheirRowsAndEveryShowStartsOnCommon()
    {
        open();
        QVERIFY(s->EBoxTrigDelay2->isVisible());
        QVERIFY(!s->EBoxExposeTime->isVisible());
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        QCOMPARE(s->curPage, 1);
        QVERIFY(s->EBoxExposeTime->isVisible());
        QVERIFY(!s->EBoxTrigDelay2->isVisible());
        QCOMPARE(s->EBoxSharp->isVisible(), s->CBoxFactoryShown->isChecked());
        QTest::mouseClick(s->BtnToIO, Qt::LeftButton);
        QCOMPARE(s->curPage, 3);
        s->ComBoxMachineMode->setCurrentIndex(0);
        QVERIFY(!s->ComBoxSubMode->isVisible());
        // ComBoxSubMode is shown for machine-mode index 2 and hidden for index 0.
        s->ComBoxMachineMode->setCurrentIndex(2);
        QVERIFY(s->ComBoxSubMode->isVisible());
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        QCOMPARE(s->curPage, 4);
        s->CBoxFactoryShown->setValue(1);
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        QVERIFY(s->EBoxSharp->isVisible());
        s->hide();
        s->show();
        QCOMPARE(s->curPage, 0);
        QCOMPARE(s->curCamera, 0);
    }

    void administratorPagesRefusedStayOnThePage()
    {
        open();
        // Without access, answering NO to the box that the IO button raises keeps the common page.
        w->accessLevel = AccessLevel::None;
        answerNextModal(false);
        QTest::mouseClick(s->BtnToIO, Qt::LeftButton);
        QCOMPARE(s->curPage, 0);
        QVERIFY(s->EBoxTrigDelay2->isVisible());
    }

    void confirmYesCommitsRecordsAndSaves()
    {
        open();
        QCOMPARE(s->EBoxTrigDelay2->value(), 10);
        s->EBoxTrigDelay2->setValue(15);
        // gpWPara is the live record; the screen's edits go into gpWParaBak until Confirm.
        QCOMPARE(gpWPara->trigInDelay[1], 10); // nothing live before Confirm
        const int before = records().size();
        QString question;
        answerNextModal(true, &question);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        QCOMPARE(gpWPara->trigInDelay[1], 15);
        // After the commit the live record and the copy are byte-for-byte equal.
        QVERIFY(same());
        QCOMPARE(stored("trigInDelay").value(1), QString("15"));
        const QStringList r = records();
        QCOMPARE(r.size(), before + 1);
        // A commit adds one record line that names the parameter with its old and new value.
        QCOMPARE(r.last(), QString("Modify the system parameters, The time delay for detection Moldis changed from 10 to 15"));
    }

    void confirmNoLeavesEverythingAsItWas()
    {
        open();
        const int before = records().size();
        s->EBoxTrigDelay2->setValue(30);
        // Picks a value different from the current one, 6 if it is 5 and 5 otherwise, so the
        // camera page changes too.
        s->EBoxExposeTime->setValue(gpWPara->exposeTime[0] == 5 ? 6 : 5);
        answerNextModal(false);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        // Answering NO also hides the screen and copies the live record back over the edits.
        // Nothing is stored or recorded.
        QCOMPARE(gpWPara->trigInDelay[1], 10);
        QVERIFY(same());
        QCOMPARE(stored("trigInDelay").value(1), QString("10"));
        QCOMPARE(records().size(), before);
    }

    void noAlgorithmIsRefusedAndTheScreenStays()
    {
        open();
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        // All seven algorithm boxes, including the temperature alarm, are switched off. Confirm is
        // then refused with a warning, the screen stays open, and the live isDefectUsed is still
        // 1.
        for (CheckBox* b : {s->CBoxDefect, s->CBoxSpot, s->CBoxWhite, s->CBoxWhiteNum, s->CBoxBlack, s->CBoxSimilar,
                            s->CBoxTempAlarm})
            b->setValue(0);
        s->CBoxIgnore->setValue(1);
        s->CBoxPositionUsed->setValue(1);
        const int before = records().size();
        QString text;
        answerNextModal(true, &text);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(s->isVisible());
        QCOMPARE(gpWarnBox->text(), PanelStyle::message(Msg::WarningDetectionAlgorithmIsNotEnabledPlease));
        QCOMPARE(gpWPara->isDefectUsed, 1);
        QCOMPARE(records().size(), before);
        QCOMPARE(w->accessLevel, AccessLevel::None); // the administrator level ends with every Confirm
    }

    void spotTurnsThePerRegionParametersOn()
    {
        gpWPara->isSpotUsed = 0;
        gpWPara->isRegionKernel = 0;
        open();
        // With spot on, the commit sets isRegionKernel to 1 even though its box was set to 0.
        s->CBoxSpot->setValue(1);
        s->CBoxRegionKernel->setValue(0);
        answerNextModal(true);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        QCOMPARE(gpWPara->isSpotUsed, 1);
        QCOMPARE(gpWPara->isRegionKernel, 1);
    }

    void sharedParametersCopyTheRegionsAtTheCommit()
    {
        stop();
        // Restarts in standard mode with product detection on and isSamePara off, plus one region
        // added to the folder. Before the commit only index 0 of the saved store counts a region.
        start(
            2,
            [](WizardPara& p) {
                p.machineMode = MachineMode::Standard;
                p.isProductDetect = 1;
                p.isSamePara = 0;
            },
            [](Folder& f) { f.addRegion(0, 0, 0, QRect(100, 100, 200, 150)); });
        CammerSingleton& saved = *w->cammerWidget[0]->savedStore;
        QCOMPARE(saved.roiNum[0], 1);
        QCOMPARE(saved.roiNum[1], 0);
        open();
        s->CBoxSamePara->setValue(1);
        answerNextModal(true);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        // Turning isSamePara on copies the region count to index 1 in both the saved and the edit
        // store.
        QCOMPARE(saved.roiNum[1], 1);
        QCOMPARE(w->cammerWidget[0]->editStore->roiNum[1], 1);
        QSqlQuery q(QSqlDatabase::database(ParamDatabases::kParamConnection));
        QVERIFY(q.exec("SELECT value FROM cammer0 WHERE name='detect1'"));
        QVERIFY(q.next());
        // The stored value is space-separated; its first word is checked.
        QCOMPARE(q.value(0).toString().split(' ').value(0), QString("1"));
    }

    void externalTriggerChangeFreesTheCameras()
    {
        open();
        for (int c = 0; c < 2; ++c)
            FakeCamera::state(c).externalTrigger = -1;
        s->CBoxExtTrigger->setValue(s->CBoxExtTrigger->isChecked() ? 0 : 1);
        answerNextModal(true);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        for (int c = 0; c < 2; ++c)
            QCOMPARE(FakeCamera::state(c).externalTrigger, 0);
    }

    // What the screen commits is what the next start loads: no value of a
    // box, and no choice of algorithms, is replaced by the load's checks.
    void everyValueSurvivesTheNextStart_data()
    {
        QTest::addColumn<bool>("high");
        QTest::addColumn<bool>("temperatureOnly");
        // Rows: every box at its minimum, every box at its maximum, and the temperature alarm as
        // the only algorithm.
        QTest::newRow("minima") << false << false;
        QTest::newRow("maxima") << true << false;
        QTest::newRow("temperature alarm alone") << false << true;
    }
    void everyValueSurvivesTheNextStart()
    {
        QFETCH(bool, high);
        QFETCH(bool, temperatureOnly);
        open();
        // Factory rows are shown before the boxes are collected and set.
        s->CBoxFactoryShown->setValue(1);
        for (EditBox* b : s->findChildren<EditBox*>())
            b->setValue(high ? b->maximum() : b->minimum());
        if (temperatureOnly) {
            for (CheckBox* b : {s->CBoxDefect, s->CBoxSpot, s->CBoxWhite, s->CBoxWhiteNum, s->CBoxBlack,
                                s->CBoxSimilar})
                b->setValue(0);
            s->CBoxTempAlarm->setValue(1);
        }
        QStringList asked;
        // Five YES answers: the first must be the save question, and the rest cover any further
        // boxes the commit raises.
        answerModals(QList<bool>() << true << true << true << true << true, &asked);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        QCOMPARE(asked.value(0), PanelStyle::message(Msg::WhetherToSaveTheSystemParameter));
        // Runs the load's range checks and algorithm offer on a copy of what was committed. Every
        // field must come out unchanged.
        WizardPara loaded = *gpWPara;
        int language = gLan;
        ParamCheck::applyRangeChecks(loaded, language);
        ParamCheck::applyAlgorithmOffer(loaded);
        for (int n = 0; n < WizardPara::kFieldCount; ++n)
            QVERIFY2(loaded.field(n) == gpWPara->field(n),
                     qPrintable(QString("element %1: %2 loads as %3").arg(n).arg(gpWPara->field(n)).arg(loaded.field(n))));
        // applyRangeChecks takes the language by reference; it must leave it as it is.
        QCOMPARE(language, gLan);
    }

    // With MP_SHOT_DIR set: a picture of the panel on every page of the
    // screen, factory rows shown, in Chinese and in English, for the eye
    // (run under Xvfb at 1920 x 1080 for the panel's geometry).
    void pagesPictured_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Chinese") << 0;
        QTest::newRow("English") << 1;
    }
    void pagesPictured()
    {
        QFETCH(int, language);
        const QString dir = qEnvironmentVariable("MP_SHOT_DIR");
        // The test is skipped unless the directory is given.
        if (dir.isEmpty())
            QSKIP("pictures only with MP_SHOT_DIR");
        stop();
        // Restarts with factory rows shown, the stored parameters rewritten in the row's language,
        // and a serial file, so that gLan follows the row.
        start(2, [](WizardPara& p) { p.isFactoryShown = 1; },
              [language](Folder& f) {
                  f.editParams([](WizardPara&) {}, language);
                  QFile serial(f.root + "/serialNB.txt");
                  QVERIFY(serial.open(QIODevice::WriteOnly));
                  serial.write("AB123 rest\n");
              });
        QCOMPARE(gLan, language);
        open();
        auto shoot = [&](const QString& name) {
            QCoreApplication::processEvents();
            QVERIFY(w->grab().save(QString("%1/param-%2-%3.png").arg(dir, language ? "en" : "zh", name)));
        };
        shoot("0-common");
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        shoot("1-camera");
        QTest::mouseClick(s->BtnShowMode, Qt::LeftButton);
        shoot("1-camera-simple");
        QTest::mouseClick(s->BtnShowMode, Qt::LeftButton);
        QTest::mouseClick(s->BtnToIO, Qt::LeftButton);
        s->ComBoxMachineMode->setCurrentIndex(1);
        shoot("3-io");
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        shoot("4-advanced");
        // Sets gLan back to 1 for the tests after this one.
        gLan = 1;
    }

    void serialNumberIsTheFirstWordOfItsFile_data()
    {
        // Empty content means no serial file is written.
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("serial");
        QTest::newRow("word and rest") << QByteArray("AB123 rest\n") << "AB123";
        QTest::newRow("no file") << QByteArray() << "";
    }
    void serialNumberIsTheFirstWordOfItsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, serial);
        stop();
        start(1, {}, [content](Folder& f) {
            if (content.isEmpty())
                return;
            QFile file(f.root + "/serialNB.txt");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        });
        // serialText is the first space-separated word of serialNB.txt: "AB123 rest" gives
        // "AB123", and no file gives an empty string.
        QCOMPARE(s->serialText, serial);
    }

    void snapshotSwitchReachesTheButtonBar()
    {
        gpWPara->isSnapButton = 0;
        // The snapshot switch starts off with btnSnap1 hidden. After the commit btnSnap1 is no
        // longer hidden, while the bar itself stays hidden.
        w->indexButton->ShowHide(0);
        QVERIFY(w->indexButton->btnSnap1->isHidden());
        open();
        s->CBoxSnapButton->setValue(1);
        answerNextModal(true);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        QVERIFY(!w->indexButton->btnSnap1->isHidden());
        QVERIFY(w->indexButton->isHidden());
    }

    void clampedOnShow()
    {
        // Shown as 10: the filter-size box clamps the stored 50 to its maximum.
        gpWPara->defectKernel = 50;
        open();
        QCOMPARE(s->EBoxFilterSize->value(), 10);
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("stored"); // empty: unchanged
        QTest::addColumn<Msg>("note");
        // A 40-digit password is stored as its first 32 digits, and bytes 32 to 99 are zero. A
        // mismatch or an empty confirmation leaves all 100 bytes as they were.
        QTest::newRow("40 digits") << QString(40, '7') << QString(40, '7') << QString(32, '7') << Msg::PasswordIsChanged;
        QTest::newRow("mismatch") << "1234" << "1235" << QString() << Msg::TwoPasswordIsNotConsistentPleaseInput;
        QTest::newRow("empty confirmation") << "1234" << "" << QString() << Msg::WarningPasswordIsEmptyPleaseConfirmThe;
    }
    void changePassword()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, stored);
        QFETCH(Msg, note);
        open();
        // All 100 bytes are kept, so the unchanged rows compare the whole field.
        const QByteArray old(gpWParaBak->password, 100);
        s->EditPwdNew->setText(first);
        s->EditPwdConfirm->setText(second);
        QString text;
        answerNextModal(true, &text);
        // Called directly. The outcome is read from the warn box's text.
        s->ChangePwd();
        QCOMPARE(gpWarnBox->text(), PanelStyle::message(note));
        if (stored.isEmpty()) {
            QCOMPARE(QByteArray(gpWParaBak->password, 100), old);
        } else {
            QCOMPARE(QString::fromLatin1(gpWParaBak->password), stored);
            for (int i = 32; i < 100; ++i)
                QCOMPARE(int(gpWParaBak->password[i]), 0);
        }
    }

    void switchingCameraReappliesItsValues()
    {
        // Switching to camera 1 shows and applies 100 to the box, the camera and gpWParaBak. The
        // live 150 stays until Confirm.
        gpWPara->exposeTime[1] = 150; // beyond the box: shown and applied as 100
        open();
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        QTest::mouseClick(s->BtnChangeCamera, Qt::LeftButton);
        QCOMPARE(s->curCamera, 1);
        QCOMPARE(w->showCamera, 1);
        QCOMPARE(s->EBoxExposeTime->value(), 100);
        QCOMPARE(FakeCamera::state(1).exposure, 100);
        QCOMPARE(gpWParaBak->exposeTime[1], 100);
        QCOMPARE(gpWPara->exposeTime[1], 150);
        QTest::mouseClick(s->BtnChangeCamera, Qt::LeftButton);
        QCOMPARE(s->curCamera, 0);
        QCOMPARE(w->showCamera, 0);
    }

    void autoExposure_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("exposure");
        QTest::addColumn<int>("gain");
        // Exposure is the answer's ExposureTime / 1000, truncated and kept within 1..100; gain is
        // kept within 0..64. So 999.9 gives 0, raised to 1; 25999.9 gives 25; 1e300 gives 100; a
        // gain of 80 gives 64. An empty answer keeps 7 and 9.
        QTest::newRow("clamped") << QJsonObject{{"ExposureTime", 999.9}, {"Gain", 80}} << 1 << 64;
        QTest::newRow("truncated") << QJsonObject{{"ExposureTime", 25999.9}, {"Gain", 3}} << 25 << 3;
        QTest::newRow("no answer keeps") << QJsonObject() << 7 << 9;
        QTest::newRow("absurd reading") << QJsonObject{{"ExposureTime", 1e300}, {"Gain", -1e300}} << 100 << 0;
    }
    void autoExposure()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, exposure);
        QFETCH(int, gain);
        gpWPara->exposeTime[0] = 7;
        gpWPara->adjustPlus[0] = 9;
        open();
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        FakeCameraState& cam = FakeCamera::state(0);
        cam.onceAnswer = answer;
        // Set to -1 so that the values checked later must come from this measurement.
        cam.exposure = cam.gain = -1;
        QTest::mouseClick(s->BtnAutoExpose, Qt::LeftButton);
        // onceCalls records each call on the camera: true when the measurement starts and false
        // when it ends.
        QCOMPARE(cam.onceCalls, QList<bool>{true});
        // No other camera while the camera measures.
        QTest::mouseClick(s->BtnChangeCamera, Qt::LeftButton);
        QCOMPARE(s->curCamera, 0);
        // Waits up to 10 s for the call that ends the measurement.
        QTRY_COMPARE_WITH_TIMEOUT(cam.onceCalls.size(), 2, 10000);
        QCOMPARE(cam.onceCalls.last(), false);
        QCOMPARE(gpWParaBak->exposeTime[0], exposure);
        QCOMPARE(gpWParaBak->adjustPlus[0], gain);
        QCOMPARE(cam.exposure, exposure);
        QCOMPARE(cam.gain, gain);
        QCOMPARE(gpWPara->exposeTime[0], 7); // the live record waits for Confirm
    }

    void leavingDuringTheMeasurementEndsItOnItsCamera()
    {
        gpWPara->exposeTime[0] = 7;
        open();
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        FakeCameraState& cam = FakeCamera::state(0);
        cam.onceAnswer = QJsonObject{{"ExposureTime", 50000.0}};
        QTest::mouseClick(s->BtnAutoExpose, Qt::LeftButton);
        // Hiding the screen ends the measurement at once: the end call is made, the timer stops,
        // and the camera's exposure returns to the live 7.
        s->hide();
        QCOMPARE(cam.onceCalls, (QList<bool>{true, false}));
        QVERIFY(!s->autoExposeTimer->isActive());
        QCOMPARE(cam.exposure, 7); // the camera is back on the parameters in force
    }

    void restoreDefaults_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("YES") << true;
        QTest::newRow("NO") << false;
    }
    void restoreDefaults()
    {
        QFETCH(bool, yes);
        gpWPara->exposeTime[0] = 7;
        open();
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        FakeCameraState& cam = FakeCamera::state(0);
        // The fake camera's defaults set 150, 12 and 300. The screen shows 100 and 250, its box
        // limits, and the copy takes 100 and 12. Answering NO changes nothing.
        cam.defaults = [](WizardPara* p, int c) {
            p->exposeTime[c] = 150;
            p->adjustPlus[c] = 12;
            p->gamma[c] = 300;
        };
        answerNextModal(yes);
        QTest::mouseClick(s->BtnRestoreDefault, Qt::LeftButton);
        QCOMPARE(gpChooseBox->text(), PanelStyle::message(Msg::AreYouSureYouWantToRestore));
        QCOMPARE(cam.restores, yes ? 1 : 0);
        QCOMPARE(s->EBoxExposeTime->value(), yes ? 100 : 7);
        QCOMPARE(gpWParaBak->exposeTime[0], yes ? 100 : 7);
        QCOMPARE(s->EBoxGamma->value(), yes ? 250 : gpWPara->gamma[0]);
        QCOMPARE(gpWParaBak->adjustPlus[0], yes ? 12 : gpWPara->adjustPlus[0]);
        if (yes)
            QCOMPARE(cam.exposure, 100);
    }

    void shadingReachesEveryCameraDistanceNone()
    {
        open();
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        // Toggling WDR reaches both cameras once each. Changing distance and speed updates the
        // copy but sends neither exposure nor gain to the camera.
        const int before0 = FakeCamera::state(0).wdrCalls, before1 = FakeCamera::state(1).wdrCalls;
        s->CBoxWDR->setValue(s->CBoxWDR->isChecked() ? 0 : 1);
        QCOMPARE(FakeCamera::state(0).wdrCalls, before0 + 1);
        QCOMPARE(FakeCamera::state(1).wdrCalls, before1 + 1);
        FakeCamera::state(0).exposure = -1;
        FakeCamera::state(0).gain = -1;
        s->EBoxDistance->setValue(123);
        s->EBoxSpeed->setValue(5);
        QCOMPARE(gpWParaBak->distance[0], 123);
        QCOMPARE(FakeCamera::state(0).exposure, -1);
        QCOMPARE(FakeCamera::state(0).gain, -1);
    }

    void simpleDisplayAndBack()
    {
        open();
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        QTest::mouseClick(s->BtnChangeCamera, Qt::LeftButton);
        // Simple display hides Confirm, the navigation and the algorithm rows, and keeps the
        // exposure controls. Toggling back restores them, but not the tiles: showCamera stays 1.
        QTest::mouseClick(s->BtnShowMode, Qt::LeftButton);
        QCOMPARE(s->isSimpleShow, 1);
        QCOMPARE(w->showCamera, 1);
        QCOMPARE(s->BtnShowMode->text(), PanelStyle::message(Msg::CompletelyD));
        for (QWidget* c : std::initializer_list<QWidget*>{s->BtnConfirm, s->BtnToCommon, s->BtnTuneCamera, s->CBoxDefect,
                                                          s->EBoxSpeed})
            QVERIFY2(!c->isVisible(), qPrintable(c->objectName()));
        for (QWidget* c : std::initializer_list<QWidget*>{s->BtnShowMode, s->EBoxExposeTime, s->EBoxAdjust,
                                                          s->BtnAutoExpose, s->BtnChangeCamera})
            QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
        QTest::mouseClick(s->BtnShowMode, Qt::LeftButton);
        QCOMPARE(s->isSimpleShow, 0);
        QCOMPARE(s->BtnShowMode->text(), PanelStyle::message(Msg::SimplelyD));
        QVERIFY(s->BtnConfirm->isVisible());
        QVERIFY(s->BtnTuneCamera->isVisible());
        QCOMPARE(s->CBoxDefect->isVisible(), s->CBoxFactoryShown->isChecked());
        QCOMPARE(w->showCamera, 1); // the tiles do not come back by themselves
    }

    void tuneCameraLeavesForTheReassignment()
    {
        open();
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        // Tune camera hides the screen, resets it to page 0 and shows the reassignment widget.
        QTest::mouseClick(s->BtnTuneCamera, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        QCOMPARE(s->curPage, 0);
        QVERIFY(w->widgetChangeCamera->isVisible());
    }
};

// QTEST_MAIN runs each private slot. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TstWizardParaWidget)
#include "tst_wizardparawidget.moc"
