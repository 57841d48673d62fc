#include "catalogue.h"
#include "evalset.h"
#include "mouldregions.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <set>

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

    // Without its object, an NG plan's frame is the same change drawn from
    // the same random numbers (and the same sensor noise, the same dimmed
    // ground): it differs from the frame with the object only about the
    // object.
    void withoutObject_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("change");
        QTest::addColumn<double>("strength");
        QTest::newRow("blob, no change") << int(evalset::ObjectKind::Blob) << int(evalset::Perturbation::None) << 0.0;
        QTest::newRow("left part under banding")
            << int(evalset::ObjectKind::LeftPart) << int(evalset::Perturbation::Banding) << 0.06;
        QTest::newRow("flash film under soft shadow")
            << int(evalset::ObjectKind::FlashFilm) << int(evalset::Perturbation::SoftShadow) << 0.3;
        QTest::newRow("core out under a light field")
            << int(evalset::ObjectKind::CoreNotRetracted) << int(evalset::Perturbation::LightField) << 0.5;
        QTest::newRow("on dimmed ground") << int(evalset::ObjectKind::OnDimmed) << int(evalset::Perturbation::None) << 0.0;
    }
    void withoutObject()
    {
        QFETCH(int, kind);
        QFETCH(int, change);
        QFETCH(double, strength);
        const cv::Size size(1280, 1024);
        const auto regions = Regions(size);
        const evalset::Scene scene = evalset::MakeScene("steel", size, false);
        evalset::FramePlan plan;
        plan.kind = evalset::ObjectKind(kind);
        plan.perturbation = evalset::Perturbation(change);
        plan.strength = strength;
        plan.objectSize = 48;
        plan.highContrast = true;
        plan.region = 9;
        plan.seed = 700123;
        const evalset::Frame with = evalset::Render(scene, regions, plan);
        const evalset::Frame without = evalset::Render(scene, regions, plan, false);
        QCOMPARE(without.object, with.object);
        // A part's outline and shadow reach somewhat past its box.
        cv::Mat about = cv::Mat::zeros(size, CV_8UC1);
        about(with.object).setTo(255);
        cv::dilate(about, about, cv::Mat(), cv::Point(-1, -1), plan.objectSize);
        QVERIFY(cv::norm(with.image(with.object), without.image(with.object), cv::NORM_INF) >= 8.0);
        cv::Mat elsewhere;
        cv::bitwise_not(about, elsewhere);
        QCOMPARE(cv::norm(with.image, without.image, cv::NORM_INF, elsewhere), 0.0);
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
    // A mix of changes follows from its seed alone: the same plans and the
    // same pixels on every run, two to four changes of different kinds each,
    // and not one mix over and over.
    void compoundSameForItsSeed()
    {
        const auto a = evalset::CompoundPlans(12, 300000), b = evalset::CompoundPlans(12, 300000);
        QCOMPARE(int(a.size()), 12);
        std::set<std::string> mixes;
        for (size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].Describe(), b[i].Describe());
            QVERIFY(a[i].mix.size() >= 2 && a[i].mix.size() <= 4);
            std::set<std::string> kinds;
            for (const evalset::Change& c : a[i].mix)
                kinds.insert(c.perturbation == evalset::Perturbation::Shift ? "shift"
                                                                            : evalset::ChangeKind(c.perturbation));
            QCOMPARE(kinds.size(), a[i].mix.size());
            mixes.insert(a[i].Describe().substr(0, a[i].Describe().find(" seed")));
        }
        QVERIFY(mixes.size() >= 10);
        const cv::Size size(320, 256);
        const evalset::Scene scene = evalset::MakeScene("castings", size, true);
        for (size_t i : {size_t(0), size_t(5)}) {
            const evalset::Frame f = evalset::Render(scene, Regions(size), a[i]), g = evalset::Render(scene, Regions(size), b[i]);
            QCOMPARE(cv::norm(f.image, g.image, cv::NORM_INF), 0.0);
            QCOMPARE(cv::norm(f.templateToFrame, g.templateToFrame, cv::NORM_INF), 0.0);
        }
    }

    void changeAltersTheFrame_data()
    {
        QTest::addColumn<int>("perturbation");
        QTest::addColumn<double>("strength");
        using P = evalset::Perturbation;
        QTest::newRow("brightness") << int(P::Brightness) << 0.9;
        QTest::newRow("gradient") << int(P::Gradient) << 0.2;
        QTest::newRow("lamp spot") << int(P::MovingLight) << 0.15;
        QTest::newRow("vignetting") << int(P::Vignette) << 0.85;
        QTest::newRow("gamma") << int(P::Gamma) << 1.1;
        QTest::newRow("mist") << int(P::Mist) << 0.1;
        QTest::newRow("drift") << int(P::Drift) << 0.7;
        QTest::newRow("blur") << int(P::Blur) << 1.0;
        QTest::newRow("noise") << int(P::Noise) << 4.0;
        QTest::newRow("turn") << int(P::Turn) << 0.2;
        QTest::newRow("shift") << int(P::Shift) << 3.0;
        QTest::newRow("scale") << int(P::Scale) << 0.5;
        QTest::newRow("vibration") << int(P::Vibration) << 3.0;
        QTest::newRow("sag") << int(P::Sag) << 3.0;
        QTest::newRow("jpeg") << int(P::Jpeg) << 70.0;
    }
    // Each change of a mix reaches the pixels: the frame differs from the
    // clean frame of the same seed (the same sensor noise), in itself and
    // together with a second change.
    void changeAltersTheFrame()
    {
        QFETCH(int, perturbation);
        QFETCH(double, strength);
        const cv::Size size(320, 256);
        const evalset::Scene scene = evalset::MakeScene("castings", size, false);
        evalset::FramePlan clean;
        clean.seed = 31;
        const cv::Mat reference = evalset::Render(scene, {}, clean).image;
        for (bool paired : {false, true}) {
            evalset::FramePlan plan = clean;
            plan.perturbation = evalset::Perturbation::Compound;
            plan.mix = {{evalset::Perturbation(perturbation), strength}};
            if (paired)
                plan.mix.push_back({evalset::Perturbation::Jpeg, 95});
            const double d = MeanDifference(evalset::Render(scene, {}, plan).image, reference);
            QVERIFY2(d > 0.5, qPrintable(QString("mean difference %1").arg(d)));
        }
    }

    // Every compound frame differs from its clean frame.
    void compoundFramesDiffer()
    {
        const cv::Size size(320, 256);
        const evalset::Scene scene = evalset::MakeScene("insert", size, false);
        for (const evalset::FramePlan& plan : evalset::CompoundPlans(16, 300000)) {
            evalset::FramePlan clean;
            clean.seed = plan.seed;
            const double d = MeanDifference(evalset::Render(scene, {}, plan).image, evalset::Render(scene, {}, clean).image);
            QVERIFY2(d > 0.5, qPrintable(QString::fromStdString(plan.Describe()) + QString(": %1").arg(d)));
        }
    }

    // Mist lifts the blacks by 14-46 levels, by an amount that varies across
    // the frame, and takes contrast away.
    void mistLiftsTheBlacks()
    {
        const cv::Size size(640, 480);
        evalset::Scene scene;
        scene.clean = cv::Mat::zeros(size, CV_8UC1);
        scene.clean(cv::Rect(0, 0, 640, 240)).setTo(200);
        scene.templates = {scene.clean};
        evalset::FramePlan plan;
        plan.perturbation = evalset::Perturbation::Mist;
        plan.strength = 0.2;
        plan.seed = 3;
        const cv::Mat f = evalset::Render(scene, {}, plan).image;
        cv::Mat black, smooth;
        cv::GaussianBlur(f(cv::Rect(0, 240, 640, 240)), smooth, cv::Size(0, 0), 6);
        black = smooth(cv::Rect(20, 20, 600, 200));
        double lo = 0, hi = 0;
        cv::minMaxLoc(black, &lo, &hi);
        QVERIFY2(lo >= 12 && hi <= 48 && hi - lo > 4, qPrintable(QString("blacks %1..%2").arg(lo).arg(hi)));
        const double contrast = cv::mean(f(cv::Rect(0, 0, 640, 240)))[0] - cv::mean(f(cv::Rect(0, 240, 640, 240)))[0];
        QVERIFY2(contrast < 200 * 0.92 - 14 && contrast > 200 * 0.7 - 46, qPrintable(QString::number(contrast)));
    }

    // A frame of a camera that moved (castings, 640 x 512), and the clean
    // scene moved by the frame's truth.
    static std::pair<evalset::Frame, cv::Mat> Moved(evalset::Perturbation p, double strength, unsigned seed)
    {
        const evalset::Scene scene = evalset::MakeScene("castings", cv::Size(640, 512), false);
        evalset::FramePlan plan;
        plan.perturbation = p;
        plan.strength = strength;
        plan.seed = seed;
        const evalset::Frame f = evalset::Render(scene, {}, plan);
        cv::Mat moved;
        cv::warpAffine(scene.clean, moved, f.templateToFrame, scene.clean.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        return {f, moved};
    }

    // A sagging mount moves no corner by more than the plan's pixels, and
    // its affine truth, the nearest to the perspective over the corners,
    // lies nearer the frame than no move.
    void sagFollowsItsTruth()
    {
        const evalset::Scene scene = evalset::MakeScene("castings", cv::Size(640, 512), false);
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            const auto [f, moved] = Moved(evalset::Perturbation::Sag, 4, seed);
            const cv::Mat& m = f.templateToFrame;
            for (const cv::Point2d p : {cv::Point2d(0, 0), cv::Point2d(640, 0), cv::Point2d(640, 512), cv::Point2d(0, 512)}) {
                const cv::Point2d q(m.at<double>(0, 0) * p.x + m.at<double>(0, 1) * p.y + m.at<double>(0, 2),
                                    m.at<double>(1, 0) * p.x + m.at<double>(1, 1) * p.y + m.at<double>(1, 2));
                QVERIFY2(cv::norm(q - p) <= 4.0, qPrintable(QString("corner moved %1 px").arg(cv::norm(q - p))));
            }
            const cv::Rect centre(80, 64, 480, 384);
            QVERIFY(MeanDifference(f.image(centre), moved(centre)) < MeanDifference(f.image(centre), scene.clean(centre)));
        }
    }

    // A knocked camera turns by the plan's angle, and the frame follows its
    // truth.
    void turnFollowsItsTruth()
    {
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            const auto [f, moved] = Moved(evalset::Perturbation::Turn, 0.5, seed);
            const cv::Mat& m = f.templateToFrame;
            QCOMPARE(std::round(std::abs(std::atan2(m.at<double>(1, 0), m.at<double>(0, 0))) * 180 / CV_PI * 100) / 100, 0.5);
            const cv::Rect centre(80, 64, 480, 384);
            QVERIFY(MeanDifference(f.image(centre), moved(centre)) < 2.5);
        }
    }

    void personSeesTheObject_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("colour");
        using K = evalset::ObjectKind;
        QTest::newRow("left part 24 grey") << int(K::LeftPart) << 24 << false;
        QTest::newRow("left part 80 colour") << int(K::LeftPart) << 80 << true;
        QTest::newRow("core out 40 grey") << int(K::CoreNotRetracted) << 40 << false;
        QTest::newRow("core out 96 colour") << int(K::CoreNotRetracted) << 96 << true;
        QTest::newRow("missing feature 16 grey") << int(K::MissingFeature) << 16 << false;
        QTest::newRow("missing feature 48 colour") << int(K::MissingFeature) << 48 << true;
    }
    // The objects a person sees change the frame inside their box, in their
    // region, and leave the rest of the frame as it was (the sensor's noise
    // aside; a part's shadow reaches a little beyond it).
    void personSeesTheObject()
    {
        QFETCH(int, kind);
        QFETCH(int, size);
        QFETCH(bool, colour);
        const cv::Size frameSize(960, 768);
        const auto regions = Regions(frameSize);
        const evalset::Scene scene = evalset::MakeScene("insert", frameSize, colour);
        evalset::FramePlan plan;
        plan.kind = evalset::ObjectKind(kind);
        plan.objectSize = size;
        plan.region = 10;
        plan.seed = 8;
        const evalset::Frame f = evalset::Render(scene, regions, plan);
        QVERIFY(!f.object.empty());
        QCOMPARE(f.object & regions[10], f.object);
        cv::Mat inside = cv::Mat::zeros(frameSize, CV_8UC1);
        inside(f.object).setTo(255);
        const double in = MeanDifference(f.image, scene.clean, inside);
        QVERIFY2(in > 6.0, qPrintable(QString::number(in)));
        cv::Mat outside;
        cv::dilate(inside, outside, cv::Mat(), cv::Point(-1, -1), size / 2 + 10);
        cv::bitwise_not(outside, outside);
        QVERIFY(MeanDifference(f.image, scene.clean, outside) < 2.5);
    }

    // The held-out half shares no scene and no picture with the tuning half,
    // and each half holds every kind of ground the engine must stand.
    void lightHasItsShape_data()
    {
        QTest::addColumn<int>("perturbation");
        QTest::addColumn<double>("strength");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<unsigned>("seed");
        using P = evalset::Perturbation;
        QTest::newRow("banding 3 %") << int(P::Banding) << 0.03 << false << 11u;
        QTest::newRow("banding 8 %") << int(P::Banding) << 0.08 << false << 12u;
        QTest::newRow("soft shadow 10 %") << int(P::SoftShadow) << 0.1 << false << 13u;
        QTest::newRow("soft shadow 30 %") << int(P::SoftShadow) << 0.3 << false << 14u;
        QTest::newRow("soft shadow 20 %, another") << int(P::SoftShadow) << 0.2 << false << 15u;
        QTest::newRow("white balance 8 % colour") << int(P::WhiteBalance) << 0.08 << true << 16u;
        QTest::newRow("white balance 8 % grey") << int(P::WhiteBalance) << 0.08 << false << 17u;
        QTest::newRow("light field, frame") << int(P::LightField) << 1.0 << false << 18u;
        QTest::newRow("light field, region") << int(P::LightField) << 0.15 << false << 19u;
    }
    // Light with a shape is what it says, measured as the gain of the frame
    // over its clean twin (the same sensor noise) on flat ground: bands of
    // 1 +- strength, 2-6 a frame; a shadow over 10-30 % of the frame, as
    // deep as its strength, its edge soft over 40-80 px; red and blue gains
    // within the strength; a smooth field within 0.88-1.12.
    void lightHasItsShape()
    {
        QFETCH(int, perturbation);
        QFETCH(double, strength);
        QFETCH(bool, colour);
        QFETCH(unsigned, seed);
        const cv::Size size(960, 540);
        evalset::Scene scene;
        scene.clean = cv::Mat(size, colour ? CV_8UC3 : CV_8UC1, cv::Scalar(150, 140, 130));
        scene.templates = {scene.clean};
        evalset::FramePlan plan, clean;
        plan.perturbation = evalset::Perturbation(perturbation);
        plan.strength = strength;
        plan.seed = clean.seed = seed;
        const cv::Mat lit = evalset::Render(scene, {}, plan).image, unlit = evalset::Render(scene, {}, clean).image;
        cv::Mat a, b, gain;
        cv::GaussianBlur(lit, a, cv::Size(0, 0), 4);
        cv::GaussianBlur(unlit, b, cv::Size(0, 0), 4);
        a.convertTo(a, CV_32F);
        b.convertTo(b, CV_32F);
        cv::divide(a, b, gain);
        const cv::Rect inner(8, 8, size.width - 16, size.height - 16);
        double lo = 0, hi = 0;
        cv::minMaxLoc(gain.reshape(1)(inner), &lo, &hi);
        const QString seen = QString("gain %1..%2").arg(lo).arg(hi);
        using P = evalset::Perturbation;
        switch (P(perturbation)) {
        case P::Banding: {
            cv::Mat rows;
            cv::reduce(gain.reshape(1)(inner), rows, 1, cv::REDUCE_AVG, CV_64F);
            // Sign changes about 1, with a little hysteresis against noise.
            int crossings = 0, side = 0;
            for (int y = 0; y < rows.rows; ++y) {
                const double g = rows.at<double>(y) - 1.0;
                const int now = g > strength / 4 ? 1 : g < -strength / 4 ? -1 : side;
                crossings += side != 0 && now != side ? 1 : 0;
                side = now;
            }
            QVERIFY2(lo > 1 - strength - 0.01 && hi < 1 + strength + 0.01 && hi - lo > 1.6 * strength, qPrintable(seen));
            QVERIFY2(crossings >= 3 && crossings <= 12, qPrintable(QString("%1 crossings").arg(crossings)));
            break;
        }
        case P::SoftShadow: {
            const double share = cv::mean(gain < 1 - strength / 2)[0] / 255.0;
            QVERIFY2(share > 0.07 && share < 0.33, qPrintable(QString("share %1").arg(share)));
            QVERIFY2(lo > 1 - strength - 0.02 && lo < 1 - 0.85 * strength && hi < 1.02, qPrintable(seen));
            // A step blurred to go from 10 to 90 % over w px is at most
            // about strength / w steep; measured on a broader scale, where
            // the grey levels' steps do not show.
            cv::Mat broad, gx, gy, slope;
            cv::GaussianBlur(gain, broad, cv::Size(0, 0), 8);
            cv::Sobel(broad, gx, CV_32F, 1, 0, 3, 0.125);
            cv::Sobel(broad, gy, CV_32F, 0, 1, 3, 0.125);
            cv::magnitude(gx, gy, slope);
            double steepest = 0;
            cv::minMaxLoc(slope(inner), nullptr, &steepest);
            QVERIFY2(steepest < strength / 36 && steepest > strength / 100, qPrintable(QString("slope %1").arg(steepest)));
            break;
        }
        case P::WhiteBalance: {
            const cv::Scalar l = cv::mean(lit), u = cv::mean(unlit);
            for (int ch = 0; ch < lit.channels(); ++ch)
                QVERIFY2(std::abs(l[ch] / u[ch] - 1) <= strength + 0.01, qPrintable(QString("channel %1").arg(ch)));
            if (colour)
                QVERIFY(std::abs(l[1] - u[1]) < 0.5 && (std::abs(l[0] - u[0]) > 0.5 || std::abs(l[2] - u[2]) > 0.5));
            break;
        }
        default:
            QVERIFY2(lo > 0.86 && hi < 1.14 && hi - lo > 0.03, qPrintable(seen));
        }
    }

    // A flash film is a step of 6-12 levels where the plan puts it, and under
    // a soft shadow the shadow's edge passes beside it.
    void flashFilmBesideShadow_data()
    {
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<int>("size");
        QTest::newRow("40 px, no shadow") << false << 40;
        QTest::newRow("90 px, no shadow") << false << 90;
        for (unsigned k = 0; k < 4; ++k)
            QTest::newRow(qPrintable(QString("%1 px beside a shadow").arg(40 + 15 * k))) << true << int(40 + 15 * k);
    }
    void flashFilmBesideShadow()
    {
        QFETCH(bool, shadow);
        QFETCH(int, size);
        const cv::Size frameSize(960, 540);
        evalset::Scene scene;
        scene.clean = cv::Mat(frameSize, CV_8UC1, cv::Scalar(200));
        scene.templates = {scene.clean};
        const auto regions = Regions(frameSize);
        evalset::FramePlan plan;
        plan.kind = evalset::ObjectKind::FlashFilm;
        plan.objectSize = size;
        plan.region = 7;
        plan.seed = 41u + unsigned(size);
        if (shadow) {
            plan.perturbation = evalset::Perturbation::SoftShadow;
            plan.strength = 0.3;
        }
        const evalset::Frame f = evalset::Render(scene, regions, plan);
        QVERIFY((f.object & regions[7]) == f.object && !f.object.empty());
        cv::Mat smooth;
        cv::GaussianBlur(f.image, smooth, cv::Size(0, 0), 2);
        const cv::Point c = (f.object.tl() + f.object.br()) / 2;
        if (!shadow) {
            const double step = std::abs(smooth.at<uchar>(c) - 200.0);
            QVERIFY2(step >= 5 && step <= 13, qPrintable(QString("step %1").arg(step)));
            return;
        }
        // Both sides of the shadow's edge lie within 90 px of the film.
        bool lit = false, shaded = false;
        for (int y = std::max(0, c.y - 90); y < std::min(frameSize.height, c.y + 90); ++y)
            for (int x = std::max(0, c.x - 90); x < std::min(frameSize.width, c.x + 90); ++x) {
                lit = lit || smooth.at<uchar>(y, x) > 200 * 0.9;
                shaded = shaded || smooth.at<uchar>(y, x) < 200 * 0.8;
            }
        QVERIFY(lit && shaded);
    }

    void halvesAreDisjoint()
    {
        std::set<std::string> names, pictures[2];
        int count[2] = {0, 0};
        for (const evalset::CatalogueScene& s : evalset::Catalogue()) {
            QVERIFY2(names.insert(s.name).second, s.name.c_str());
            const int h = s.half == evalset::Half::Tuning ? 0 : 1;
            ++count[h];
            // The same wallpaper in two sizes is one picture.
            std::string picture = s.source;
            const size_t contents = picture.find("/contents/");
            if (contents != std::string::npos)
                picture.resize(contents);
            QVERIFY2(pictures[h].insert(picture).second, picture.c_str());
            QVERIFY2(!pictures[1 - h].count(picture), picture.c_str());
            QCOMPARE(evalset::PhotoPath(s).empty(), s.package.empty());
        }
        QVERIFY(count[0] >= 8 && count[1] >= 8);
        for (const char* ground : {"grooved", "wavy", "featureless", "smooth dark", "machined", "clipping"})
            for (evalset::Half half : {evalset::Half::Tuning, evalset::Half::HeldOut}) {
                bool found = false;
                for (const evalset::CatalogueScene& s : evalset::Catalogue())
                    found = found || (s.half == half && s.character.find(ground) != std::string::npos);
                QVERIFY2(found, qPrintable(QString("%1 in the %2 half").arg(ground, evalset::HalfName(half))));
            }
    }
};

QTEST_APPLESS_MAIN(TstEvalset)
#include "tst_evalset.moc"
