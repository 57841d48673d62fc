#include "evalset.h"
#include "mouldregions.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

// The evaluation set is the same on every run, and its ground truth says
// where the frames differ from the clean scene.
class TstEvalset : public QObject {
    Q_OBJECT

    static std::vector<cv::Rect> Regions(cv::Size size)
    {
        std::vector<cv::Rect> list;
        for (const QRect& r : mouldRegions(size.width, size.height, 24))
            list.emplace_back(r.x(), r.y(), r.width(), r.height());
        return list;
    }
    static double MeanDifference(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask = cv::Mat())
    {
        cv::Mat d;
        cv::absdiff(a, b, d);
        const cv::Scalar m = cv::mean(d, mask);
        return (m[0] + m[1] + m[2]) / a.channels();
    }

private slots:
    void sameOnEveryRun()
    {
        const cv::Size size(320, 256);
        const auto regions = Regions(size);
        const auto plans = evalset::Plans(24, 1, 1);
        // 42 clean grades, the seven grades of blur, vignetting, flicker and
        // motion blur three times more, 46 with an object.
        QCOMPARE(int(plans.size()), 42 + 7 * 3 + 46);
        for (const std::string name : {"mould", "castings", "insert"}) {
            const evalset::Scene a = evalset::MakeScene(name, size, false), b = evalset::MakeScene(name, size, false);
            QCOMPARE(int(a.templates.size()), 3);
            QCOMPARE(cv::norm(a.clean, b.clean, cv::NORM_INF), 0.0);
            QVERIFY(cv::norm(a.templates[0], a.templates[1], cv::NORM_INF) > 0); // each its own noise
            for (size_t i : {size_t(0), size_t(7), plans.size() - 1}) {
                const evalset::Frame f = evalset::Render(a, regions, plans[i]), g = evalset::Render(b, regions, plans[i]);
                QCOMPARE(cv::norm(f.image, g.image, cv::NORM_INF), 0.0);
            }
        }
    }

