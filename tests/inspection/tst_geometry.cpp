/*
 * Qt Test cases that pin down how the rectangle, circle and polygon region shapes handle geometry
 * on a 1920 x 1080 display. They cover hit tolerances, clamping into a 3-pixel margin, turning
 * display coordinates into image coordinates with half-to-even rounding and frame clipping,
 * handles, resizing, and the masks built from the image coordinates. initTestCase must set the
 * global display size first, because every margin value below (1917, 1077) is that size minus 3.
 * The masks are checked against independent counts: OpenCV's own circle drawing, Pick's theorem
 * and cv::pointPolygonTest.
 */
#include "circle.h"
#include "main.h"
#include "miscfunc.h"
#include "polygon.h"
#include "polygonmask.h"
#include "rect.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>
#include <numeric>
#include <opencv2/imgproc.hpp>

namespace {
// A rectangle from inclusive corners, as the shapes hold them.
QRect r(int x1, int y1, int x2, int y2)
{
    QRect q;
    // setCoords stores the corners as given, so a reversed pair yields a negative width; the
    // reversed-corner rows below rely on that.
    q.setCoords(x1, y1, x2, y2);
    return q;
}
} // namespace

// Geometry of the three region shapes on a 1920 x 1080 display: rounding,
// handles, hit tests, clamps, clipping to the camera frame and masks.
class TstGeometry : public QObject {
    Q_OBJECT

    static int countNonZero(const cv::Mat& m) { return m.empty() ? 0 : cv::countNonZero(m); }

private slots:
    void initTestCase()
    {
        // These globals are what CheckInRange, the circle clamp and the polygon vertex checks
        // measure against.
        gShowW = 1920;
        gShowH = 1080;
    }

