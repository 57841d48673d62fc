// What a camera view of the main window paints (regions, verdicts, the
// alarm's blink, the editor's sources), and screenshots of the panel for a
// look by eye, on a 1920 x 1080 screen.
#include "mainwindowparts.h"

using namespace partsfixture;

class TstMainWindowViews : public QObject, PartsWindow {
    Q_OBJECT

private slots:
    void initTestCase() { startProcess(); }
    void init() { openFolder(); }
    void cleanup() { closeWindow(); }

    // ---- camera view painting ----

    // Regions show only when the live view asks for them.
    void liveRegions_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("realTime");
        QTest::addColumn<int>("outline");  // 0 none, 1 dark blue, 2 green
        QTest::newRow("live, no real-time regions") << 0 << 0 << 0;
        QTest::newRow("live, real-time regions") << 0 << 1 << 1;
        QTest::newRow("verdict shown") << 1 << 0 << 2;
    }
    void liveRegions()
    {
        QFETCH(int, screen);
        QFETCH(int, realTime);
        QFETCH(int, outline);
        build(1, [&](WizardPara& p) { p.isRealTimeROI = realTime; });
        addRegion(0, w->curStage, 0, QRect(QPoint(400, 300), QPoint(799, 599)), true, 12);
        w->screenState = screen;
        const QImage img = w->cammerWidget[0]->grab().toImage();
        const QRect edge(398, 400, 5, 100);  // the left edge, full-screen = view pixels
        QCOMPARE(count(img, edge, isDarkBlue) > 20, outline == 1);
        QCOMPARE(count(img, edge, isGreen) > 20, outline == 2);
        // The verdict only with the verdict shown.
        QCOMPARE(count(img, QRect(5, 45, 80, 45), isGreen) > 30, screen == 1);
    }

    // In the NG alarm the defect pixels blink; boxes and outlines stay red.
    void alarmBlink()
    {
        build(1);
        const int stage = w->curStage;
        addRegion(0, stage, 0, QRect(QPoint(400, 300), QPoint(799, 599)), false, 340);
        // Image pixels (150..169, 150..169): view (450..509, 337..382) at 3 x 2.25.
        markDefect(0, stage, 0, QRect(QPoint(150, 150), QPoint(169, 169)));
        w->screenState = ScreenState::Alarm;
        gSource = EditorSource::Live;
        CammerWidget* v = w->cammerWidget[0];
        v->blinkPhase = 1;
        QImage img = v->grab().toImage();
        QVERIFY(count(img, QRect(460, 345, 40, 30), isRed) > 1000);
        v->blinkPhase = 0;
        img = v->grab().toImage();
        QCOMPARE(count(img, QRect(465, 350, 30, 20), isRed), 0);
        QVERIFY(isRed(img.pixel(450, 360)));                 // defect box, left edge
        QVERIFY(count(img, QRect(398, 400, 5, 100), isRed) > 100);  // region outline
        QVERIFY(count(img, QRect(5, 45, 80, 45), isRed) > 30);       // "NG"
    }

    // The editor's other sources: record pictures, recent NG frames and the
    // template with its legend.
    void editorSources()
    {
        build(1);
        CammerWidget* v = w->cammerWidget[0];
        const int h = v->height();

        gSource = EditorSource::OkRecord;
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(qRgb(200, 30, 30));
        gRecordPictures = RecordPictures{0, 4, 1, "2024-03-05_07.30.00", picture};
        QImage img = v->grab().toImage();
        QVERIFY(count(img, QRect(900, 500, 100, 100), isRed) > 9000);  // the picture, full view
        QVERIFY(count(img, QRect(5, 5, 600, 45), isGreen) > 200);        // its caption

        gSource = EditorSource::RecentNg;
        img = v->grab().toImage();
        QVERIFY(count(img, QRect(600, 5, 500, 45), isGreen) > 100);     // "Lately ..."
        QCOMPARE(count(img, QRect(900, 500, 100, 100), isRed), 0);

        gSource = EditorSource::Template;
        addRegion(0, w->editDetect, 0, QRect(QPoint(400, 300), QPoint(799, 599)), true, 12);
        v->editStore->roiNum[w->editDetect] = v->savedStore->roiNum[w->editDetect];
        std::memcpy(&v->editStore->roiRect[w->editDetect][0], &v->savedStore->roiRect[w->editDetect][0],
                    sizeof(ClustomRect));
        img = v->grab().toImage();
        auto isBlue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 40 && qGreen(c) < 40; };
        QVERIFY(count(img, QRect(162, h - 78, 20, 20), isBlue) > 300);   // filter size swatch
        QVERIFY(count(img, QRect(850, 5, 400, 45), isGreen) > 100);      // "Templates 1 / ..."
        gSource = EditorSource::Closed;
        gRecordPictures = RecordPictures{};
    }

    void viewOutOfRangeStaysBlank()
    {
        build(2);
        w->screenState = ScreenState::Verdict;
        addRegion(1, w->curStage, 0, QRect(QPoint(400, 300), QPoint(799, 599)), true, 12);
        numCamera = 1;
        const QImage img = w->cammerWidget[1]->grab().toImage();
        numCamera = 2;
        QCOMPARE(count(img, img.rect(), isGreen), 0);
    }

    // ---- screenshots ----

    void screenshotTwoCamerasLive()
    {
        build(2, [](WizardPara& p) { p.isRealTimeROI = 1; p.isPswUsed = 1; });
        for (int i = 0; i < 2; ++i) {
            addRegion(i, w->curStage, 0, QRect(QPoint(300, 260), QPoint(880, 640)), true, 8);
            addRegion(i, w->curStage, 1, QRect(QPoint(1040, 420), QPoint(1560, 820)), true, 3);
        }
        w->stagePhase = 3;
        setInputsAndOutputs(0b0001, 0b00000011);
        w->cycleTime = 187;
        w->indexButton->show();
        const QImage shot = w->grab().toImage();
        QVERIFY(shot.save(shotPath("two-cameras-live.png")));
        qInfo().noquote() << "screenshot:" << shotPath("two-cameras-live.png");
        // Both titles are there, one per tile.
        QVERIFY(count(shot, QRect(5, 5, 300, 40), isGreen) > 100);
        QVERIFY(count(shot, QRect(965, 5, 300, 40), isGreen) > 100);
    }

    void screenshotNGFullScreen()
    {
        build(2, [](WizardPara& p) { p.isProductDetect = 0; });
        // Camera 2 sees a part left in a cavity: its pixels are where the
        // frame differs from the empty mould.
        const std::vector<unsigned char> empty = mouldFrame(false);
        const std::vector<unsigned char> part = mouldFrame(true);
        FakeCamera::state(1).frame.assign(part.begin(), part.end());
        CammerWidget* v = w->cammerWidget[1];
        v->UpdateImage();
        const int stage = 1;
        w->curStage = stage;
        std::memcpy(v->inspectImage.data(), v->shownFrame(), size_t(v->frameBytes));
        QRect partBox;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t i = size_t(y) * kW + size_t(x);
                if (std::abs(int(part[i]) - int(empty[i])) > 40) {
                    v->blobImage[i] = 255;
                    partBox |= QRect(x, y, 1, 1);
                }
            }
        QVERIFY(partBox.width() > 10 && partBox.height() > 10);
        const QRect around = partBox.adjusted(-30, -30, 30, 30);
        const QRect display(QPoint(int(around.left() * 3), int(around.top() * 2.25)),
                            QPoint(int(around.right() * 3), int(around.bottom() * 2.25)));
        addRegion(0, stage, 0, QRect(QPoint(300, 260), QPoint(880, 640)), true, 8);
        addRegion(1, stage, 0, QRect(QPoint(120, 560), QPoint(560, 1000)), true, 8);
        addRegion(1, stage, 1, display, false, partBox.width() * partBox.height());
        auto& boxes = v->defectBoxes[stage][1];
        boxes[0][0] = 1;
        boxes[1][0] = partBox.left();
        boxes[1][1] = partBox.top();
        boxes[1][2] = partBox.right() + 1;
        boxes[1][3] = partBox.bottom() + 1;
        for (int i = 0; i < 2; ++i)
            w->resultState[i][stage] = 1;
        gPicNumNG = 5;
        w->CheckNG();
        QCOMPARE(w->screenState, ScreenState::Alarm);
        QCOMPARE(gSource, EditorSource::Live);
        QVERIFY(!w->ioStatusWidget->isVisible());
        // The operator picks the camera that saw the part.
        w->showCamera = 1;
        w->ChangeCammer();
        v->blinkPhase = 1;
        const QImage shot = w->grab().toImage();
        QVERIFY(shot.save(shotPath("ng-full-screen.png")));
        qInfo().noquote() << "screenshot:" << shotPath("ng-full-screen.png");
        QVERIFY(count(shot, QRect(5, 45, 100, 45), isRed) > 30);  // "NG"
        const QRect partOnScreen(int(partBox.left() * 3), int(partBox.top() * 2.25), int(partBox.width() * 3),
                                 int(partBox.height() * 2.25));
        QVERIFY(count(shot, partOnScreen, isRed) > partOnScreen.width() * partOnScreen.height() / 4);
        // The NG result image waits for the alarm to be dealt with.
        QCOMPARE(w->resultState[1][stage], 3);
    }

    void screenshotLampStrip()
    {
        build(1, [](WizardPara& p) { p.isThimblePulse = 1; p.isPswUsed = 1; });
        setInputsAndOutputs(0b1011, 0b10100101);
        w->accessLevel = AccessLevel::Operator;
        w->cycleTime = 253;
        // The strip as it stands over the camera picture.
        const QImage shot = w->grab(w->ioStatusWidget->geometry()).toImage();
        QVERIFY(shot.save(shotPath("io-lamp-strip.png")));
        qInfo().noquote() << "screenshot:" << shotPath("io-lamp-strip.png");
        QVERIFY(count(shot, QRect(IOStatusWidget::textStart(true), 120, 150, 45), isGreen) > 50);
    }

    // The smart camera's panel: three cameras tiled, the fourth cell empty.
    // The strip's texts (group, login, clock) stand in that cell, none on
    // camera 3's picture between its lamps and its right edge.
    void screenshotThreeCameras_data()
    {
        QTest::addColumn<int>("lan");
        for (int lan = 0; lan < 4; ++lan)
            QTest::newRow(qPrintable(QString::number(lan))) << lan;
    }
    void screenshotThreeCameras()
    {
        QFETCH(int, lan);
        const int oldLan = gLan;
        build(3, [](WizardPara& p) { p.isPswUsed = 1; }, lan);
        QCOMPARE(gLan, lan);
        QDir().mkpath("paraGroup/mould-7");
        w->ioStatusWidget->refreshGroups();
        gpWPara->paraGroupIndex = w->ioStatusWidget->groups().indexOf("mould-7");
        w->cycleTime = 253;
        QCOMPARE(w->showCamera, 3);
        QCOMPARE(w->cammerWidget[2]->geometry(), QRect(0, 540, 960, 540));
        const QImage shot = w->grab().toImage();
        gLan = oldLan;
        const QString name = QString("three-cameras-lan%1.png").arg(lan);
        QVERIFY(shot.save(shotPath(name)));
        qInfo().noquote() << "screenshot:" << shotPath(name);
        const int lampsEnd = IOStatusWidget::lampLeft(7) + 80;
        const QRect besideLamps(QPoint(lampsEnd, 900), QPoint(959, 1079));
        QCOMPARE(count(shot, besideLamps, isGreen), 0);
        QCOMPARE(count(shot, besideLamps, isRed), 0);
        QVERIFY(count(shot, QRect(QPoint(960, 1000), QPoint(1919, 1079)), isGreen) > 100);  // the clock
        QVERIFY(count(shot, QRect(QPoint(960, 900), QPoint(1919, 1079)), isRed) > 100);     // group, "Unlogged"
    }
};

QTEST_MAIN(TstMainWindowViews)
#include "tst_mainwindowviews.moc"
