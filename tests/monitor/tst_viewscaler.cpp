// A frame brought to a view's size: the pixels the view draws must be the
// ones OpenCV's nearest-pixel scaling picks, whatever the sizes, so that the
// marks placed over them (scaled by the same rule) sit on what they mark.
#include "viewscaler.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

Q_DECLARE_METATYPE(cv::Size)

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
        ViewScaler::toView(picture, view, shown);
        QCOMPARE(shown.type(), CV_8UC4);
        QCOMPARE(shown.size(), view);
        QCOMPARE(cv::norm(shown, expected, cv::NORM_INF), 0.0);
    }

    // The view's buffer is kept from one frame to the next.
    void keepsTheBuffer()
    {
        cv::Mat picture(1080, 1920, CV_8UC3, cv::Scalar(1, 2, 3));
        cv::Mat shown;
        ViewScaler::toView(picture, cv::Size(480, 405), shown);
        const uchar* first = shown.data;
        picture.setTo(cv::Scalar(9, 8, 7));
        ViewScaler::toView(picture, cv::Size(480, 405), shown);
        QCOMPARE(shown.data, first);
        QCOMPARE(shown.at<cv::Vec4b>(404, 479), cv::Vec4b(9, 8, 7, 255));
    }
};

QTEST_APPLESS_MAIN(TstViewScaler)
#include "tst_viewscaler.moc"
