// A frame brought to a view's size: the pixels the view draws must be the
// ones OpenCV's nearest-pixel scaling picks, whatever the sizes, so that the
// marks placed over them (scaled by the same rule) sit on what they mark.
#include "viewscaler.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

Q_DECLARE_METATYPE(cv::Size)
Q_DECLARE_METATYPE(cv::Point)

class TstViewScaler : public QObject {
    Q_OBJECT

private slots:
    void samePixelsAsOpenCV_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<cv::Size>("frame");
        QTest::addColumn<cv::Size>("view");
        QTest::newRow("colour, a screen's tile") << 3 << cv::Size(1920, 1080) << cv::Size(480, 405);
        QTest::newRow("colour, odd sizes") << 3 << cv::Size(2592, 1944) << cv::Size(637, 541);
        QTest::newRow("colour, enlarged") << 3 << cv::Size(62, 40) << cv::Size(960, 540);
        QTest::newRow("colour, one pixel") << 3 << cv::Size(640, 480) << cv::Size(1, 1);
        QTest::newRow("grey, a screen's tile") << 1 << cv::Size(1920, 1080) << cv::Size(480, 405);
        QTest::newRow("grey, enlarged unevenly") << 1 << cv::Size(62, 40) << cv::Size(1919, 77);
        QTest::newRow("grey, same size") << 1 << cv::Size(640, 480) << cv::Size(640, 480);
        QTest::newRow("colour, same size") << 3 << cv::Size(640, 480) << cv::Size(640, 480);
    }
    void samePixelsAsOpenCV()
    {
        QFETCH(int, channels);
        QFETCH(cv::Size, frame);
        QFETCH(cv::Size, view);
        cv::Mat picture(frame, CV_8UC(channels));
        cv::randu(picture, 0, 256);
        cv::Mat small, expected;
        cv::resize(picture, small, view, 0, 0, cv::INTER_NEAREST);
        cv::cvtColor(small, expected, channels == 3 ? cv::COLOR_BGR2BGRA : cv::COLOR_GRAY2BGRA);
        cv::Mat shown;
        QVERIFY(ViewScaler::toView(picture, view, shown));
        QCOMPARE(shown.type(), CV_8UC4);
        QCOMPARE(shown.size(), view);
        QCOMPARE(cv::norm(shown, expected, cv::NORM_INF), 0.0);
        // A part of a larger picture: its rows end before the buffer's, and
        // the pixel after a row's last is another picture's.
        cv::Mat larger(frame.height + 3, frame.width + 5, CV_8UC(channels));
        cv::randu(larger, 0, 256);
        picture.copyTo(larger(cv::Rect(2, 1, frame.width, frame.height)));
        cv::Mat part;
        QVERIFY(ViewScaler::toView(larger(cv::Rect(2, 1, frame.width, frame.height)), view, part));
        QCOMPARE(cv::norm(part, expected, cv::NORM_INF), 0.0);
    }

    // Whether the view's pixels changed: a frame scaled over the view of the
    // one before changes it exactly when a pixel the view picks changed, and
    // the view then equals the new frame scaled afresh.
    void tellsWhetherTheViewChanged_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<cv::Size>("view");
        QTest::addColumn<cv::Point>("at"); // the frame's pixel changed (-1, -1: none)
        QTest::addColumn<bool>("changed");
        const cv::Size tile(480, 405); // of 1920x1080: every 4th column is picked
        QTest::newRow("colour, the same frame") << 3 << tile << cv::Point(-1, -1) << false;
        QTest::newRow("colour, the first pixel") << 3 << tile << cv::Point(0, 0) << true;
        QTest::newRow("colour, a picked pixel inside") << 3 << tile << cv::Point(1000, 8) << true;
        QTest::newRow("colour, the last row's last picked pixel") << 3 << tile << cv::Point(1916, 1077) << true;
        QTest::newRow("colour, a pixel the view does not show") << 3 << tile << cv::Point(1001, 8) << false;
        QTest::newRow("colour, the last pixel, not shown") << 3 << tile << cv::Point(1919, 1079) << false;
        QTest::newRow("colour, the last pixel, shown enlarged") << 3 << cv::Size(3840, 2160) << cv::Point(1919, 1079) << true;
        QTest::newRow("colour, same size, the last pixel") << 3 << cv::Size(1920, 1080) << cv::Point(1919, 1079) << true;
        QTest::newRow("grey, the same frame") << 1 << tile << cv::Point(-1, -1) << false;
        QTest::newRow("grey, a picked pixel") << 1 << tile << cv::Point(1916, 1077) << true;
        QTest::newRow("grey, a pixel the view does not show") << 1 << tile << cv::Point(1917, 1077) << false;
    }
    void tellsWhetherTheViewChanged()
    {
        QFETCH(int, channels);
        QFETCH(cv::Size, view);
        QFETCH(cv::Point, at);
        QFETCH(bool, changed);
        cv::Mat picture(1080, 1920, CV_8UC(channels));
        cv::randu(picture, 0, 256);
        cv::Mat shown;
        QVERIFY(ViewScaler::toView(picture, view, shown));
        const uchar* buffer = shown.data;
        if (at.x >= 0) {
            // One byte of the pixel, the red one in colour: the last read.
            uchar& byte = picture.ptr<uchar>(at.y)[at.x * channels + channels - 1];
            byte = uchar(byte + 1);
        }
        QCOMPARE(ViewScaler::toView(picture, view, shown), changed);
        QCOMPARE(shown.data, buffer);
        cv::Mat afresh;
        ViewScaler::toView(picture, view, afresh);
        QCOMPARE(cv::norm(shown, afresh, cv::NORM_INF), 0.0);
        // Once over, the same frame again changes nothing.
        QVERIFY(!ViewScaler::toView(picture, view, shown));
    }

    // A view of another size is made afresh: its pixels are new.
    void anotherSizeIsAChange()
    {
        cv::Mat picture(1080, 1920, CV_8UC3, cv::Scalar(1, 2, 3));
        cv::Mat shown;
        QVERIFY(ViewScaler::toView(picture, cv::Size(480, 405), shown));
        QVERIFY(!ViewScaler::toView(picture, cv::Size(480, 405), shown));
        QVERIFY(ViewScaler::toView(picture, cv::Size(481, 405), shown));
        QCOMPARE(shown.at<cv::Vec4b>(404, 480), cv::Vec4b(1, 2, 3, 255));
    }

    // The view's buffer is kept from one frame to the next.
    void keepsTheBuffer()
    {
        cv::Mat picture(1080, 1920, CV_8UC3, cv::Scalar(1, 2, 3));
        cv::Mat shown;
        ViewScaler::toView(picture, cv::Size(480, 405), shown);
        const uchar* first = shown.data;
        picture.setTo(cv::Scalar(9, 8, 7));
        QVERIFY(ViewScaler::toView(picture, cv::Size(480, 405), shown));
        QCOMPARE(shown.data, first);
        QCOMPARE(shown.at<cv::Vec4b>(404, 479), cv::Vec4b(9, 8, 7, 255));
    }
};

QTEST_APPLESS_MAIN(TstViewScaler)
#include "tst_viewscaler.moc"
