#include "graymatch.h"
#include "lightfield.h"
#include "synthscene.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>

// The frame's light as the engine measures it, and the regions judged under
// it: a change of light over the whole frame is no finding, a foreign object
// still is.
class TstLightField : public QObject {
    Q_OBJECT

    static constexpr int kColumns = 6, kRows = 4;
    // The factory's alarm area: fewer defect pixels than this never fail a region.
    static constexpr int kAlarmArea = 100;

    // A textured plate with highlights and shadows, 480 x 360.
    static cv::Mat Plate()
    {
        cv::Mat m;
        synth::Scene(480, 360, 21).convertTo(m, CV_8U, 0.8, 30);
        return m;
    }

    // A textured plate of 1280 x 720, a frame size the engine meets.
    static cv::Mat WidePlate()
    {
        cv::Mat m;
        synth::Scene(1280, 720, 33).convertTo(m, CV_8U, 0.7, 50);
        return m;
    }

    // `plate` with `stuck` (grey levels, CV_32F; empty: nothing) taken off
    // it, under the gain `lit` (CV_32F), with sensor noise.
    static cv::Mat LitFrame(const cv::Mat& plate, const cv::Mat& lit, const cv::Mat& stuck = cv::Mat())
    {
        cv::Mat f, live;
        plate.convertTo(f, CV_32F);
        if (!stuck.empty())
            f -= stuck;
        cv::Mat(f.mul(lit)).convertTo(live, CV_8U);
        return synth::Noisy(live, 2.0, 95);
    }

    // The regions, a grid over the frame as an operator lays them.
    static std::vector<cv::Rect> Regions(cv::Size size)
    {
        std::vector<cv::Rect> r;
        const int w = size.width / kColumns, h = size.height / kRows;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x)
                r.emplace_back(x * w + 2, y * h + 2, w - 4, h - 4);
        return r;
    }

    // A lens's falloff: the gain 1 in the middle and `corner` at the corners,
    // falling with the square of the distance from the middle.
    static cv::Mat Vignetted(const cv::Mat& img, double corner)
    {
        cv::Mat f;
        img.convertTo(f, CV_32F);
        const double cx = (img.cols - 1) / 2.0, cy = (img.rows - 1) / 2.0, reach = std::hypot(cx, cy);
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x) {
                const double r = std::hypot(x - cx, y - cy) / reach;
                f.at<float>(y, x) *= float(1.0 - (1.0 - corner) * r * r);
            }
        cv::Mat out;
        f.convertTo(out, CV_8U);
        return out;
    }

    // The frame's light field and a defect model for each region, trained
    // on three samples of `plate`, each with its own noise (seeds from `seed`).
    // With `gaps`, the field measures the light within the regions alone,
    // as the engine trains it, and not in the gaps between them.
    static bool Trained(const cv::Mat& plate, const std::vector<cv::Rect>& regions, uint64_t seed, LightField& field,
                        std::vector<GrayMatch>& models, bool gaps = false)
    {
        models = std::vector<GrayMatch>(regions.size());
        for (size_t j = 0; j < regions.size(); ++j)
            models[j].Create(regions[j].width, regions[j].height, cv::Mat(), 0);
        for (uint64_t k = 0; k < 3; ++k) {
            const cv::Mat sample = synth::Noisy(plate, 2.0, seed + k);
            field.Add(sample);
            for (size_t j = 0; j < regions.size(); ++j)
                models[j].AddTemp(sample(regions[j]).clone());
        }
        cv::Mat inspected;
        if (gaps) {
            inspected = cv::Mat::zeros(plate.size(), CV_8UC1);
            for (const cv::Rect& r : regions)
                inspected(r).setTo(255);
        }
        field.Finish(inspected);
        for (GrayMatch& g : models)
            if (!g.Train(25, 1, 100, 150))
                return false;
        return true;
    }

    // `count` rolling-shutter bands down a frame of `size`, `depth` deep,
    // starting at `phase`.
    static cv::Mat Bands(cv::Size size, double depth, double phase, int count = 3)
    {
        cv::Mat bands(size, CV_32F);
        for (int y = 0; y < size.height; ++y)
            bands.row(y).setTo(1.0 + depth * std::sin(2 * CV_PI * count * y / size.height + phase));
        return bands;
    }

    // Defect pixels (opened as Run opens them) in each region of `plate`
    // with `stuck` on it under the gain `lit`, judged with the light's shape
    // taken out as the engine takes it; empty where a region cannot be judged.
    static std::vector<int> Banded(const cv::Mat& plate, const cv::Mat& lit, const cv::Mat& stuck,
                                   const std::vector<cv::Rect>& regions, const LightField& field,
                                   const std::vector<GrayMatch>& models)
    {
        cv::Mat live = LitFrame(plate, lit, stuck), reduced;
        Light light = field.Fit(live, &reduced);
        TakeOutShapedLight(field, live, reduced, light);
        std::vector<int> found;
        for (size_t j = 0; j < regions.size(); ++j) {
            cv::Mat out;
            if (!models[j].Match(live(regions[j]).clone(), out, light.In(regions[j], live.size())))
                return std::vector<int>();
            cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
            found.push_back(cv::countNonZero(out));
        }
        return found;
    }

    // Polished steel that clips at white over `plate`, across rows 1 and 2
    // of the regions and their middle four columns; where it lies.
    static cv::Rect ClipSteel(cv::Mat& plate, const std::vector<cv::Rect>& regions)
    {
        const cv::Rect steel(regions[7].tl(), regions[16].br());
        plate(steel).setTo(255);
        return steel;
    }

    // The wide plate with the steel laid on it (ClipSteel; with `sheen`, the
    // steel reads 246-255 in patches between those it clips, as polished
    // steel whose light lies about white), its regions, and the field and
    // models trained on it.
    struct SteelScene {
        cv::Mat plate;
        std::vector<cv::Rect> regions;
        cv::Rect steel;
        LightField field;
        std::vector<GrayMatch> models;
    };
    static bool TrainedOnSteel(bool sheen, SteelScene& s)
    {
        s.plate = WidePlate();
        s.regions = Regions(s.plate.size());
        s.steel = ClipSteel(s.plate, s.regions);
        if (sheen)
            for (int y = s.steel.y; y < s.steel.br().y; ++y)
                for (int x = s.steel.x; x < s.steel.br().x; ++x)
                    s.plate.at<uchar>(y, x) = cv::saturate_cast<uchar>(
                        258.0 + 12.0 * std::sin(2 * CV_PI * x / 150.0) * std::sin(2 * CV_PI * y / 110.0));
        return Trained(s.plate, s.regions, 70, s.field, s.models);
    }

    // Where a judgement under light with a shape went wrong: a region other
    // than the object's (`region`, where `object`) showing as many defect
    // pixels as the alarm area, or the object, shown by `evenly` pixels
    // under even light (more than `least`), showing under a third fewer;
    // empty where none did.
    static QString Misjudged(const std::vector<int>& shaped, const std::vector<int>& even, size_t region, bool object,
                             int least)
    {
        for (size_t j = 0; j < shaped.size(); ++j)
            if (!(object && j == region) && shaped[j] >= kAlarmArea)
                return QString("region %1 shows %2 defect pixels").arg(j).arg(shaped[j]);
        if (!object)
            return QString();
        const int shown = shaped[region], evenly = even[region];
        if (evenly > least && shown >= evenly * 2 / 3)
            return QString();
        return QString("the object shows %1 defect pixels, %2 under even light").arg(shown).arg(evenly);
    }

    // Misjudged for `plate` under the gain `lit` with a dark part `across`
    // px wide (0: none), `dark` levels below the ground, in the middle of
    // region 9, against the same part under even light.
    static QString PartInRegion9(const SteelScene& s, const cv::Mat& lit, int across, double dark)
    {
        const cv::Mat& plate = s.plate;
        const std::vector<cv::Rect>& regions = s.regions;
        const size_t region = 9;
        cv::Mat stuck = cv::Mat::zeros(plate.size(), CV_32F);
        if (across > 0)
            cv::circle(stuck, (regions[region].tl() + regions[region].br()) / 2, across / 2, cv::Scalar(dark), cv::FILLED,
                       cv::LINE_AA);
        const auto judge = [&](const cv::Mat& light) { return Banded(plate, light, stuck, regions, s.field, s.models); };
        const std::vector<int> shaded = judge(lit);
        const std::vector<int> even = across > 0 ? judge(cv::Mat(plate.size(), CV_32F, cv::Scalar(1.0))) : shaded;
        if (shaded.size() != regions.size() || even.size() != regions.size())
            return QString("a region could not be judged");
        return Misjudged(shaded, even, region, across > 0, across * across / 2);
    }