    void tolerances_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("tol");
        QTest::addColumn<bool>("near");
        // The rows show the tolerance held within 3..50, and the test is strict. With tol 1, a
        // distance of 2 counts as near because 2 < 3. With tol 100, 49 is near but 50 is not. A
        // distance equal to the tolerance is never near.
        QTest::newRow("tol 1 acts as 3") << 2 << 1 << true;
        QTest::newRow("3 with tol 3 is strict") << 3 << 3 << false;
        QTest::newRow("tol 100 acts as 50") << 49 << 100 << true;
        QTest::newRow("50 with tol 100") << 50 << 100 << false;
        QTest::newRow("19 with 20") << 19 << 20 << true;
        QTest::newRow("20 with 20") << 20 << 20 << false;
    }
    void tolerances()
    {
        QFETCH(int, distance);
        QFETCH(int, tol);
        QFETCH(bool, near);
        // The diagonal offset (19, -19) is expected near with tolerance 20, although its Euclidean
        // length is about 26.9, so each axis is tested on its own.
        QCOMPARE(PointAround(QPoint(100, 100), QPoint(100 + distance, 100 - distance), tol), near);
        QCOMPARE(LineAround(100, 100 - distance, tol), near);
        // The longer form also takes a position along the line and its span, here 5 within 0..10.
        QCOMPARE(LineAround(100, 100 + distance, 5, 0, 10, tol), near);
        // Zero distance to the line is still not near when the position along it, 11, lies outside
        // the span 0..10.
        QVERIFY(!LineAround(100, 100, 11, 0, 10, tol));
    }

    void checkInRangeValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("expected");
        // Values clamp into 3..W-3 when horizontal is nonzero and into 3..H-3 otherwise. For
        // example, 2 and -50 rise to 3, 1918 falls to 1917, and 1500 is kept horizontally but
        // falls to 1077 vertically.
        QTest::newRow("2 -> 3") << 2 << 1 << 3;
        QTest::newRow("-50 -> 3") << -50 << 0 << 3;
        QTest::newRow("3 kept") << 3 << 1 << 3;
        QTest::newRow("W-3 kept") << 1917 << 1 << 1917;
        QTest::newRow("W-2 -> W-3") << 1918 << 1 << 1917;
        QTest::newRow("vertical H-2 -> H-3") << 1078 << 0 << 1077;
        QTest::newRow("vertical 1500 -> H-3") << 1500 << 0 << 1077;
        QTest::newRow("horizontal 1500 kept") << 1500 << 1 << 1500;
    }
    void checkInRangeValue()
    {
        QFETCH(int, value);
        QFETCH(int, horizontal);
        QFETCH(int, expected);
        int v = value;
        CheckInRange(&v, horizontal);
        QCOMPARE(v, expected);
        v = value;
        CheckInRange(&v, horizontal, 640, 480);  // the image size changes nothing
        QCOMPARE(v, expected);
    }

    void checkInRangeRect_data()
    {
        QTest::addColumn<QRect>("in");
        QTest::addColumn<bool>("move");
        QTest::addColumn<QRect>("out");
        // Moving shifts both sides by the same amount: left -5 needs +8 to reach 3, so right 45
        // becomes 53. Clamping changes only the side that was out.
        QTest::newRow("move keeps size") << r(-5, 10, 45, 60) << true << r(3, 10, 53, 60);
        QTest::newRow("clamp") << r(-5, 10, 45, 60) << false << r(3, 10, 45, 60);
        // Reversed corners are put in order before clamping or moving, so both reversed rows match
        // their ordered counterparts.
        QTest::newRow("corners reversed, clamp") << r(45, 60, -5, 10) << false << r(3, 10, 45, 60);
        QTest::newRow("corners reversed, move") << r(45, 60, -5, 10) << true << r(3, 10, 53, 60);
        // Right 1930 needs -13 to reach 1917, so the left side goes to 1887. Bottom 1090 needs -13
        // to reach 1077, so the top goes to 1037.
        QTest::newRow("move from right and bottom") << r(1900, 1050, 1930, 1090) << true << r(1887, 1037, 1917, 1077);
        // A rect 2011 wide cannot fit within 3..1917. Moving leaves the right edge at 1917 and the
        // left edge at 1917 - 2010 = -93, so the right-side adjustment is the one that stands.
        QTest::newRow("wider than band, move") << r(-10, 10, 2000, 20) << true << r(-93, 10, 1917, 20);
        QTest::newRow("inside untouched") << r(100, 100, 200, 200) << true << r(100, 100, 200, 200);
    }
    void checkInRangeRect()
    {
        QFETCH(QRect, in);
        QFETCH(bool, move);
        QFETCH(QRect, out);
        // This local shadows the helper r() for the rest of the slot.
        QRect r = in;
        CheckInRange(&r, move);
        QCOMPARE(r, out);
        r = in;
        // The overload taking an image size is held to the same expectations.
        CheckInRange(&r, 640, 480, move);
        QCOMPARE(r, out);
    }

    void rectImageRect_data()
    {
        QTest::addColumn<QRect>("display");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QRect>("image");
        QTest::newRow("scale 1") << r(10, 10, 19, 19) << 1.0f << r(10, 10, 19, 19);
        // The rows match rounding the left/top corner and the width/height half to even, then
        // taking right = left + width - 1. At scale 1.5, 10 / 1.5 = 6.67 rounds to 7 and the width
        // 10 / 1.5 rounds to 7, so the right edge is 13.
        QTest::newRow("scale 1.5") << r(10, 10, 19, 19) << 1.5f << r(7, 7, 13, 13);
        // 5 / 2 = 2.5 rounds to 2, and the width 10 / 2 = 5 gives right 6. Rounding 14 / 2
        // directly would give 7 instead.
        QTest::newRow("half rounds down to even") << r(5, 5, 14, 14) << 2.0f << r(2, 2, 6, 6);
        QTest::newRow("half rounds up to even") << r(7, 7, 16, 16) << 2.0f << r(4, 4, 8, 8);
        // Scale 3 makes the frame 640 wide. The left edge 1900 / 3 rounds to 633 and the width 101
        // / 3 rounds to 34, so the right edge would be 666; it is clipped to 639.
        QTest::newRow("clipped to a 640 frame") << r(1900, 100, 2000, 130) << 3.0f << r(633, 33, 639, 42);
        QTest::newRow("left of the frame") << r(-30, 10, 20, 20) << 1.0f << r(0, 10, 20, 20);
        // The left edge stays at 2000 while the right is clipped to 1919, leaving a negative
        // width, which must give an empty mask.
        QTest::newRow("wholly outside") << r(2000, 10, 2100, 20) << 1.0f << r(2000, 10, 1919, 20);
    }
    void rectImageRect()
    {
        QFETCH(QRect, display);
        QFETCH(float, scale);
        QFETCH(QRect, image);
        ClustomRect shape;
        shape.rect = display;
        shape.setShowA(scale, scale);
        shape.setImageRect();
        QCOMPARE(shape.imageRect, image);
        const cv::Mat mask = shape.UpdateMask();
        // A shape whose clipped rect has no width yields an empty mat, never a one-pixel or
        // garbage mask.
        if (image.width() <= 0) {
            QVERIFY(mask.empty());
            return;
        }
        QCOMPARE(mask.cols, image.width());
        QCOMPARE(mask.rows, image.height());
        // A rectangle's mask is set at every pixel of its image rect.
        QCOMPARE(countNonZero(mask), image.width() * image.height());
    }

    void rectWithCornersOutOfOrderHasNoMask()
    {
        ClustomRect shape;
        // Unlike CheckInRange, setImageRect does not reorder corners, so reversed corners mean no
        // area and no mask.
        shape.rect.setCoords(100, 100, 50, 50);
        shape.setShowA(1.0f, 1.0f);
        shape.setImageRect();
        QVERIFY(shape.imageRect.width() <= 0);
        QVERIFY(shape.UpdateMask().empty());
    }

    void unusableScaleIsIgnored()
    {
        ClustomRect shape;
        shape.setShowA(2.0f, 2.0f);
        // A zero, infinite or negative factor is ignored, so the scales from the first call, 2.0
        // and 2.0, remain.
        shape.setShowA(0.0f, 1.0f);
        shape.setShowA(std::numeric_limits<float>::infinity(), 1.0f);
        shape.setShowA(-1.0f, 1.0f);
        QCOMPARE(shape.scaleX, 2.0f);
        QCOMPARE(shape.scaleY, 2.0f);
    }

    void rectHandles_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("handle");
        const QRect big(QPoint(100, 100), QPoint(499, 499));
        const QRect thin(QPoint(100, 100), QPoint(107, 300));
        // Corners are tried before edges. (119, 119) is 19 from the corner on each axis, inside
        // the corner's 20. At (120, 120) the corner is missed and the left edge takes it.
        QTest::newRow("corner at 19") << big << true << QPoint(119, 119) << 0;
        // Edge tolerance comes from the shape's size, as the row names give it: 100 for the 400 px
        // square, capped at 50, so 49 off the left edge hits and 50 does not.
        QTest::newRow("left edge at 20 (tolerance 100 -> 50)") << big << true << QPoint(120, 120) << 3;
        QTest::newRow("left edge at 49") << big << true << QPoint(149, 300) << 3;
        QTest::newRow("inside at 50") << big << true << QPoint(150, 300) << -1;
        QTest::newRow("top") << big << true << QPoint(300, 100) << 1;
        QTest::newRow("top-right") << big << true << QPoint(499, 100) << 2;
        QTest::newRow("right") << big << true << QPoint(499, 300) << 4;
        QTest::newRow("bottom-left") << big << true << QPoint(100, 499) << 5;
        QTest::newRow("bottom") << big << true << QPoint(300, 499) << 6;
        QTest::newRow("bottom-right") << big << true << QPoint(499, 499) << 7;
        // The edge hit is bounded along the edge too: y 560 is 61 past the bottom corner.
        QTest::newRow("left edge beyond its ends") << big << true << QPoint(100, 560) << -1;
        QTest::newRow("unselected") << big << false << QPoint(100, 100) << -1;
        // The 8 px wide rect gives a tolerance of 2, raised to the minimum of 3. So x 102 hits the
        // left edge, x 103 misses it, and x 105, 2 from the right edge at 107, hits that edge.
        QTest::newRow("thin: tolerance 2 acts as 3") << thin << true << QPoint(102, 200) << 3;
        QTest::newRow("thin: 3 off the left edge") << thin << true << QPoint(103, 200) << -1;
        QTest::newRow("thin: right edge") << thin << true << QPoint(105, 200) << 4;
    }
    void rectHandles()
    {
        QFETCH(QRect, rect);
        QFETCH(bool, selected);
        QFETCH(QPoint, point);
        QFETCH(int, handle);
        ClustomRect shape;
        shape.rect = rect;
        shape.SetSelected(selected);
        // The sentinel 99 shows that PtInCtrl writes -1 into the handle on a miss rather than
        // leaving it untouched.
        int found = 99;
        QCOMPARE(shape.PtInCtrl(point, &found), handle >= 0);
        QCOMPARE(found, handle);
    }

    void rectResizeAndContains()
    {
        struct Row { int handle; QRect expected; };
        const QRect start(QPoint(100, 100), QPoint(199, 199));
        // The drag delta is (10, -5). Handles 0, 3 and 5 move the left side, 2, 4 and 7 the right,
        // 0, 1 and 2 the top, and 5, 6 and 7 the bottom. Handle 8 and -1 leave the rect as it was.
        const Row rows[] = {
            {0, QRect(QPoint(110, 95), QPoint(199, 199))}, {1, QRect(QPoint(100, 95), QPoint(199, 199))},
            {2, QRect(QPoint(100, 95), QPoint(209, 199))}, {3, QRect(QPoint(110, 100), QPoint(199, 199))},
            {4, QRect(QPoint(100, 100), QPoint(209, 199))}, {5, QRect(QPoint(110, 100), QPoint(199, 194))},
            {6, QRect(QPoint(100, 100), QPoint(199, 194))}, {7, QRect(QPoint(100, 100), QPoint(209, 194))},
            {8, start}, {-1, start},
        };
        for (const Row& row : rows) {
            ClustomRect shape;
            shape.rect = start;
            // Only the difference between the two points matters, here to - from = (10, -5).
            shape.Resize(row.handle, QPoint(0, 0), QPoint(10, -5));
            QVERIFY2(shape.rect == row.expected, qPrintable(QString::number(row.handle)));
        }
        ClustomRect shape;
        shape.rect = start;
        // Contains accepts points up to 20 px beyond each side: 80 and 219 are in, 79 and 220 are
        // out.
        QVERIFY(shape.Contains(QPoint(80, 80)));
        QVERIFY(shape.Contains(QPoint(219, 219)));
        QVERIFY(!shape.Contains(QPoint(79, 150)));
        QVERIFY(!shape.Contains(QPoint(150, 220)));
    }

    void circleHandles_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("handle");
        // With radius 100, points from 80 to 120 px from the centre hit a handle: 119 and 80 hit,
        // 121 and 79 miss. The centre itself never hits.
        QTest::newRow("right at 119") << QPoint(619, 500) << true << 4;
        QTest::newRow("right at 121") << QPoint(621, 500) << true << -1;
        QTest::newRow("right at 80") << QPoint(580, 500) << true << 4;
        QTest::newRow("right at 79") << QPoint(579, 500) << true << -1;
        // The handle number follows the direction from the centre, with y counted upward. Above
        // the centre is 6 and below is 1. Below-left is 0 and above-left is 5, while right-hand
        // diagonals give 2 and 7.
        QTest::newRow("above") << QPoint(500, 381) << true << 6;
        QTest::newRow("below") << QPoint(500, 619) << true << 1;
        QTest::newRow("left") << QPoint(381, 500) << true << 3;
        QTest::newRow("below-left") << QPoint(429, 571) << true << 0;
        QTest::newRow("above-left") << QPoint(429, 429) << true << 5;
        QTest::newRow("below-right") << QPoint(571, 571) << true << 2;
        QTest::newRow("above-right") << QPoint(571, 429) << true << 7;
        QTest::newRow("centre") << QPoint(500, 500) << true << -1;
        QTest::newRow("unselected") << QPoint(600, 500) << false << -1;
    }
    void circleHandles()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, selected);
        QFETCH(int, handle);
        Circle c;
        c.centerX = 500;
        c.centerY = 500;
        c.radius = 100;
        c.UpdateRect();
        c.SetSelected(selected);
        int found = 99;
        QCOMPARE(c.PtInCtrl(point, &found), handle >= 0);
        QCOMPARE(found, handle);
    }

    void circleResize_data()
    {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<int>("inner");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("innerAfter");
        // The drag start (-1000, -1000) is ignored: the new radius is the distance from the centre
        // to the end point, sqrt(27² + 15²) = 30.89, truncated to 30. The inner radius of 40 is
        // then cut down to the outer one.
        QTest::newRow("30.89 truncates, inner follows") << QPoint(500, 500) << 40 << QPoint(527, 515) << 30 << 30;
        QTest::newRow("inner kept") << QPoint(500, 500) << 10 << QPoint(600, 500) << 100 << 10;
        // The radius is capped so the rect stays within the margin. A centre at x 50 allows 47,
        // giving left 3. A centre at y 1000 allows 78, because the bottom is centre + radius - 1 =
        // 1077.
        QTest::newRow("kept off the left edge") << QPoint(50, 500) << 0 << QPoint(250, 500) << 47 << 0;
        QTest::newRow("kept off the bottom") << QPoint(500, 1000) << 0 << QPoint(500, 700) << 78 << 0;
    }
    void circleResize()
    {
        QFETCH(QPoint, centre);
        QFETCH(int, inner);
        QFETCH(QPoint, to);
        QFETCH(int, radius);
        QFETCH(int, innerAfter);
        Circle c;
        c.centerX = centre.x();
        c.centerY = centre.y();
        c.radius = 60;
        c.innerRadius = inner;
        c.UpdateRect();
        c.Resize(3, QPoint(-1000, -1000), to);
        QCOMPARE(c.radius, radius);
        QCOMPARE(c.innerRadius, innerAfter);
        // The rect is 2 x radius square, with its right and bottom at centre + radius - 1.
        QCOMPARE(c.rect, QRect(QPoint(centre.x() - radius, centre.y() - radius),
                               QPoint(centre.x() + radius - 1, centre.y() + radius - 1)));
        QVERIFY(c.rect.left() >= 3 && c.rect.top() >= 3 && c.rect.right() <= 1917 && c.rect.bottom() <= 1077);
    }

    void circleUpdateAll()
    {
        Circle c;
        QCOMPARE(c.radius, 0);
        QCOMPARE(c.centerX, 0);
        // Radius is half the smaller side, truncated: 61 / 2 gives 30. The centre is the top-left
        // plus the radius, and the inner radius is cut to 30.
        c.rect = QRect(QPoint(100, 200), QPoint(160, 300));  // 61 x 101
        c.innerRadius = 50;
        c.UpdateAll();
        QCOMPARE(c.radius, 30);
        QCOMPARE(c.centerX, 130);
        QCOMPARE(c.centerY, 230);
        QCOMPARE(c.innerRadius, 30);
        // The rect is rebuilt square from the unchanged top-left, so the 101 px height shrinks to
        // 60.
        QCOMPARE(c.rect, QRect(QPoint(100, 200), QPoint(159, 259)));
    }

    void circleMask_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("inner");
        QTest::addColumn<float>("sx");
        QTest::addColumn<float>("sy");
        QTest::addColumn<int>("imageRadius");
        QTest::addColumn<int>("imageInner");
        QTest::newRow("disc r10") << 10 << 0 << 1.0f << 1.0f << 10 << 0;
        QTest::newRow("ring 100/20") << 100 << 20 << 1.0f << 1.0f << 100 << 20;
        QTest::newRow("inner equals outer") << 30 << 30 << 1.0f << 1.0f << 30 << 30;
        // The image radius is the mean of the per-axis radii: (100 / 2 + 100 / 1) / 2 = 75.
        QTest::newRow("mean of two scales") << 100 << 0 << 2.0f << 1.0f << 75 << 0;
        // 5 / 2 = 2.5 rounds half to even, to 2.
        QTest::newRow("half to even") << 5 << 0 << 2.0f << 2.0f << 2 << 0;
    }
    void circleMask()
    {
        QFETCH(int, radius);
        QFETCH(int, inner);
        QFETCH(float, sx);
        QFETCH(float, sy);
        QFETCH(int, imageRadius);
        QFETCH(int, imageInner);
        Circle c;
        c.centerX = 801;
        c.centerY = 501;
        c.radius = radius;
        c.innerRadius = inner;
        c.UpdateRect();
        c.setShowA(sx, sy);
        c.setImageRect();
        QCOMPARE(c.imageRadius, imageRadius);
        QCOMPARE(c.imageInnerRadius, imageInner);
        // Unlike the radii, the centre is truncated: with sx 2, 801 / 2 = 400.5 becomes 400.
        QCOMPARE(c.imageCenterX, int(801 / sx));
        QCOMPARE(c.imageCenterY, int(501 / sy));
        const cv::Mat mask = c.UpdateMask();
        // The mask spans only the disc's 2R square, with the centre at (R, R).
        QCOMPARE(mask.cols, 2 * imageRadius);
        QCOMPARE(mask.rows, 2 * imageRadius);
        QCOMPARE(mask.type(), CV_8UC1);
        const int R = imageRadius;
        // The centre pixel is set for a full disc and cleared for a ring. The corner of the square
        // is outside the disc either way.
        QCOMPARE(int(mask.at<uchar>(R, R)), inner == 0 ? 255 : 0);
        QCOMPARE(int(mask.at<uchar>(0, 0)), 0);
        // Against OpenCV's own drawing of the same disc and hole: they may
        // differ only along the two rims.
        cv::Mat reference(mask.size(), CV_8UC1, cv::Scalar(0));
        cv::circle(reference, cv::Point(R, R), R, cv::Scalar(255), cv::FILLED, cv::LINE_8);
        if (imageInner > 0)
            cv::circle(reference, cv::Point(R, R), imageInner, cv::Scalar(0), cv::FILLED, cv::LINE_8);
        cv::Mat diff;
        cv::bitwise_xor(mask, reference, diff);
        // The allowance is a band 1.5 px wide along both circumferences plus 8 pixels. For the
        // ring 100/20 that is 2π · 120 · 1.5 + 8, about 1139.
        const double rims = 2 * M_PI * (R + imageInner) * 1.5 + 8;
        QVERIFY2(countNonZero(diff) <= rims, qPrintable(QString::number(countNonZero(diff))));
        // The mask's count must also stay near the true area, e.g. π · 100 = 314 for a disc of
        // radius 10.
        const double area = M_PI * (double(R) * R - double(imageInner) * imageInner);
        QVERIFY(std::abs(countNonZero(mask) - area) <= rims);
    }

    // A circle cut by the frame edge keeps the pixels that lie inside the
    // frame, each with the value it would have had uncut.
    void circleClippedToFrame()
    {
        Circle cut;
        cut.centerX = 400;
        cut.centerY = 103;
        cut.radius = 100;
        cut.innerRadius = 10;
        cut.UpdateRect();
        cut.setShowA(1.0f, 2.0f);  // a 1920 x 540 frame
        cut.setImageRect();
        // With sy 2, 103 / 2 = 51.5 truncates to 51. The radius is the mean of 100 and 50, which
        // is 75. The disc's top would lie at 51 - 75 = -24, so the rect starts at row 0 and ends
        // at 51 + 75 - 1 = 125.
        QCOMPARE(cut.imageCenterY, 51);
        QCOMPARE(cut.imageRadius, 75);
        QCOMPARE(cut.imageRect, QRect(QPoint(325, 0), QPoint(474, 125)));

        Circle whole = cut;
        // Moved down to image row 151, the same circle fits the frame whole: rows 76..225, height
        // 150.
        whole.centerY = 303;
        whole.setImageRect();
        QCOMPARE(whole.imageRect.height(), 150);

        const cv::Mat a = cut.UpdateMask();
        // Row 0 of the cut mask lies 24 rows below the unclipped top, so it lines up with row 24
        // of the whole mask. That leaves 150 - 24 = 126 rows to compare.
        const cv::Mat b = whole.UpdateMask().rowRange(24, 150);
        QCOMPARE(a.rows, 126);
        QCOMPARE(countNonZero(a != b), 0);
    }

    void polygonResize_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("taken");
        // A vertex may move only within 3..W-3 and 3..H-3 on the display. Outside, the move is
        // refused whole, and the vertex keeps its old place on both axes.
        QTest::newRow("x = 2 refused") << QPoint(2, 500) << false;
        QTest::newRow("x = 3 taken") << QPoint(3, 500) << true;
        QTest::newRow("x = W - 2 refused") << QPoint(1918, 500) << false;
        QTest::newRow("x = W - 3 taken") << QPoint(1917, 500) << true;
        QTest::newRow("y = H - 2 refused") << QPoint(500, 1078) << false;
        QTest::newRow("y = 3 taken") << QPoint(500, 3) << true;
    }
    void polygonResize()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, taken);
        const QPoint pts[3] = {QPoint(100, 100), QPoint(300, 100), QPoint(200, 300)};
        RePolygon p(3, pts);
        // Resize takes the vertex index, the drag start and end, and the display scales. A taken
        // move also updates that vertex's image point, rounding to / scale half to even.
        p.Resize(1, QPoint(300, 100), to, 1.5f, 1.5f);
        QCOMPARE(p.points[1], taken ? to : QPoint(300, 100));
        if (taken)
            QCOMPARE(p.imagePoints[1], QPoint(RoundHalfEven(to.x() / 1.5f), RoundHalfEven(to.y() / 1.5f)));
        // Indexes at or beyond the vertex count, and negative ones, are ignored and change no
        // vertex.
        p.Resize(3, QPoint(0, 0), QPoint(1, 1), 1.0f, 1.0f);   // beyond the vertex count
        p.Resize(-1, QPoint(0, 0), QPoint(1, 1), 1.0f, 1.0f);
        QCOMPARE(p.points[0], QPoint(100, 100));
    }

    void polygonContains_data()
    {
        QTest::addColumn<int>("span");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        // A right triangle (100, 100), (100 + span, 400), (100, 400).
        QTest::newRow("59 wide: by rectangle") << 59 << QPoint(155, 110) << true;
        QTest::newRow("59 wide: margin") << 59 << QPoint(81, 90) << true;
        // From 60 px wide, the triangle itself is tested, strictly, so points on an edge or a
        // vertex are outside.
        QTest::newRow("60 wide: outside the triangle") << 60 << QPoint(155, 110) << false;
        QTest::newRow("60 wide: inside") << 60 << QPoint(110, 390) << true;
        QTest::newRow("60 wide: on the edge") << 60 << QPoint(100, 300) << false;
        QTest::newRow("60 wide: on a vertex") << 60 << QPoint(100, 400) << false;
    }
    void polygonContains()
    {
        QFETCH(int, span);
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        const QPoint pts[3] = {QPoint(100, 100), QPoint(100 + span, 400), QPoint(100, 400)};
        RePolygon p(3, pts);
        p.setShowA(1.0f, 1.0f);
        p.setImageRect();
        // The hit rect reaches 20 px above and left of the points, and its right edge is the
        // largest x minus 1.
        QCOMPARE(p.rect, QRect(QPoint(80, 80), QPoint(99 + span, 399)));
        QCOMPARE(p.Contains(point), inside);
    }

    void polygonHandlesAndBounds()
    {
        const QPoint pts[3] = {QPoint(10, 10), QPoint(50, 10), QPoint(25, 40)};
        auto p = std::make_unique<RePolygon>(3, pts);
        int handle = 99;
        QVERIFY(!p->PtInCtrl(QPoint(10, 10), &handle));
        QCOMPARE(handle, -1);
        p->SetSelected(true);
        QVERIFY(p->PtInCtrl(QPoint(45, 25), &handle));
        QCOMPARE(handle, 1);  // vertex 0 lies 35 px away, vertex 1 within 20
        QVERIFY(p->PtInCtrl(QPoint(28, 22), &handle));
        QCOMPARE(handle, 0);  // vertex 0 comes first where two are near
        QVERIFY(!p->PtInCtrl(QPoint(200, 200), &handle));

        p->setShowA(1.0f, 1.0f);
        p->setImageRect();
        // The image rect ends one before the largest coordinate, (50, 40), and the hit rect adds
        // 20 px only to the left and top.
        QCOMPARE(p->imageRect, QRect(QPoint(10, 10), QPoint(49, 39)));
        QCOMPARE(p->rect, QRect(QPoint(-10, -10), QPoint(49, 39)));

        const QPoint one[1] = {QPoint(30, 40)};
        RePolygon& q = *p;
        // A single vertex is accepted but spans no area: the image rect has zero width and the
        // mask is empty.
        QVERIFY(q.SetPoints(1, one));
        q.setImageRect();
        QCOMPARE(q.imageRect.topLeft(), QPoint(30, 40));
        QCOMPARE(q.imageRect.width(), 0);
        // Here the hit rect runs from (30, 40) - 20 to (30, 40) - 1.
        QCOMPARE(q.rect, QRect(QPoint(10, 20), QPoint(29, 39)));
        QVERIFY(q.UpdateMask().empty());
    }

    void polygonVertexCountLimits()
    {
        std::vector<QPoint> pts(kMaxPolygonPoints + 1, QPoint(5, 5));
        // ignoreMessage takes the expected warnings in the order they occur. The constructor,
        // SetPoints(-1) and SetPoints with a null array each log one, and a null array reports its
        // count of 3.
        QTest::ignoreMessage(QtWarningMsg, "polygon of 8097 vertices refused; at most 8096");
        QTest::ignoreMessage(QtWarningMsg, "polygon of -1 vertices refused; at most 8096");
        QTest::ignoreMessage(QtWarningMsg, "polygon of 3 vertices refused; at most 8096");
        auto p = std::make_unique<RePolygon>(kMaxPolygonPoints + 1, pts.data());
        // An oversized constructor call leaves an empty polygon rather than a truncated one.
        QCOMPARE(p->pointNum, 0);
        QVERIFY(!p->SetPoints(-1, pts.data()));
        QVERIFY(!p->SetPoints(3, nullptr));
        QVERIFY(p->SetPoints(kMaxPolygonPoints, pts.data()));
        QCOMPARE(p->pointNum, kMaxPolygonPoints);
        // A count damaged from outside is never used to index the arrays.
        p->pointNum = kMaxPolygonPoints + 5;
        // count() reports 0 whenever pointNum is beyond the limit, so setImageRect and UpdateMask
        // see no vertices.
        QCOMPARE(p->count(), 0);
        p->setImageRect();
        QVERIFY(p->UpdateMask().empty());
    }

    // Strictly inside lattice points of a triangle, counted independently by
    // Pick's theorem: I = A - B/2 + 1.
    void triangleMaskMatchesPick_data()
    {
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<QPoint>("c");
        QTest::newRow("right") << QPoint(10, 10) << QPoint(110, 10) << QPoint(10, 80);
        QTest::newRow("obtuse") << QPoint(5, 40) << QPoint(200, 47) << QPoint(33, 45);
        QTest::newRow("steep") << QPoint(50, 3) << QPoint(53, 300) << QPoint(47, 150);
        QTest::newRow("clockwise") << QPoint(10, 10) << QPoint(10, 80) << QPoint(97, 33);
    }
    void triangleMaskMatchesPick()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(QPoint, c);
        const QPoint pts[3] = {a, b, c};
        auto p = std::make_unique<RePolygon>(3, pts);
        p->setShowA(1.0f, 1.0f);
        p->setImageRect();
        const cv::Mat mask = p->UpdateMask();
        QCOMPARE(mask.cols, p->imageRect.width());
        QCOMPARE(mask.rows, p->imageRect.height());
        // Twice the area comes from the cross product. Boundary lattice points come from the gcd
        // of each edge's steps, and interior points are (2A - B + 2) / 2. For the right triangle:
        // 7000, then 100 + 10 + 70 = 180, so 3411 points are set.
        const qint64 twiceArea = std::abs(qint64(b.x() - a.x()) * (c.y() - a.y()) - qint64(c.x() - a.x()) * (b.y() - a.y()));
        const qint64 boundary = std::gcd(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()))
                                + std::gcd(std::abs(c.x() - b.x()), std::abs(c.y() - b.y()))
                                + std::gcd(std::abs(a.x() - c.x()), std::abs(a.y() - c.y()));
        const qint64 interior = (twiceArea - boundary + 2) / 2;
        // The mask must set exactly the strictly interior lattice points, none on the edges.
        QCOMPARE(qint64(countNonZero(mask)), interior);
    }

    // The row-wise rasteriser decides every pixel as cv::pointPolygonTest does,
    // for convex, concave and self-crossing polygons with flat edges, repeated
    // vertices and collinear runs.
    void polygonMaskMatchesPointPolygonTest()
    {
        // The fixed seed makes a failing round reproducible by its number.
        QRandomGenerator rng(20240607);
        for (int round = 0; round < 300; ++round) {
            const int n = 3 + int(rng.bounded(10));
            const int step = round % 3 == 0 ? 10 : 1;  // coarse grids give flat and collinear edges
            std::vector<QPoint> pts;
            std::vector<cv::Point> contour;
            for (int k = 0; k < n; ++k) {
                // Coordinates fall in 2..9 on a fine grid or 2..72 on the coarse one, so repeated
                // vertices are likely.
                const QPoint q(int(rng.bounded(8)) * step + 2, int(rng.bounded(8)) * step + 2);
                pts.push_back(q);
                contour.emplace_back(q.x(), q.y());
            }
            // The area starts at x -1 and ends beyond the largest coordinate, so pixels left of,
            // right of and below the polygon are checked as well.
            const QRect area(QPoint(-1, 0), QPoint(step * 8 + 4, step * 8 + 3));
            const cv::Mat mask = StrictPolygonMask(pts.data(), n, area);
            for (int r = 0; r < mask.rows; ++r) {
                for (int c = 0; c < mask.cols; ++c) {
                    // Mask pixel (c, r) stands for the point area.topLeft() + (c, r).
                    const cv::Point2f at(float(area.left() + c), float(area.top() + r));
                    // A result above 0 means strictly inside, so edge points must stay cleared.
                    const bool inside = cv::pointPolygonTest(contour, at, false) > 0;
                    if ((mask.at<uchar>(r, c) == 255) != inside)
                        QFAIL(qPrintable(QStringLiteral("round %1, pixel (%2, %3)").arg(round).arg(at.x).arg(at.y)));
                }
            }
        }
    }

    void polygonMaskIsClippedToFrame()
    {
        const QPoint pts[4] = {QPoint(1800, 900), QPoint(1917, 900), QPoint(1917, 1077), QPoint(1800, 1077)};
        auto p = std::make_unique<RePolygon>(4, pts);
        p->setShowA(3.0f, 2.0f);  // a 640 x 540 frame
        p->setImageRect();
        // 1917 / 3 = 639 and 1077 / 2 = 538.5, which rounds half to even to 538.
        QCOMPARE(p->imagePoints[2], QPoint(639, 538));
        QVERIFY(p->imageRect.right() <= 639 && p->imageRect.bottom() <= 539);
        const cv::Mat mask = p->UpdateMask();
        QCOMPARE(mask.cols, p->imageRect.width());
        QCOMPARE(mask.rows, p->imageRect.height());
        // Interior of (600, 450)-(639, 538): 38 x 87 points.
        QCOMPARE(countNonZero(mask), 38 * 87);
    }

    void drawingPens()
    {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        // Draw is expected to change the pen it finds, so the starting pen is set here first.
        painter.setPen(QPen(Qt::red, 1));

        ClustomRect r;
        r.rect = QRect(QPoint(10, 10), QPoint(60, 60));
        r.Draw(painter);
        QCOMPARE(painter.pen().color(), QColor(Qt::red));
        // An unselected rectangle is drawn with a red pen 3 wide, and a selected one in magenta.
        QCOMPARE(painter.pen().width(), 3);
        r.SetSelected(true);
        r.Draw(painter);
        QCOMPARE(painter.pen().color(), QColor(Qt::magenta));

        Circle c;
        c.centerX = 150;
        c.centerY = 150;
        c.radius = 50;
        c.innerRadius = 20;
        c.UpdateRect();
        painter.setPen(QPen(Qt::green, 1));
        c.Draw(painter);
        // The circle draws its outer rim in the pen it is given (green, sampled at (150, 100)) and
        // leaves the pen yellow, the colour of its inner rim at (150, 130).
        QCOMPARE(painter.pen().color(), QColor(Qt::yellow));

        const QPoint pts[3] = {QPoint(220, 220), QPoint(290, 220), QPoint(250, 290)};
        RePolygon* p = new RePolygon(3, pts);
        p->SetSelected(true);
        p->Draw(painter);
        delete p;
        // The painter is ended before the image's pixels are read.
        painter.end();
        QCOMPARE(image.pixelColor(10, 35), QColor(Qt::magenta));
        QCOMPARE(image.pixelColor(150, 100), QColor(Qt::green));
        QCOMPARE(image.pixelColor(150, 130), QColor(Qt::yellow));
        QCOMPARE(image.pixelColor(255, 220), QColor(Qt::magenta));
    }
};

QTEST_MAIN(TstGeometry)
#include "tst_geometry.moc"
