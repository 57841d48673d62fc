#include "imghomotrans.h"
#include "synthscene.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

// Feature alignment brings a turned, shifted and tilted frame back onto its
// template, and refuses homographies that would warp the frame into garbage.
class TstImgHomoTrans : public QObject {
    Q_OBJECT
    const cv::Mat templ = synth::Scene(640, 480, 21);

    // Template to live: 4 degrees about the centre, shift (18, -11), a slight tilt.
    static cv::Mat KnownWarp()
    {
        cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(320, 240), 4.0, 1.0);
        cv::Mat h = cv::Mat::eye(3, 3, CV_64F);
        r.copyTo(h.rowRange(0, 2));
        h.at<double>(0, 2) += 18;
        h.at<double>(1, 2) -= 11;
        cv::Mat tilt = cv::Mat::eye(3, 3, CV_64F);
        tilt.at<double>(2, 0) = 2e-5;
        tilt.at<double>(2, 1) = -1.5e-5;
        return tilt * h;
    }
    static double MeanError(const cv::Mat& a, const cv::Mat& b)
    {
        const cv::Rect centre(a.cols / 4, a.rows / 4, a.cols / 2, a.rows / 2);
        cv::Mat d;
        cv::absdiff(a(centre), b(centre), d);
        return cv::mean(d)[0];
    }

