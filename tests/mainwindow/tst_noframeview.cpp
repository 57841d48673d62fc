// A camera that has given no picture judged nothing: under its "NG" its
// regions are drawn as not judged (dark blue), never green "OK" with the
// values of no frame; once frames come they take their verdict's colour.
#include "panelfixture.h"
#include "shots.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace panel;

// Each data row builds a fresh window on the fixture's folder, forces a verdict by hand and checks
// the colour drawn on the region's left edge.
class TstNoFrameView : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { initProcess(); }
    // Each row starts from a new folder, so the region added below is the only one on camera 0.
    void init() { openFolder(); }
    void cleanup() { stop(); }

    void regionsOfAViewWithoutFrame_data()
    {
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("viewOK");
        QTest::addColumn<bool>("regionOK");
        QTest::addColumn<int>("screenState");
        QTest::addColumn<QRgb>("drawn");
        // Taken through QColor::rgb(), the colour carries full alpha, so it compares equal to what
        // QImage::pixel returns.
        const QRgb notJudged = QColor(Qt::darkBlue).rgb();
        QTest::newRow("no frame, NG verdict") << false << false << true << 1 << notJudged;
        QTest::newRow("no frame, NG alarm") << false << false << true << 2 << notJudged;
        QTest::newRow("no frame, region NG") << false << false << false << 1 << notJudged;
        QTest::newRow("frame, OK") << true << true << true << 1 << qRgb(0, 255, 0);
        QTest::newRow("frame, region NG") << true << false << false << 1 << qRgb(255, 0, 0);
    }
    void regionsOfAViewWithoutFrame()
    {
        QFETCH(bool, frame);
        QFETCH(bool, viewOK);
        QFETCH(bool, regionOK);
        QFETCH(int, screenState);
        QFETCH(QRgb, drawn);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Camera 0, stage 1, region 0: the middle half of the screen in each direction.
        folder->addRegion(0, 1, 0, QRect(screen.width() / 4, screen.height() / 4, screen.width() / 2, screen.height() / 2));
        openWindow(2, 62, 40);
        w->show();
        CammerWidget* v = w->cammerWidget[0];
        if (frame) {
            // Grey 90 everywhere gives UpdateImage a frame to take; without it hadFrame stays
            // false.
            std::fill(FakeCamera::state(0).frame.begin(), FakeCamera::state(0).frame.end(), uchar(90));
            QVERIFY(v->UpdateImage());
        }
        QCOMPARE(v->hadFrame(), frame);
        // The stage, screen state and verdicts are set directly, not by detection, so only the
        // drawing decides the colour.
        w->curStage = 1;
        w->screenState = screenState;
        gSource = EditorSource::Live;
        v->detectOK = viewOK;
        v->regionOK[1][0] = regionOK;
        const ClustomRect& region = v->savedStore->roiRect[1][0];
        const QImage shot = v->grab().toImage();
        // The left edge of the region, scaled into widget pixels, at its vertical middle, where
        // the outline is painted.
        const QPoint at(qRound(region.rect.left() * v->winSW), qRound(region.rect.center().y() * v->winSH));
        QSet<QRgb> colours;
        // A 7 by 7 patch allows the outline to sit up to 3 pixels off after rounding.
        for (int y = at.y() - 3; y <= at.y() + 3; ++y)
            for (int x = at.x() - 3; x <= at.x() + 3; ++x)
                colours << shot.pixel(x, y);
        QVERIFY(colours.contains(drawn));
        for (QRgb judged : {qRgb(0, 255, 0), qRgb(255, 0, 0)})
            if (judged != drawn)
                QVERIFY(!colours.contains(judged));
        // The tag "frame, OK" saves as "noframe-frame_OK".
        panel::saveShot(shot, QString("noframe-%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
        w->screenState = ScreenState::Live;
    }
};

QTEST_MAIN(TstNoFrameView)
#include "tst_noframeview.moc"
