// The main window's button bar and its commands, and how it lays out and
// zooms its camera views, on a 1920 x 1080 screen.
#include "mainwindowparts.h"

using namespace partsfixture;

// Runs the main-window command and view tests on a window rebuilt for each test. initTestCase
// starts the process once, init opens the folder and cleanup closes the window. Each test calls
// build with a camera count and optional parameter edits before it touches w.
class TstMainWindowCommands : public QObject, PartsWindow {
    Q_OBJECT

private slots:
    void initTestCase() { startProcess(); }
    void init() { openFolder(); }
    void cleanup() { closeWindow(); }

    // ---- button bar ----

    void buttonBar_data()
    {
        QTest::addColumn<int>("statistics");
        QTest::addColumn<int>("snap");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("helpY");
        QTest::addColumn<int>("temperatureY");
        // With statistics on, Help and the temperature button sit 84 px lower (614 against 530,
        // 866 against 782). Snapshot button 0 shows only when both snapshots and product detection
        // are on.
        QTest::newRow("statistics on") << 1 << 1 << 1 << 614 << 866;
        QTest::newRow("statistics off") << 0 << 1 << 0 << 530 << 782;
        QTest::newRow("no snapshots") << 0 << 0 << 1 << 530 << 782;
    }
    void buttonBar()
    {
        QFETCH(int, statistics);
        QFETCH(int, snap);
        QFETCH(int, product);
        QFETCH(int, helpY);
        QFETCH(int, temperatureY);
        build(1, [&](WizardPara& p) {
            p.isStatistics = statistics;
            p.isSnapButton = snap;
            p.isProductDetect = product;
            p.isTempButton = 1;
        });
        IndexButton* bar = w->indexButton;
        // The bar sits at x = 1920 - 250 = 1670 and is 240 wide, so it leaves a 10 px margin on
        // the right and spans the full screen height. It starts hidden.
        QCOMPARE(bar->geometry(), QRect(1920 - 250, 0, 240, 1080));
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->btnStatistics != nullptr, statistics == 1);
        QCOMPARE(bar->btnMultiScreen->geometry(), QRect(0, 110, 240, 83));
        QCOMPARE(bar->btnHelp->y(), helpY);
        QCOMPARE(bar->btnTemperature->y(), temperatureY);
        bar->show();
        QVERIFY(bar->isShow);
        QCOMPARE(bar->btnSnap1->isVisible(), snap == 1);
        QCOMPARE(bar->btnSnap0->isVisible(), snap == 1 && product == 1);
        QVERIFY(bar->btnTemperature->isVisible());
        // Just after build, the shown bar's start/stop label offers to stop detection.
        QCOMPARE(bar->startStopText(), QString("Stop Detection"));
    }

    // A touch on the logo hides the bar; the first button is not the logo.
    void logo()
    {
        build(1);
        IndexButton* bar = w->indexButton;
        bar->show();
        // y 110 is the top edge of the multi-screen button, so this press lands on the button and
        // the bar stays; one pixel higher is the logo.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 110));
        QVERIFY(bar->isVisible());
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 109));
        QVERIFY(!bar->isVisible());
        QVERIFY(!bar->isShow);
        bar->show();
        // Starting the auto-hide timer at 1 ms lets its timeout hide the bar within QTRY_VERIFY's
        // polling.
        bar->hideTimer->start(1);
        QTRY_VERIFY(!bar->isVisible());
    }

    void systemParameters()
    {
        build(1, [](WizardPara& p) { p.isPswUsed = 1; });
        // With the editor open nothing happens, not even the level drop.
        w->accessLevel = AccessLevel::Administrator;
        w->drawROIWidget->show();
        // While the area editor is visible, SlotSystemPara returns early: the level stays
        // Administrator and the wizard stays hidden.
        w->SlotSystemPara();
        QCOMPARE(w->accessLevel, AccessLevel::Administrator);
        QVERIFY(!w->wizardParaWidget->isVisible());
        w->drawROIWidget->hide();
        // Entering gives up the administrator level, without a dialog.
        gpWPara->picNumOK = 17;
        w->SlotSystemPara();
        QCOMPARE(w->accessLevel, AccessLevel::Operator);
        QVERIFY(w->wizardParaWidget->isVisible());
        QCOMPARE(gpWParaBak->picNumOK, 17);
        w->wizardParaWidget->hide();
    }

    void areaSettings()
    {
        build(1, [](WizardPara& p) { p.isPswUsed = 1; });
        w->indexButton->show();
        // Nothing during the NG alarm, nor without a login.
        w->screenState = ScreenState::Alarm;
        w->accessLevel = AccessLevel::Operator;
        // The alarm state blocks the editor even for a logged-in operator.
        w->SlotAdjustArea();
        QVERIFY(!w->drawROIWidget->isVisible());
        w->screenState = ScreenState::Live;
        w->accessLevel = AccessLevel::None;
        // With no level the command asks for a login; this queued empty answer fails it, so the
        // editor stays shut and the screen stays Live.
        answerLogin("", true);
        w->SlotAdjustArea();
        QVERIFY(!w->drawROIWidget->isVisible());
        QCOMPARE(w->screenState, ScreenState::Live);
        // Logged in: the editor opens, the bar and the strip give way.
        w->accessLevel = AccessLevel::Operator;
        w->SlotAdjustArea();
        // Opening the editor switches the screen to Resample and hides the button bar and the IO
        // strip. Restart brings the strip back.
        QCOMPARE(w->screenState, ScreenState::Resample);
        QVERIFY(w->drawROIWidget->isVisible());
        QVERIFY(!w->indexButton->isVisible());
        QVERIFY(!w->ioStatusWidget->isVisible());
        w->drawROIWidget->Restart();
        QVERIFY(w->ioStatusWidget->isVisible());
    }

    void returnToAllViews()
    {
        build(1);
        // A zoom away from the defaults lets the test see that SlotReturn resets both the factor
        // and the offset.
        w->zoomFactor = 2.0;
        w->zoomOffset = QPointF(-40, -30);
        const QRect before = w->cammerWidget[0]->geometry();
        w->SlotReturn();
        QCOMPARE(w->showCamera, 0);
        QCOMPARE(w->zoomFactor, 1.0);
        QCOMPARE(w->zoomOffset, QPointF(0, 0));
        // With one camera, showCamera 0 already means its only view, so the tile geometry does not
        // change.
        QCOMPARE(w->cammerWidget[0]->geometry(), before);
    }

    void statusLed()
    {
        build(1);
        w->runState = RunState::Detecting;
        w->SlotFPS();
        // Bit 5 of LEDState blinks: each SlotFPS tick while Detecting flips it, so two ticks read
        // opposite values.
        const bool first = LEDState() & (1 << 5);
        w->SlotFPS();
        QCOMPARE(bool(LEDState() & (1 << 5)), !first);
        w->runState = RunState::Stopped;
        w->SlotFPS();
        // Once Stopped, each tick leaves bit 5 set; checking over two ticks would catch a toggle.
        QVERIFY(LEDState() & (1 << 5));
        w->SlotFPS();
        QVERIFY(LEDState() & (1 << 5));
    }

    // ---- view layout ----

    // The window lays its views out as the tiling says (tested on its own).
    void layout_data()
    {
        QTest::addColumn<int>("cameras");
        for (int n : {1, 2, 4, 6})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void layout()
    {
        QFETCH(int, cameras);
        build(cameras);
        for (int i = 0; i < cameras; ++i) {
            // The expected tile comes from ViewLayout::tileRect, so this checks only that the
            // window applies the tiling, not its arithmetic.
            const QRect tile = ViewLayout::tileRect(i, cameras, 1920, 1080);
            QCOMPARE(w->cammerWidget[i]->geometry(), tile);
            QVERIFY(w->cammerWidget[i]->isVisible());
            // The width scale is taken against the 1920 screen and the height scale against kH;
            // for example, a 960-wide tile gives winSW 0.5.
            QVERIFY(qAbs(w->cammerWidget[i]->winSW - tile.width() / 1920.0f) < 1e-6f);
            QVERIFY(qAbs(w->cammerWidget[i]->showSH - tile.height() / float(kH)) < 1e-6f);
        }
        // showCamera 0 is the single view. With several cameras it holds the camera count, which
        // means all views are tiled.
        QCOMPARE(w->showCamera, cameras == 1 ? 0 : cameras);
        // Enlarge shows only for a single view; Reduce stays hidden until zooming starts.
        QCOMPARE(w->btnEnlarge->isVisible(), cameras == 1);
        QVERIFY(!w->btnReduce->isVisible());
        if (cameras > 1) {
            // One view full screen, the others hidden; then all again.
            w->showCamera = 1;
            w->ChangeCammer();
            QCOMPARE(w->cammerWidget[1]->geometry(), QRect(0, 0, 1920, 1080));
            QVERIFY(!w->cammerWidget[0]->isVisible());
            QVERIFY(w->btnEnlarge->isVisible());
            w->SlotReturn();
            QCOMPARE(w->cammerWidget[1]->geometry(), ViewLayout::tileRect(1, cameras, 1920, 1080));
        }
    }

    void zoomTool()
    {
        build(1);
        // zoomToolState 1 means closed and 2 means open. The first MEnlargeScale only opens the
        // tool and leaves the factor at 1.
        QCOMPARE(w->zoomToolState, 1);
        w->MEnlargeScale();
        QCOMPARE(w->zoomToolState, 2);
        QVERIFY(w->btnMoveR->isVisible());
        QCOMPARE(w->zoomFactor, 1.0);
        for (int i = 0; i < 5; ++i)
            w->MEnlargeScale();
        // Each further press multiplies the factor by 1.2, so five presses give 1.2^5 = 2.48832.
        QVERIFY(qAbs(w->zoomFactor - 2.48832) < 1e-9);
        const QPointF before = w->zoomOffset;
        w->SlotMoveL();
        // A left move shifts the x offset by minus the current factor, here -2.48832.
        QVERIFY(qAbs(w->zoomOffset.x() - (before.x() - 2.48832)) < 1e-9);
        QVERIFY(w->scaleTimer->isActive());
        // scaleTimer runs while the tool is open. Calling its slot by hand closes the tool, which
        // hides the move buttons and shows Enlarge again.
        w->MTimerScale();
        QCOMPARE(w->zoomToolState, 1);
        QVERIFY(!w->btnMoveR->isVisible());
        QVERIFY(w->btnEnlarge->isVisible());
        w->MRecovery();
        QCOMPARE(w->zoomFactor, 1.0);
        // After MRecovery the factor is 1, and a move leaves the offset at the origin.
        w->SlotMoveT();
        QCOMPARE(w->zoomOffset, QPointF(0, 0));
    }

    // A touch on a tile enlarges that camera and wakes the button bar; on
    // the enlarged view it sets the point a zoom keeps, and a drag pans.
    void touches()
    {
        build(2);
        QVERIFY(!w->indexButton->isVisible());
        // A press on tile 1 enlarges it to full screen and shows the button bar with its auto-hide
        // interval set.
        QTest::mousePress(w->cammerWidget[1], Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(w->showCamera, 1);
        QCOMPARE(w->cammerWidget[1]->geometry(), QRect(0, 0, 1920, 1080));
        QVERIFY(w->indexButton->isVisible());
        QCOMPARE(w->indexButton->hideTimer->interval(), IndexButton::kAutoHideMs);
        QTest::mouseRelease(w->cammerWidget[1], Qt::LeftButton, {}, QPoint(100, 100));

        const QPoint centre(600, 400);
        // On the enlarged view a press records the zoom centre instead of switching views.
        QTest::mousePress(w->cammerWidget[1], Qt::LeftButton, {}, centre);
        QCOMPARE(w->zoomCentre, centre);
        QTest::mouseRelease(w->cammerWidget[1], Qt::LeftButton, {}, centre);
        w->MEnlargeScale();  // opens the tool
        for (int i = 0; i < 4; ++i)
            w->MEnlargeScale();
        // The zoom keeps the centre fixed, so offset = centre × (1 - factor). With 1.2^4 = 2.0736
        // that gives (-644.16, -429.44), and mapping the centre back yields (600, 400).
        const QPointF scene = (QPointF(centre) - w->zoomOffset) / w->zoomFactor;
        QVERIFY(qAbs(scene.x() - centre.x()) < 1e-3 && qAbs(scene.y() - centre.y()) < 1e-3);

        const QPointF before = w->zoomOffset;
        QTest::mousePress(w->cammerWidget[1], Qt::LeftButton, {}, QPoint(500, 500));
        // This move is sent directly with the left button held; the (30, -20) mouse delta is added
        // to the offset one for one.
        QMouseEvent drag(QEvent::MouseMove, QPointF(530, 480), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->cammerWidget[1], &drag);
        QCOMPARE(w->zoomOffset, before + QPointF(30, -20));
        QTest::mouseRelease(w->cammerWidget[1], Qt::LeftButton, {}, QPoint(530, 480));
    }
};

QTEST_MAIN(TstMainWindowCommands)
#include "tst_mainwindowcommands.moc"
