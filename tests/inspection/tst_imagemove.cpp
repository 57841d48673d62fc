/*
 * Tests MoveImage, TransformImage and ThresholdFUNC on a synthetic 120x90 scene, rebuilding each
 * expected result by hand. Each _data slot supplies rows that its paired slot reads with QFETCH.
 * MoveImage is checked pixel by pixel, in place, and with an empty source. TransformImage is
 * compared with a move followed by a turn on a zero-padded canvas, cropped back. The band
 * threshold is checked against a ramp of all 256 grey levels.
 */
#include "imagemove.h"
#include "synthscene.h"
#include "thresholdfunc.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

class TstImageMove : public QObject {
    Q_OBJECT
    const cv::Mat src = synth::Scene(120, 90, 8);

private slots:
    void moveImage_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("3,-2") << 3 << -2;
        QTest::newRow("-5,7") << -5 << 7;
        QTest::newRow("0,0") << 0 << 0;
        // A shift of 130 is wider than the 120-pixel scene, so every output pixel must be 0.
        QTest::newRow("beyond") << 130 << 0;
    }
    // dst(r, c) = src(r - dy, c - dx), 0 outside, into the caller's buffer.
    void moveImage()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        // Filled with 99 so that any pixel MoveImage skips shows up, and the buffer pointer is
        // kept to prove dst was not reallocated.
        cv::Mat dst(src.size(), CV_8UC1, cv::Scalar(99));
        const uchar* buffer = dst.data;
        MoveImage(src, dst, dx, dy);
        QCOMPARE(dst.data, buffer);
        for (int r = 0; r < src.rows; ++r) {
            for (int c = 0; c < src.cols; ++c) {
                const int sr = r - dy, sc = c - dx;
                // For dx=3, dy=-2, dst(0,3) must equal src(2,0), while dst(0,0) has sc=-3 and must
                // be 0.
                const int want = sr >= 0 && sr < src.rows && sc >= 0 && sc < src.cols ? src.at<uchar>(sr, sc) : 0;
                if (dst.at<uchar>(r, c) != want)
                    QFAIL(qPrintable(QString("at %1,%2").arg(r).arg(c)));
            }
        }
    }

    void moveInPlace()
    {
        cv::Mat img = src.clone(), expected;
        MoveImage(src, expected, 4, 3);
        // Moving an image onto itself must give the same result as moving a separate copy.
        MoveImage(img, img, 4, 3);
        QCOMPARE(cv::norm(img, expected, cv::NORM_INF), 0.0);
        cv::Mat none, untouched(2, 2, CV_8UC1, cv::Scalar(5));
        // An empty source must leave the destination as it was, so the 5 remains.
        MoveImage(none, untouched, 1, 1);
        QCOMPARE(int(untouched.at<uchar>(0, 0)), 5);
    }

    void transformIdentity()
    {
        cv::Mat dst;
        // With no shift and no angle, any centre must return src unchanged.
        TransformImage(src, dst, cv::Point(0, 0), cv::Point(60, 45), 0.0);
        QCOMPARE(cv::norm(dst, src, cv::NORM_INF), 0.0);
    }

    // The single warp gives what moving and turning on a zero-bordered canvas
    // and cropping back gives.
    void transformMatchesCanvas_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<double>("angle");
        QTest::newRow("turn only") << 0 << 0 << 7.0;
        QTest::newRow("move and turn") << 12 << -9 << -4.5;
        QTest::newRow("big turn") << -6 << 5 << 33.0;
    }
    void transformMatchesCanvas()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(double, angle);
        const cv::Point centre(50, 40);
        // The side is about the diagonal, so turned content stays on the canvas. For 120x90,
        // side=169, padX=24 and padY=39.
        const int side = int(std::max(src.rows, src.cols) * 1.414);
        const int padX = (side - src.cols) / 2, padY = (side - src.rows) / 2;
        cv::Mat work, moved, turned;
        cv::copyMakeBorder(src, work, padY, padY, padX, padX, cv::BORDER_CONSTANT, 0);
        MoveImage(work, moved, dx, dy);
        // The turn centre is moved by the padding so it lands on the same scene point as centre
        // does in src coordinates.
        cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(float(centre.x + padX), float(centre.y + padY)), angle, 1.0);
        cv::warpAffine(moved, turned, r, moved.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
        const cv::Mat expected = turned(cv::Rect(padX, padY, src.cols, src.rows));

        cv::Mat dst(src.size(), CV_8UC1, cv::Scalar(0));
        TransformImage(src, dst, cv::Point(dx, dy), centre, angle);
        // Both warps round coordinates to 1/32 pixel, from different origins: a
        // few pixels on steep edges may differ by a few levels.
        cv::Mat d;
        cv::absdiff(dst, expected, d);
        QVERIFY(cv::norm(d, cv::NORM_INF) <= 8.0);
        // At most one pixel in a thousand may differ by more than 1; for the 10800 pixels here
        // that is 10.
        QVERIFY(cv::countNonZero(d > 1) <= int(d.total() / 1000));
    }

    void thresholdBand_data()
    {
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        QTest::newRow("0..50") << 0 << 50;
        QTest::newRow("100..200") << 100 << 200;
        QTest::newRow("44..255") << 44 << 255;
        QTest::newRow("single") << 128 << 128;
        // With lo above hi, no value satisfies both bounds, so every output must be 0.
        QTest::newRow("empty band") << 200 << 100;
        // Bounds outside 0..255 are compared as ints, so only the overlap with the ramp becomes
        // 255.
        QTest::newRow("below range") << -20 << 10;
        QTest::newRow("above range") << 250 << 400;
    }
    // 255 exactly where lo <= v <= hi, as the two inverse thresholds ANDed give.
    void thresholdBand()
    {
        QFETCH(int, lo);
        QFETCH(int, hi);
        // Each column holds its own index, so column v tests grey level v exactly once.
        cv::Mat ramp(1, 256, CV_8UC1);
        for (int v = 0; v < 256; ++v)
            ramp.at<uchar>(0, v) = uchar(v);
        cv::Mat dst;
        ThresholdFUNC(ramp, dst, lo, hi);
        QCOMPARE(dst.size(), ramp.size());
        for (int v = 0; v < 256; ++v)
            QCOMPARE(int(dst.at<uchar>(0, v)), (v >= lo && v <= hi) ? 255 : 0);
    }
};

QTEST_APPLESS_MAIN(TstImageMove)
#include "tst_imagemove.moc"