private slots:
    void scaleOfTemplate_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<double>("scale");
        QTest::newRow("320x240") << 320 << 240 << 1.0;
        QTest::newRow("640x480") << 640 << 480 << 0.698771;
        QTest::newRow("1920x1080") << 1920 << 1080 << 0.268957;
    }
    void scaleOfTemplate()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(double, scale);
        ImgHomoTrans a;
        a.setTemplate(synth::Scene(w, h, 2, 200), cv::Mat(), 300);
        QVERIFY(std::abs(a.scale - scale) < 1e-5);
    }

    // The known warp is undone to within a few grey levels.
    void alignsKnownWarp()
    {
        ImgHomoTrans a;
        cv::Mat mask(templ.size(), CV_8UC1, cv::Scalar(255));
        QVERIFY(a.setTemplate(templ, mask, 300));
        cv::Mat live;
        cv::warpPerspective(templ, live, KnownWarp(), templ.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        cv::Mat out(live.size(), CV_8UC1, cv::Scalar(0));
        const uchar* buffer = out.data;
        QVERIFY2(a.transImageHomo(live, out, 0.4f), qPrintable(a.lastReason()));
        QCOMPARE(out.data, buffer);   // written into the caller's buffer
        const double before = MeanError(live, templ);
        const double after = MeanError(out, templ);
        QVERIFY2(after <= 4.0 && after < 0.2 * before, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    }

    // A frame that lies on the template (a resampling with its own noise) is
    // used as it is: the warp's interpolation would only soften it.
    void stillFrameNotWarped()
    {
        ImgHomoTrans a;
        QVERIFY(a.setTemplate(templ, cv::Mat(), 300));
        const cv::Mat live = synth::Noisy(templ, 2.0, 5);
        cv::Mat out(live.size(), CV_8UC1, cv::Scalar(0));
        QVERIFY2(a.transImageHomo(live, out, 0.4f), qPrintable(a.lastReason()));
        QCOMPARE(cv::norm(out, live, cv::NORM_INF), 0.0);
    }

    // Found on the reduced frame and refined on full-size patches: a turned
    // and shifted frame is put back to a fraction of a pixel at its corners.
    // A camera that shifted or turned moves the picture by an affine map, and
    // the alignment gives one (no perspective terms fitted to the patches'
    // noise); a tilted camera keeps its perspective.
    void refinedToAFractionOfAPixel_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("tilt");   // perspective term of the camera's motion (1/px)
        QTest::newRow("shift") << 0.0 << 7.3 << -4.6 << 0.0;
        QTest::newRow("turn 1.5 degrees and shift") << 1.5 << -12.4 << 6.8 << 0.0;
        QTest::newRow("turn -3 degrees") << -3.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("tilt") << 0.0 << 3.0 << 2.0 << 3e-5;
        QTest::newRow("tilt and turn 1 degree") << 1.0 << 0.0 << 0.0 << -2e-5;
    }
    void refinedToAFractionOfAPixel()
    {
        QFETCH(double, angle);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, tilt);
        const cv::Mat big = synth::Scene(1280, 720, 33);
        ImgHomoTrans a;
        cv::Mat mask = cv::Mat::zeros(big.size(), CV_8UC1);
        mask(cv::Rect(320, 180, 960, 540)).setTo(255);  // the default window
        a.setTemplate(big, mask, 300);
        cv::Mat m = cv::Mat::eye(3, 3, CV_64F);
        cv::getRotationMatrix2D(cv::Point2f(640, 360), angle, 1.0).copyTo(m.rowRange(0, 2));
        m.at<double>(0, 2) += dx;
        m.at<double>(1, 2) += dy;
        m.at<double>(2, 0) = tilt;
        cv::Mat live, out;
        cv::warpPerspective(synth::Noisy(big, 2.0, 5), live, m, big.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        QVERIFY2(a.transImageHomo(live, out, 0.4f), qPrintable(a.lastReason()));
        QVERIFY(a.lastPatches() >= ImgHomoTrans::kMinInliers);
        const cv::Mat h = a.lastHomography();
        double worst = 0;
        for (const cv::Point2d p : {cv::Point2d(0, 0), cv::Point2d(1280, 0), cv::Point2d(1280, 720), cv::Point2d(0, 720)}) {
            // template point -> live -> back through the homography
            std::vector<cv::Point2d> q{p}, b;
            cv::perspectiveTransform(q, q, m);
            cv::perspectiveTransform(q, b, h);
            worst = std::max(worst, std::hypot(b[0].x - p.x, b[0].y - p.y));
        }
        QVERIFY2(worst < 0.3, qPrintable(QString("corner error %1 px").arg(worst)));
        const bool affine = h.at<double>(2, 0) == 0.0 && h.at<double>(2, 1) == 0.0;
        QCOMPARE(affine, tilt == 0.0);
    }

    void refused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("uniform frame") << 0 << "pairs";
        QTest::newRow("zoomed 2.5x") << 1 << "determinant";
        QTest::newRow("moved far") << 2 << "corners";
        QTest::newRow("unrelated scene") << 3 << "";
    }
    // Implausible or impossible alignments leave the output untouched and say why.
    void refused()
    {
        QFETCH(int, kind);
        QFETCH(QString, why);
        ImgHomoTrans a;
        a.setTemplate(templ, cv::Mat(), 300);
        cv::Mat live;
        switch (kind) {
        case 0: live = cv::Mat(480, 640, CV_8UC1, cv::Scalar(128)); break;
        case 1: {
            cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(320, 240), 0, 2.5);
            cv::warpAffine(templ, live, m, templ.size());
            break;
        }
        case 2: {
            cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, 130, 0, 1, 70);
            cv::warpAffine(templ, live, m, templ.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
            break;
        }
        default: live = synth::Scene(640, 480, 4242);
        }
        cv::Mat out(live.size(), CV_8UC1, cv::Scalar(7));
        QVERIFY(!a.transImageHomo(live, out, 0.4f));
        QVERIFY(!a.lastReason().isEmpty());
        QVERIFY2(a.lastReason().contains(why), qPrintable(a.lastReason()));
        QCOMPARE(cv::countNonZero(out != 7), 0);
    }

    void badTemplate()
    {
        ImgHomoTrans a;
        QVERIFY(!a.setTemplate(cv::Mat(), cv::Mat(), 300));
        QVERIFY(!a.setTemplate(templ, cv::Mat(10, 10, CV_8UC1), 300));
        QVERIFY(!a.setTemplate(templ, cv::Mat(templ.size(), CV_16UC1), 300));
        // Few keypoints: reported, kept all the same.
        QVERIFY(!a.setTemplate(templ, cv::Mat(), 1000000));
        QVERIFY(a.templateKeypoints() > 300);
        cv::Mat out;
        QVERIFY(!a.transImageHomo(cv::Mat(), out, 0.4f));
        QVERIFY(out.empty());
    }
};

QTEST_APPLESS_MAIN(TstImgHomoTrans)
#include "tst_imghomotrans.moc"