    void objects_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("high");
        QTest::addColumn<bool>("bright");
        QTest::addColumn<bool>("colour");
        QTest::newRow("8 px low dark grey") << 8 << false << false << false;
        QTest::newRow("16 px high bright grey") << 16 << true << true << false;
        QTest::newRow("32 px low bright colour") << 32 << false << true << true;
        QTest::newRow("64 px high dark colour") << 64 << true << false << true;
    }
    // An NG frame differs from the clean scene inside its object's box, which
    // lies in its region, and only by noise elsewhere.
    void objects()
    {
        QFETCH(int, size);
        QFETCH(bool, high);
        QFETCH(bool, bright);
        QFETCH(bool, colour);
        const cv::Size frameSize(640, 512);
        const auto regions = Regions(frameSize);
        const evalset::Scene scene = evalset::MakeScene("castings", frameSize, colour);
        evalset::FramePlan plan;
        plan.objectSize = size;
        plan.highContrast = high;
        plan.bright = bright;
        plan.region = 9;
        plan.seed = 4;
        const evalset::Frame f = evalset::Render(scene, regions, plan);
        QCOMPARE(f.object.size(), cv::Size(size, size));
        QCOMPARE(f.object & regions[9], f.object);
        cv::Mat inside = cv::Mat::zeros(frameSize, CV_8UC1);
        inside(f.object).setTo(255);
        const double in = MeanDifference(f.image, scene.clean, inside);
        QVERIFY2(in > (high ? 25.0 : 6.0), qPrintable(QString::number(in)));
        cv::Mat outside;
        cv::dilate(inside, outside, cv::Mat(), cv::Point(-1, -1), 4);
        cv::bitwise_not(outside, outside);
        QVERIFY(MeanDifference(f.image, scene.clean, outside) < 2.5);
    }

    // A shifted or turned frame is the clean scene moved by its transform.
    void perturbationsFollowTheirTruth()
    {
        const cv::Size size(640, 512);
        const evalset::Scene scene = evalset::MakeScene("castings", size, false);
        for (auto p : {evalset::Perturbation::Shift, evalset::Perturbation::Rotation}) {
            evalset::FramePlan plan;
            plan.perturbation = p;
            plan.strength = p == evalset::Perturbation::Shift ? 5 : 1;
            plan.seed = 9;
            const evalset::Frame f = evalset::Render(scene, {}, plan);
            cv::Mat moved;
            cv::warpAffine(scene.clean, moved, f.templateToFrame, size, cv::INTER_LINEAR, cv::BORDER_REFLECT);
            const cv::Rect centre(80, 64, 480, 384);
            QVERIFY(MeanDifference(f.image(centre), moved(centre)) < 2.5);
            QVERIFY(MeanDifference(f.image(centre), scene.clean(centre)) > 5.0);
        }
        evalset::FramePlan dark;
        dark.perturbation = evalset::Perturbation::Brightness;
        dark.strength = 0.85;
        const evalset::Frame f = evalset::Render(scene, {}, dark);
        QVERIFY(std::abs(cv::mean(f.image)[0] / cv::mean(scene.clean)[0] - 0.85) < 0.01);

        evalset::FramePlan lifted;
        lifted.perturbation = evalset::Perturbation::Offset;
        lifted.strength = -15;
        QVERIFY(std::abs(cv::mean(evalset::Render(scene, {}, lifted).image)[0] - cv::mean(scene.clean)[0] + 15) < 0.5);
    }

    // The lighting gradient raises the gain by its strength across the frame:
    // the frame's quarter that gains most is about 0.2 brighter, relative to
    // the clean scene, than the quarter that gains least.
    void gradientSpansItsStrength()
    {
        const cv::Size size(640, 512);
        const evalset::Scene scene = evalset::MakeScene("castings", size, false);
        evalset::FramePlan plan;
        plan.perturbation = evalset::Perturbation::Gradient;
        plan.strength = 0.3;
        plan.seed = 5;
        const evalset::Frame f = evalset::Render(scene, {}, plan);
        std::vector<double> gains;
        for (const cv::Rect& q : {cv::Rect(0, 0, 320, 256), cv::Rect(320, 0, 320, 256), cv::Rect(0, 256, 320, 256),
                                  cv::Rect(320, 256, 320, 256)})
            gains.push_back(cv::mean(f.image(q))[0] / cv::mean(scene.clean(q))[0]);
        const auto [lo, hi] = std::minmax_element(gains.begin(), gains.end());
        QVERIFY2(*hi - *lo > 0.12 && *hi - *lo < 0.3 && *lo > 0.8 && *hi < 1.2,
                 qPrintable(QString("%1 .. %2").arg(*lo).arg(*hi)));
    }

    // The insert has what the mid-grey scenes lack: deep shadows, highlights
    // that reach white, and fine texture of high contrast.
    void insertHasTheFullGreyRange()
    {
        const evalset::Scene scene = evalset::MakeScene("insert", cv::Size(960, 540), false);
        cv::Mat hist;
        const int channels[] = {0}, bins[] = {256};
        const float range[] = {0, 256};
        const float* ranges[] = {range};
        cv::calcHist(&scene.clean, 1, channels, cv::Mat(), hist, 1, bins, ranges);
        const double total = double(scene.clean.total());
        QVERIFY(cv::sum(hist.rowRange(0, 25))[0] > 0.01 * total);
        QVERIFY(cv::sum(hist.rowRange(235, 256))[0] > 0.01 * total);
        QVERIFY(hist.at<float>(255) > 0);   // glints clip at white
        cv::Mat lap;
        cv::Laplacian(scene.clean, lap, CV_16S);
        cv::Mat strong = cv::abs(lap) > 100;
        QVERIFY2(cv::countNonZero(strong) > 0.01 * total, qPrintable(QString::number(cv::countNonZero(strong) / total)));
    }

    // An object on clipped ground and its twin lie at the same place: the
    // ground around the first reads white, the twin is the same frame
    // dimmed, so what the engine finds on one it can be held to on the other.
    void clippedTwins()
    {
        const cv::Size size(1920, 1080);
        const auto regions = Regions(size);
        const evalset::Scene scene = evalset::MakeScene("steel", size, false);
        const auto plans = evalset::Plans(24, 1, 1);
        int pairs = 0;
        for (size_t i = 0; i + 1 < plans.size(); ++i) {
            if (plans[i].kind != evalset::ObjectKind::OnClipped)
                continue;
            QCOMPARE(int(plans[i + 1].kind), int(evalset::ObjectKind::OnDimmed));
            const evalset::Frame a = evalset::Render(scene, regions, plans[i]);
            const evalset::Frame b = evalset::Render(scene, regions, plans[i + 1]);
            QCOMPARE(a.object, b.object);
            cv::Mat ground = scene.clean(a.object).clone();
            double least = 0;
            cv::minMaxLoc(ground, &least);
            QVERIFY2(least >= 254, qPrintable(QString("ground %1").arg(least)));
            cv::Mat object;
            cv::compare(a.image(a.object), 220, object, cv::CMP_LT);
            QVERIFY(cv::countNonZero(object) >= 12);
            QVERIFY(std::abs(cv::mean(b.image(a.object), object)[0] - 0.8 * cv::mean(a.image(a.object), object)[0]) < 4);
            ++pairs;
        }
        QCOMPARE(pairs, 4);
    }
};

QTEST_APPLESS_MAIN(TstEvalset)
#include "tst_evalset.moc"