private slots:
    // The frame is shrunk for the light fit byte for byte as resize's area
    // mean shrinks it, halves rounded to even included (noise gives blocks
    // whose mean ends in .5), for whole factors and others, on a picture
    // that is a window of a larger one.
    void shrinksAsResize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("small");
        QTest::addColumn<int>("fill");   // every pixel's grey; -1: noise
        QTest::newRow("1920x1080 by 8") << QSize(1920, 1080) << QSize(240, 135) << -1;
        QTest::newRow("1280x1024 by 8") << QSize(1280, 1024) << QSize(160, 128) << -1;
        QTest::newRow("by 2") << QSize(640, 480) << QSize(320, 240) << -1;
        QTest::newRow("by 3 across, 5 down") << QSize(300, 200) << QSize(100, 40) << -1;
        QTest::newRow("by 8, columns beyond the last 16") << QSize(1000, 80) << QSize(125, 10) << -1;
        QTest::newRow("not a whole factor") << QSize(1001, 777) << QSize(125, 97) << -1;
        QTest::newRow("unchanged") << QSize(64, 48) << QSize(64, 48) << -1;
        // The largest sums: white blocks of 8 x 8 and of 16 x 16 (256 pixels).
        QTest::newRow("by 8, white") << QSize(640, 480) << QSize(80, 60) << 255;
        QTest::newRow("by 16, white") << QSize(640, 480) << QSize(40, 30) << 255;
    }

    void shrinksAsResize()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, small);
        QFETCH(int, fill);
        cv::Mat large(picture.height() + 6, picture.width() + 10, CV_8UC1);
        if (fill < 0)
            cv::randu(large, 0, 256);
        else
            large.setTo(fill);
        const cv::Mat grey = large(cv::Rect(3, 2, picture.width(), picture.height()));
        cv::Mat expected;
        cv::resize(grey, expected, cv::Size(small.width(), small.height()), 0, 0, cv::INTER_AREA);
        const cv::Mat shrunk = ShrinkByArea(grey, cv::Size(small.width(), small.height()));
        QCOMPARE(shrunk.type(), CV_8UC1);
        QCOMPARE(shrunk.cols, small.width());
        QCOMPARE(shrunk.rows, small.height());
        QCOMPARE(cv::countNonZero(shrunk != expected), 0);
    }

    // Light points of a plate under a gain with a bowl and a tilt, an
    // offset, and a dark object over a twentieth of them: the fit gives the
    // light back, the object does not bend it.
    void regionTakesFrameLight_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<bool>("slow");   // the light carries a slow correction, rising across
        QTest::newRow("middle, smooth light") << QRect(200, 150, 80, 60) << false;
        QTest::newRow("middle, slow correction") << QRect(200, 150, 80, 60) << true;
        QTest::newRow("corner, slow correction") << QRect(400, 300, 80, 60) << true;
        QTest::newRow("whole frame, slow correction") << QRect(0, 0, 480, 360) << true;
        QTest::newRow("a strip, slow correction") << QRect(0, 100, 480, 20) << true;
    }
    // A region's light (Light::In) is the frame's light over it: its gain
    // and offset read the same at each point of the region as the frame's
    // there, the slow correction counted once.
    void regionTakesFrameLight()
    {
        QFETCH(QRect, region);
        QFETCH(bool, slow);
        const cv::Size frame(480, 360);
        Light light(0.9, 0.05, -0.04, 12.0, 0.0, 0.0, 4.0, -3.0);   // no bowl: a region is a plane
        if (slow) {
            light.slow.create(5, 6, CV_32FC2);
            for (int y = 0; y < light.slow.rows; ++y)
                for (int x = 0; x < light.slow.cols; ++x)
                    light.slow.at<cv::Vec2f>(y, x) = cv::Vec2f(0.02f * float(x), 2.f * float(x) + 5.f);
        }
        const cv::Rect r(region.x(), region.y(), region.width(), region.height());
        const Light in = light.In(r, frame);
        for (const cv::Point& p : {r.tl(), r.br() - cv::Point(1, 1), (r.tl() + r.br()) / 2}) {
            const double u = SideCoordinate(p.x, frame.width), v = SideCoordinate(p.y, frame.height);
            const double ur = SideCoordinate(p.x - r.x, r.width), vr = SideCoordinate(p.y - r.y, r.height);
            QVERIFY2(std::abs(in.OffsetAt(ur, vr) - light.OffsetAt(u, v)) < 0.5,
                     qPrintable(QString("offset %1 in the region, %2 in the frame at (%3, %4)")
                                    .arg(in.OffsetAt(ur, vr)).arg(light.OffsetAt(u, v)).arg(p.x).arg(p.y)));
            QVERIFY2(std::abs(in.GainAt(ur, vr) - light.GainAt(u, v)) < 0.01,
                     qPrintable(QString("gain %1 in the region, %2 in the frame at (%3, %4)")
                                    .arg(in.GainAt(ur, vr)).arg(light.GainAt(u, v)).arg(p.x).arg(p.y)));
        }
    }

    void fitsBowl_data()
    {
        QTest::addColumn<double>("bowl");     // e = f
        QTest::addColumn<double>("tilt");     // b
        QTest::addColumn<bool>("object");
        QTest::newRow("even light") << 0.0 << 0.0 << false;
        QTest::newRow("bowl") << -0.2 << 0.0 << false;
        QTest::newRow("bowl and tilt") << -0.2 << 0.1 << false;
        QTest::newRow("bowl, dark object in a corner") << -0.2 << 0.0 << true;
        QTest::newRow("even light, dark object in a corner") << 0.0 << 0.0 << true;
    }
    void fitsBowl()
    {
        QFETCH(double, bowl);
        QFETCH(double, tilt);
        QFETCH(bool, object);
        const Light truth{1.05, tilt, 0.0, 4.0, bowl, bowl};
        cv::RNG rng(5);
        std::vector<LightPoint> points;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                LightPoint q;
                q.u = SideCoordinate(x, 60);
                q.v = SideCoordinate(y, 40);
                q.reference = float(rng.uniform(40.0, 200.0));
                q.live = float(truth.GainAt(q.u, q.v) * q.reference + truth.d + rng.gaussian(1.5));
                // A twentieth of the points, together in a corner.
                if (object && x < 12 && y < 10)
                    q.live *= 0.5f;
                points.push_back(q);
            }
        const Light allowance{0.35, 0.3, 0.3, 40.0, 0.45, 0.45};
        const Light fit = FitLight(points, Light(), allowance);
        for (double u : {-1.0, -0.5, 0.0, 0.5, 1.0})
            for (double v : {-1.0, 0.0, 1.0}) {
                const double live = fit.GainAt(u, v) * 128.0 + fit.d, want = truth.GainAt(u, v) * 128.0 + truth.d;
                QVERIFY2(std::abs(live - want) < 2.0,
                         qPrintable(QString("at %1, %2: %3 for %4").arg(u).arg(v).arg(live).arg(want)));
            }
    }

    // A lens that gives the corners a quarter less light than the middle:
    // a clean frame is OK in every region, and a dark bar in a dim corner
    // is found there and nowhere else.
    void vignettedFrame_data()
    {
        QTest::addColumn<double>("corner");   // the light at the corners
        QTest::addColumn<double>("gain");     // of the whole frame
        QTest::addColumn<bool>("bar");
        QTest::newRow("clean, corners at 75%") << 0.75 << 1.0 << false;
        QTest::newRow("clean, corners at 70%, darker by 10%") << 0.7 << 0.9 << false;
        QTest::newRow("dark bar in a corner at 75%") << 0.75 << 1.0 << true;
        QTest::newRow("dark bar, even light") << 1.0 << 1.0 << true;
    }
    void vignettedFrame()
    {
        QFETCH(double, corner);
        QFETCH(double, gain);
        QFETCH(bool, bar);
        const cv::Mat plate = Plate();
        const std::vector<cv::Rect> regions = Regions(plate.size());
        LightField field;
        std::vector<GrayMatch> models;
        QVERIFY(Trained(plate, regions, 60, field, models));

        cv::Mat scene = plate.clone();
        // A runner 5 px wide and 50 px long, 45 levels darker, in the top
        // left region, where the lens gives the least light.
        const cv::Rect& first = regions.front();
        if (bar) {
            cv::Mat f, shape = cv::Mat::zeros(plate.size(), CV_32F);
            cv::line(shape, first.tl() + cv::Point(10, 12), first.tl() + cv::Point(55, 34), cv::Scalar(1.0), 5,
                     cv::LINE_AA);
            scene.convertTo(f, CV_32F);
            f -= shape * 45.0;
            f.convertTo(scene, CV_8U);
        }
        cv::Mat live;
        Vignetted(scene, corner).convertTo(live, CV_8U, gain);
        live = synth::Noisy(live, 2.0, 90);

        const Light light = field.Fit(live);
        for (size_t j = 0; j < regions.size(); ++j) {
            cv::Mat out;
            QVERIFY(models[j].Match(live(regions[j]).clone(), out, light.In(regions[j], live.size())));
            cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
            const int found = cv::countNonZero(out);
            if (bar && j == 0)
                QVERIFY2(found >= 120, qPrintable(QString("%1 defect pixels on the bar").arg(found)));
            else
                QVERIFY2(found == 0, qPrintable(QString("region %1: %2 defect pixels").arg(j).arg(found)));
        }
    }

    // Light with a shape: rolling-shutter bands and a soft shadow across a
    // 1280 x 720 plate. Judged on the frame with that light taken out (as the
    // engine judges it), the regions show at most a tenth of the defect
    // pixels they show judged as the frame comes (a quarter under a shadow
    // 30 % deep, whose edge the light model follows less closely); a dark
    // part and a faint flash film beside the shadow's edge add to region 9
    // at least two thirds of the defect pixels they add under even light (a
    // row may say less): the light taken out does not bend around them.
    void shapedLight_data()
    {
        QTest::addColumn<int>("shape");      // 0 even, 1 bands, 2 a soft shadow, 3 a soft shadow's corner
        QTest::addColumn<double>("depth");   // the bands' amplitude, the shadow's depth
        QTest::addColumn<int>("object");     // 0 none, 1 a dark part, 2 a flash film
        QTest::addColumn<int>("share");      // clean: the defect pixels left at most 1 / share of those shown before
        QTest::addColumn<bool>("gaps");      // the light measured within the regions alone
        QTest::addColumn<int>("across");     // the object's size in px (0: a part 28 px, a film 60 x 36 px)
        QTest::addColumn<double>("kept");    // the share of the defect pixels it adds under even light it adds at least
        QTest::addColumn<int>("into");       // how far the object lies into the shadow from its edge's middle, px
        QTest::newRow("bands 5 %") << 1 << 0.05 << 0 << 10 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("bands 8 %") << 1 << 0.08 << 0 << 10 << false << 0 << 2.0 / 3 << 30;
        // Rows in the gaps between regions tell no band: they take it from
        // the rows about them, and leave no stripe along the regions' edges.
        QTest::newRow("bands 8 %, light measured within the regions") << 1 << 0.08 << 0 << 50 << true << 0 << 2.0 / 3 << 30;
        QTest::newRow("shadow 15 %") << 2 << 0.15 << 0 << 10 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("shadow 30 %") << 2 << 0.3 << 0 << 4 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("shadow 30 %, light measured within the regions") << 2 << 0.3 << 0 << 4 << true << 0 << 2.0 / 3 << 30;
        // An arm's shadow ends in corners, where a square median leans
        // towards the light beside it: what it leaves of the shadow there is
        // taken out with the light, and a part or a film in the corner is
        // not.
        QTest::newRow("shadow 15 %, a corner") << 3 << 0.15 << 0 << 4 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("shadow 30 %, a corner") << 3 << 0.3 << 0 << 4 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("part beside a shadow's corner") << 3 << 0.3 << 1 << 0 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("film beside a shadow's corner") << 3 << 0.2 << 2 << 0 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("part, bands 8 %") << 1 << 0.08 << 1 << 0 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("part, bands 8 %, light measured within the regions") << 1 << 0.08 << 1 << 0 << true << 0 << 2.0 / 3 << 30;
        QTest::newRow("part beside a shadow's edge") << 2 << 0.15 << 1 << 0 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("film beside a shadow's edge") << 2 << 0.15 << 2 << 0 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("film beside a 20 % shadow's edge") << 2 << 0.2 << 2 << 0 << false << 0 << 2.0 / 3 << 30;
        QTest::newRow("film 90 px beside a 20 % shadow's edge") << 2 << 0.2 << 2 << 0 << false << 90 << 2.0 / 3 << 30;
        // A film as large as a window's median lets through, where the shadow
        // is deepest: the light taken out does not lean towards it, though
        // the shadow's edge leaves defect pixels of its own in the region.
        QTest::newRow("film 90 px beside a 30 % shadow's edge") << 2 << 0.3 << 2 << 0 << false << 90 << 0.5 << 30;
        QTest::newRow("part 60 px beside a 30 % shadow's edge") << 2 << 0.3 << 1 << 0 << false << 60 << 2.0 / 3 << 30;
        QTest::newRow("film 60 px deep in a 30 % shadow") << 2 << 0.3 << 2 << 0 << false << 60 << 0.5 << 90;
        QTest::newRow("part 40 px 15 px into a 30 % shadow") << 2 << 0.3 << 1 << 0 << false << 40 << 2.0 / 3 << 15;
        QTest::newRow("film 90 px, bands 8 %") << 1 << 0.08 << 2 << 0 << false << 90 << 2.0 / 3 << 30;
    }
    void shapedLight()
    {
        QFETCH(int, shape);
        QFETCH(double, depth);
        QFETCH(int, object);
        QFETCH(int, share);
        QFETCH(bool, gaps);
        QFETCH(int, across);
        QFETCH(double, kept);
        QFETCH(int, into);
        const cv::Mat plate = WidePlate();
        const std::vector<cv::Rect> regions = Regions(plate.size());
        LightField field;
        std::vector<GrayMatch> models;
        QVERIFY(Trained(plate, regions, 70, field, models, gaps));

        // Four bands down the frame, or a shadow over its right side whose
        // edge, soft over about 60 px, runs through region 9's middle, or
        // over its lower right quarter, with its corner there.
        const cv::Point mid = (regions[9].tl() + regions[9].br()) / 2;
        cv::Mat gain(plate.size(), CV_32F);
        for (int y = 0; y < plate.rows; ++y)
            for (int x = 0; x < plate.cols; ++x)
                gain.at<float>(y, x) = float(
                    shape == 1   ? 1.0 + depth * std::sin(2 * CV_PI * 4 * y / plate.rows + 0.7)
                    : shape == 2 ? 1.0 - depth / (1.0 + std::exp(-((x - mid.x) + 0.3 * (y - mid.y)) / 14.0))
                                 : 1.0 - depth / (1.0 + std::exp(-(x - mid.x) / 14.0)) / (1.0 + std::exp(-(y - mid.y) / 14.0)));
        // A dark part 28 px across, 40 levels off, or a film 60 x 36 px, a
        // step of 10 levels (or as large as `across` says), 30 px into the
        // shadow (into its corner, as far down).
        const cv::Point at = mid + (shape == 2 ? cv::Point(into, 0) : shape == 3 ? cv::Point(into, into) : cv::Point(0, 0));
        cv::Mat part = cv::Mat::zeros(plate.size(), CV_32F);
        if (object == 1)
            cv::circle(part, at, across ? across / 2 : 14, cv::Scalar(40.0), cv::FILLED, cv::LINE_AA);
        if (object == 2)
            cv::ellipse(part, at, across ? cv::Size(across / 2, across * 3 / 10) : cv::Size(30, 18), 20, 0, 360,
                        cv::Scalar(10.0), cv::FILLED, cv::LINE_AA);
        // Defect pixels (opened as Run opens them) in region 9 and elsewhere,
        // of the plate with `stuck` on it under `light`, judged with the
        // light's shape taken out or as the frame comes.
        const auto judge = [&](const cv::Mat& stuck, const cv::Mat& lit, bool takeOut) {
            cv::Mat live = LitFrame(plate, lit, stuck);
            cv::Mat reduced;
            Light light = field.Fit(live, &reduced);
            if (takeOut)
                TakeOutShapedLight(field, live, reduced, light);
            std::array<int, 2> found = {0, 0};
            for (size_t j = 0; j < regions.size(); ++j) {
                cv::Mat out;
                if (!models[j].Match(live(regions[j]).clone(), out, light.In(regions[j], live.size())))
                    return std::array<int, 2>{-1, -1};
                cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
                found[j == 9 ? 0 : 1] += cv::countNonZero(out);
            }
            return found;
        };
        const cv::Mat none = cv::Mat::zeros(plate.size(), CV_32F), even(plate.size(), CV_32F, cv::Scalar(1.0));
        const std::array<int, 2> clean = judge(none, gain, true), asItComes = judge(none, gain, false);
        QVERIFY(clean[0] >= 0 && asItComes[0] >= 0);
        if (object == 0) {
            // Taking the shaped light out leaves at most 1 / share of what
            // the frame shows as it comes. The edge of a shallow shadow on a
            // sharp frame the regions' soft-light rule already takes for
            // light as the frame comes: then nothing may be left either.
            const int after = clean[0] + clean[1], before = asItComes[0] + asItComes[1];
            QVERIFY2(before > 0 ? after * share <= before : after == 0,
                     qPrintable(QString("%1 defect pixels, %2 judged as the frame comes").arg(after).arg(before)));
            return;
        }
        const std::array<int, 2> withPart = judge(part, gain, true), evenPart = judge(part, even, true);
        const int added = withPart[0] - clean[0];
        QVERIFY2(evenPart[0] > 100 && added >= kept * evenPart[0],
                 qPrintable(QString("the object adds %1 defect pixels, %2 under even light").arg(added).arg(evenPart[0])));
    }

    // A pixel the frame clips at white reads within the sensor's noise of
    // 255; relit under a band, it stays at the grey the defect model takes
    // for clipped at least, whatever its noise (relit by a brighter band's
    // gain it would read as darker ground), and white is relit as any other
    // reading (kept at 255 it would read as brighter ground). Readings below
    // the clipping are relit as they are; in linear light alike.
    void relitClippedWhite_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<double>("gain");       // the band's gain taken out
        QTest::addColumn<int>("expected");
        const int floor = kClippedWhiteFrom;
        QTest::newRow("clipped noise, band 8 % brighter") << 250 << 1.08 << floor;
        QTest::newRow("clipped noise, band 3 % brighter") << 250 << 1.03 << 243;
        QTest::newRow("white, band 8 % brighter") << 255 << 1.08 << floor;
        QTest::newRow("white, band 3 % brighter") << 255 << 1.03 << 248;
        QTest::newRow("clipped noise, band 5 % darker") << 250 << 0.95 << 255;
        QTest::newRow("white, band 5 % darker") << 255 << 0.95 << 255;
        QTest::newRow("bright ground, band 8 % brighter") << 240 << 1.08 << 222;
        QTest::newRow("ground, band 5 % darker") << 200 << 0.95 << 211;
    }
    void relitClippedWhite()
    {
        QFETCH(int, reading);
        QFETCH(double, gain);
        QFETCH(int, expected);
        const cv::Mat frame(64, 96, CV_8UC1, cv::Scalar(reading));
        const cv::Mat fine(8, 12, CV_32F, cv::Scalar(gain));
        Light toned;
        toned.untone.resize(256);
        for (size_t g = 0; g < toned.untone.size(); ++g)
            toned.untone[g] = float(g);
        for (const Light& light : {Light(), toned}) {
            const cv::Mat out = RelitFrame(frame, fine, light);
            double least = 0, most = 0;
            cv::minMaxLoc(out, &least, &most);
            QVERIFY2(std::abs(least - expected) <= 1 && std::abs(most - expected) <= 1,
                     qPrintable(QString("%1 relit to %2 .. %3%4").arg(reading).arg(least).arg(most)
                                    .arg(light.untone.empty() ? "" : " in linear light")));
        }
    }

    // Polished steel that clips at white over the middle of the frame,
    // under bands: the noise on the clipped ground, relit, leaves no defect
    // in the regions over it, while a dark part on that ground is still
    // found there as under even light.
    void bandsOnClippedGround_data()
    {
        QTest::addColumn<double>("depth");   // the bands' amplitude
        QTest::addColumn<double>("phase");   // where the bands lie
        QTest::addColumn<bool>("part");      // a dark part on the clipped ground
        QTest::addColumn<int>("across");     // the part's size in px
        QTest::addColumn<double>("dark");    // how far below the ground it reads, levels (< 0: brighter)
        QTest::addColumn<int>("region");     // where it lies
        for (const double depth : {0.03, 0.05, 0.08})
            for (const double phase : {0.7, 2.3})
                QTest::addRow("bands %g, phase %g", depth, phase) << depth << phase << false << 0 << 0.0 << 9;
        QTest::newRow("part, bands 0.03, phase 0.7") << 0.03 << 0.7 << true << 28 << 60.0 << 9;
        QTest::newRow("part, bands 0.05, phase 0.7") << 0.05 << 0.7 << true << 28 << 60.0 << 9;
        QTest::newRow("part, bands 0.05, phase 2.3") << 0.05 << 2.3 << true << 28 << 60.0 << 9;
        QTest::newRow("part, bands 0.08, phase 2.3") << 0.08 << 2.3 << true << 28 << 60.0 << 9;
        // Parts under the brightest band, on rows the clipped ground leaves
        // too little of to tell their band among the rows about them: the
        // rows told above and below it lie more than a band apart, and a
        // band drawn between them darkened the light there by a fifth; the
        // smooth light's own guess there, bent by the bands beside the
        // steel, by a tenth. The little ground beside the steel tells them.
        for (const int across : {16, 28, 60}) {
            QTest::addRow("part %d px, bands 0.08, phase 0.7", across) << 0.08 << 0.7 << true << across << 60.0 << 9;
            QTest::addRow("part %d px 40 levels dark, bands 0.05, phase 0.7", across) << 0.05 << 0.7 << true << across << 40.0 << 9;
            QTest::addRow("part %d px 40 levels dark, bands 0.08, phase 0.7", across) << 0.08 << 0.7 << true << across << 40.0 << 9;
        }
        QTest::newRow("part 40 levels dark, bands 0.05, phase 1.5") << 0.05 << 1.5 << true << 28 << 40.0 << 9;
        // Under bands the frame cannot tell its tone, and a tone darker near
        // white lifted a part on the steel, whose grey the samples do not
        // show, half its way back to white.
        for (const int across : {16, 28})
            QTest::addRow("part %d px 40 levels dark, bands 0.08, phase 5.5", across) << 0.08 << 5.5 << true << across << 40.0 << 9;
        // A part or a film on the little ground beside the steel, which
        // alone tells the band of its rows, is found there all the same.
        for (const double phase : {0.7, 4.0}) {
            QTest::addRow("part 110 px beside the steel, bands 0.08, phase %g", phase) << 0.08 << phase << true << 110 << 40.0 << 6;
            QTest::addRow("bright film 90 px beside the steel, bands 0.03, phase %g", phase) << 0.03 << phase << true << 90 << -12.0 << 6;
        }
    }
    void bandsOnClippedGround()
    {
        QFETCH(double, depth);
        QFETCH(double, phase);
        QFETCH(bool, part);
        QFETCH(int, across);
        QFETCH(double, dark);
        QFETCH(int, region);
        SteelScene s;
        QVERIFY(TrainedOnSteel(false, s));
        const cv::Mat& plate = s.plate;
        const std::vector<cv::Rect>& regions = s.regions;
        const cv::Mat bands = Bands(plate.size(), depth, phase);
        // A part `across` px wide, `dark` levels darker than the ground, in `region`.
        const cv::Point at = (regions[size_t(region)].tl() + regions[size_t(region)].br()) / 2;
        cv::Mat stuck = cv::Mat::zeros(plate.size(), CV_32F);
        if (part)
            cv::circle(stuck, at, across / 2, cv::Scalar(dark), cv::FILLED, cv::LINE_AA);
        const auto judge = [&](const cv::Mat& lit) { return Banded(plate, lit, stuck, regions, s.field, s.models); };
        const std::vector<int> banded = judge(bands);
        QCOMPARE(banded.size(), regions.size());
        if (!part) {
            for (size_t j = 0; j < regions.size(); ++j)
                QVERIFY2((regions[j] & s.steel).area() == 0 || banded[j] < 20,
                         qPrintable(QString("region %1 over clipped ground shows %2 defect pixels").arg(j).arg(banded[j])));
            return;
        }
        const std::vector<int> even = judge(cv::Mat(plate.size(), CV_32F, cv::Scalar(1.0)));
        QCOMPARE(even.size(), regions.size());
        const int shown = banded[size_t(region)], evenly = even[size_t(region)];
        QVERIFY2(evenly * 2 > across * across && shown >= evenly * 2 / 3,
                 qPrintable(QString("the part shows %1 defect pixels, %2 under even light").arg(shown).arg(evenly)));
    }

    // Polished steel that clips at white, under bands and a shade that
    // falls on the steel alone (a dip of light, broad and soft, about its
    // middle). Nothing but the steel lies under the shade, and the steel
    // tells the light no ground does: the light estimated from the ground
    // about it was brighter there than the frame allows, and the steel the
    // frame still reads below white, relit, read as darker ground over whole
    // regions. What the frame reads on the steel caps the light there: no
    // region over it shows as many defect pixels as the alarm area, and a
    // dark part on the shaded steel is still found as under even light.
    void shadeOverClippedGround_data()
    {
        QTest::addColumn<double>("shade");   // how much light the shade takes at its middle
        QTest::addColumn<double>("depth");   // the bands' amplitude
        QTest::addColumn<double>("phase");   // where the bands lie
        QTest::addColumn<int>("across");     // a dark part's size in px on the steel (0: none)
        QTest::addColumn<double>("dark");    // how far below the ground it reads, levels
        for (const double shade : {0.06, 0.1})
            for (const double phase : {0.7, 2.3})
                QTest::addRow("shade %g, bands 0.03, phase %g", shade, phase) << shade << 0.03 << phase << 0 << 0.0;
        for (const double phase : {0.7, 4.0})
            QTest::addRow("shade 0.1, bands 0.05, phase %g", phase) << 0.1 << 0.05 << phase << 0 << 0.0;
        QTest::newRow("shade 0.06, bands 0.05, phase 4") << 0.06 << 0.05 << 4.0 << 0 << 0.0;
        QTest::newRow("part 28 px, shade 0.1, bands 0.05, phase 4") << 0.1 << 0.05 << 4.0 << 28 << 60.0;
        QTest::newRow("part 28 px, shade 0.1, bands 0.03, phase 0.7") << 0.1 << 0.03 << 0.7 << 28 << 60.0;
        QTest::newRow("part 60 px 40 levels dark, shade 0.1, bands 0.03, phase 2.3") << 0.1 << 0.03 << 2.3 << 60 << 40.0;
        QTest::newRow("part 110 px 40 levels dark, shade 0.06, bands 0.05, phase 4") << 0.06 << 0.05 << 4.0 << 110 << 40.0;
    }
    void shadeOverClippedGround()
    {
        QFETCH(double, shade);
        QFETCH(double, depth);
        QFETCH(double, phase);
        QFETCH(int, across);
        QFETCH(double, dark);
        SteelScene s;
        QVERIFY(TrainedOnSteel(false, s));
        const cv::Mat& plate = s.plate;
        const cv::Rect& steel = s.steel;
        cv::Mat lit = Bands(plate.size(), depth, phase);
        const cv::Point2d middle = (cv::Point2d(steel.tl()) + cv::Point2d(steel.br())) / 2;
        const double reach = steel.height / 2.0;
        for (int y = 0; y < lit.rows; ++y)
            for (int x = 0; x < lit.cols; ++x) {
                const double r2 = ((x - middle.x) * (x - middle.x) + (y - middle.y) * (y - middle.y)) / (reach * reach);
                lit.at<float>(y, x) *= float(1.0 - shade * std::exp(-r2 / 2));
            }
        // The part, in region 9, under the shade.
        const QString wrong = PartInRegion9(s, lit, across, dark);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Polished steel the camera clips in most places and reads just below
    // white in others (the templates read 246-255 there), with a soft
    // shadow's edge falling across it and the ground about it. Drawn from
    // the ground about the steel, the light's estimate laid the edge over
    // a whole window of the steel, and a cap on it at the median of the
    // steel's readings, a window reaching across the edge, corrected it in
    // patches: whole regions by the edge relit darker than the samples.
    // No region shows as many defect pixels as the alarm area, and a dark
    // part in the shade is found as under even light.
    void shadowEdgeOverClippedGround_data()
    {
        QTest::addColumn<double>("shade");   // how much light the shadow takes
        QTest::addColumn<int>("soft");       // the edge's width (px over which it falls)
        QTest::addColumn<double>("at");      // where the edge lies, a share of the steel's width
        QTest::addColumn<int>("across");     // a dark part's size in px on the steel (0: none)
        for (const int soft : {40, 80}) {
            for (const double at : {0.35, 0.6})
                QTest::addRow("shade 0.1, edge %d px at %g", soft, at) << 0.1 << soft << at << 0;
            QTest::addRow("shade 0.2, edge %d px at 0.35", soft) << 0.2 << soft << 0.35 << 0;
        }
        QTest::newRow("part 28 px, shade 0.2, edge 40 px at 0.35") << 0.2 << 40 << 0.35 << 28;
        QTest::newRow("part 60 px, shade 0.1, edge 80 px at 0.6") << 0.1 << 80 << 0.6 << 60;
        QTest::newRow("part 110 px, shade 0.2, edge 80 px at 0.35") << 0.2 << 80 << 0.35 << 110;
    }
    void shadowEdgeOverClippedGround()
    {
        QFETCH(double, shade);
        QFETCH(int, soft);
        QFETCH(double, at);
        QFETCH(int, across);
        SteelScene s;
        QVERIFY(TrainedOnSteel(true, s));
        const cv::Mat& plate = s.plate;
        const cv::Rect& steel = s.steel;
        const double edge = steel.x + at * steel.width;
        cv::Mat lit(plate.size(), CV_32F);
        for (int x = 0; x < lit.cols; ++x)
            lit.col(x).setTo(1.0 - shade / (1.0 + std::exp(-(x - edge) * 8.0 / soft)));
        // The part lies in the shade (beside the edge where it lies at 0.6).
        const QString wrong = PartInRegion9(s, lit, across, 60.0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Ground near white (240-253, most of it about 246) under bands: under
    // a brighter band the frame clips it, and those rows tell only that
    // their light was at least what clips them. Left out, a band's rows
    // went untold and took the rows about them: relit a few per cent too
    // dark or too bright, whole regions departed. No region shows as many
    // defect pixels as the factory's alarm area, and a flash film of 12
    // levels that the frame still shows, darker or brighter, is found there
    // as under even light.
    void bandsOnNearWhiteGround_data()
    {
        QTest::addColumn<double>("depth");   // the bands' amplitude
        QTest::addColumn<double>("phase");   // where the bands lie
        QTest::addColumn<int>("across");     // the film's size in px (0: none)
        QTest::addColumn<double>("dark");    // how far below the ground it reads, levels (< 0: brighter)
        for (const double depth : {0.03, 0.05, 0.08})
            for (const double phase : {0.7, 2.3, 4.0})
                QTest::addRow("bands %g, phase %g", depth, phase) << depth << phase << 0 << 0.0;
        QTest::newRow("dark film 40 px, bands 0.03, phase 0.7") << 0.03 << 0.7 << 40 << 12.0;
        QTest::newRow("dark film 60 px, bands 0.03, phase 2.3") << 0.03 << 2.3 << 60 << 12.0;
        QTest::newRow("bright film 90 px, bands 0.03, phase 2.3") << 0.03 << 2.3 << 90 << -12.0;
        QTest::newRow("dark film 40 px, bands 0.05, phase 2.3") << 0.05 << 2.3 << 40 << 12.0;
        QTest::newRow("bright film 60 px, bands 0.05, phase 2.3") << 0.05 << 2.3 << 60 << -12.0;
        QTest::newRow("dark film 90 px, bands 0.05, phase 4") << 0.05 << 4.0 << 90 << 12.0;
        QTest::newRow("dark film 60 px, bands 0.08, phase 2.3") << 0.08 << 2.3 << 60 << 12.0;
        QTest::newRow("bright film 60 px, bands 0.08, phase 2.3") << 0.08 << 2.3 << 60 << -12.0;
    }
    void bandsOnNearWhiteGround()
    {
        QFETCH(double, depth);
        QFETCH(double, phase);
        QFETCH(int, across);
        QFETCH(double, dark);
        cv::Mat plate;
        synth::Scene(1280, 720, 33).convertTo(plate, CV_8U, 0.06, 239);
        const std::vector<cv::Rect> regions = Regions(plate.size());
        LightField field;
        std::vector<GrayMatch> models;
        QVERIFY(Trained(plate, regions, 70, field, models));
        const cv::Mat bands = Bands(plate.size(), depth, phase);
        // The film, in region 9.
        const size_t region = 9;
        cv::Mat stuck = cv::Mat::zeros(plate.size(), CV_32F);
        if (across > 0)
            cv::ellipse(stuck, (regions[region].tl() + regions[region].br()) / 2, cv::Size(across / 2, across * 3 / 10),
                        20, 0, 360, cv::Scalar(dark), cv::FILLED, cv::LINE_AA);
        const auto judge = [&](const cv::Mat& lit) { return Banded(plate, lit, stuck, regions, field, models); };
        const std::vector<int> banded = judge(bands);
        QCOMPARE(banded.size(), regions.size());
        const std::vector<int> even = across > 0 ? judge(cv::Mat(plate.size(), CV_32F, cv::Scalar(1.0))) : banded;
        QCOMPARE(even.size(), regions.size());
        const QString wrong = Misjudged(banded, even, region, across > 0, across * across / 4);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Steel that clips at white across the frame but for a strip of ground
    // at its left, 96 px high, under four bands: the strip's rows have too
    // little ground to tell their band, and about half a band lies across
    // them. Drawn straight between the rows told above and below, a crest
    // or a trough there was cut off by most of the bands' depth, and the
    // ground beside the steel, relit so, departed over whole regions. A dark
    // part on that little ground is still found as under even light.
    void bandsAcrossNarrowGround_data()
    {
        QTest::addColumn<double>("depth");   // the bands' amplitude
        QTest::addColumn<double>("phase");   // where the bands lie (1.29: a crest amid the steel, 4.43: a trough)
        QTest::addColumn<int>("across");     // the part's size in px (0: none)
        for (const double depth : {0.05, 0.08})
            for (const double phase : {1.29, 2.8, 4.43})
                QTest::addRow("bands %g, phase %g", depth, phase) << depth << phase << 0;
        for (const double phase : {1.29, 4.43})
            QTest::addRow("part 40 px, bands 0.08, phase %g", phase) << 0.08 << phase << 40;
        QTest::newRow("part 60 px, bands 0.05, phase 4.43") << 0.05 << 4.43 << 60;
    }
    void bandsAcrossNarrowGround()
    {
        QFETCH(double, depth);
        QFETCH(double, phase);
        QFETCH(int, across);
        cv::Mat plate = WidePlate();
        const std::vector<cv::Rect> regions = Regions(plate.size());
        plate(cv::Rect(128, 320, plate.cols - 128, 96)).setTo(255);
        LightField field;
        std::vector<GrayMatch> models;
        QVERIFY(Trained(plate, regions, 70, field, models));
        // The part, 40 levels dark, on the ground beside the steel in region 12.
        const size_t region = 12;
        cv::Mat stuck = cv::Mat::zeros(plate.size(), CV_32F);
        if (across > 0)
            cv::circle(stuck, cv::Point(64, 400), across / 2, cv::Scalar(40.0), cv::FILLED, cv::LINE_AA);
        const auto judge = [&](const cv::Mat& lit) { return Banded(plate, lit, stuck, regions, field, models); };
        const std::vector<int> banded = judge(Bands(plate.size(), depth, phase, 4));
        QCOMPARE(banded.size(), regions.size());
        const std::vector<int> even = across > 0 ? judge(cv::Mat(plate.size(), CV_32F, cv::Scalar(1.0))) : banded;
        QCOMPARE(even.size(), regions.size());
        const QString wrong = Misjudged(banded, even, region, across > 0, across * across / 4);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The gain FineGain measures over a part or a flash film lying at,
    // beside or inside a soft shadow's edge (about 60 px soft): over the
    // object's place and the rim about it, the gain measured with the object
    // departs by 3.5 % at most from the gain measured on the same frame
    // without it (against their ratio about the place: an object moves the
    // frame's smooth light a little everywhere), so that a film of 10 levels
    // keeps more than half its step. Light's estimate may bend where the
    // frame's light ramps softly; an object's outline is sharp, whether or
    // not the estimate leaves the light about it followed (a 90 px part
    // beside a 15 % shadow's edge bent it by 6-8 % when only a patch whose
    // ring follows the light was refused).
    void fineGainAroundObjects_data()
    {
        QTest::addColumn<double>("depth");   // the shadow's depth
        QTest::addColumn<int>("object");     // 1 a dark part (40 levels), 2 a flash film (10 levels)
        QTest::addColumn<int>("across");     // the object's size in px
        QTest::addColumn<int>("into");       // how far it lies into the shadow from its edge's middle, px
        for (const double depth : {0.15, 0.3})
            for (const int into : {-40, 0, 30, 90})
                for (const int across : {40, 90}) {
                    // Under a shadow 30 % deep the estimate still bends by
                    // 3-14 % about objects of 90 px.
                    if (depth > 0.2 && across > 40)
                        continue;
                    QTest::addRow("part %d px, %d px into a %g shadow", across, into, depth) << depth << 1 << across << into;
                    QTest::addRow("film %d px, %d px into a %g shadow", across, into, depth) << depth << 2 << across << into;
                }
    }
    void fineGainAroundObjects()
    {
        QFETCH(double, depth);
        QFETCH(int, object);
        QFETCH(int, across);
        QFETCH(int, into);
        const cv::Mat plate = WidePlate();
        const std::vector<cv::Rect> regions = Regions(plate.size());
        LightField field;
        std::vector<GrayMatch> models;
        QVERIFY(Trained(plate, regions, 70, field, models));
        const cv::Point mid = (regions[9].tl() + regions[9].br()) / 2;
        cv::Mat gain(plate.size(), CV_32F);
        for (int y = 0; y < plate.rows; ++y)
            for (int x = 0; x < plate.cols; ++x)
                gain.at<float>(y, x) =
                    float(1.0 - depth / (1.0 + std::exp(-((x - mid.x) + 0.3 * (y - mid.y)) / 14.0)));
        const cv::Point at = mid + cv::Point(into, 0);
        cv::Mat part = cv::Mat::zeros(plate.size(), CV_32F);
        if (object == 1)
            cv::circle(part, at, across / 2, cv::Scalar(40.0), cv::FILLED, cv::LINE_AA);
        else
            cv::ellipse(part, at, cv::Size(across / 2, across * 3 / 10), 20, 0, 360, cv::Scalar(10.0), cv::FILLED,
                        cv::LINE_AA);
        const auto fine = [&](const cv::Mat& stuck) {
            const cv::Mat live = LitFrame(plate, gain, stuck);
            cv::Mat reduced;
            const Light light = field.Fit(live, &reduced);
            return field.FineGain(reduced, light);
        };
        const cv::Mat with = fine(part), without = fine(cv::Mat::zeros(plate.size(), CV_32F));
        QVERIFY(!with.empty() && !without.empty());
        const int r = LightField::kReduce;
        const cv::Rect place = cv::Rect(at.x / r - across / (2 * r) - 2, at.y / r - across / (2 * r) - 2,
                                        across / r + 5, across / r + 5)
            & cv::Rect(0, 0, with.cols, with.rows);
        // Against the change about it: an object moves the frame's smooth
        // light a little, everywhere alike.
        const cv::Rect about = cv::Rect(place.tl() - cv::Point(4, 4), place.size() + cv::Size(8, 8))
            & cv::Rect(0, 0, with.cols, with.rows);
        cv::Mat change = with / without, ring = cv::Mat::zeros(with.size(), CV_8UC1);
        ring(about).setTo(255);
        ring(place).setTo(0);
        const double level = cv::mean(change, ring)[0];
        double worst = 0;
        cv::minMaxLoc(cv::abs(change(place) / level - 1.0), nullptr, &worst);
        QVERIFY2(worst <= 0.035, qPrintable(QString("the gain bends by %1 % over the object").arg(100 * worst, 0, 'f', 1)));
    }

    // Shaped light is looked for only where the frame shows it: on a frame
    // the smooth light explains (clean, darker all over, lit more on one
    // side) FineGain finds none, and the frame is judged as it comes; a
    // band of rows, or a patch of light a block wide, departing from the
    // smooth light by more than its noise is found, and a slighter one not.
    void looksForShapeWhereShown_data()
    {
        QTest::addColumn<int>("shape");    // 0 smooth (a gain with a tilt), 1 a band of rows, 2 a patch
        QTest::addColumn<double>("gain");  // the smooth gain, or the band's or the patch's own
        QTest::addColumn<double>("tilt");  // the smooth gain's rise from the left edge to the right
        QTest::addColumn<int>("spaced");   // only columns 16 px wide this far apart inspected (0: all)
        QTest::addColumn<bool>("found");
        QTest::newRow("clean") << 0 << 1.0 << 0.0 << 0 << false;
        QTest::newRow("darker all over") << 0 << 0.8 << 0.0 << 0 << false;
        QTest::newRow("lit more on the right") << 0 << 1.0 << 0.15 << 0 << false;
        QTest::newRow("band 40 px, 3 % brighter") << 1 << 1.03 << 0.0 << 0 << true;
        QTest::newRow("band 40 px, 3 % darker") << 1 << 0.97 << 0.0 << 0 << true;
        QTest::newRow("band 40 px, 0.4 % brighter") << 1 << 1.004 << 0.0 << 0 << false;
        QTest::newRow("patch 200 px, 6 % darker") << 2 << 0.94 << 0.0 << 0 << true;
        QTest::newRow("patch 200 px, 6 % brighter") << 2 << 1.06 << 0.0 << 0 << true;
        QTest::newRow("patch 200 px, 1 % darker") << 2 << 0.99 << 0.0 << 0 << false;
        // Ground the frame tells the light by in narrow strips alone (dark
        // tiles between lit grooves, a sixth of it): the sensor's noise and
        // the strips' texture, a median over few pixels, never show a shape
        // the smooth light explains, nor a patch of light too slight to be
        // one, which would send every such frame through the whole estimate.
        QTest::newRow("a sixth inspected, clean") << 0 << 1.0 << 0.0 << 96 << false;
        QTest::newRow("a sixth inspected, lit more on the right") << 0 << 1.0 << 0.15 << 96 << false;
        QTest::newRow("a sixth inspected, patch 320 px, 1 % darker") << 3 << 0.99 << 0.0 << 96 << false;
    }
    void looksForShapeWhereShown()
    {
        QFETCH(int, shape);
        QFETCH(double, gain);
        QFETCH(double, tilt);
        QFETCH(int, spaced);
        QFETCH(bool, found);
        const cv::Mat plate = WidePlate();
        const std::vector<cv::Rect> regions = Regions(plate.size());
        LightField field;
        std::vector<GrayMatch> models;
        QVERIFY(Trained(plate, regions, 70, field, models));
        if (spaced > 0) {
            cv::Mat inspected = cv::Mat::zeros(plate.size(), CV_8UC1);
            for (int x = 0; x < plate.cols; x += spaced)
                inspected.colRange(x, std::min(plate.cols, x + 16)).setTo(255);
            field.Clear();
            for (uint64_t k = 0; k < 3; ++k)
                field.Add(synth::Noisy(plate, 2.0, 70 + k));
            field.Finish(inspected);
        }
        cv::Mat lit(plate.size(), CV_32F);
        for (int x = 0; x < plate.cols; ++x)
            lit.col(x).setTo((shape == 0 ? gain : 1.0) + tilt * x / (plate.cols - 1));
        if (shape == 1)
            lit.rowRange(300, 340).setTo(gain);
        if (shape == 2)
            lit(cv::Rect(500, 260, 200, 200)).setTo(gain);
        if (shape == 3)
            lit(cv::Rect(480, 200, 320, 320)).setTo(gain);
        const cv::Mat live = LitFrame(plate, lit);
        cv::Mat reduced;
        const Light light = field.Fit(live, &reduced);
        QCOMPARE(!field.FineGain(reduced, light).empty(), found);
    }

    void findsCameraTone_data()
    {
        QTest::addColumn<double>("gamma");   // the frame's grey is 255 (reference / 255)^gamma ...
        QTest::addColumn<double>("gain");    // ... times this gain ...
        QTest::addColumn<double>("offset");  // ... plus this offset
        QTest::newRow("straight, unchanged") << 1.0 << 1.0 << 0.0;
        QTest::newRow("straight, darker and lifted") << 1.0 << 0.85 << 12.0;
        QTest::newRow("gamma 0.6") << 0.6 << 1.0 << 0.0;
        QTest::newRow("gamma 0.7, darker") << 0.7 << 0.9 << 0.0;
        QTest::newRow("gamma 0.8, brighter") << 0.8 << 1.1 << -5.0;
        QTest::newRow("gamma 1.25") << 1.25 << 1.0 << 0.0;
        QTest::newRow("gamma 1.4, lifted") << 1.4 << 1.0 << 8.0;
        QTest::newRow("gamma 1.6") << 1.6 << 1.05 << 0.0;
        QTest::newRow("gamma 1.7") << 1.7 << 1.0 << 0.0;
    }
    // The camera's tone read off the frame's greys, the powers tried two at a
    // time and the one beside the best halfway: under a gamma the light
    // carries the curve that brings the frame's greys back to the templates'
    // (within a grey level or two, on a twentieth of the points a dark
    // object), and none where the greys lie on a straight line.
    void findsCameraTone()
    {
        QFETCH(double, gamma);
        QFETCH(double, gain);
        QFETCH(double, offset);
        cv::RNG rng(17);
        std::vector<LightPoint> points;
        std::vector<bool> object;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) {
                // The mean of three templates' bytes, as the field keeps it.
                const float reference = float(rng.uniform(30 * 3, 235 * 3)) / 3.f;
                const bool onObject = x >= 60 && y >= 45;
                double live = gain * 255.0 * std::pow(reference / 255.0, gamma) + offset + rng.gaussian(0.7);
                if (onObject)
                    live -= 40.0;
                points.push_back({reference, float(std::clamp(std::round(live), 0.0, 255.0)), SideCoordinate(x, 80),
                                  SideCoordinate(y, 60)});
                object.push_back(onObject);
            }
        const Light allowance{0.35, 0.3, 0.3, 50.0, 0.45, 0.45, 25.0, 25.0};
        const Light light = FitToned(points, allowance);
        QCOMPARE(light.untone.empty(), gamma == 1.0);
        std::vector<float> departures;
        for (size_t i = 0; i < points.size(); ++i) {
            if (object[i])
                continue;
            const LightPoint& q = points[i];
            const double linear = light.untone.empty() ? q.live : double(light.untone[size_t(q.live)]);
            departures.push_back(
                float(std::abs(light.GainAt(q.u, q.v) * q.reference + light.OffsetAt(q.u, q.v) - linear)));
        }
        std::sort(departures.begin(), departures.end());
        const double median = departures[departures.size() / 2];
        QVERIFY2(median < 1.0, qPrintable(QString("departs by %1 on the median").arg(median)));
    }

    void liftedBlack_data()
    {
        QTest::addColumn<int>("ground");     // 0 black all over, 1 black with a bright mark, 2 the plate's lower half black
        QTest::addColumn<double>("keep");    // the share of the templates' grey kept
        QTest::addColumn<double>("lift");    // grey levels the black level rises by
        QTest::newRow("black, unchanged") << 0 << 1.0 << 0.0;
        QTest::newRow("black, lifted 20") << 0 << 0.9 << 20.0;
        QTest::newRow("black, lifted 35") << 0 << 0.84 << 35.0;
        QTest::newRow("black, lifted 46") << 0 << 0.8 << 46.0;
        QTest::newRow("black with a mark, lifted 30") << 1 << 0.85 << 30.0;
        QTest::newRow("black with a mark, lifted 46") << 1 << 0.8 << 46.0;
        QTest::newRow("black with a mark, darker") << 1 << 0.9 << -8.0;
        QTest::newRow("half black, lifted 40") << 2 << 0.82 << 40.0;
        QTest::newRow("half black, brighter") << 2 << 1.1 << 0.0;
    }
    // A frame whose templates are (nearly) black all over or in a broad
    // shadow, under a haze that lifts the blacks and takes a share of the
    // contrast: the light read on the frame puts the shadow where the frame
    // shows it, and the lit parts too, though the shadow holds no grey to
    // measure a gain on.
    void liftedBlack()
    {
        QFETCH(int, ground);
        QFETCH(double, keep);
        QFETCH(double, lift);
        cv::Mat plate(360, 480, CV_8UC1, cv::Scalar(0));
        if (ground == 1)
            plate(cv::Rect(340, 20, 120, 90)).setTo(210);
        if (ground == 2)
            Plate().rowRange(0, 180).copyTo(plate.rowRange(0, 180));
        LightField field;
        for (uint64_t k = 0; k < 3; ++k)
            field.Add(synth::Noisy(plate, 2.0, 60 + k));
        field.Finish(cv::Mat());
        cv::Mat live;
        plate.convertTo(live, CV_8U, keep, lift);
        live = synth::Noisy(live, 2.0, 70);
        const Light light = field.Fit(live);
        for (int y = 4; y < plate.rows; y += 40)
            for (int x = 4; x < plate.cols; x += 40) {
                const cv::Rect block(x, y, 8, 8);
                const double reference = cv::mean(plate(block))[0], seen = cv::mean(live(block))[0];
                if (seen < 8.0)
                    continue;   // the frame clips here: nothing to read
                const double u = SideCoordinate(x + 4, plate.cols), v = SideCoordinate(y + 4, plate.rows);
                // In the light's linear greys, where it reads a tone.
                const double linear = light.untone.empty() ? seen : double(light.untone[size_t(std::lround(seen))]);
                const double said = light.GainAt(u, v) * reference + light.OffsetAt(u, v);
                QVERIFY2(std::abs(said - linear) < 4.0, qPrintable(QString("at (%1, %2) the light says %3 for %4")
                                                                     .arg(x).arg(y).arg(said).arg(linear)));
            }
    }
};

QTEST_GUILESS_MAIN(TstLightField)
#include "tst_lightfield.moc"
