// Region editing with simulated touches on the real camera view: drawing
// each shape, the limits (50 regions, three vertices, the frame), hit tests
// and "ROI Switch", dragging, step buttons, copying and deleting.
#include "choosebox.h"
#include "colorbutton.h"
#include "panelfixture.h"
#include "regionfixture.h"
#include "touch.h"
#include "panelstyle.h"
#include "slider.h"
#include "warnbox.h"

#include <QMouseEvent>
#include <QtTest>
#include <cstring>

using namespace panel;

namespace {

// The band inside which every region must stay, and its image box inside the frame.
bool inside(CammerWidget* v, int g, int j)
{
    // True only when region g,j has a non-empty image box lying wholly inside the 0..imageWidth by
    // 0..imageHeight frame and its edit mask has exactly that box's columns and rows, so a stale
    // mask left after a move, resize or delete fails the check.
    const QRect image = v->editStore->RegionImageRect(g, j);
    return !image.isEmpty() && QRect(0, 0, v->imageWidth, v->imageHeight).contains(image)
           && v->editRoiMask[g][j].cols == image.width() && v->editRoiMask[g][j].rows == image.height();
}

} // namespace

class TstRegionEdit : public QObject, public RegionWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { initProcess(); }
    // Each test starts from the same state: the window is started afresh with camera 0 and
    // template source, and every detection switch is turned off. The width check makes sure the
    // view is at full display width, so the touch points used below land where the test expects
    // them.
    void init()
    {
        start();
        QVERIFY(w);
        w->showCamera = 0;
        w->ChangeCammer();
        w->editDetect = 0;
        gSource = EditorSource::Template;
        gpWPara->isSpotUsed = 0;
        gpWPara->isBlackUsed = gpWPara->isWhiteUsed = gpWPara->isSimilarUsed = gpWPara->isWhiteNumUsed = 0;
        gpWPara->isTempUsed = 0;
        QCOMPARE(v->width(), gShowW);
        if (gpWarnBox)
            gpWarnBox->hide();
    }
    // The warn box is hidden before stop() so that a box shown by a refused action does not carry
    // over into the next test.
    void cleanup()
    {
        if (gpWarnBox)
            gpWarnBox->hide();
        stop();
    }

    void drawBox_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("shape");
        QTest::newRow("rectangle") << 1 << int(kShapeRect);
        QTest::newRow("circle") << 4 << int(kShapeCircle);
    }
    // Dragging from (100,100) to (300,260) gives a 200 by 160 box. The rectangle keeps those
    // corners exactly. The circle gets radius 80, half the shorter side, and centre (180,180),
    // that is the top-left corner plus the radius on each axis.
    void drawBox()
    {
        QFETCH(int, mode);
        QFETCH(int, shape);
        w->drawMode = mode;
        drag(v, QPoint(100, 100), QPoint(300, 260));
        const CammerSingleton& s = *v->editStore;
        QCOMPARE(s.roiNum[0], 1);
        QCOMPARE(s.roiShape[0][0], shape);
        QCOMPARE(v->selectedROI, 0);
        QCOMPARE(w->drawMode, DrawMode::Select);
        QVERIFY(inside(v, 0, 0));
        const QRect image = s.RegionImageRect(0, 0);
        if (shape == kShapeRect) {
            QCOMPARE(s.roiRect[0][0].rect, QRect(QPoint(100, 100), QPoint(300, 260)));
            QCOMPARE(image.left(), qRound(100 / v->showScaleX));
            // A value of 255 at the centre of the mask shows that the region's pixels were filled
            // in when the mask was built.
            QCOMPARE(v->editRoiMask[0][0].at<uchar>(image.height() / 2, image.width() / 2), uchar(255));
        } else {
            QCOMPARE(s.roiCircle[0][0].radius, 80);
            QCOMPARE(QPoint(s.roiCircle[0][0].centerX, s.roiCircle[0][0].centerY), QPoint(180, 180));
        }
        // First region: defect with its defaults, output N1.
        QCOMPARE(s.roiFunc[0][0], 0);
        QCOMPARE(s.roiPara1[0][0], 45);
        QVERIFY(!v->SliderSensitivity->isHidden());
        // A second one copies the first one's parameters.
        v->editStore->roiPara1[0][0] = 77;
        w->drawMode = mode;
        drag(v, QPoint(400, 300), QPoint(500, 420));
        QCOMPARE(s.roiNum[0], 2);
        QCOMPARE(s.roiPara1[0][1], 77);
        QCOMPARE(v->selectedROI, 1);
    }

    void refusedBoxes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("rectangle dragged up and left") << 1 << QPoint(300, 300) << QPoint(100, 100);
        QTest::newRow("rectangle 9 px") << 1 << QPoint(100, 100) << QPoint(109, 200);
        QTest::newRow("circle dragged up") << 4 << QPoint(300, 300) << QPoint(400, 100);
        QTest::newRow("tap without drag") << 1 << QPoint(100, 100) << QPoint(100, 100);
    }
    // Each row must leave stage 0 empty and drawing mode back at Select. The 9 px row shows that a
    // rectangle that narrow is refused.
    void refusedBoxes()
    {
        QFETCH(int, mode);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        w->drawMode = mode;
        // Identical ends are sent as a tap, so that case is a press and a release with no move
        // between them.
        if (from == to)
            tap(v, from);
        else
            drag(v, from, to);
        QCOMPARE(v->editStore->roiNum[0], 0);
        QCOMPARE(w->drawMode, DrawMode::Select);
    }

    void boxPulledIntoTheFrame()
    {
        w->drawMode = DrawMode::Rectangle;
        // The drag starts inside the bottom-right corner and ends 300 px past it. The stored box
        // is pulled back to at most gShowW-3 and gShowH-3, the same 3 px margin that the other
        // limit tests check.
        drag(v, QPoint(gShowW - 200, gShowH - 150), QPoint(gShowW + 300, gShowH + 300));
        QCOMPARE(v->editStore->roiNum[0], 1);
        QVERIFY(v->editStore->roiRect[0][0].rect.right() <= gShowW - 3);
        QVERIFY(v->editStore->roiRect[0][0].rect.bottom() <= gShowH - 3);
        QVERIFY(inside(v, 0, 0));
    }

    void fiftyRegions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("rectangle") << 1;
        QTest::newRow("circle") << 4;
        QTest::newRow("polygon") << 2;
        QTest::newRow("copy") << 0;
    }
    void fiftyRegions()
    {
        QFETCH(int, mode);
        // Fills stage 0 with kRegionsPerStage small boxes placed 10 px apart, so that any further
        // region would go over the limit.
        for (int j = 0; j < kRegionsPerStage; ++j)
            addRect(v, 0, QRect(10 + j * 10, 10, 8, 8));
        // A full copy is taken through AssignFrom. The equality check at the end then proves that
        // the refused attempt changed nothing in the store.
        std::unique_ptr<CammerSingleton> before(new CammerSingleton(0));
        before->AssignFrom(*v->editStore);
        // Mode 0 takes the copy path: region 3 is selected, the copy flag is set and the
        // confirmation is answered yes, so only the region limit can stop it.
        if (mode == 0) {
            v->selectedROI = 3;
            w->isCopyArea = true;
            answerNextModal(true);
            tap(v, QPoint(400, 400));
        } else if (mode == 2) {
            w->drawMode = DrawMode::Polygon;
            w->isDrawHand = false;
            // The fourth tap, at (102,303), lies close to the first vertex and acts as the closing
            // tap.
            for (QPoint p : {QPoint(100, 300), QPoint(300, 300), QPoint(200, 450), QPoint(102, 303)})
                tap(v, p);
            // The polygon stays for the operator to finish after a deletion.
            QCOMPARE(v->drawPointCount, 3);
        } else {
            w->drawMode = mode;
            drag(v, QPoint(100, 300), QPoint(300, 450));
        }
        QCOMPARE(v->editStore->roiNum[0], kRegionsPerStage);
        QVERIFY(*before == *v->editStore);
        QCOMPARE(gpWarnBox->text(), PanelStyle::message(Msg::TheTotalNumberOfAreaIsLimited));
    }

    void tappedPolygon()
    {
        w->drawMode = DrawMode::Polygon;
        w->isDrawHand = false;
        tap(v, QPoint(100, 100));
        tap(v, QPoint(300, 100));
        // Two vertices: the closing tap is swallowed, drawing goes on.
        tap(v, QPoint(104, 96));
        QCOMPARE(v->editStore->roiNum[0], 0);
        QCOMPARE(v->drawPointCount, 2);
        tap(v, QPoint(200, 300));
        // Taken as the closing tap at 9 px from the first vertex on each axis. It is not stored:
        // the polygon keeps three points, with (200,300) as the last.
        tap(v, QPoint(109, 109));
        QCOMPARE(v->editStore->roiNum[0], 1);
        const RePolygon& poly = v->editStore->roiPolygon[0][0];
        QCOMPARE(v->editStore->roiShape[0][0], int(kShapePolygon));
        QCOMPARE(poly.count(), 3);
        QCOMPARE(poly.points[2], QPoint(200, 300));
        QCOMPARE(w->drawMode, DrawMode::Select);
        QCOMPARE(v->drawPointCount, 0);
        QVERIFY(inside(v, 0, 0));
    }

    void freeHand_data()
    {
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("regions");
        QTest::newRow("5 moves") << 5 << 0;
        QTest::newRow("6 moves") << 6 << 1;
    }
    // The region is made only when the free-hand path has enough moves: five leave stage 0 empty,
    // six give a polygon whose stored count is 6. Both rows return to Select.
    void freeHand()
    {
        QFETCH(int, moves);
        QFETCH(int, regions);
        w->drawMode = DrawMode::Polygon;
        w->isDrawHand = true;
        press(v, QPoint(100, 100));
        const QPoint path[6] = {{150, 100}, {200, 120}, {220, 200}, {180, 260}, {120, 240}, {90, 180}};
        for (int i = 0; i < moves; ++i)
            move(v, path[i]);
        release(v, path[moves - 1]);
        QCOMPARE(v->editStore->roiNum[0], regions);
        if (regions)
            QCOMPARE(v->editStore->roiPolygon[0][0].count(), 6);
        QCOMPARE(w->drawMode, DrawMode::Select);
    }

    void hitArea_data()
    {
        QTest::addColumn<int>("outside");
        QTest::addColumn<bool>("hit");
        QTest::newRow("15 px") << 15 << true;
        QTest::newRow("25 px") << 25 << false;
    }
    void hitArea()
    {
        QFETCH(int, outside);
        QFETCH(bool, hit);
        addRect(v, 0, QRect(200, 200, 100, 100));
        // The box's right edge is x=299. A tap 15 px beyond it still selects the box and a tap 25
        // px beyond does not, so the hit margin lies between those two distances.
        tap(v, QPoint(299 + outside, 250));
        QCOMPARE(v->selectedROI, hit ? 0 : -1);
    }

    void overlapAndSwitch()
    {
        addRect(v, 0, QRect(100, 100, 200, 200));
        addRect(v, 0, QRect(500, 400, 100, 100));
        addRect(v, 0, QRect(150, 150, 200, 200));
        // Point (200,200) lies inside regions 0 and 2, and the tap picks 0. BtnNextROI then cycles
        // only through the regions under that point: 0 to 2 and back to 0.
        tap(v, QPoint(200, 200));
        QCOMPARE(v->selectedROI, 0);
        QTest::mouseClick(v->BtnNextROI, Qt::LeftButton);
        QCOMPARE(v->selectedROI, 2);
        QVERIFY(v->editStore->roiRect[0][2].IsSelected());
        QVERIFY(!v->editStore->roiRect[0][0].IsSelected());
        QTest::mouseClick(v->BtnNextROI, Qt::LeftButton);
        QCOMPARE(v->selectedROI, 0);
        // A press beside the selected region only deselects.
        tap(v, QPoint(550, 450));
        QCOMPARE(v->selectedROI, -1);
        QCOMPARE(v->lastSelectedROI, 0);
        // The first tap beside region 0 only cleared the selection and kept 0 as lastSelectedROI.
        // This second tap selects region 1, and since only region 1 lies under that point,
        // BtnNextROI leaves it selected.
        tap(v, QPoint(550, 450));
        QCOMPARE(v->selectedROI, 1);
        QTest::mouseClick(v->BtnNextROI, Qt::LeftButton);
        QCOMPARE(v->selectedROI, 1);
    }

    void dragMoves()
    {
        addRect(v, 0, QRect(200, 200, 100, 100));
        press(v, QPoint(250, 250));
        // Less than three image pixels: nothing moves.
        const int small = int(2 * v->showScaleX);
        move(v, QPoint(250 + small, 250));
        QCOMPARE(v->editStore->roiRect[0][0].rect.topLeft(), QPoint(200, 200));
        move(v, QPoint(250 + 40, 250 + 30));
        QCOMPARE(v->editStore->roiRect[0][0].rect.topLeft(), QPoint(240, 230));
        // Dragged far past the border: kept inside, size kept.
        move(v, QPoint(gShowW + 500, gShowH + 500));
        release(v, QPoint(gShowW + 500, gShowH + 500));
        const QRect r = v->editStore->roiRect[0][0].rect;
        QCOMPARE(r.size(), QSize(100, 100));
        QVERIFY(r.right() <= gShowW - 3 && r.bottom() <= gShowH - 3);
        QVERIFY(inside(v, 0, 0));
    }

    void dragResizes()
    {
        addRect(v, 0, QRect(200, 200, 100, 100));
        // The box has to be selected first. After that, a drag that starts on its bottom-right
        // corner (299,299) resizes the box instead of moving it, and the corner follows the finger
        // to (399,349).
        tap(v, QPoint(250, 250)); // selects
        QCOMPARE(v->selectedROI, 0);
        drag(v, QPoint(299, 299), QPoint(399, 349));
        QCOMPARE(v->editStore->roiRect[0][0].rect, QRect(QPoint(200, 200), QPoint(399, 349)));
        QVERIFY(inside(v, 0, 0));
        const QRect image = v->editStore->RegionImageRect(0, 0);
        // The new display width of 200 px, divided by showScaleX and rounded, gives the image box
        // width.
        QCOMPARE(image.width(), qRound(200 / v->showScaleX));
    }

    void polygonMoveStopsAtTheView()
    {
        w->drawMode = DrawMode::Polygon;
        w->isDrawHand = false;
        for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(200, 300), QPoint(100, 100)})
            tap(v, p);
        QCOMPARE(v->editStore->roiNum[0], 1);
        v->moveMode = 0;
        v->selectedROI = 0;
        // Starting at x=100, two hundred left steps would go well past the view's edge. The
        // leftmost vertex stops at x=3, the same margin used elsewhere, and the mask is rebuilt to
        // match.
        for (int i = 0; i < 200; ++i)
            QTest::mouseClick(v->BtnMoveL, Qt::LeftButton);
        QCOMPARE(v->editStore->roiPolygon[0][0].points[0].x(), 3);
        QVERIFY(inside(v, 0, 0));
    }

    void stepButtons()
    {
        w->drawMode = DrawMode::Circle;
        drag(v, QPoint(100, 100), QPoint(200, 200));
        QCOMPARE(v->selectedROI, 0);
        Circle& c = v->editStore->roiCircle[0][0];
        // The 100 px drag makes the circle, and ctrlObject starts at 0. Ten +10 presses stop the
        // inner radius at the outer radius, and ten -10 presses bring it back to 0 and no lower.
        QCOMPARE(v->ctrlObject, 0); // inner radius
        for (int i = 0; i < 10; ++i)
            QTest::mouseClick(v->BtnAdd10, Qt::LeftButton);
        QCOMPARE(c.innerRadius, c.radius);
        for (int i = 0; i < 10; ++i)
            QTest::mouseClick(v->BtnSub10, Qt::LeftButton);
        QCOMPARE(c.innerRadius, 0);
        QTest::mouseClick(v->BtnObject, Qt::LeftButton);
        QTest::mouseClick(v->BtnObject, Qt::LeftButton);
        QCOMPARE(v->ctrlObject, 2); // centre
        QCOMPARE(v->BtnObject->text(), PanelStyle::message(Msg::Center));
        const int radius = c.radius;
        for (int i = 0; i < 300; ++i)
            QTest::mouseClick(v->BtnAdd10, Qt::LeftButton); // y - 1
        // Three hundred upward steps would take the centre above the view. The box's top stops at
        // 3 while the radius stays the same, so the circle is stopped, not shrunk.
        QVERIFY(c.rect.top() >= 3);
        QCOMPARE(c.radius, radius);
        QVERIFY(inside(v, 0, 0));
        // The outer radius cannot shrink to nothing.
        QTest::mouseClick(v->BtnObject, Qt::LeftButton);
        QTest::mouseClick(v->BtnObject, Qt::LeftButton);
        QCOMPARE(v->ctrlObject, 1);
        for (int i = 0; i < 30; ++i)
            QTest::mouseClick(v->BtnSub10, Qt::LeftButton);
        QVERIFY(c.radius >= 5);
        QVERIFY(inside(v, 0, 0));
    }

    void copyRegion()
    {
        addRect(v, 0, QRect(100, 100, 100, 80));
        v->editStore->roiPara1[0][0] = 99;
        tap(v, QPoint(150, 140));
        QCOMPARE(v->selectedROI, 0);
        w->isCopyArea = true;
        answerNextModal(true);
        // With the copy flag set and the confirmation answered yes, the tap places a copy centred
        // on the tap point. The copy carries the parameter 99 and becomes the selected region, and
        // the original is deselected.
        tap(v, QPoint(500, 400));
        QCOMPARE(gpChooseBox->text(), PanelStyle::message(Msg::BeSureToCopyTheSelectedArea));
        QCOMPARE(v->editStore->roiNum[0], 2);
        QCOMPARE(v->editStore->roiRect[0][1].rect.center(), QPoint(500, 400));
        QCOMPARE(v->editStore->roiPara1[0][1], 99);
        QCOMPARE(v->selectedROI, 1);
        QVERIFY(!v->editStore->roiRect[0][0].IsSelected());
        // NO copies nothing.
        w->isCopyArea = true;
        answerNextModal(false);
        tap(v, QPoint(300, 300));
        QCOMPARE(v->editStore->roiNum[0], 2);
    }

    void deleteRegion()
    {
        // The five boxes are placed 120 px apart, with parameters 10 to 14 and outputs 0, 1, 2, 3,
        // 0, so the shift that follows deleting index 2 can be read from the values.
        for (int j = 0; j < 5; ++j) {
            addRect(v, 0, QRect(20 + j * 120, 100, 100, 100));
            v->editStore->roiPara1[0][j] = 10 + j;
            v->editStore->roiOut[j] = j % 4;
        }
        uchar* ignore = v->takeIgnoreSlot(0);
        QVERIFY(ignore);
        // The whole ignore buffer, pixelCount bytes, is set to 255, so only the pixels that the
        // deletion clears read 0.
        std::memset(ignore, 255, size_t(v->pixelCount));
        // The image box is read before DeleteROI, because after the deletion index 2 refers to the
        // former region 3.
        const QRect box = v->editStore->RegionImageRect(0, 2);
        v->DeleteROI(2);
        const CammerSingleton& s = *v->editStore;
        QCOMPARE(s.roiNum[0], 4);
        QCOMPARE((QList<int>{s.roiPara1[0][0], s.roiPara1[0][1], s.roiPara1[0][2], s.roiPara1[0][3]}),
                 (QList<int>{10, 11, 13, 14}));
        // Everything after the deleted region moves down one index: output 3 and left edge
        // 20+3*120=380 now sit at index 2, and that region's mask is rebuilt to its own width.
        QCOMPARE(s.roiOut[2], 3);
        QCOMPARE(s.roiRect[0][2].rect.left(), 20 + 3 * 120);
        QCOMPARE(v->editRoiMask[0][2].cols, s.RegionImageRect(0, 2).width());
        QCOMPARE(ignore[box.top() * v->imageWidth + box.left()], uchar(0));
        QCOMPARE(ignore[box.bottom() * v->imageWidth + box.right()], uchar(0));
        QCOMPARE(ignore[0], uchar(255));
        // The cleared ignore mask is also written to the stage's ignorepoint.bmp, at full frame
        // size and with the same 0 and 255 values.
        const QImage file(v->stageFile(0, "ignorepoint.bmp"));
        QCOMPARE(file.size(), QSize(v->imageWidth, v->imageHeight));
        QCOMPARE(qGray(file.pixel(box.left(), box.top())), 0);
        QCOMPARE(qGray(file.pixel(0, 0)), 255);
    }

    // A circle over the frame's corner: the cleared box stays inside the
    // ignore mask and reaches its last pixel.
    void deleteClipsToTheFrame()
    {
        CammerSingleton& s = *v->editStore;
        s.roiNum[0] = 1;
        s.roiShape[0][0] = kShapeCircle;
        Circle& c = s.roiCircle[0][0];
        // Centre 30 px in from the bottom-right corner with radius 50, so the circle's box reaches
        // 20 px past the frame on both axes.
        c.centerX = gShowW - 30;
        c.centerY = gShowH - 30;
        c.radius = 50;
        // The fields are set directly rather than through touches, so the display box, the scale
        // and the image box are rebuilt here before DeleteROI reads them.
        c.UpdateRect();
        c.setShowA(v->showScaleX, v->showScaleY);
        c.setImageRect();
        uchar* ignore = v->takeIgnoreSlot(0);
        std::memset(ignore, 255, size_t(v->pixelCount));
        v->DeleteROI(0);
        QCOMPARE(s.roiNum[0], 0);
        // The last byte of the mask, the frame's bottom-right pixel, is cleared, which shows that
        // the box was clipped to the frame rather than dropped.
        QCOMPARE(ignore[v->pixelCount - 1], uchar(0));
        QCOMPARE(ignore[0], uchar(255));
    }
};

QTEST_MAIN(TstRegionEdit)
#include "tst_regionedit.moc"
