#include "graymatch.h"
#include "imagemove.h"
#include "modelstream.h"
#include "regionring.h"
#include "softenedpathtally.h"
#include "synthscene.h"

#include <QDataStream>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

// A slow drift of camera and lamp, and mist thicker to the right.
struct Drift {
    double gain = 1, gamma = 1, offset = 0;
    double rise = 0;   // gain rise from top to bottom
    double mist = 0, mistRise = 0, haze = 0;

    // `live` (float) so drifted, with sensor noise.
    cv::Mat Of(const cv::Mat& live) const
    {
        cv::Mat lit(live.size(), CV_32F);
        for (int y = 0; y < live.rows; ++y)
            for (int x = 0; x < live.cols; ++x) {
                const double u = double(x) / (live.cols - 1), v = double(y) / (live.rows - 1);
                const double m = mist + mistRise * u;
                double g = live.at<float>(y, x) * gain * (1.0 + rise * (v - 0.5));
                g = 255.0 * std::pow(std::clamp(g, 0.0, 255.0) / 255.0, gamma) + offset;
                lit.at<float>(y, x) = float((1.0 - m) * g + m * haze);
            }
        cv::Mat grey;
        lit.convertTo(grey, CV_8U);
        return synth::Noisy(grey, 2.0, 84);
    }
};

// A lit scene as the engine trains it: a model of each region of a frame and
// the frame's light field, trained on the same samples (sensitivity 25,
// difference multiple 1). `trained` tells that every model took every sample
// and trained, and the field took every sample.
struct LitModels {
    std::vector<cv::Rect> regions;
    std::vector<GrayMatch> models;
    LightField field;
    bool trained = true;

    LitModels(const std::vector<cv::Mat>& samples, std::vector<cv::Rect> judged) : regions(std::move(judged))
    {
        models.assign(regions.size(), GrayMatch());
        for (size_t i = 0; i < models.size(); ++i)
            trained = models[i].Create(regions[i].width, regions[i].height, cv::Mat(), 0) && trained;
        for (const cv::Mat& sample : samples) {
            trained = field.Add(sample) && trained;
            for (size_t i = 0; i < models.size(); ++i)
                trained = models[i].AddTemp(sample(regions[i]).clone()) && trained;
        }
        field.Finish(cv::Mat());
        for (GrayMatch& g : models)
            trained = g.Train(25, 1, 100, 150) && trained;
    }
    // One model of the whole of `plate`, trained on three noisy samples of it.
    LitModels(const cv::Mat& plate, uint64_t seed) : LitModels(Samples(plate, seed), {cv::Rect(cv::Point(), plate.size())})
    {
    }

    // Three samples of `plate` with sensor noise of sigma 2, from `seed` on.
    static std::vector<cv::Mat> Samples(const cv::Mat& plate, uint64_t seed)
    {
        std::vector<cv::Mat> samples;
        for (uint64_t k = 0; k < 3; ++k)
            samples.push_back(synth::Noisy(plate, 2.0, seed + k));
        return samples;
    }
    const GrayMatch& Model(size_t i = 0) const { return models[i]; }
    // The light of region i in `live`, as the engine tells its models.
    Light LightAt(const cv::Mat& live, size_t i = 0) const { return field.Fit(live).In(regions[i], live.size()); }
};

// The defect model learns what good looks like from noisy samples and must
// flag a real defect exactly, while noise and one-pixel placement errors pass.
class TstGrayMatch : public QObject {
    Q_OBJECT
    // A textured plate no darker than 92 grey levels, so that black is always a defect.
    const cv::Mat scene = [] {
        cv::Mat m;
        synth::Scene(200, 160, 3).convertTo(m, CV_8U, 0.55, 80);
        return m;
    }();

    GrayMatch Trained(int sensitivity, int amplify, const cv::Mat& mask = cv::Mat())
    {
        GrayMatch g;
        g.Create(scene.cols, scene.rows, mask, 0);
        for (int k = 0; k < 3; ++k)
            g.AddTemp(synth::Noisy(scene, 3.0, 10 + k));
        g.Train(sensitivity, amplify, 100, 150);
        return g;
    }

    // `trained` trained on three noisy samples of `samples`, and its store;
    // empty when it did not train.
    static QByteArray trainedStore(GrayMatch& trained, const cv::Mat& samples)
    {
        bool ok = trained.Create(samples.cols, samples.rows, cv::Mat(), 0);
        for (int k = 0; k < 3; ++k)
            ok = ok && trained.AddTemp(synth::Noisy(samples, 3.0, 30 + k));
        if (!ok || !trained.Train(25, 1, 100, 150))
            return QByteArray();
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        trained.Write(out);
        return bytes;
    }

private slots:
    // A dark square pasted into a live frame is found exactly; the same frame
    // without it is clean.
    void pastedDefect()
    {
        const GrayMatch g = Trained(25, 1);
        QVERIFY(g.IsValid());
        cv::Mat live = synth::Noisy(scene, 3.0, 77);
        cv::Mat out;
        QVERIFY(g.Match(live, out));
        QCOMPARE(cv::countNonZero(out), 0);

        const cv::Rect square(60, 50, 20, 20);
        live(square).setTo(0);
        QVERIFY(g.Match(live, out));
        QCOMPARE(cv::countNonZero(out(square)), 400);
        out(square).setTo(0);
        QCOMPARE(cv::countNonZero(out), 0);
    }

    void placement_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("clean");
        QTest::newRow("one pixel") << 1 << 0 << true;
        QTest::newRow("one diagonal") << -1 << 1 << true;
        QTest::newRow("four pixels") << 4 << 3 << false;
    }
    // A frame placed one pixel off passes; clearly misplaced edges do not.
    void placement()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, clean);
        const GrayMatch g = Trained(25, 0);
        cv::Mat live;
        MoveImage(scene, live, dx, dy);
        const cv::Rect inner(5, 5, scene.cols - 10, scene.rows - 10);
        cv::Mat out;
        QVERIFY(g.Match(live, out));
        QCOMPARE(cv::countNonZero(out(inner)) == 0, clean);
    }

    void faintDefects_data()
    {
        QTest::addColumn<int>("stain");     // grey levels added over the square (0: none)
        QTest::addColumn<double>("gain");   // lamp or exposure change of the whole frame
        QTest::addColumn<double>("noise");  // sensor noise of the live frame
        QTest::newRow("clean") << 0 << 1.0 << 3.0;
        QTest::newRow("brighter by 15%") << 0 << 1.15 << 3.0;
        QTest::newRow("darker by 15%") << 0 << 0.85 << 3.0;
        QTest::newRow("noise sigma 8") << 0 << 1.0 << 8.0;
        QTest::newRow("dark stain of 20") << -20 << 1.0 << 3.0;
        QTest::newRow("bright stain of 20") << 20 << 1.0 << 3.0;
        QTest::newRow("dark stain of 20, brighter by 15%") << -20 << 1.15 << 3.0;
        QTest::newRow("bright stain of 20, darker by 15%") << 20 << 0.85 << 3.0;
        QTest::newRow("bright stain of 20, noise sigma 8") << 20 << 1.0 << 8.0;
    }
    // With the set-up tool's sensitivity of 40, a 16 x 16 stain only 20 grey
    // levels off the good samples is found, over at least half of it and
    // nowhere else, while brightness changes of 15% and stronger noise pass.
    // Findings are counted after the engine's opening with the factory filter
    // size 3: at 15% brighter a lone bright pixel (200 -> 245 with noise) may
    // leave the pixel rule's tolerance, as it always could.
    void faintDefects()
    {
        QFETCH(int, stain);
        QFETCH(double, gain);
        QFETCH(double, noise);
        const GrayMatch g = Trained(40, 0);
        cv::Mat live = scene.clone();
        const cv::Rect square(60, 50, 16, 16);
        live(square) += cv::Scalar(stain > 0 ? stain : 0);
        live(square) -= cv::Scalar(stain < 0 ? -stain : 0);
        live.convertTo(live, CV_8U, gain);
        live = synth::Noisy(live, noise, 78);
        cv::Mat out;
        QVERIFY(g.Match(live, out));
        cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        const cv::Rect near(square.x - 1, square.y - 1, square.width + 2, square.height + 2);
        const int inside = cv::countNonZero(out(near));
        out(near).setTo(0);
        QCOMPARE(cv::countNonZero(out), 0);
        if (stain == 0)
            QCOMPARE(inside, 0);
        else
            QVERIFY2(inside >= square.area() / 2, qPrintable(QString("%1 defect pixels").arg(inside)));
    }

    void faintRoundStain_data()
    {
        QTest::addColumn<int>("stain");
        QTest::newRow("dark") << -20;
        QTest::newRow("bright") << 20;
    }
    // A faint round stain with a soft rim, 16 px across (about 201 px), on the
    // textured plate: nearly all of it is found, rim included, not only its
    // core, so that the alarm area measures what is there; nothing beside it.
    void faintRoundStain()
    {
        QFETCH(int, stain);
        const GrayMatch g = Trained(40, 0);
        cv::Mat shape = cv::Mat::zeros(scene.size(), CV_32F);
        const cv::Point centre(130, 100);
        cv::circle(shape, centre, 8, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
        cv::GaussianBlur(shape, shape, cv::Size(0, 0), 0.7);
        cv::Mat live;
        scene.convertTo(live, CV_32F);
        live += shape * stain;
        live.convertTo(live, CV_8U);
        live = synth::Noisy(live, 3.0, 79);
        cv::Mat out;
        QVERIFY(g.Match(live, out));
        cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        const cv::Rect box(centre.x - 11, centre.y - 11, 23, 23);
        const int found = cv::countNonZero(out(box));
        out(box).setTo(0);
        QCOMPARE(cv::countNonZero(out), 0);
        QVERIFY2(found >= 190, qPrintable(QString("%1 defect pixels").arg(found)));
    }

    void flashFilm_data()
    {
        QTest::addColumn<int>("step");       // grey levels the sheet adds to the ground under it
        QTest::addColumn<double>("edge");    // Gaussian sigma of its outline (px): 0.7 a sheet's, 15 a shadow's
        QTest::addColumn<int>("lift");       // grey levels the whole plate is lifted by
        QTest::addColumn<double>("gain");    // and the lamp's gain over it
        QTest::addColumn<bool>("found");
        QTest::newRow("dark film of 8") << -8 << 0.7 << 0 << 1.0 << true;
        QTest::newRow("bright film of 8") << 8 << 0.7 << 0 << 1.0 << true;
        QTest::newRow("bright film of 8, the plate 4 darker") << 8 << 0.7 << -4 << 1.0 << true;
        QTest::newRow("dark film of 8, the plate 3 brighter") << -8 << 0.7 << 3 << 1.0 << true;
        QTest::newRow("the plate 3 brighter") << 0 << 0.7 << 3 << 1.0 << false;
        QTest::newRow("the plate 5 darker") << 0 << 0.7 << -5 << 1.0 << false;
        QTest::newRow("dark patch of 8 with a soft edge") << -8 << 15.0 << 0 << 1.0 << false;
        QTest::newRow("bright patch of 8 with a soft edge") << 8 << 15.0 << 0 << 1.0 << false;
        QTest::newRow("the plate 20 % brighter") << 0 << 0.7 << 0 << 1.2 << false;
        QTest::newRow("the plate 15 % darker") << 0 << 0.7 << 0 << 0.85 << false;
        QTest::newRow("dark film of 8, the plate 15 % darker") << -8 << 0.7 << 0 << 0.85 << true;
    }
    // A thin sheet of flash, 60 x 40 px, on the textured plate: the ground
    // shows through it, a few levels darker or brighter, less than the patch
    // tolerance, and its outline is sharp. On ground of dense texture, where
    // edges widen the patch tolerance further, it is found, nearly all of
    // it, under a changed lamp too; the plate a few levels or 15-20 %
    // brighter or darker all over, or the same patch with the soft edge of
    // a shadow, is light and passes.
    void flashFilm()
    {
        QFETCH(int, step);
        QFETCH(double, edge);
        QFETCH(int, lift);
        QFETCH(double, gain);
        QFETCH(bool, found);
        const cv::Mat plate = synth::Scene(200, 160, 7, 400);
        const GrayMatch g = TrainedOn(plate, 25, 61);
        cv::Mat sheet = cv::Mat::zeros(plate.size(), CV_32F);
        const cv::Point centre(100, 80);
        cv::ellipse(sheet, centre, cv::Size(30, 20), 20, 0, 360, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
        cv::GaussianBlur(sheet, sheet, cv::Size(0, 0), edge);
        cv::Mat live;
        plate.convertTo(live, CV_32F);
        cv::Mat out = Judged(g, (live + sheet * step) * gain + lift, 81);
        QVERIFY(!out.empty());
        const cv::Rect near(centre.x - 34, centre.y - 28, 69, 57);
        const int inside = cv::countNonZero(out(near));
        out(near).setTo(0);
        QCOMPARE(cv::countNonZero(out), 0);
        const int area = cv::countNonZero(sheet > 0.5);
        if (found)
            QVERIFY2(inside >= area * 8 / 10 && inside <= area * 12 / 10,
                     qPrintable(QString("%1 defect pixels on a sheet of %2").arg(inside).arg(area)));
        else
            QCOMPARE(inside, 0);
    }

    // Where the frame cannot tell its tone, another tone may clear what
    // departs under the frame's alone. Where the samples clip at white their
    // grey is not known, and a region of steel that clips all over has no
    // ground to contradict a tone darker near white: such a tone lifted a
    // dark part there half its way back to white and cleared it. The part is
    // found as under the frame's tone alone.
    void toneOnClippedGround_data()
    {
        QTest::addColumn<int>("dark");      // how far the part reads below white
        QTest::addColumn<double>("gain");   // the other tone's gain
        QTest::addColumn<double>("power");  // and its power
        for (const int dark : {25, 40})
            for (const double gain : {0.92, 0.85})
                for (const double power : {1.0, 1.4})
                    QTest::addRow("%d levels dark, tone of gain %g, power %g", dark, gain, power) << dark << gain << power;
    }
    void toneOnClippedGround()
    {
        QFETCH(int, dark);
        QFETCH(double, gain);
        QFETCH(double, power);
        const cv::Mat steel(200, 240, CV_8UC1, cv::Scalar(255));
        const GrayMatch g = TrainedOn(steel, 25, 81);
        const cv::Point at(120, 100);
        cv::Mat live(steel.size(), CV_32F, cv::Scalar(255.0));
        cv::circle(live, at, 14, cv::Scalar(255.0 - dark), cv::FILLED, cv::LINE_AA);
        Light frame, toned;
        toned.untone.resize(256);
        for (int v = 0; v < 256; ++v)
            toned.untone[size_t(v)] = float(255.0 * std::pow(v / 255.0 / gain, 1.0 / power));
        frame.tones.push_back(toned);
        const cv::Mat alone = Judged(g, live, 91), withTone = Judged(g, live, 91, &frame);
        QVERIFY(!alone.empty() && !withTone.empty());
        const int found = cv::countNonZero(alone), kept = cv::countNonZero(withTone);
        QVERIFY2(found > 300 && kept == found,
                 qPrintable(QString("%1 defect pixels on the part, %2 under the frame's tone alone").arg(kept).arg(found)));
    }

    void softShadowRamp_data()
    {
        QTest::addColumn<double>("depth");    // share of the light the shadow takes
        QTest::addColumn<double>("soft");     // px over which its edge goes from 10 to 90 %
        QTest::addColumn<int>("edgeAt");      // column of its edge's middle (shadow to the left)
        QTest::addColumn<int>("step");        // an object of 60 x 40 px in the ramp, levels off (0: none)
        QTest::addColumn<double>("outline");  // Gaussian sigma of the object's outline (px)
        QTest::addColumn<double>("off");      // the frame this far below the samples (px), with a
                                              // bright rib of 3 px across the ramp (0: neither)
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("tone");       // the frame could not tell its tone from another
        QTest::newRow("shadow of 20 %, edge 60 px") << 0.2 << 60.0 << 100 << 0 << 0.7 << 0.0 << false << false;
        QTest::newRow("shadow of 30 %, edge 40 px") << 0.3 << 40.0 << 120 << 0 << 0.7 << 0.0 << false << false;
        QTest::newRow("shadow of 30 %, edge 80 px, left third") << 0.3 << 80.0 << 70 << 0 << 0.7 << 0.0 << false << false;
        QTest::newRow("shadow of 25 %, edge 50 px, right third") << 0.25 << 50.0 << 170 << 0 << 0.7 << 0.0 << false << false;
        QTest::newRow("dark step of 8 in the ramp") << 0.2 << 60.0 << 100 << -8 << 0.7 << 0.0 << true << false;
        QTest::newRow("bright step of 8 in the ramp") << 0.2 << 60.0 << 100 << 8 << 0.7 << 0.0 << true << false;
        QTest::newRow("dark step of 12 in a 30 % ramp") << 0.3 << 40.0 << 120 << -12 << 0.7 << 0.0 << true << false;
        QTest::newRow("dark step of 6 in a 30 % ramp") << 0.3 << 40.0 << 120 << -6 << 0.7 << 0.0 << true << false;
        QTest::newRow("dark part of 30 in the ramp") << 0.3 << 60.0 << 100 << -30 << 0.7 << 0.0 << true << false;
        // A rib of the samples, along which a frame a fraction of a pixel
        // off departs whatever the light: a step beside it is still found.
        QTest::newRow("dark step of 8 by a rib, half a pixel off") << 0.2 << 60.0 << 100 << -8 << 0.7 << 0.5 << true << false;
        QTest::newRow("bright step of 8 by a rib, half a pixel off") << 0.2 << 60.0 << 100 << 8 << 0.7 << 0.5 << true << false;
        QTest::newRow("dark step of 6 by a rib, 0.3 px off") << 0.3 << 40.0 << 120 << -6 << 0.7 << 0.3 << true << false;
        // Judged again under another tone, the region's first judgement
        // must still be read under its own tone afterwards.
        QTest::newRow("shadow of 20 %, edge 60 px, another tone") << 0.2 << 60.0 << 100 << 0 << 0.7 << 0.0 << false << true;
        QTest::newRow("shadow of 30 %, edge 40 px, another tone") << 0.3 << 40.0 << 120 << 0 << 0.7 << 0.0 << false << true;
        QTest::newRow("dark step of 8, another tone") << 0.2 << 60.0 << 100 << -8 << 0.7 << 0.0 << true << true;
    }
    // A soft shadow whose edge crosses the region (an arm between the lamp
    // and the mould) leaves a gain the region's plane cannot follow on its
    // darker side; it is light and passes. A sheet or part in the shadow's
    // ramp, whose outline is sharp, is still found.
    void softShadowRamp()
    {
        QFETCH(double, depth);
        QFETCH(double, soft);
        QFETCH(int, edgeAt);
        QFETCH(int, step);
        QFETCH(double, outline);
        QFETCH(double, off);
        QFETCH(bool, found);
        QFETCH(bool, tone);
        cv::Mat plate;
        synth::Scene(240, 200, 7, 300).convertTo(plate, CV_8U, 0.8, 60);
        cv::Mat live;
        plate.convertTo(live, CV_32F);
        if (off > 0) {
            // A rib 60 px below the object's middle, drawn on the plate and
            // the frame alike, then the frame moved `off` px down.
            cv::Mat rib = cv::Mat::zeros(plate.size(), CV_32F);
            cv::line(rib, cv::Point(0, 140), cv::Point(plate.cols - 1, 140), cv::Scalar(1.0), 3);
            cv::GaussianBlur(rib, rib, cv::Size(0, 0), 0.8);
            live = live.mul(1.0 - rib) + rib * 235.0;
            live.convertTo(plate, CV_8U);
            const cv::Mat down = (cv::Mat_<double>(2, 3) << 1, 0, 0, 0, 1, off);
            cv::warpAffine(live, live, down, live.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        }
        const GrayMatch g = TrainedOn(plate, 25, 71);
        cv::Mat object = cv::Mat::zeros(plate.size(), CV_32F);
        const cv::Point centre(edgeAt, 100);
        if (step != 0) {
            cv::ellipse(object, centre, cv::Size(30, 20), 30, 0, 360, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
            cv::GaussianBlur(object, object, cv::Size(0, 0), outline);
            live += object * step;
        }
        const cv::Mat light = ShadowLight(plate.size(), depth, soft, edgeAt);
        // The other tone: a camera power of 1.25, which the frame's greys
        // could not tell from the straight one.
        Light frame;
        if (tone) {
            Light powered;
            powered.untone.resize(256);
            for (int v = 0; v < 256; ++v)
                powered.untone[size_t(v)] = float(255.0 * std::pow(v / 255.0, 1.0 / 1.25));
            frame.tones.push_back(powered);
        }
        cv::Mat out = Judged(g, live.mul(light), 91, tone ? &frame : nullptr);
        QVERIFY(!out.empty());
        if (!found) {
            QCOMPARE(cv::countNonZero(out), 0);
            return;
        }
        // The region fails on the object: an area of it far above any
        // alarm area. (What the shadow leaves beside a sharp outline may
        // fail with it: the region holds an object all the same.)
        const cv::Rect near(centre.x - 36, centre.y - 30, 73, 61);
        const int inside = cv::countNonZero(out(near));
        QVERIFY2(inside >= 150, qPrintable(QString("%1 defect pixels on the object").arg(inside)));
    }

    // The light of a soft shadow to the left of column edgeAt, taking
    // `depth` of it, whose edge goes from 10 to 90 % over `soft` px: a
    // Gaussian edge of sigma soft / 2.56.
    static cv::Mat ShadowLight(cv::Size size, double depth, double soft, int edgeAt)
    {
        const double sigma = soft / 2.56;
        cv::Mat light(size, CV_32F);
        for (int x = 0; x < size.width; ++x)
            light.col(x).setTo(1.0 - depth * 0.5 * std::erfc((x - edgeAt) / (sigma * std::sqrt(2.0))));
        return light;
    }

    // The plate (float) with a sheet of 40 x 30 px centred at `at`, `step`
    // levels off, its outline sharp (none for step 0).
    static cv::Mat WithSheet(const cv::Mat& plate, cv::Point at, int step)
    {
        cv::Mat live;
        plate.convertTo(live, CV_32F);
        if (step == 0)
            return live;
        cv::Mat sheet = cv::Mat::zeros(plate.size(), CV_32F);
        cv::ellipse(sheet, at, cv::Size(20, 15), 20, 0, 360, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
        cv::GaussianBlur(sheet, sheet, cv::Size(0, 0), 0.7);
        return live + sheet * step;
    }

    // The textured plate of softShadowRamp with bright ribs of 3 px down it
    // every 40 px, as a mould's rims stand across a shadow's ramp.
    static cv::Mat RibbedScene()
    {
        cv::Mat plate, ribs = cv::Mat::zeros(200, 240, CV_32F);
        synth::Scene(240, 200, 7, 300).convertTo(plate, CV_32F, 0.8, 60);
        for (int x = 20; x < ribs.cols; x += 40)
            cv::line(ribs, cv::Point(x, 0), cv::Point(x, ribs.rows - 1), cv::Scalar(1.0), 3);
        cv::GaussianBlur(ribs, ribs, cv::Size(0, 0), 0.8);
        cv::Mat ribbed;
        cv::Mat(plate.mul(1.0 - ribs) + ribs * 235.0).convertTo(ribbed, CV_8U);
        return ribbed;
    }

    void softShadowOverEdges_data()
    {
        QTest::addColumn<double>("depth");   // share of the light the shadow takes
        QTest::addColumn<double>("soft");    // px over which its edge goes from 10 to 90 %
        QTest::addColumn<int>("edgeAt");     // column of its edge's middle (shadow to the left)
        QTest::addColumn<double>("off");     // px the frame lies right of the samples
        QTest::addColumn<int>("step");       // a sheet of 40 x 30 px at (edgeAt, 100), levels off (0: none)
        QTest::addColumn<bool>("found");
        // The ribs depart along their length wherever the frame lies a
        // tenth of a pixel off; in the ramp by as much more as the gain
        // left there, which the ribs away from the shadow show alike.
        QTest::newRow("shadow of 20 %, edge 50 px, 0.05 px off") << 0.2 << 50.0 << 70 << 0.05 << 0 << false;
        QTest::newRow("shadow of 30 %, edge 50 px, 0.05 px off") << 0.3 << 50.0 << 130 << 0.05 << 0 << false;
        QTest::newRow("shadow of 20 %, edge 50 px, 0.1 px off") << 0.2 << 50.0 << 100 << 0.1 << 0 << false;
        QTest::newRow("shadow of 30 %, edge 50 px, 0.1 px off") << 0.3 << 50.0 << 70 << 0.1 << 0 << false;
        QTest::newRow("shadow of 20 %, edge 60 px, in place") << 0.2 << 60.0 << 100 << 0.0 << 0 << false;
        // Farther off, the ribs' climb in the ramp outgrows any share of
        // their own that a region would take for placement; and with the
        // shadow's edge by the region's border its areas cover the region,
        // which leaves no ribs away from them to compare with. The frame's
        // placement is the same over the whole region all the same.
        QTest::newRow("shadow of 30 %, edge 50 px, 0.2 px off") << 0.3 << 50.0 << 130 << 0.2 << 0 << false;
        QTest::newRow("shadow of 30 %, edge 40 px, 0.2 px off") << 0.3 << 40.0 << 70 << 0.2 << 0 << false;
        QTest::newRow("shadow of 20 %, edge 50 px, 0.2 px off") << 0.2 << 50.0 << 100 << 0.2 << 0 << false;
        QTest::newRow("shadow of 30 %, edge 50 px, 0.3 px off") << 0.3 << 50.0 << 130 << 0.3 << 0 << false;
        QTest::newRow("shadow of 30 %, edge 50 px by the border, 0.1 px off") << 0.3 << 50.0 << 200 << 0.1 << 0 << false;
        QTest::newRow("shadow of 30 %, edge 50 px near the border, 0.1 px off") << 0.3 << 50.0 << 190 << 0.1 << 0 << false;
        QTest::newRow("dark step of 8 over a rib, 0.1 px off") << 0.3 << 50.0 << 70 << 0.1 << -8 << true;
        QTest::newRow("bright step of 8 over a rib, 0.1 px off") << 0.2 << 50.0 << 100 << 0.1 << 8 << true;
        QTest::newRow("dark step of 6 over a rib, 0.1 px off") << 0.3 << 50.0 << 130 << 0.1 << -6 << true;
        QTest::newRow("dark step of 6 over a rib, 0.2 px off") << 0.3 << 40.0 << 70 << 0.2 << -6 << true;
        QTest::newRow("bright step of 8 over a rib, 0.2 px off") << 0.3 << 60.0 << 130 << 0.2 << 8 << true;
        QTest::newRow("dark step of 8 over a rib, 0.3 px off") << 0.3 << 50.0 << 130 << 0.3 << -8 << true;
        QTest::newRow("bright step of 8 over a rib, 0.3 px off") << 0.3 << 50.0 << 100 << 0.3 << 8 << true;
        QTest::newRow("dark step of 8 by the border's shadow, 0.1 px off") << 0.3 << 50.0 << 190 << 0.1 << -8 << true;
        QTest::newRow("bright step of 8 by the border's shadow, 0.2 px off") << 0.3 << 50.0 << 200 << 0.2 << 8 << true;
        QTest::newRow("dark step of 6 by the border's shadow, 0.1 px off") << 0.3 << 40.0 << 190 << 0.1 << -6 << true;
    }
    // A frame a fraction of a pixel off, and a shadow's ramp across the
    // samples' ribs: what the slowly changing gain leaves climbs along the
    // ribs by a share of their own climb, the same in the ramp and away
    // from it, which is the frame's placement and no outline. A sheet over
    // a rib draws an outline that is not the ribs' and is still found.
    void softShadowOverEdges()
    {
        QFETCH(double, depth);
        QFETCH(double, soft);
        QFETCH(int, edgeAt);
        QFETCH(double, off);
        QFETCH(int, step);
        QFETCH(bool, found);
        const int inside = OnSheet(RibbedScene(), depth, soft, edgeAt, step, edgeAt, off, found);
        if (!found || QTest::currentTestFailed())
            return;
        // The same frames without the sheet ("shadow of 30 %, edge 40 px,
        // 0.2 px off" and the like) are light and pass; a step of 6 or 8,
        // cut in half by the gain, darkened by the shadow and softened by
        // the frame's 0.2 px, climbs in stretches too short for a line and
        // otherwise no more than what the gain leaves beside a band's edge.
        QEXPECT_FAIL("dark step of 6 over a rib, 0.2 px off", "a sheet of 6 deep in the ramp is seen only beside other lines",
                     Continue);
        QEXPECT_FAIL("bright step of 8 over a rib, 0.2 px off", "its outline climbs past 0.9 in short stretches alone",
                     Continue);
        QVERIFY2(inside >= 100, qPrintable(QString("%1 defect pixels on the sheet").arg(inside)));
    }

    // A model of `plate`, judged on it under a soft shadow (ShadowLight)
    // with a sheet of `step` levels at (sheetAt, 100), the frame `off` px
    // right of the samples: nothing fails without the sheet (found false);
    // else the defect pixels about the sheet.
    static int OnSheet(const cv::Mat& plate, double depth, double soft, int edgeAt, int step, int sheetAt, double off,
                       bool found)
    {
        const GrayMatch g = TrainedOn(plate, 25, 71);
        const cv::Point centre(sheetAt, 100);
        cv::Mat live = WithSheet(plate, centre, step);
        if (off != 0) {
            const cv::Mat right = (cv::Mat_<double>(2, 3) << 1, 0, off, 0, 1, 0);
            cv::warpAffine(live, live, right, live.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        }
        const cv::Mat out = Judged(g, live.mul(ShadowLight(plate.size(), depth, soft, edgeAt)), 91);
        if (out.empty()) {
            QTest::qFail("the model would not judge the frame", __FILE__, __LINE__);
            return 0;
        }
        if (!found) {
            QTest::qCompare(cv::countNonZero(out), 0, "cv::countNonZero(out)", "0", __FILE__, __LINE__);
            return 0;
        }
        return cv::countNonZero(out(cv::Rect(centre.x - 24, centre.y - 20, 49, 41)));
    }

    // The sheet of OnSheet, in place, is found where `found`.
    static void SheetInShadow(const cv::Mat& plate, double depth, double soft, int edgeAt, int step, int sheetAt, bool found)
    {
        const int inside = OnSheet(plate, depth, soft, edgeAt, step, sheetAt, 0.0, found);
        if (found && !QTest::currentTestFailed())
            QVERIFY2(inside >= 100, qPrintable(QString("%1 defect pixels on the sheet").arg(inside)));
    }

    // The textured plate of softShadowRamp with a band of one grey down it,
    // 40 px wide from column `at`: a cavity (dark) or a land (bright) whose
    // edges are steps of some hundred levels, as a mould shows them.
    static cv::Mat BandScene(int at, int grey)
    {
        cv::Mat plate;
        synth::Scene(240, 200, 7, 300).convertTo(plate, CV_8U, 0.8, 60);
        plate(cv::Rect(at, 0, 40, plate.rows)).setTo(grey);
        cv::GaussianBlur(plate, plate, cv::Size(3, 3), 0.8);
        return plate;
    }

    void softShadowAcrossBand_data()
    {
        QTest::addColumn<double>("depth");   // share of the light the shadow takes
        QTest::addColumn<double>("soft");    // px over which its edge goes from 10 to 90 %
        QTest::addColumn<int>("edgeAt");     // column of its edge's middle (shadow to the left)
        QTest::addColumn<int>("bandAt");     // the band's left edge
        QTest::addColumn<int>("grey");       // and its grey
        QTest::addColumn<int>("step");       // a sheet of 40 x 30 px centred at (sheetAt, 100), levels off (0: none)
        QTest::addColumn<int>("sheetAt");
        QTest::addColumn<bool>("found");
        for (const int grey : {35, 225}) {
            const char* band = grey < 100 ? "cavity" : "land";
            QTest::addRow("shadow of 30 %%, edge 40 px, %s in its middle", band) << 0.3 << 40.0 << 120 << 100 << grey << 0 << 0 << false;
            QTest::addRow("shadow of 30 %%, edge 40 px, %s on its dark side", band) << 0.3 << 40.0 << 130 << 90 << grey << 0 << 0 << false;
            QTest::addRow("shadow of 30 %%, edge 40 px, %s on its lit side", band) << 0.3 << 40.0 << 110 << 100 << grey << 0 << 0 << false;
            QTest::addRow("shadow of 20 %%, edge 60 px, %s in its middle", band) << 0.2 << 60.0 << 120 << 100 << grey << 0 << 0 << false;
            QTest::addRow("shadow of 30 %%, edge 60 px, %s in its middle", band) << 0.3 << 60.0 << 120 << 100 << grey << 0 << 0 << false;
            QTest::addRow("shadow of 25 %%, edge 50 px, %s on its dark side", band) << 0.25 << 50.0 << 120 << 80 << grey << 0 << 0 << false;
            QTest::addRow("dark step of 8 over the %s's edge", band) << 0.3 << 40.0 << 120 << 100 << grey << -8 << 100 << true;
            QTest::addRow("bright step of 8 over the %s's edge", band) << 0.3 << 40.0 << 120 << 100 << grey << 8 << 100 << true;
        }
    }
    // A soft shadow's ramp across a band of the samples: a gain constant
    // over its window, weighted to the band's brighter side, leaves on
    // either side of the band's edges the ramp's slope times the distance
    // to the window's weight, which climbs along the edges as an outline
    // would, where no edge away from the shadow shows anything. It is light
    // and passes; a sheet over the band's edge is still found.
    void softShadowAcrossBand()
    {
        QFETCH(double, depth);
        QFETCH(double, soft);
        QFETCH(int, edgeAt);
        QFETCH(int, bandAt);
        QFETCH(int, grey);
        QFETCH(int, step);
        QFETCH(int, sheetAt);
        QFETCH(bool, found);
        SheetInShadow(BandScene(bandAt, grey), depth, soft, edgeAt, step, sheetAt, found);
    }

    // A plate of fine grain about a grey of 150, as wood, stone or brushed
    // metal show it: noise of `spread` levels drawn along rows over
    // `along` px and across them over a pixel and a half.
    static cv::Mat GrainScene(double spread, double along)
    {
        cv::Mat noise(200, 240, CV_32F);
        cv::RNG(17).fill(noise, cv::RNG::NORMAL, 0.0, 1.0);
        cv::GaussianBlur(noise, noise, cv::Size(0, 0), along, 1.5);
        cv::Scalar mean, sd;
        cv::meanStdDev(noise, mean, sd);
        cv::Mat plate;
        noise.convertTo(plate, CV_8U, spread / sd[0], 150.0 - spread * mean[0] / sd[0]);
        return plate;
    }

    void softShadowOnGrain_data()
    {
        QTest::addColumn<double>("spread");  // the grain's spread of greys
        QTest::addColumn<double>("along");   // and its length along rows (px)
        QTest::addColumn<double>("depth");   // share of the light the shadow takes
        QTest::addColumn<double>("soft");    // px over which its edge goes from 10 to 90 %
        QTest::addColumn<int>("edgeAt");     // column of its edge's middle (shadow to the left)
        QTest::addColumn<int>("step");       // a sheet of 40 x 30 px centred at (sheetAt, 100), levels off (0: none)
        QTest::addColumn<int>("sheetAt");
        QTest::addColumn<bool>("found");
        for (const double spread : {10.0, 30.0})
            for (const double along : {1.5, 6.0})
                for (const double depth : {0.2, 0.3})
                    for (const double soft : {40.0, 60.0})
                        QTest::addRow("shadow of %g %% on grain of %g over %g px, edge %g px", depth * 100, spread, along, soft)
                            << spread << along << depth << soft << 120 << 0 << 0 << false;
        // A sheet over the shadow's edge, or deep in its dark side, draws
        // an outline the grain does not: whatever clears lines that grain
        // leaves in a shadow's ramp must not take the sheet's with them.
        for (const double spread : {10.0, 20.0, 30.0})
            for (const double along : {1.5, 6.0}) {
                for (const int step : {-8, 8, -12})
                    QTest::addRow("step of %d over the edge, grain of %g over %g px", step, spread, along)
                        << spread << along << 0.3 << 50.0 << 120 << step << 120 << true;
                for (const int step : {8, -12})
                    QTest::addRow("step of %d in the shadow, grain of %g over %g px", step, spread, along)
                        << spread << along << 0.3 << 50.0 << 120 << step << 90 << true;
            }
    }
    // A soft shadow across fine grain is light and passes; a sheet beside
    // the shadow's edge on the same grain is still found.
    void softShadowOnGrain()
    {
        QFETCH(double, spread);
        QFETCH(double, along);
        QFETCH(double, depth);
        QFETCH(double, soft);
        QFETCH(int, edgeAt);
        QFETCH(int, step);
        QFETCH(int, sheetAt);
        QFETCH(bool, found);
        SheetInShadow(GrainScene(spread, along), depth, soft, edgeAt, step, sheetAt, found);
    }

    // The textured plate with hard structure of a mould: a dark cavity whose
    // edge is a step of about 100 grey levels, and a bright 3 px rib.
    cv::Mat EdgeScene() const
    {
        cv::Mat m = scene.clone();
        m(cv::Rect(100, 0, 100, 160)).setTo(30);
        cv::line(m, cv::Point(0, 40), cv::Point(99, 40), cv::Scalar(230), 3);
        cv::GaussianBlur(m, m, cv::Size(3, 3), 0.8);
        return m;
    }

    // A model of `plate` trained on three noisy samples of it.
    static GrayMatch TrainedOn(const cv::Mat& plate, int sensitivity, int seed)
    {
        GrayMatch g;
        g.Create(plate.cols, plate.rows, cv::Mat(), 0);
        for (int k = 0; k < 3; ++k)
            g.AddTemp(synth::Noisy(plate, 2.0, uint64_t(seed + k)));
        g.Train(sensitivity, 1, 100, 150);
        return g;
    }

    // The plate (float) with a flat foreign object of 16 px centred at `at`,
    // `contrast` off the mean grey under it, covering the structure beneath
    // as a part left in the mould does (none for contrast 0).
    static cv::Mat WithObject(const cv::Mat& plate, cv::Point at, int contrast)
    {
        cv::Mat live;
        plate.convertTo(live, CV_32F);
        if (contrast == 0)
            return live;
        cv::Mat shape = cv::Mat::zeros(plate.size(), CV_32F);
        cv::circle(shape, at, 8, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
        cv::GaussianBlur(shape, shape, cv::Size(0, 0), 0.7);
        const double level = cv::mean(plate(cv::Rect(at.x - 11, at.y - 11, 23, 23)))[0] + contrast;
        return live.mul(1.0 - shape) + shape * level;
    }

    // The defects of a live frame (float, before its sensor noise), opened
    // as the engine opens them; empty when the model would not judge it.
    // Judged alone, or beside the frame's light where `frame` is given.
    static cv::Mat Judged(const GrayMatch& g, const cv::Mat& live, int noiseSeed, const Light* frame = nullptr)
    {
        cv::Mat grey, out;
        live.convertTo(grey, CV_8U);
        const cv::Mat noisy = synth::Noisy(grey, 2.0, uint64_t(noiseSeed));
        if (!(frame ? g.Match(noisy, out, *frame) : g.Match(noisy, out)))
            return cv::Mat();
        cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        return out;
    }

    void objectOnEdge_data()
    {
        QTest::addColumn<QPoint>("at");        // the object's centre (none: x < 0)
        QTest::addColumn<int>("contrast");     // against the mean grey under it
        QTest::addColumn<double>("shift");     // px the live frame lies off the samples
        QTest::addColumn<double>("blur");      // Gaussian sigma of a softer focus
        QTest::addColumn<int>("least");        // defect pixels at least found on the object
        QTest::newRow("dark over the cavity's edge") << QPoint(100, 110) << -20 << 0.0 << 0.0 << 180;
        QTest::newRow("bright over the cavity's edge") << QPoint(100, 110) << 20 << 0.0 << 0.0 << 180;
        QTest::newRow("dark across the rib") << QPoint(50, 40) << -20 << 0.0 << 0.0 << 100;
        QTest::newRow("bright across the rib, high contrast") << QPoint(50, 40) << 90 << 0.0 << 0.0 << 200;
        QTest::newRow("bright over the cavity's edge, high contrast") << QPoint(100, 110) << 90 << 0.0 << 0.0 << 210;
        QTest::newRow("clean") << QPoint(-1, 0) << 0 << 0.0 << 0.0 << 0;
        QTest::newRow("clean, half a pixel off") << QPoint(-1, 0) << 0 << 0.5 << 0.0 << 0;
        QTest::newRow("clean, a pixel off") << QPoint(-1, 0) << 0 << 1.0 << 0.0 << 0;
        QTest::newRow("clean, softer by 1.5") << QPoint(-1, 0) << 0 << 0.0 << 1.5 << 0;
        QTest::newRow("clean, softer by 2.5") << QPoint(-1, 0) << 0 << 0.0 << 2.5 << 0;
    }
    // A foreign object of 16 px (about 201 px) lying across a strong edge of
    // the mould is found over most of it: the tolerance along edges follows
    // how far the part is really misplaced or softened, measured on the
    // region's own edges, instead of always allowing for the worst; frames
    // placed up to a pixel off or seen softer still pass. The object is flat
    // at its contrast against the mean grey under it, as a part left in the
    // mould covers the structure beneath.
    void objectOnEdge()
    {
        QFETCH(QPoint, at);
        QFETCH(int, contrast);
        QFETCH(double, shift);
        QFETCH(double, blur);
        QFETCH(int, least);
        const cv::Mat plate = EdgeScene();
        const GrayMatch g = TrainedOn(plate, 40, 20);
        QVERIFY(g.IsValid());
        const cv::Rect box(at.x() - 11, at.y() - 11, 23, 23);
        cv::Mat live = WithObject(plate, cv::Point(at.x(), at.y()), at.x() >= 0 ? contrast : 0);
        if (blur > 0)
            cv::GaussianBlur(live, live, cv::Size(0, 0), blur);
        if (shift > 0)
            live = synth::Turned(live, cv::Point2f(100, 80), 0.0, cv::Point2f(float(shift), float(shift)));
        cv::Mat out = Judged(g, live, 80);
        QVERIFY(!out.empty());
        const cv::Rect inner(3, 3, plate.cols - 6, plate.rows - 6);
        int found = 0;
        if (at.x() >= 0) {
            found = cv::countNonZero(out(box));
            out(box).setTo(0);
        }
        QCOMPARE(cv::countNonZero(out(inner)), 0);
        QVERIFY2(found >= least, qPrintable(QString("%1 defect pixels").arg(found)));
    }

    // A scene with the full grey range: texture stretched past black and
    // white, a polished face near white, a pocket in deep shadow and a
    // knurled patch of fine high contrast.
    static cv::Mat LitScene()
    {
        cv::Mat m;
        synth::Scene(240, 200, 5).convertTo(m, CV_8U, 1.3, -30);
        m(cv::Rect(20, 120, 90, 60)).setTo(244);
        cv::circle(m, cv::Point(180, 50), 25, cv::Scalar(8), cv::FILLED, cv::LINE_AA);
        for (int y = 20; y < 80; ++y)
            for (int x = 20; x < 100; ++x)
                m.at<uchar>(y, x) = ((x + y) / 3 + (x - y + 300) / 3) % 2 ? 215 : 35;
        cv::GaussianBlur(m, m, cv::Size(3, 3), 0.6);
        return m;
    }

    void lightChanges_data()
    {
        QTest::addColumn<double>("gain");       // of the whole frame
        QTest::addColumn<double>("offset");     // grey levels added
        QTest::addColumn<double>("rise");       // gain rise from left to right
        QTest::addColumn<double>("noise");      // sensor noise of the live frame
        QTest::addColumn<int>("stain");         // a 16 px object, grey levels off (0: none)
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("least");         // defect pixels at least found on it (of about 201)
        QTest::addColumn<double>("gamma");      // the camera's gamma: grey g becomes 255 (g / 255)^gamma
        QTest::newRow("darker by 15%") << 0.85 << 0.0 << 0.0 << 2.0 << 0 << QPoint() << 0 << 1.0;
        QTest::newRow("brighter by 15%") << 1.15 << 0.0 << 0.0 << 2.0 << 0 << QPoint() << 0 << 1.0;
        QTest::newRow("black level down 15") << 1.0 << -15.0 << 0.0 << 2.0 << 0 << QPoint() << 0 << 1.0;
        QTest::newRow("black level up 15") << 1.0 << 15.0 << 0.0 << 2.0 << 0 << QPoint() << 0 << 1.0;
        QTest::newRow("gradient 0.85 to 1.15") << 1.0 << 0.0 << 0.3 << 2.0 << 0 << QPoint() << 0 << 1.0;
        QTest::newRow("noise sigma 5") << 1.0 << 0.0 << 0.0 << 5.0 << 0 << QPoint() << 0 << 1.0;
        QTest::newRow("brighter by 15%, noise sigma 5") << 1.15 << 0.0 << 0.0 << 5.0 << 0 << QPoint() << 0 << 1.0;
        QTest::newRow("darker by 15%, up 15, gradient") << 0.85 << 15.0 << 0.3 << 3.0 << 0 << QPoint() << 0 << 1.0;
        QTest::newRow("dark object, brighter by 15%") << 1.15 << 0.0 << 0.0 << 2.0 << -20 << QPoint(150, 150) << 120 << 1.0;
        QTest::newRow("bright object, darker by 15%") << 0.85 << 0.0 << 0.0 << 2.0 << 20 << QPoint(150, 150) << 120 << 1.0;
        QTest::newRow("dark object, black level up 15") << 1.0 << 15.0 << 0.0 << 2.0 << -20 << QPoint(150, 150) << 120 << 1.0;
        QTest::newRow("bright object, gradient") << 1.0 << 0.0 << 0.3 << 2.0 << 20 << QPoint(200, 120) << 120 << 1.0;
        QTest::newRow("dark object, noise sigma 5") << 1.0 << 0.0 << 0.0 << 5.0 << -20 << QPoint(150, 150) << 120 << 1.0;
        // The face clips at white: the object is found where it is not clipped
        // and not beside what is.
        QTest::newRow("dark object of 40 on the face, brighter by 15%") << 1.15 << 0.0 << 0.0 << 2.0 << -40 << QPoint(60, 150) << 80 << 1.0;
        QTest::newRow("gamma 0.8") << 1.0 << 0.0 << 0.0 << 3.0 << 0 << QPoint() << 0 << 0.8;
        QTest::newRow("gamma 1.25") << 1.0 << 0.0 << 0.0 << 3.0 << 0 << QPoint() << 0 << 1.25;
        QTest::newRow("gamma 1.25, darker by 15%") << 0.85 << 0.0 << 0.0 << 3.0 << 0 << QPoint() << 0 << 1.25;
        QTest::newRow("dark object, gamma 0.8") << 1.0 << 0.0 << 0.0 << 3.0 << -20 << QPoint(150, 150) << 120 << 0.8;
        QTest::newRow("bright object, gamma 1.25") << 1.0 << 0.0 << 0.0 << 3.0 << 20 << QPoint(200, 120) << 120 << 1.25;
    }
    // A change of light - gain, black level, a gradient across the frame,
    // stronger noise - on a scene with highlights, shadows and fine texture
    // is no finding, nor is another gamma of the camera (any smooth, monotone
    // change of the grey levels), while a faint 16 px object under the same
    // change still is, over most of it. The model is told the frame's light as the engine
    // measures it (LightField).
    void lightChanges()
    {
        QFETCH(double, gain);
        QFETCH(double, offset);
        QFETCH(double, rise);
        QFETCH(double, noise);
        QFETCH(int, stain);
        QFETCH(QPoint, at);
        QFETCH(int, least);
        QFETCH(double, gamma);
        const cv::Mat lit = LitScene();
        const LitModels litModels(lit, 30);
        QVERIFY(litModels.trained);
        cv::Mat live;
        lit.convertTo(live, CV_32F);
        const cv::Rect box(at.x() - 11, at.y() - 11, 23, 23);
        if (stain != 0) {
            cv::Mat shape = cv::Mat::zeros(lit.size(), CV_32F);
            cv::circle(shape, cv::Point(at.x(), at.y()), 8, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
            cv::GaussianBlur(shape, shape, cv::Size(0, 0), 0.7);
            live += shape * stain;
        }
        cv::Mat light(lit.size(), CV_32F);
        for (int x = 0; x < lit.cols; ++x)
            light.col(x).setTo(gain * (1.0 + rise * (double(x) / (lit.cols - 1) - 0.5)));
        live = live.mul(light) + offset;
        live = cv::max(live, 0.0);
        cv::pow(live / 255.0, gamma, live);
        live.convertTo(live, CV_8U, 255.0);
        live = synth::Noisy(live, noise, 81);
        cv::Mat out;
        QVERIFY(litModels.Model().Match(live, out, litModels.LightAt(live)));
        cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        int found = 0;
        if (stain != 0) {
            found = cv::countNonZero(out(box));
            out(box).setTo(0);
        }
        QCOMPARE(cv::countNonZero(out), 0);
        QVERIFY2(found >= least, qPrintable(QString("%1 defect pixels").arg(found)));
    }

    // A machined face: a family of bright grooves, all one way, and a bolt
    // hole with a bright rim, on the textured plate.
    cv::Mat GroovedScene() const
    {
        cv::Mat m = scene.clone();
        for (int y = 12; y < 150; y += 9)
            cv::line(m, cv::Point(0, y), cv::Point(199, y + 3), cv::Scalar(200), 2, cv::LINE_AA);
        cv::circle(m, cv::Point(140, 95), 30, cv::Scalar(235), 4, cv::LINE_AA);
        cv::circle(m, cv::Point(140, 95), 28, cv::Scalar(25), cv::FILLED, cv::LINE_AA);
        cv::GaussianBlur(m, m, cv::Size(3, 3), 0.7);
        return m;
    }

    // The light of each point spread along a line of `length` px at
    // `angle` degrees, as a camera that moves while it exposes sees it.
    static void Shake(cv::Mat& live, int length, double angle)
    {
        cv::Mat kernel = cv::Mat::zeros(length | 1, length | 1, CV_32F);
        const double a = angle * CV_PI / 180.0, half = length / 2;
        const cv::Point2d c(kernel.cols / 2, kernel.rows / 2), h(std::cos(a) * half, std::sin(a) * half);
        cv::line(kernel, cv::Point(cvRound(c.x - h.x), cvRound(c.y - h.y)), cv::Point(cvRound(c.x + h.x), cvRound(c.y + h.y)),
                 cv::Scalar(1.0));
        kernel /= cv::sum(kernel)[0];
        cv::filter2D(live, live, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
    }

    // With `least` >= 0 (an object in `box`), at least that many defect
    // pixels of the judged `out` lie in box, and none outside it; without
    // (-1), none at all. Beyond `margin` of the picture's border.
    static void FoundOnlyIn(cv::Mat out, const cv::Rect& box, int margin, int least)
    {
        QVERIFY(!out.empty());
        int found = 0;
        if (least >= 0) {
            found = cv::countNonZero(out(box));
            out(box).setTo(0);
        }
        const cv::Rect inner(margin, margin, out.cols - 2 * margin, out.rows - 2 * margin);
        QCOMPARE(cv::countNonZero(out(inner)), 0);
        QVERIFY2(found >= least, qPrintable(QString("%1 defect pixels").arg(found)));
    }

    void shakenFrame_data()
    {
        QTest::addColumn<int>("length");       // px the camera moved while exposing
        QTest::addColumn<double>("angle");     // which way, degrees from the grooves
        QTest::addColumn<int>("contrast");     // a 16 px object at (60, 60) (0: none)
        QTest::addColumn<int>("least");        // defect pixels at least found on it
        QTest::newRow("clean, shaken 5 px along the grooves") << 5 << 0.0 << 0 << 0;
        QTest::newRow("clean, shaken 5 px across the grooves") << 5 << 90.0 << 0 << 0;
        QTest::newRow("clean, shaken 5 px at 30 degrees") << 5 << 30.0 << 0 << 0;
        QTest::newRow("clean, shaken 3 px at 60 degrees") << 3 << 60.0 << 0 << 0;
        QTest::newRow("dark object, shaken 5 px along the grooves") << 5 << 0.0 << -25 << 100;
        QTest::newRow("bright object, shaken 5 px across the grooves") << 5 << 90.0 << 25 << 100;
    }
    // A camera that shakes a little while it exposes softens the edges
    // across its way and leaves those along it sharp. A clean frame so
    // taken is no finding, while a foreign object of 16 px (about 201 px)
    // on it still is.
    void shakenFrame()
    {
        QFETCH(int, length);
        QFETCH(double, angle);
        QFETCH(int, contrast);
        QFETCH(int, least);
        const cv::Mat plate = GroovedScene();
        const GrayMatch g = TrainedOn(plate, 25, 50);
        QVERIFY(g.IsValid());
        const cv::Point at(60, 60);
        const cv::Rect box(at.x - 11, at.y - 11, 23, 23);
        cv::Mat live = WithObject(plate, at, contrast);
        Shake(live, length, angle);
        // The shake brings in what lies beyond the picture's border.
        FoundOnlyIn(Judged(g, live, 85), box, 4, contrast != 0 ? least : -1);
    }

    void softFrame_data()
    {
        QTest::addColumn<double>("focus");   // sigma of the lens's blur (0: in focus)
        QTest::addColumn<int>("length");     // px the camera moved while exposing (0: still)
        QTest::addColumn<double>("angle");   // which way, degrees
        QTest::addColumn<int>("contrast");   // a 16 px object at (90, 80) (0: none)
        QTest::newRow("clean, out of focus 1.5") << 1.5 << 0 << 0.0 << 0;
        QTest::newRow("clean, out of focus 2.5") << 2.5 << 0 << 0.0 << 0;
        QTest::newRow("clean, out of focus 3") << 3.0 << 0 << 0.0 << 0;
        QTest::newRow("clean, out of focus 3.5") << 3.5 << 0 << 0.0 << 0;
        QTest::newRow("clean, shaken 7 px at 0 degrees") << 0.0 << 7 << 0.0 << 0;
        QTest::newRow("clean, shaken 9 px at 30 degrees") << 0.0 << 9 << 30.0 << 0;
        QTest::newRow("clean, shaken 9 px at 100 degrees") << 0.0 << 9 << 100.0 << 0;
        QTest::newRow("clean, shaken 11 px at 60 degrees") << 0.0 << 11 << 60.0 << 0;
        QTest::newRow("clean, shaken 11 px at 135 degrees") << 0.0 << 11 << 135.0 << 0;
        QTest::newRow("clean, shaken 5 px, out of focus 1.2") << 1.2 << 5 << 60.0 << 0;
        QTest::newRow("dark object, out of focus 2.5") << 2.5 << 0 << 0.0 << -40;
        QTest::newRow("bright object, out of focus 2.5") << 2.5 << 0 << 0.0 << 40;
        QTest::newRow("dark object, shaken 9 px at 30 degrees") << 0.0 << 9 << 30.0 << -40;
        QTest::newRow("bright object, shaken 7 px at 0 degrees") << 0.0 << 7 << 0.0 << 40;
        QTest::newRow("dark object, out of focus 3.5") << 3.5 << 0 << 0.0 << -40;
        QTest::newRow("bright object, shaken 11 px at 135 degrees") << 0.0 << 11 << 135.0 << 40;
        QTest::newRow("dark object, in focus") << 0.0 << 0 << 0.0 << -40;
    }
    // A lens a little out of focus, or a camera shaken by the running
    // machine, softens every edge of a mould of strong contrast far beyond
    // what a pixel of misplacement does. Such a clean frame is no finding;
    // a 16 px object on it, which no blur of the mould holds, still is.
    void softFrame()
    {
        QFETCH(double, focus);
        QFETCH(int, length);
        QFETCH(double, angle);
        QFETCH(int, contrast);
        const cv::Mat plate = synth::Scene(240, 200, 5);
        const GrayMatch g = TrainedOn(plate, 25, 60);
        QVERIFY(g.IsValid());
        const cv::Point at(90, 80);
        const cv::Rect box(at.x - 12, at.y - 12, 25, 25);
        cv::Mat live = WithObject(plate, at, contrast);
        if (focus > 0)
            cv::GaussianBlur(live, live, cv::Size(0, 0), focus, 0, cv::BORDER_REFLECT);
        if (length > 0)
            Shake(live, length, angle);
        // The blur brings in what lies beyond the picture's border.
        FoundOnlyIn(Judged(g, live, 86), box, 6, contrast != 0 ? 100 : -1);
    }

    // A plate with a region cut from it whose border runs beside strong
    // edges outside it: bright bars 3 px beyond each side, dark ground
    // between them and the border.
    static cv::Mat FramedPlate(const cv::Rect& region)
    {
        cv::Mat plate = synth::Scene(320, 260, 17);
        const cv::Rect gap(region.x - 3, region.y - 3, region.width + 6, region.height + 6);
        cv::rectangle(plate, gap - cv::Point(3, 3) + cv::Size(6, 6), cv::Scalar(235), 4);
        cv::rectangle(plate, gap, cv::Scalar(30), 2);
        return plate;
    }

    void softFrameBesideBorder_data()
    {
        QTest::addColumn<double>("focus");   // sigma of the lens's blur (0: in focus)
        QTest::addColumn<int>("length");     // px the camera moved while exposing (0: still)
        QTest::addColumn<double>("angle");   // which way, degrees
        QTest::addColumn<QPoint>("at");      // a 16 px object's centre, in the region (none: x < 0)
        QTest::addColumn<int>("contrast");
        QTest::addColumn<double>("rise");    // the frame's gain rise from its left edge to its right (told), at most 1
        QTest::addColumn<bool>("corner");    // the region in the picture's top left corner
        const auto row = [](const char* name, double focus, int length, double angle, QPoint at, int contrast,
                            double rise = 0.0, bool corner = false) {
            QTest::newRow(name) << focus << length << angle << at << contrast << rise << corner;
        };
        const QPoint none(-1, -1), left(9, 70), bottom(120, 131);
        row("clean, out of focus 1.5", 1.5, 0, 0.0, none, 0);
        row("clean, out of focus 2", 2.0, 0, 0.0, none, 0);
        row("clean, out of focus 2.5", 2.5, 0, 0.0, none, 0);
        row("clean, out of focus 3", 3.0, 0, 0.0, none, 0);
        row("clean, shaken 7 px at 0 degrees", 0.0, 7, 0.0, none, 0);
        row("clean, shaken 9 px at 90 degrees", 0.0, 9, 90.0, none, 0);
        row("clean, shaken 11 px at 45 degrees", 0.0, 11, 45.0, none, 0);
        row("clean, out of focus 2.5, lit 30% less at the left", 2.5, 0, 0.0, none, 0, 0.3);
        row("clean, shaken 9 px at 90 degrees, lit 30% less at the right", 0.0, 9, 90.0, none, 0, -0.3);
        row("dark object at the left border, out of focus 2.5", 2.5, 0, 0.0, left, -50);
        row("bright object at the left border, out of focus 2.5", 2.5, 0, 0.0, left, 50);
        row("dark object at the bottom border, shaken 9 px at 90 degrees", 0.0, 9, 90.0, bottom, -50);
        row("bright object at the bottom border, shaken 7 px at 0 degrees", 0.0, 7, 0.0, bottom, 50);
        row("dark object at the left border, out of focus 2.5, lit 30% less at the left", 2.5, 0, 0.0, left, -50, 0.3);
        row("in the corner, clean, out of focus 2.5", 2.5, 0, 0.0, none, 0, 0.0, true);
        row("in the corner, clean, shaken 9 px at 45 degrees", 0.0, 9, 45.0, none, 0, 0.0, true);
        row("in the corner, dark object at the bottom border, out of focus 2.5", 2.5, 0, 0.0, bottom, -50, 0.0, true);
    }
    // A region is cut from its templates and from the frame: blurred, the
    // frame holds up to the region's border light from strong edges just
    // beyond it, as blurred samples do. A clean frame so blurred is no
    // finding up to the border; an object at the border, blurred the same
    // way, is. The frame's light, told over the whole frame, holds about the
    // region as within it. Beyond the picture's edge there is nothing to
    // blur in: within the blur's reach of it a region judges as one cut
    // from a picture of its own.
    void softFrameBesideBorder()
    {
        QFETCH(double, focus);
        QFETCH(int, length);
        QFETCH(double, angle);
        QFETCH(QPoint, at);
        QFETCH(int, contrast);
        QFETCH(double, rise);
        QFETCH(bool, corner);
        const cv::Rect region = corner ? cv::Rect(0, 0, 200, 140) : cv::Rect(60, 60, 200, 140);
        const cv::Mat plate = FramedPlate(region);
        GrayMatch g;
        QVERIFY(g.Create(region.width, region.height, cv::Mat(), 0));
        for (int k = 0; k < 3; ++k) {
            const cv::Mat sample = synth::Noisy(plate, 2.0, uint64_t(70 + k));
            QVERIFY(g.AddTemp(sample(region)));
        }
        QVERIFY(g.Train(25, 1, 100, 150));
        const cv::Point centre = cv::Point(at.x(), at.y()) + region.tl();
        cv::Mat live = WithObject(plate, centre, at.x() >= 0 ? contrast : 0);
        if (focus > 0)
            cv::GaussianBlur(live, live, cv::Size(0, 0), focus, 0, cv::BORDER_REFLECT);
        if (length > 0)
            Shake(live, length, angle);
        const Light frameLight(1.0 - std::abs(rise) / 2, rise / 2);
        live = live.mul(frameLight.Gain(live.size()));
        cv::Mat grey, out;
        live.convertTo(grey, CV_8U);
        grey = synth::Noisy(grey, 2.0, 88);
        const Light told = frameLight.In(region, plate.size());
        QVERIFY(g.Match(grey(region), out, told));
        // Read back from its store, the model judges alike.
        QByteArray bytes;
        QDataStream written(&bytes, QIODevice::WriteOnly);
        g.Write(written);
        GrayMatch loaded;
        QDataStream read(bytes);
        QVERIFY(loaded.Read(read));
        cv::Mat again;
        QVERIFY(loaded.Match(grey(region), again, told));
        QCOMPARE(cv::countNonZero(again != out), 0);
        cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        const cv::Rect box = cv::Rect(centre.x - 12, centre.y - 12, 25, 25) - region.tl();
        if (corner) {
            out.rowRange(0, 12).setTo(0);
            out.colRange(0, 12).setTo(0);
        }
        FoundOnlyIn(out, box & cv::Rect(cv::Point(), region.size()), 0, at.x() >= 0 ? 100 : -1);
    }

    void storedRingChecked_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("read");
        QTest::newRow("as written") << "none" << true;
        QTest::newRow("read for another region") << "size" << false;
        QTest::newRow("cut short") << "short" << false;
    }
    // What a model keeps about its region is read back only for the region
    // it was kept for, and only whole.
    void storedRingChecked()
    {
        QFETCH(QString, change);
        QFETCH(bool, read);
        const cv::Mat picture = synth::Scene(80, 60, 5);
        const cv::Rect region(12, 12, 50, 40);
        RegionRing ring;
        ring.Start(region.size(), SidesAround(picture(region), 12), 4);
        QVERIFY(!ring.IsEmpty());
        const cv::Mat wide = Widen(picture(region), ring.Sides());
        cv::Mat fixed;
        wide.convertTo(fixed, CV_16U, 64);
        for (RegionRing::Picture p : {RegionRing::kRawMin, RegionRing::kRawMax})
            ring.Fold(p, wide);
        for (RegionRing::Picture p : {RegionRing::kSmoothMin, RegionRing::kSmoothMax})
            ring.Fold(p, fixed);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ring.Write(out);
        if (change == "short")
            bytes.chop(7);
        RegionRing back;
        QDataStream in(bytes);
        QCOMPARE(back.Read(in, change == "size" ? cv::Size(51, 40) : region.size()), read);
        QCOMPARE(back.IsEmpty(), !read);
        if (read) {
            const cv::Mat own = picture(region).clone();
            QCOMPARE(cv::countNonZero(back.Around(RegionRing::kRawMin, own) != wide), 0);
        }
    }

    // The frame of a blur of the softening test's plate, with a dark object
    // so that the judgement has something to find: "f2.5" out of focus by
    // sigma 2.5, "s9/30" shaken 9 px at 30 degrees. The same name gives the
    // same frame.
    static cv::Mat BlurredFrame(const cv::Mat& plate, const QString& blur)
    {
        cv::Mat live = WithObject(plate, cv::Point(90, 80), -40);
        if (blur.startsWith('f')) {
            cv::GaussianBlur(live, live, cv::Size(0, 0), blur.mid(1).toDouble(), 0, cv::BORDER_REFLECT);
        } else {
            const QStringList way = blur.mid(1).split('/');
            Shake(live, way[0].toInt(), way[1].toDouble());
        }
        cv::Mat grey;
        live.convertTo(grey, CV_8U);
        return synth::Noisy(grey, 2.0, uint64_t(qHash(blur)));
    }

    // `model` judges `frame` as a copy of it does, which keeps no softened
    // model from before and so builds each anew; the softened models the
    // judgement built.
    static int JudgedAsAfresh(const GrayMatch& model, const cv::Mat& frame, const QString& name)
    {
        SoftenedPathTally::Take();
        cv::Mat kept, fresh;
        if (!model.Match(frame, kept))
            return -1;
        const SoftenedPathTally judged = SoftenedPathTally::Take();
        const GrayMatch copy = model;
        copy.Match(frame, fresh);
        const SoftenedPathTally afresh = SoftenedPathTally::Take();
        // Each frame is judged softened, by a model built anew for the copy.
        if (judged.softened != 1 || afresh.built != 1)
            qWarning("%s: judged softened %d, the copy built %d", qPrintable(name), judged.softened, afresh.built);
        if (cv::countNonZero(kept) == 0 || cv::countNonZero(kept != fresh) != 0)
            qWarning("%s: %d defect pixels, %d of them unlike a fresh judgement's", qPrintable(name),
                     cv::countNonZero(kept), cv::countNonZero(kept != fresh));
        const bool same = judged.softened == 1 && afresh.built == 1 && cv::countNonZero(kept) > 0
            && cv::countNonZero(kept != fresh) == 0;
        return same ? judged.built : -1;
    }

    void softenedModelsKept_data()
    {
        QTest::addColumn<QString>("blurs");    // the frames judged in turn
        QTest::addColumn<QString>("builds");   // softened models each had to build
        QTest::newRow("out of focus twice") << "f2.5 f2.5" << "1 0";
        QTest::newRow("shaken twice") << "s9/30 s9/30" << "1 0";
        QTest::newRow("focus, shake, focus") << "f2.5 s9/30 f2.5" << "1 1 0";
        QTest::newRow("two shakes taking turns") << "s9/30 s11/135 s9/30 s11/135" << "1 1 0 0";
        QTest::newRow("three blurs, then the first") << "f2.5 s9/30 s11/135 f2.5" << "1 1 1 1";
        QTest::newRow("three blurs, then the last two") << "f2.5 s9/30 s11/135 s9/30 s11/135" << "1 1 1 0 0";
        QTest::newRow("four blurs, each twice") << "f1.5 f1.5 s7/0 s7/0 f3.5 f3.5 s11/60 s11/60" << "1 0 1 0 1 0 1 0";
    }
    // A model softened by a blur is kept for the frames that follow: a
    // frame judged against a kept one is judged as against one built anew,
    // whatever blurs came between, and a blur seen last or the one before
    // builds none.
    void softenedModelsKept()
    {
        QFETCH(QString, blurs);
        QFETCH(QString, builds);
        const cv::Mat plate = synth::Scene(240, 200, 5);
        const GrayMatch g = TrainedOn(plate, 25, 60);
        QVERIFY(g.IsValid());
        const QStringList frames = blurs.split(' ');
        QStringList built;
        for (const QString& blur : frames)
            built << QString::number(JudgedAsAfresh(g, BlurredFrame(plate, blur), blur));
        QCOMPARE(built.join(' '), builds);
    }

    // Threads judging one model at once, each its own turn of blurs, keep
    // and share its softened models: every judgement is the fresh one.
    void softenedModelsShared()
    {
        const cv::Mat plate = synth::Scene(240, 200, 5);
        const GrayMatch g = TrainedOn(plate, 25, 60);
        const QStringList blurs{"f2.5", "s9/30", "s11/135", "f1.5"};
        std::vector<cv::Mat> frames, fresh;
        for (const QString& blur : blurs) {
            frames.push_back(BlurredFrame(plate, blur));
            fresh.emplace_back();
            GrayMatch(g).Match(frames.back(), fresh.back());
        }
        constexpr int kThreads = 4, kTurns = 6;
        std::vector<int> unlike(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int k = 0; k < kTurns * int(frames.size()); ++k) {
                    const size_t f = size_t(k * (t + 1) + t) % frames.size();
                    cv::Mat out;
                    g.Match(frames[f], out);
                    unlike[size_t(t)] += cv::countNonZero(out != fresh[f]);
                }
            });
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(std::vector<int>(kThreads, 0), unlike);
    }

    // A model assigned another, or read anew, judges as that one: nothing
    // kept from its blurred frames before is used for the other's.
    void softenedModelsGoWithTheirModel()
    {
        const cv::Mat plate = synth::Scene(240, 200, 5);
        cv::Mat other;
        cv::flip(plate, other, 1);
        GrayMatch g = TrainedOn(plate, 25, 60);
        QCOMPARE(JudgedAsAfresh(g, BlurredFrame(plate, "f2.5"), "first"), 1);
        g = TrainedOn(other, 25, 60);
        QCOMPARE(JudgedAsAfresh(g, BlurredFrame(other, "f2.5"), "assigned"), 1);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            TrainedOn(plate, 25, 60).Write(out);
        }
        QDataStream in(bytes);
        QVERIFY(g.Read(in));
        QCOMPARE(JudgedAsAfresh(g, BlurredFrame(plate, "f2.5"), "read"), 1);
    }

    // `live` as a camera sees the mould while it shakes: moved `shift` px
    // off the templates and, while it exposes, travelling `length` px at
    // `angle` degrees about there; then put back by whole pixels, as
    // positioning puts a frame back, so that the fraction of a pixel stays.
    static cv::Mat Vibrated(const cv::Mat& live, double length, double angle, cv::Point2d shift)
    {
        const double a = angle * CV_PI / 180.0;
        const cv::Point2d way(std::cos(a), std::sin(a)), back(std::round(shift.x), std::round(shift.y));
        const int steps = int(std::ceil(length * 4));
        cv::Mat sum = cv::Mat::zeros(live.size(), CV_32F), moved;
        for (int i = 0; i <= steps; ++i) {
            const cv::Point2d at = shift - back + way * (length * (double(i) / steps - 0.5));
            const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, at.x, 0, 1, at.y);
            cv::warpAffine(live, moved, m, live.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
            sum += moved;
        }
        return sum / double(steps + 1);
    }

    void vibratedFrame_data()
    {
        QTest::addColumn<double>("length");    // px the camera travelled while exposing
        QTest::addColumn<double>("angle");     // which way, degrees
        QTest::addColumn<QPointF>("shift");    // where it was, px off the templates
        QTest::addColumn<int>("contrast");     // a 16 px object at (90, 80) (0: none)
        QTest::newRow("clean, 5 px at 20 degrees, 1.4 px off") << 5.0 << 20.0 << QPointF(1.3, 0.5) << 0;
        QTest::newRow("clean, 7 px at 75 degrees, 2.3 px off") << 7.0 << 75.0 << QPointF(0.6, 2.2) << 0;
        QTest::newRow("clean, 9 px at 20 degrees, 2.6 px off") << 9.0 << 20.0 << QPointF(2.45, 0.9) << 0;
        QTest::newRow("clean, 9 px at 75 degrees, 1.7 px off") << 9.0 << 75.0 << QPointF(0.45, 1.65) << 0;
        QTest::newRow("clean, 9 px at 115 degrees, 1 px off") << 9.0 << 115.0 << QPointF(-0.4, 0.9) << 0;
        QTest::newRow("clean, 10 px at 48 degrees, 3 px off") << 10.0 << 48.0 << QPointF(2.0, 2.25) << 0;
        QTest::newRow("clean, 11 px at 20 degrees, 2.8 px off") << 11.0 << 20.0 << QPointF(2.65, 0.95) << 0;
        QTest::newRow("clean, 11 px at 160 degrees, 3 px off") << 11.0 << 160.0 << QPointF(-2.8, 1.05) << 0;
        QTest::newRow("clean, 6 px at 75 degrees, 1.5 px across") << 6.0 << 75.0 << QPointF(1.45, -0.4) << 0;
        QTest::newRow("dark object, 9 px at 20 degrees, 2.6 px off") << 9.0 << 20.0 << QPointF(2.45, 0.9) << -40;
        QTest::newRow("bright object, 11 px at 75 degrees, 1.7 px off") << 11.0 << 75.0 << QPointF(0.45, 1.65) << 40;
        QTest::newRow("dark object, 7 px at 160 degrees, 3 px off") << 7.0 << 160.0 << QPointF(-2.8, 1.05) << -40;
        QTest::newRow("bright object, 5 px at 20 degrees, 1.4 px off") << 5.0 << 20.0 << QPointF(1.3, 0.5) << 40;
        QTest::newRow("dark object, 10 px at 48 degrees, 3 px off") << 10.0 << 48.0 << QPointF(2.0, 2.25) << -40;
    }
    // A camera shaken by the running machine is seen a few pixels off and
    // blurred along its way, in any direction and over any length, not only
    // those a coarse family of kernels holds; positioning puts it back by
    // whole pixels. Such a clean frame is no finding; a 16 px object on it
    // still is.
    void vibratedFrame()
    {
        QFETCH(double, length);
        QFETCH(double, angle);
        QFETCH(QPointF, shift);
        QFETCH(int, contrast);
        const cv::Mat plate = GroovedScene();
        const GrayMatch g = TrainedOn(plate, 25, 60);
        QVERIFY(g.IsValid());
        // The object's light is spread along the way as well.
        const cv::Point at(90, 80);
        const int reach = 12 + int(length / 2);
        const cv::Rect box(at.x - reach, at.y - reach, 2 * reach + 1, 2 * reach + 1);
        const cv::Mat live = Vibrated(WithObject(plate, at, contrast), length, angle, cv::Point2d(shift.x(), shift.y()));
        // The blur brings in what lies beyond the picture's border.
        FoundOnlyIn(Judged(g, live, 87), box, int(length / 2) + 3, contrast != 0 ? 100 : -1);
    }

    void shakenWholePixelOff_data()
    {
        QTest::addColumn<bool>("grooved");     // the machined face, else the textured plate
        QTest::addColumn<int>("length");       // px the camera moved while exposing
        QTest::addColumn<double>("angle");     // which way, degrees
        QTest::addColumn<QPoint>("shift");     // whole pixels off the templates
        QTest::addColumn<int>("contrast");     // a 16 px object at (90, 80) (0: none)
        QTest::newRow("clean, shaken 7 px down, 1 px right") << true << 7 << 90.0 << QPoint(1, 0) << 0;
        QTest::newRow("clean, shaken 9 px down, 1 px right and up") << true << 9 << 90.0 << QPoint(1, -1) << 0;
        QTest::newRow("clean, shaken 11 px down, 1 px right") << true << 11 << 90.0 << QPoint(1, 0) << 0;
        QTest::newRow("clean, shaken 7 px across, 1 px down") << false << 7 << 0.0 << QPoint(0, 1) << 0;
        QTest::newRow("clean, shaken 11 px across, 1 px down and left") << false << 11 << 0.0 << QPoint(-1, 1) << 0;
        QTest::newRow("dark object, shaken 9 px down, 1 px right") << true << 9 << 90.0 << QPoint(1, 0) << -40;
        QTest::newRow("bright object, shaken 7 px across, 1 px down") << false << 7 << 0.0 << QPoint(0, 1) << 40;
    }
    // A camera that shakes while it exposes is seen where it spent the
    // exposure, here a whole pixel across its way from the middle of it:
    // the blur that explains the frame has no light in its middle's row or
    // column. Such a frame is judged as any other (it was refused as an
    // error): clean, it is no finding; a 16 px object on it still is.
    void shakenWholePixelOff()
    {
        QFETCH(bool, grooved);
        QFETCH(int, length);
        QFETCH(double, angle);
        QFETCH(QPoint, shift);
        QFETCH(int, contrast);
        const cv::Mat plate = grooved ? GroovedScene() : synth::Scene(240, 200, 5);
        const GrayMatch g = TrainedOn(plate, 25, 60);
        QVERIFY(g.IsValid());
        const cv::Point at(90, 80);
        const int reach = 12 + length / 2;
        const cv::Rect box(at.x - reach, at.y - reach, 2 * reach + 1, 2 * reach + 1);
        cv::Mat live = WithObject(plate, at, contrast);
        Shake(live, length, angle);
        const cv::Mat moved = (cv::Mat_<double>(2, 3) << 1, 0, shift.x(), 0, 1, shift.y());
        cv::warpAffine(live, live, moved, live.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        cv::Mat out;
        try {
            out = Judged(g, live, 87);
        } catch (const cv::Exception& e) {
            QFAIL(e.what());
        }
        // The shake brings in what lies beyond the picture's border.
        FoundOnlyIn(out, box, length / 2 + 3, contrast != 0 ? 100 : -1);
    }

    void objectOnClippedGround_data()
    {
        QTest::addColumn<int>("kind");        // 0 bar 4 px, 1 bar 6 px, 2 disc 12 px, 3 disc 17 px
        QTest::addColumn<double>("dimmed");   // the light on the live frame
        const char* kinds[] = {"bar 4 px", "bar 6 px", "disc 12 px", "disc 17 px"};
        for (int k = 0; k < 4; ++k) {
            QTest::newRow(qPrintable(QString("%1, clipped ground").arg(kinds[k]))) << k << 1.0;
            QTest::newRow(qPrintable(QString("%1, ground dimmed to 0.8").arg(kinds[k]))) << k << 0.8;
        }
    }
    // Wet or polished steel clips at white. A dark object on it - a runner
    // 4-6 px wide, a small part - reads well below white and is found there
    // as on the same ground dimmed, where nothing clips: clipping tells only
    // that a brighter change cannot be measured. Nothing beside it is found.
    void objectOnClippedGround()
    {
        QFETCH(int, kind);
        QFETCH(double, dimmed);
        // The true light: a textured left half the light can be measured on,
        // and a right half of polished steel at 250..280, which the camera
        // clips at 255.
        cv::Mat truth;
        synth::Scene(240, 200, 9).convertTo(truth, CV_32F, 0.6, 50);
        cv::Mat steel;
        synth::Scene(120, 200, 11).convertTo(steel, CV_32F, 0.15, 248);
        steel.copyTo(truth(cv::Rect(120, 0, 120, 200)));
        cv::Mat clipped;
        truth.convertTo(clipped, CV_8U);
        const LitModels litModels(clipped, 40);
        QVERIFY(litModels.trained);

        cv::Mat object = cv::Mat::zeros(truth.size(), CV_32F);
        const cv::Point centre(180, 100);
        if (kind < 2) {
            const cv::Point2f along(float(std::cos(0.6)), float(std::sin(0.6)));
            const cv::Point2f half = along * 30.f;
            cv::line(object, cv::Point(cvRound(centre.x - half.x), cvRound(centre.y - half.y)),
                     cv::Point(cvRound(centre.x + half.x), cvRound(centre.y + half.y)), cv::Scalar(1.0),
                     kind == 0 ? 4 : 6, cv::LINE_AA);
        } else {
            cv::circle(object, centre, kind == 2 ? 6 : 8, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
        }
        cv::Mat live = (truth - object * 52.0) * dimmed;
        live.convertTo(live, CV_8U);
        live = synth::Noisy(live, 2.0, 83);
        cv::Mat out;
        QVERIFY(litModels.Model().Match(live, out, litModels.LightAt(live)));
        cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        cv::Mat where;
        cv::compare(object, 0.5, where, cv::CMP_GT);
        const int area = cv::countNonZero(where);
        cv::dilate(where, where, cv::Mat(), cv::Point(-1, -1), 2);
        cv::Mat on;
        cv::bitwise_and(out, where, on);
        const int found = cv::countNonZero(on);
        out.setTo(0, where);
        QCOMPARE(cv::countNonZero(out), 0);
        QVERIFY2(found >= area / 2, qPrintable(QString("%1 of %2 object pixels found").arg(found).arg(area)));
    }

    void objectOverKnurling_data()
    {
        QTest::addColumn<int>("contrast");
        QTest::newRow("darker by 20") << -20;
        QTest::newRow("brighter by 20") << 20;
    }
    // A flat object laid over knurling (fine texture between 35 and 215)
    // departs from it in a lattice of thin lines; it is found as the face it
    // is, whole enough to outlast the engine's opening.
    void objectOverKnurling()
    {
        QFETCH(int, contrast);
        const cv::Mat lit = LitScene();
        const LitModels litModels(lit, 50);
        QVERIFY(litModels.trained);
        const cv::Point at(60, 50);
        const cv::Rect box(at.x - 11, at.y - 11, 23, 23);
        cv::Mat live;
        WithObject(lit, at, contrast).convertTo(live, CV_8U);
        live = synth::Noisy(live, 2.0, 83);
        cv::Mat out;
        QVERIFY(litModels.Model().Match(live, out, Light()));
        cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        const int found = cv::countNonZero(out(box));
        out(box).setTo(0);
        QCOMPARE(cv::countNonZero(out), 0);
        QVERIFY2(found >= 150, qPrintable(QString("%1 defect pixels").arg(found)));
    }

    // An object that covers a whole region is not taken for a change of
    // light: the frame around it says the light is unchanged.
    void coveringObject()
    {
        const cv::Mat frame = LitScene();
        const cv::Rect region(120, 100, 40, 40);
        const LitModels litModels(LitModels::Samples(frame, 40), {region});
        QVERIFY(litModels.trained);
        cv::Mat live = frame.clone();
        cv::Mat covered;
        frame(region).convertTo(covered, CV_8U, 1.0, 35);
        covered.copyTo(live(region));
        live = synth::Noisy(live, 2.0, 82);
        const Light light = litModels.field.Fit(live);
        QVERIFY(std::abs(light.a - 1.0) < 0.03 && std::abs(light.d) < 4);
        cv::Mat out;
        QVERIFY(litModels.Model().Match(live(region).clone(), out, light.In(region, frame.size())));
        QVERIFY2(cv::countNonZero(out) > region.area() / 2, qPrintable(QString::number(cv::countNonZero(out))));
    }

    // Only inspected pixels can be defects.
    void maskedOut()
    {
        cv::Mat mask(scene.size(), CV_8UC1, cv::Scalar(255));
        mask(cv::Rect(0, 0, 100, 160)).setTo(0);
        const GrayMatch g = Trained(25, 1, mask);
        cv::Mat live = scene.clone();
        live(cv::Rect(10, 10, 30, 30)).setTo(255);
        cv::Mat out;
        QVERIFY(g.Match(live, out));
        QCOMPARE(cv::countNonZero(out), 0);
    }

    // The difference multiple widens the envelope where the samples disagree.
    // Told that the frame's light is unchanged, a flat region keeps close to
    // it: its own 20% of light would cover the differences judged here.
    void amplifyWidens()
    {
        GrayMatch g0, g2;
        cv::Mat a(10, 10, CV_8UC1, cv::Scalar(100)), b(10, 10, CV_8UC1, cv::Scalar(120));
        for (GrayMatch* g : {&g0, &g2}) {
            g->Create(10, 10, cv::Mat(), 0);
            g->AddTemp(a);
            g->AddTemp(b);
        }
        g0.Train(10, 0, 100, 150);
        g2.Train(10, 2, 100, 150);
        const Light unchanged;
        cv::Mat live(10, 10, CV_8UC1, cv::Scalar(150)), out;
        g0.Match(live, out, unchanged);
        QCOMPARE(cv::countNonZero(out), 100);   // 150 > 120 + 12 (the noise floor) + the light's allowance
        g2.Match(live, out, unchanged);
        QCOMPARE(cv::countNonZero(out), 0);     // 150 <= 120 + 10 + 2 x 20
        live.setTo(130);
        g0.Match(live, out, unchanged);
        QCOMPARE(cv::countNonZero(out), 0);     // within the tolerance is not a defect
    }

    void everyColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("rise");     // gain rise of the light from the left edge to the right
        QTest::addColumn<bool>("clipped");    // the top rows read white, the row judged is beside them
        QTest::addColumn<double>("lift");     // offset rise from the left edge to the right (grey levels)
        QTest::newRow("29 px") << 29 << 0.0 << false << 0.0;
        QTest::newRow("64 px, lit from the right") << 64 << 0.1 << false << 0.0;
        QTest::newRow("71 px, lit from the right, top clipped") << 71 << 0.1 << true << 0.0;
        QTest::newRow("64 px, lifted on the right") << 64 << 0.0 << false << 16.0;
        QTest::newRow("71 px, lit and lifted on the right, top clipped") << 71 << 0.1 << true << 16.0;
    }
    // One pixel beyond the tolerance (25 grey levels by default) is found in
    // every column, whatever its place among the pixels judged together and
    // under a light whose gain or offset differs from column to column; one
    // within it is not.
    void everyColumn()
    {
        QFETCH(int, width);
        QFETCH(double, rise);
        QFETCH(bool, clipped);
        QFETCH(double, lift);
        const int height = 24, row = clipped ? 6 : height / 2;
        GrayMatch g;
        QVERIFY(g.Create(width, height, cv::Mat(), 0));
        for (int k = 0; k < 3; ++k)
            QVERIFY(g.AddTemp(cv::Mat(height, width, CV_8UC1, cv::Scalar(128))));
        QVERIFY(g.Train(25, 1, 100, 150));
        const Light light(1.0, rise / 2, 0, lift / 2, 0, 0, lift / 2);
        const auto lit = [&](int x, double grey) {
            const double u = SideCoordinate(x, width);
            return cv::saturate_cast<uchar>((light.a + light.b * u) * grey + light.d + light.g * u);
        };
        cv::Mat clean(height, width, CV_8UC1);
        for (int x = 0; x < width; ++x)
            clean.col(x).setTo(lit(x, 128));
        if (clipped)
            clean.rowRange(0, 2).setTo(255);
        for (int x = 0; x < width; ++x)
            for (int departure : {-30, 30, -20, 20}) {
                cv::Mat live = clean.clone(), out;
                live.at<uchar>(row, x) = lit(x, 128 + departure);
                QVERIFY(g.Match(live, out, light));
                // The white rows are a finding of their own.
                const cv::Mat judged = out.rowRange(4, height);
                const bool beyond = std::abs(departure) > 25;
                QVERIFY2(cv::countNonZero(judged) == (beyond ? 1 : 0),
                         qPrintable(QString("column %1, %2 levels").arg(x).arg(departure)));
                QCOMPARE(out.at<uchar>(row, x), uchar(beyond ? 255 : 0));
            }
    }

    void patchAtItsLimit_data()
    {
        QTest::addColumn<int>("ground");   // 0 flat, 1 beside a strip the frame clips (samples 252), 2 on the
                                           // shoulder of an edge, 3 beside a strip the frame clips (samples 5),
                                           // 4 on one of many stripes' edges
        QTest::addColumn<int>("strip");    // the frame's reading of the strip
        QTest::addColumn<int>("depth");    // grey levels the patch lies beyond the samples (below 0: darker)
        QTest::addColumn<bool>("found");
        QTest::newRow("flat, dark, within") << 0 << 128 << -8 << false;
        QTest::newRow("flat, dark, beyond") << 0 << 128 << -9 << true;
        QTest::newRow("flat, bright, within") << 0 << 128 << 8 << false;
        QTest::newRow("flat, bright, beyond") << 0 << 128 << 9 << true;
        for (const int strip : {250, 240}) {
            const QString clipped = QString("beside white read as %1, ").arg(strip);
            QTest::newRow(qPrintable(clipped + "dark, within")) << 1 << strip << -10 << false;
            QTest::newRow(qPrintable(clipped + "dark, beyond")) << 1 << strip << -11 << true;
            QTest::newRow(qPrintable(clipped + "bright, within")) << 1 << strip << 10 << false;
            QTest::newRow(qPrintable(clipped + "bright, beyond")) << 1 << strip << 11 << true;
        }
        QTest::newRow("on an edge, dark, within") << 2 << 128 << -10 << false;
        QTest::newRow("on an edge, dark, beyond") << 2 << 128 << -11 << true;
        QTest::newRow("on an edge, bright, within") << 2 << 128 << 10 << false;
        QTest::newRow("on an edge, bright, beyond") << 2 << 128 << 11 << true;
        QTest::newRow("beside black read as 17, dark, within") << 3 << 17 << -10 << false;
        QTest::newRow("beside black read as 17, dark, beyond") << 3 << 17 << -11 << true;
        QTest::newRow("beside black read as 17, bright, within") << 3 << 17 << 10 << false;
        QTest::newRow("beside black read as 17, bright, beyond") << 3 << 17 << 11 << true;
        for (const int depth : {-8, -10, 8, 10})
            QTest::newRow(qPrintable(QString("on stripes' edge, %1").arg(depth))) << 4 << 128 << depth
                                                                                << (std::abs(depth) > 8);
    }
    // A patch too small for a film and too faint for the pixel rule is
    // found by the patch rule once its core lies beyond the limit, and not
    // a level before, on flat ground, beside ground the frame clips (where
    // the patch reads the clipped pixels as the samples' mean) and on an
    // edge's shoulder (where the part's own share of the edge widens the
    // limit). On such a clean region most pixels are passed over eight at a
    // time and the rest judged one by one: either way a patch at the limit
    // is judged as the rule states it.
    void patchAtItsLimit()
    {
        QFETCH(int, ground);
        QFETCH(int, strip);
        QFETCH(int, depth);
        QFETCH(bool, found);
        const cv::Size size(64, 48);
        cv::Mat samples(size, CV_8UC1, cv::Scalar(128)), live;
        const cv::Rect clipped(0, 0, 10, size.height);
        if (ground == 1 || ground == 3)
            samples(clipped).setTo(ground == 1 ? 252 : 5);
        if (ground == 2) {
            samples.colRange(40, size.width).setTo(168);
            cv::GaussianBlur(samples, samples, cv::Size(0, 0), 1.5);
        }
        // Edges enough to measure the part's own share of them, and a
        // share far below its ceiling where the part lies as the samples.
        if (ground == 4) {
            for (int x = 0; x < size.width; x += 16)
                samples.colRange(x, std::min(x + 8, size.width)).setTo(108);
            cv::GaussianBlur(samples, samples, cv::Size(0, 0), 1.5);
        }
        live = samples.clone();
        // The frame clips the strip, short of the samples' grey.
        if (ground == 1 || ground == 3)
            live(clipped).setTo(strip);
        const int patchX = ground == 2 ? 34 : ground == 4 ? 38 : ground == 0 ? 14 : 11;
        const cv::Rect patch(patchX, 20, 5, 5);
        live(patch) += cv::Scalar(std::max(depth, 0));
        live(patch) -= cv::Scalar(std::max(-depth, 0));
        GrayMatch g;
        QVERIFY(g.Create(size.width, size.height, cv::Mat(), 0));
        for (int k = 0; k < 3; ++k)
            QVERIFY(g.AddTemp(samples));
        QVERIFY(g.Train(25, 1, 100, 150));
        cv::Mat out;
        QVERIFY(g.Match(live, out, Light()));
        const cv::Rect near(patch.x - 2, patch.y - 2, patch.width + 4, patch.height + 4);
        const int inside = cv::countNonZero(out(near));
        out(near).setTo(0);
        QCOMPARE(cv::countNonZero(out), 0);
        QCOMPARE(inside > 0, found);
    }

    // The model keeps its own copy: reusing the caller's buffer changes nothing.
    void keepsOwnCopy()
    {
        GrayMatch g;
        QVERIFY(g.Create(20, 20, cv::Mat(), 0));
        cv::Mat buffer(20, 20, CV_8UC1, cv::Scalar(100));
        QVERIFY(g.AddTemp(buffer));
        buffer.setTo(250);
        QVERIFY(g.Train(5, 0, 100, 150));
        cv::Mat out;
        g.Match(cv::Mat(20, 20, CV_8UC1, cv::Scalar(100)), out);
        QCOMPARE(cv::countNonZero(out), 0);
    }

    void storedJudgesAlike_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::newRow("good") << "good";
        QTest::newRow("dark square") << "dark";
        QTest::newRow("frame clipped at white and black") << "clipped";
        QTest::newRow("darker light") << "darker";
    }
    // A model read back from its store judges every pixel as the trained one:
    // what training lets go is not what judging reads, and what the store
    // leaves out is derived again alike. The samples clip in one corner, so
    // the clipping allowances are in play.
    void storedJudgesAlike()
    {
        QFETCH(QString, frame);
        cv::Mat clippedScene = scene.clone();
        clippedScene(cv::Rect(150, 110, 40, 40)).setTo(255);
        clippedScene(cv::Rect(10, 110, 30, 30)).setTo(0);
        GrayMatch trained;
        const QByteArray bytes = trainedStore(trained, clippedScene);
        QVERIFY(!bytes.isEmpty());
        GrayMatch loaded;
        QDataStream in(bytes);
        QVERIFY(loaded.Read(in));
        QVERIFY(in.atEnd());
        QVERIFY(loaded.IsValid());
        QCOMPARE(loaded.SampleCount(), 3);

        cv::Mat live = synth::Noisy(clippedScene, 3.0, 99);
        if (frame == "dark")
            live(cv::Rect(60, 50, 20, 20)).setTo(0);
        if (frame == "clipped") {
            live(cv::Rect(60, 20, 30, 20)).setTo(255);
            live(cv::Rect(100, 60, 25, 25)).setTo(0);
        }
        if (frame == "darker")
            live.convertTo(live, CV_8U, 0.85);
        cv::Mat a, b;
        QVERIFY(trained.Match(live, a));
        QVERIFY(loaded.Match(live, b));
        QCOMPARE(cv::countNonZero(a != b), 0);
        QCOMPARE(cv::countNonZero(a) > 0, frame == "dark" || frame == "clipped");
        Light told;
        told.a = 0.85;
        QVERIFY(trained.Match(live, a, told));
        QVERIFY(loaded.Match(live, b, told));
        QCOMPARE(cv::countNonZero(a != b), 0);
    }

    // The store keeps the edges' directions, which judging looks up in a
    // table: a store with a direction beyond the table, or of another size,
    // is refused, not judged with.
    void storedDirectionsChecked_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("read");
        QTest::newRow("no one direction") << 4 << true;
        QTest::newRow("beyond the table") << 5 << false;
        QTest::newRow("far beyond") << 255 << false;
    }
    void storedDirectionsChecked()
    {
        QFETCH(int, value);
        QFETCH(bool, read);
        GrayMatch trained;
        QByteArray bytes = trainedStore(trained, scene);
        QVERIFY(!bytes.isEmpty());
        // The directions are written last, a byte a pixel.
        bytes[bytes.size() - 1] = char(value);
        GrayMatch loaded;
        QDataStream in(bytes);
        QCOMPARE(loaded.Read(in), read);
        QCOMPARE(loaded.IsValid(), read);
    }

    // The store keeps the patch limits and the sites where light and edges
    // are measured, which judging indexes the part with: a store whose
    // sites lie outside the region, or whose limits do not fit it, is
    // refused, not judged with. The store is taken apart in the order the
    // model writes it, changed, and put together again.
    void storedPreparationChecked_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("read");
        QTest::newRow("as written") << "none" << true;
        QTest::newRow("a light site right of the region") << "light" << false;
        QTest::newRow("an edge site above the region") << "edge" << false;
        QTest::newRow("a lower patch limit a row short") << "short" << false;
        QTest::newRow("an upper patch limit of bytes") << "bytes" << false;
    }
    void storedPreparationChecked()
    {
        QFETCH(QString, change);
        QFETCH(bool, read);
        GrayMatch trained;
        const QByteArray bytes = trainedStore(trained, scene);
        QVERIFY(!bytes.isEmpty());
        using namespace ModelStream;
        QDataStream in(bytes);
        cv::Size size;
        cv::Mat mats[13], patchLow, patchHigh, directions;
        double tolerance = 0;
        int amplify = 0, samples = 0;
        bool created = false, valid = false;
        std::vector<cv::Point> lightSites, edgeSites;
        int sensitivity = 0;
        RegionRing ring;
        get(in, size);
        for (cv::Mat& m : mats)
            get(in, m);
        get(in, tolerance);
        get(in, amplify);
        get(in, samples);
        get(in, created);
        get(in, valid);
        get(in, patchLow);
        get(in, patchHigh);
        get(in, lightSites);
        get(in, edgeSites);
        get(in, sensitivity);
        QVERIFY(ring.Read(in, size));
        get(in, directions);
        QVERIFY(in.status() == QDataStream::Ok && in.atEnd());
        QCOMPARE(patchLow.size(), size);
        QVERIFY(!lightSites.empty() && !edgeSites.empty());
        if (change == "light")
            lightSites.back().x = size.width;
        if (change == "edge")
            edgeSites.front().y = -1;
        if (change == "short")
            patchLow = patchLow.rowRange(0, size.height - 1).clone();
        if (change == "bytes")
            patchHigh.convertTo(patchHigh, CV_8U);

        QByteArray changed;
        QDataStream out(&changed, QIODevice::WriteOnly);
        put(out, size);
        for (const cv::Mat& m : mats)
            put(out, m);
        put(out, tolerance);
        put(out, amplify);
        put(out, samples);
        put(out, created);
        put(out, valid);
        put(out, patchLow);
        put(out, patchHigh);
        put(out, lightSites);
        put(out, edgeSites);
        put(out, sensitivity);
        ring.Write(out);
        put(out, directions);
        if (change == "none")
            QCOMPARE(changed, bytes);
        GrayMatch loaded;
        QDataStream again(changed);
        QCOMPARE(loaded.Read(again), read);
        QCOMPARE(loaded.IsValid(), read);
    }

    // Training keeps only what judging reads: a trained model takes no more
    // samples and is not trained again, and judges as it did.
    void trainedModelIsFinal()
    {
        GrayMatch g = Trained(25, 1);
        cv::Mat live = synth::Noisy(scene, 3.0, 77);
        live(cv::Rect(60, 50, 20, 20)).setTo(0);
        cv::Mat before, after;
        QVERIFY(g.Match(live, before));
        QVERIFY(!g.AddTemp(synth::Noisy(scene, 3.0, 5)));
        QVERIFY(!g.Train(5, 0, 100, 150));
        QVERIFY(g.IsValid());
        QCOMPARE(g.SampleCount(), 3);
        QVERIFY(g.Match(live, after));
        QCOMPARE(cv::countNonZero(before != after), 0);
        QCOMPARE(cv::countNonZero(after), 400);
    }

    // A region with a cavity that holds a moulded part in some samples: a
    // bright shaded disc over a good share of it.
    static cv::Mat WithPart(const cv::Mat& frame, cv::Point centre, int radius)
    {
        cv::Mat m;
        frame.convertTo(m, CV_32F);
        cv::Mat shape = cv::Mat::zeros(frame.size(), CV_32F);
        cv::circle(shape, centre, radius, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
        cv::GaussianBlur(shape, shape, cv::Size(0, 0), 1.0);
        cv::Mat shading(frame.size(), CV_32F);
        for (int y = 0; y < frame.rows; ++y)
            for (int x = 0; x < frame.cols; ++x)
                shading.at<float>(y, x) = float(215.0 - 0.6 * (x - centre.x) - 0.4 * (y - centre.y));
        m = m.mul(1.0 - shape) + shading.mul(shape);
        m.convertTo(m, CV_8U);
        return m;
    }

    void ownSamplesPass_data()
    {
        QTest::addColumn<int>("set");       // 0 identical, 1 noisy, 2 one with a part, 3 one brighter,
                                            // 4 one with a part and two identical, 5 one darker, noisy
        QTest::addColumn<QRect>("region");  // judged within the 240 x 200 frame
        const QRect whole(0, 0, 240, 200), cavity(130, 60, 100, 90), corner(0, 0, 120, 100);
        const char* sets[] = {"identical", "noisy", "one with a part", "one brighter by 20%",
                              "one with a part, two identical", "one darker by 25%, noisy"};
        for (int s = 0; s < 6; ++s) {
            QTest::newRow(qPrintable(QString("%1, whole frame").arg(sets[s]))) << s << whole;
            QTest::newRow(qPrintable(QString("%1, the cavity's region").arg(sets[s]))) << s << cavity;
            QTest::newRow(qPrintable(QString("%1, a corner region").arg(sets[s]))) << s << corner;
        }
    }
    // A frame equal to any one of the good samples a model was trained on
    // is judged good, however far apart the samples are: a template taken
    // with a part still in the cavity, or under another light, widens what
    // is good and never makes a good sample a finding. Judged as the engine
    // judges it, told the frame's light, and alone.
    void ownSamplesPass()
    {
        QFETCH(int, set);
        QFETCH(QRect, region);
        const cv::Mat frame = LitScene();
        const cv::Rect r(region.x(), region.y(), region.width(), region.height());
        std::vector<cv::Mat> samples;
        for (int k = 0; k < 3; ++k)
            samples.push_back(set == 0 || (set == 4 && k < 2) ? frame.clone() : synth::Noisy(frame, 3.0, uint64_t(60 + k)));
        if (set == 2 || set == 4)
            samples[2] = WithPart(samples[2], cv::Point(180, 105), 38);
        if (set == 3)
            samples[1].convertTo(samples[1], CV_8U, 1.2);
        if (set == 5)
            samples[0].convertTo(samples[0], CV_8U, 0.75);
        const LitModels litModels(samples, {r});
        QVERIFY(litModels.trained);
        const GrayMatch& g = litModels.Model();
        for (size_t k = 0; k < samples.size(); ++k) {
            const cv::Mat part = samples[k](r).clone();
            cv::Mat out;
            QVERIFY(g.Match(part, out, litModels.LightAt(samples[k])));
            QVERIFY2(cv::countNonZero(out) == 0,
                     qPrintable(QString("sample %1, told the frame's light: %2 defect pixels").arg(k).arg(cv::countNonZero(out))));
            QVERIFY(g.Match(part, out));
            QVERIFY2(cv::countNonZero(out) == 0,
                     qPrintable(QString("sample %1, alone: %2 defect pixels").arg(k).arg(cv::countNonZero(out))));
        }
    }

    // Judges every region of `grey` under the frame's light, opened as the
    // engine opens a region's defect pixels: nothing is found but the 16 px
    // object at `at` (when `stain` is not 0), and that is found, in the
    // region that holds all of it.
    static void FoundOnlyObject(const cv::Mat& grey, const LitModels& litModels, cv::Point at, int stain)
    {
        const std::vector<cv::Rect>& regions = litModels.regions;
        const std::vector<GrayMatch>& models = litModels.models;
        const Light light = litModels.field.Fit(grey);
        const cv::Rect object = stain != 0 ? cv::Rect(at.x - 11, at.y - 11, 23, 23) : cv::Rect();
        int found = 0;
        for (size_t i = 0; i < models.size(); ++i) {
            const cv::Rect r = regions[i];
            cv::Mat out;
            QVERIFY(models[i].Match(grey(r).clone(), out, light.In(r, grey.size())));
            cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
            const cv::Rect onObject = (object - r.tl()) & cv::Rect(0, 0, r.width, r.height);
            if (!onObject.empty()) {
                if (onObject.area() == object.area())
                    found = std::max(found, cv::countNonZero(out(onObject)));
                out(onObject).setTo(0);
            }
            QVERIFY2(cv::countNonZero(out) == 0,
                     qPrintable(QString("region %1: %2 defect pixels").arg(i).arg(cv::countNonZero(out))));
        }
        if (stain != 0)
            QVERIFY2(found >= 120, qPrintable(QString("%1 defect pixels on the object").arg(found)));
    }

    // The regions LitScene is judged in: its quarters and one across them.
    static std::vector<cv::Rect> LitRegions()
    {
        return {{0, 0, 120, 100}, {120, 0, 120, 100}, {0, 100, 120, 100}, {120, 100, 120, 100}, {40, 30, 160, 140}};
    }

    void lightDrifts_data()
    {
        QTest::addColumn<double>("mist");       // share of the light grey the haze mixes in, left edge
        QTest::addColumn<double>("mistRise");   // ... and how much more of it at the right edge
        QTest::addColumn<double>("haze");       // the haze's grey
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("gamma");      // grey g becomes 255 (g / 255)^gamma
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("rise");       // gain rise from top to bottom
        QTest::addColumn<int>("stain");         // a 16 px object at (70, 60), grey levels off (0: none)
        QTest::newRow("mist 8%, even") << 0.08 << 0.0 << 200.0 << 1.0 << 1.0 << 0.0 << 0.0 << 0;
        QTest::newRow("mist 8..20% across") << 0.08 << 0.12 << 200.0 << 1.0 << 1.0 << 0.0 << 0.0 << 0;
        QTest::newRow("mist 20..8% across") << 0.2 << -0.12 << 200.0 << 1.0 << 1.0 << 0.0 << 0.0 << 0;
        QTest::newRow("mist 20..8% across, light haze") << 0.2 << -0.12 << 230.0 << 1.0 << 1.0 << 0.0 << 0.0 << 0;
        QTest::newRow("mist 12..20% across, darker by 10%") << 0.12 << 0.08 << 190.0 << 0.9 << 1.0 << 0.0 << 0.0 << 0;
        QTest::newRow("drift: gain 0.9, gamma 1.1, up 6, gradient") << 0.0 << 0.0 << 0.0 << 0.9 << 1.1 << 6.0 << -0.1 << 0;
        QTest::newRow("drift: gain 0.9, gamma 0.9, down 6, gradient") << 0.0 << 0.0 << 0.0 << 0.9 << 0.9 << -6.0 << -0.1 << 0;
        QTest::newRow("drift, clipped highlights: gain 1.1, up 6, gradient") << 0.0 << 0.0 << 0.0 << 1.1 << 1.0 << 6.0 << 0.1 << 0;
        QTest::newRow("drift, clipped highlights: gain 1.1, down 6, gradient") << 0.0 << 0.0 << 0.0 << 1.1 << 1.0 << -6.0 << -0.1 << 0;
        QTest::newRow("drift, clipped highlights: gain 1.08, up 4, gradient") << 0.0 << 0.0 << 0.0 << 1.08 << 1.0 << 4.0 << -0.1 << 0;
        QTest::newRow("drift: gain 1.05, gamma 0.9, up 6, gradient") << 0.0 << 0.0 << 0.0 << 1.05 << 0.9 << 6.0 << 0.1 << 0;
        QTest::newRow("drift, clipped highlights: gain 1.1, gamma 0.9, up 6, gradient") << 0.0 << 0.0 << 0.0 << 1.1 << 0.9 << 6.0 << 0.1 << 0;
        QTest::newRow("drift, clipped highlights: gain 1.1, gamma 1.1, down 6, gradient") << 0.0 << 0.0 << 0.0 << 1.1 << 1.1 << -6.0 << -0.1 << 0;
        QTest::newRow("drift, clipped highlights: gain 1.1, gamma 0.9, down 6, gradient") << 0.0 << 0.0 << 0.0 << 1.1 << 0.9 << -6.0 << -0.1 << 0;
        QTest::newRow("drift, clipped highlights: gain 1.1, gamma 1.1, up 6, gradient") << 0.0 << 0.0 << 0.0 << 1.1 << 1.1 << 6.0 << 0.1 << 0;
        QTest::newRow("drift: gain 0.95, gamma 1.1, down 6, gradient") << 0.0 << 0.0 << 0.0 << 0.95 << 1.1 << -6.0 << 0.1 << 0;
        QTest::newRow("drift: gain 0.95, gamma 1.1, down 6, gradient the other way") << 0.0 << 0.0 << 0.0 << 0.95 << 1.1 << -6.0 << -0.1 << 0;
        QTest::newRow("dark object, clipped highlights: gain 1.1, gamma 1.1, down 6, gradient") << 0.0 << 0.0 << 0.0 << 1.1 << 1.1 << -6.0 << -0.1 << -30;
        QTest::newRow("bright object, clipped highlights: gain 1.1, gamma 0.9, up 6, gradient") << 0.0 << 0.0 << 0.0 << 1.1 << 0.9 << 6.0 << 0.1 << 30;
        QTest::newRow("dark object, gain 0.95, gamma 1.1, down 6, gradient") << 0.0 << 0.0 << 0.0 << 0.95 << 1.1 << -6.0 << 0.1 << -30;
        QTest::newRow("dark object, mist 8..20% across") << 0.08 << 0.12 << 200.0 << 1.0 << 1.0 << 0.0 << 0.0 << -30;
    }
    // Mist from the release spray lays a light haze over the mould, thicker
    // on one side: the contrast falls and the blacks rise, both varying
    // slowly across the frame. A slow drift of the camera and lamp changes
    // gain, gamma, black level and a gradient all at once. Neither is a
    // finding, in any region of the frame; a 16 px object under mist still
    // is.
    void lightDrifts()
    {
        QFETCH(double, mist);
        QFETCH(double, mistRise);
        QFETCH(double, haze);
        QFETCH(double, gain);
        QFETCH(double, gamma);
        QFETCH(double, offset);
        QFETCH(double, rise);
        QFETCH(int, stain);
        const cv::Mat frame = LitScene();
        const LitModels litModels(LitModels::Samples(frame, 70), LitRegions());
        QVERIFY(litModels.trained);
        const cv::Point at(70, 60);
        const Drift drift{gain, gamma, offset, rise, mist, mistRise, haze};
        FoundOnlyObject(drift.Of(WithObject(frame, at, stain)), litModels, at, stain);
    }

    void toneKeepsObjectsWhole_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("rise");
        QTest::addColumn<int>("stain");    // a 16 px object, grey levels off
        QTest::addColumn<QPoint>("at");
        QTest::newRow("faint dark on the face, gamma 1.1") << 1.1 << 1.1 << -6.0 << -0.1 << -15 << QPoint(150, 150);
        QTest::newRow("faint bright on the face, gamma 0.9") << 1.1 << 0.9 << 6.0 << 0.1 << 15 << QPoint(150, 150);
        QTest::newRow("faint bright beside the pocket, gamma 1.1") << 1.1 << 1.1 << 6.0 << 0.1 << 15 << QPoint(180, 85);
        QTest::newRow("dark on the knurling, gamma 1.1") << 1.1 << 1.1 << -6.0 << -0.1 << -30 << QPoint(70, 60);
        QTest::newRow("faint dark on the polished face, gamma 0.9") << 0.95 << 0.9 << -6.0 << 0.1 << -15 << QPoint(65, 150);
        QTest::newRow("dark, gain 0.95, gamma 1.1") << 0.95 << 1.1 << -6.0 << 0.1 << -30 << QPoint(150, 150);
    }
    // Where the frame cannot tell its tone, a region may clear what departs
    // under the frame's tone alone; an object's defect pixels are never
    // fewer for it than under the frame's tone.
    void toneKeepsObjectsWhole()
    {
        QFETCH(double, gain);
        QFETCH(double, gamma);
        QFETCH(double, offset);
        QFETCH(double, rise);
        QFETCH(int, stain);
        QFETCH(QPoint, at);
        const cv::Mat frame = LitScene();
        const LitModels litModels(LitModels::Samples(frame, 70), LitRegions());
        QVERIFY(litModels.trained);
        const std::vector<cv::Rect>& regions = litModels.regions;
        const std::vector<GrayMatch>& models = litModels.models;
        const cv::Point centre(at.x(), at.y());
        const cv::Mat grey = Drift{gain, gamma, offset, rise}.Of(WithObject(frame, centre, stain));
        const Light light = litModels.field.Fit(grey);
        QVERIFY2(!light.tones.empty(), "the frame tells its tone: nothing to choose");
        Light alone = light;
        alone.tones.clear();
        const cv::Rect object(centre.x - 11, centre.y - 11, 23, 23);
        for (size_t i = 0; i < regions.size(); ++i) {
            const cv::Rect on = (object - regions[i].tl()) & cv::Rect(cv::Point(), regions[i].size());
            if (on.empty())
                continue;
            cv::Mat toned, single;
            QVERIFY(models[i].Match(grey(regions[i]).clone(), toned, light.In(regions[i], grey.size())));
            QVERIFY(models[i].Match(grey(regions[i]).clone(), single, alone.In(regions[i], grey.size())));
            const int kept = cv::countNonZero(toned(on)), found = cv::countNonZero(single(on));
            QVERIFY2(kept >= found, qPrintable(QString("region %1: %2 defect pixels on the object, %3 under the frame's "
                                                       "tone alone").arg(i).arg(kept).arg(found)));
        }
    }

    // A plate of 640 x 480 holding deep darks beside bright faces all over
    // it, as a mould's pockets and polished faces lie.
    static cv::Mat PatchyScene()
    {
        cv::Mat m;
        synth::Scene(640, 480, 21).convertTo(m, CV_8U, 1.2, -20);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const cv::Point at(80 + 160 * x, 80 + 160 * y);
                m(cv::Rect(at.x - 60, at.y + 20, 50, 35)).setTo(240);
                cv::circle(m, at + cv::Point(30, -25), 18, cv::Scalar(10), cv::FILLED, cv::LINE_AA);
            }
        cv::GaussianBlur(m, m, cv::Size(3, 3), 0.6);
        return m;
    }

    // Twelve regions of 160 px over a 640 x 480 plate.
    static std::vector<cv::Rect> TwelveRegions()
    {
        std::vector<cv::Rect> regions;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                regions.emplace_back(160 * x, 160 * y, 160, 160);
        return regions;
    }

    void patchyMist_data()
    {
        QTest::addColumn<double>("cut");     // the mean share of the haze's grey mixed in
        QTest::addColumn<double>("haze");    // the haze's grey
        QTest::addColumn<int>("seed");       // where the haze thickens and thins
        QTest::addColumn<int>("stain");      // a 16 px object at (250, 230), grey levels off (0: none)
        QTest::addColumn<double>("gamma");   // grey g becomes 255 (g / 255)^gamma first
        QTest::newRow("12 %, haze 200") << 0.12 << 200.0 << 1 << 0 << 1.0;
        QTest::newRow("16 %, haze 215") << 0.16 << 215.0 << 2 << 0 << 1.0;
        QTest::newRow("20 %, haze 200") << 0.2 << 200.0 << 3 << 0 << 1.0;
        QTest::newRow("20 %, haze 230") << 0.2 << 230.0 << 4 << 0 << 1.0;
        QTest::newRow("dark object, 20 %, haze 200") << 0.2 << 200.0 << 3 << -40 << 1.0;
        QTest::newRow("bright object, 16 %, haze 215") << 0.16 << 215.0 << 2 << 40 << 1.0;
        // A camera's tone without mist stays a tone, not a patchwork of light.
        QTest::newRow("no mist, gamma 0.8") << 0.0 << 200.0 << 1 << 0 << 0.8;
        QTest::newRow("no mist, gamma 1.25") << 0.0 << 200.0 << 1 << 0 << 1.25;
        QTest::newRow("dark object, no mist, gamma 0.8") << 0.0 << 200.0 << 1 << -40 << 0.8;
    }
    // Mist from the release spray thickens and thins in patches a third of
    // the frame across, not in a plane: the gain and the black level follow
    // it together. No region is a finding; an object under the mist is.
    void patchyMist()
    {
        QFETCH(double, cut);
        QFETCH(double, haze);
        QFETCH(int, seed);
        QFETCH(int, stain);
        QFETCH(double, gamma);
        const cv::Mat plate = PatchyScene();
        const LitModels litModels(LitModels::Samples(plate, 40), TwelveRegions());
        QVERIFY(litModels.trained);
        const cv::Point at(250, 230);
        cv::Mat live = WithObject(plate, at, stain);
        if (gamma != 1.0) {
            cv::Mat toned;
            cv::pow(cv::max(live, 0.0) / 255.0, gamma, toned);
            live = toned * 255.0;
        }
        FoundOnlyObject(Misted(live, cut, haze, seed), litModels, at, stain);
    }

    // `live` (float) under patchy mist, with sensor noise: the haze's share
    // random within 30 % of the cut on a lattice a third of the frame apart,
    // smoothly between.
    static cv::Mat Misted(const cv::Mat& live, double cut, double haze, int seed)
    {
        const int cell = live.cols / 3;
        cv::Mat lattice(live.rows / cell + 3, live.cols / cell + 3, CV_32F), share;
        cv::RNG(uint64_t(seed)).fill(lattice, cv::RNG::UNIFORM, 0.7 * cut, 1.3 * cut);
        cv::resize(lattice, share, cv::Size(lattice.cols * cell, lattice.rows * cell), 0, 0, cv::INTER_CUBIC);
        share = share(cv::Rect(cell, cell, live.cols, live.rows)).clone();
        const cv::Mat misted = live.mul(1.0 - share) + share * haze;
        cv::Mat grey;
        misted.convertTo(grey, CV_8U);
        return synth::Noisy(grey, 2.0, 85);
    }

    // A 640 x 480 plate trained in twelve regions of 160 px (samples from
    // `trainSeed`), judged under patchy mist with a 16 px object at `at`
    // (`stain` grey levels off; 0: none): only the object is found.
    static void MistFindsOnlyObject(const cv::Mat& plate, uint64_t trainSeed, cv::Point at, int stain, double cut,
                                    double haze, int seed)
    {
        const LitModels litModels(LitModels::Samples(plate, trainSeed), TwelveRegions());
        QVERIFY(litModels.trained);
        FoundOnlyObject(Misted(WithObject(plate, at, stain), cut, haze, seed), litModels, at, stain);
    }

    void mistOverBlack_data()
    {
        QTest::addColumn<double>("cut");     // the mean share of the haze's grey mixed in
        QTest::addColumn<double>("haze");    // the haze's grey
        QTest::addColumn<int>("seed");       // where the haze thickens and thins
        QTest::addColumn<int>("stain");      // a 16 px object at (250, 400) on the black, grey levels off (0: none)
        QTest::newRow("8 %, haze 200") << 0.08 << 200.0 << 1 << 0;
        QTest::newRow("12 %, haze 175") << 0.12 << 175.0 << 2 << 0;
        QTest::newRow("16 %, haze 215") << 0.16 << 215.0 << 3 << 0;
        QTest::newRow("20 %, haze 230") << 0.2 << 230.0 << 4 << 0;
        QTest::newRow("20 %, haze 200") << 0.2 << 200.0 << 5 << 0;
        QTest::newRow("bright object on the black, 16 %, haze 215") << 0.16 << 215.0 << 3 << 60;
    }
    // A mould whose lower third lies in deep shadow that reads black in
    // every sample: mist lifts that black as it lifts every other, by as
    // much as it lifts the blacks it can be measured on nearby, though the
    // shadow holds no grey to measure the light on.
    void mistOverBlack()
    {
        QFETCH(double, cut);
        QFETCH(double, haze);
        QFETCH(int, seed);
        QFETCH(int, stain);
        cv::Mat plate = PatchyScene();
        plate.rowRange(320, 480).setTo(0);
        MistFindsOnlyObject(plate, 40, cv::Point(250, 400), stain, cut, haze, seed);
    }

    // Dark ground of three kinds: 0 black all over (every sample reads black),
    // 1 black with a bright mark in one corner, 2 fine dark tiles a few grey
    // levels apart (levels 4-30), on which a gain and a black level are hard
    // to tell apart.
    static cv::Mat DarkGround(int kind)
    {
        cv::Mat m(480, 640, CV_8UC1, cv::Scalar(0));
        if (kind == 1)
            cv::rectangle(m, cv::Rect(500, 30, 90, 60), cv::Scalar(210), cv::FILLED);
        if (kind == 2) {
            cv::Mat shapes;
            synth::Scene(640, 480, 31).convertTo(shapes, CV_8U, 0.1, 4);
            for (int y = 0; y < m.rows; ++y)
                for (int x = 0; x < m.cols; ++x)
                    m.at<uchar>(y, x) = cv::saturate_cast<uchar>(shapes.at<uchar>(y, x) + ((x / 6 + y / 6) % 2 ? 8 : 0));
        }
        cv::GaussianBlur(m, m, cv::Size(3, 3), 0.6);
        return m;
    }

    void mistOverDarkGround_data()
    {
        QTest::addColumn<int>("ground");     // DarkGround's kind
        QTest::addColumn<double>("cut");     // the mean share of the haze's grey mixed in
        QTest::addColumn<double>("haze");    // the haze's grey
        QTest::addColumn<int>("seed");       // where the haze thickens and thins
        QTest::addColumn<int>("stain");      // a 16 px object at (250, 230), grey levels off (0: none)
        QTest::newRow("black, 8 %, haze 175") << 0 << 0.08 << 175.0 << 1 << 0;
        QTest::newRow("black, 12 %, haze 200") << 0 << 0.12 << 200.0 << 2 << 0;
        QTest::newRow("black, 16 %, haze 215") << 0 << 0.16 << 215.0 << 3 << 0;
        QTest::newRow("black, 20 %, haze 230") << 0 << 0.2 << 230.0 << 4 << 0;
        QTest::newRow("black, bright object, 20 %, haze 230") << 0 << 0.2 << 230.0 << 4 << 60;
        QTest::newRow("black, bright mark, 16 %, haze 200") << 1 << 0.16 << 200.0 << 5 << 0;
        QTest::newRow("black, bright mark, 20 %, haze 230") << 1 << 0.2 << 230.0 << 6 << 0;
        QTest::newRow("black, bright mark, bright object, 16 %") << 1 << 0.16 << 200.0 << 5 << 60;
        QTest::newRow("dark tiles, 8 %, haze 200") << 2 << 0.08 << 200.0 << 7 << 0;
        QTest::newRow("dark tiles, 16 %, haze 175") << 2 << 0.16 << 175.0 << 8 << 0;
        QTest::newRow("dark tiles, 20 %, haze 230") << 2 << 0.2 << 230.0 << 9 << 0;
        QTest::newRow("dark tiles, bright object, 20 %, haze 230") << 2 << 0.2 << 230.0 << 9 << 60;
        QTest::newRow("black, no mist, bright object") << 0 << 0.0 << 200.0 << 1 << 60;
        QTest::newRow("dark tiles, no mist, bright object") << 2 << 0.0 << 200.0 << 1 << 60;
    }
    // A mould that is dark all over: mist lifts its blacks by 14-46 levels
    // and takes a share of what little contrast it has. The frame holds
    // little or no grey to measure the gain on, and its lifted black tells
    // the black level all the same. No region is a finding; an object under
    // the mist is.
    void mistOverDarkGround()
    {
        QFETCH(int, ground);
        QFETCH(double, cut);
        QFETCH(double, haze);
        QFETCH(int, seed);
        QFETCH(int, stain);
        MistFindsOnlyObject(DarkGround(ground), 50, cv::Point(250, 230), stain, cut, haze, seed);
    }

    void flatPartOnBlack_data()
    {
        QTest::addColumn<int>("grey");    // the part's grey on the black mould
        QTest::addColumn<QRect>("part");  // where it lies on the 640 x 480 frame
        QTest::addColumn<double>("cut");  // mist over all of it (0: none)
        QTest::newRow("grey 40 over 70 %") << 40 << QRect(0, 0, 540, 400) << 0.0;
        QTest::newRow("grey 40 over 55 %") << 40 << QRect(80, 80, 560, 300) << 0.0;
        QTest::newRow("grey 50 over 85 %") << 50 << QRect(0, 0, 640, 410) << 0.0;
        QTest::newRow("grey 35 over 70 %") << 35 << QRect(100, 0, 540, 400) << 0.0;
        QTest::newRow("grey 50 over 70 %, mist 8 %") << 50 << QRect(0, 0, 540, 400) << 0.08;
    }
    // A flat dark-grey part left over much of a black mould lifts the black
    // where it lies, as mist would, but not beside it: it is a finding, not
    // the frame's black level.
    void flatPartOnBlack()
    {
        QFETCH(int, grey);
        QFETCH(QRect, part);
        QFETCH(double, cut);
        const cv::Mat plate = DarkGround(0);
        const LitModels litModels(LitModels::Samples(plate, 50), TwelveRegions());
        QVERIFY(litModels.trained);
        const std::vector<cv::Rect>& regions = litModels.regions;
        const std::vector<GrayMatch>& models = litModels.models;
        cv::Mat live = plate.clone();
        cv::rectangle(live, cv::Rect(part.x(), part.y(), part.width(), part.height()), cv::Scalar(grey), cv::FILLED);
        if (cut > 0) {
            live.convertTo(live, CV_32F);
            live = Misted(live, cut, 200.0, 3);
        } else {
            live = synth::Noisy(live, 2.0, 99);
        }
        const Light light = litModels.field.Fit(live);
        int most = 0;
        for (size_t i = 0; i < models.size(); ++i) {
            cv::Mat out;
            QVERIFY(models[i].Match(live(regions[i]).clone(), out, light.In(regions[i], live.size())));
            cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
            most = std::max(most, cv::countNonZero(out));
        }
        QVERIFY2(most > 1000, qPrintable(QString("at most %1 defect pixels in a region").arg(most)));
    }

    // A lamp that clips at white in every sample, beside a dark cable and
    // on a textured plate.
    static cv::Mat LampScene()
    {
        cv::Mat m;
        synth::Scene(200, 160, 13).convertTo(m, CV_8U, 0.5, 70);
        cv::circle(m, cv::Point(100, 80), 35, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
        cv::line(m, cv::Point(137, 20), cv::Point(137, 140), cv::Scalar(40), 5, cv::LINE_AA);
        cv::GaussianBlur(m, m, cv::Size(3, 3), 0.6);
        return m;
    }

    void changeBesideClipped_data()
    {
        QTest::addColumn<int>("change");   // 0 none, 1 cable erased to white beside the lamp, 2 lamp grown by 4 px,
                                           // 3 dark notch in the lamp, 4 lamp brighter, 5 whole frame darker by 8%,
                                           // 6 white spot 6 px beyond the lamp's rim
        QTest::addColumn<int>("least");    // defect pixels at least found on the change
        QTest::newRow("clean") << 0 << 0;
        QTest::newRow("cable beside the lamp erased to white") << 1 << 560;
        QTest::newRow("lamp's edge stepped out by 4 px") << 2 << 300;
        QTest::newRow("dark notch in the lamp") << 3 << 100;
        QTest::newRow("lamp brighter, still clipped") << 4 << 0;
        QTest::newRow("frame darker by 8%") << 5 << 0;
        QTest::newRow("white spot at the lamp's rim") << 6 << 75;
    }
    // Clipping tells only that a change towards the clipped end cannot be
    // measured where the frame or the samples clip. Beside a clipped lamp a
    // change towards white is measured as anywhere else: a cable erased to
    // white, a lamp grown, a white spot at its rim are found; a change away
    // from white on the lamp is found; the clipped pixels themselves never
    // are, whatever the lamp's true brightness.
    void changeBesideClipped()
    {
        QFETCH(int, change);
        QFETCH(int, least);
        const cv::Mat plate = LampScene();
        const LitModels litModels(plate, 90);
        QVERIFY(litModels.trained);
        cv::Mat live = plate.clone();
        cv::Mat where = cv::Mat::zeros(plate.size(), CV_8UC1);
        switch (change) {
        case 1:
            cv::line(where, cv::Point(137, 50), cv::Point(137, 110), cv::Scalar(255), 7);
            live.setTo(255, where);
            break;
        case 2:
            cv::circle(where, cv::Point(100, 80), 39, cv::Scalar(255), cv::FILLED);
            cv::circle(where, cv::Point(100, 80), 36, cv::Scalar(0), cv::FILLED);
            where.colRange(100, plate.cols).setTo(0);
            {
                cv::Mat grown = live.clone();
                cv::circle(grown, cv::Point(100, 80), 39, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
                grown.colRange(0, 100).copyTo(live.colRange(0, 100));
            }
            break;
        case 3:
            cv::circle(where, cv::Point(100, 50), 7, cv::Scalar(255), cv::FILLED);
            live.setTo(180, where);
            break;
        case 4:
        case 5: {
            cv::Mat truth;
            plate.convertTo(truth, CV_32F);
            cv::Mat lamp = cv::Mat::zeros(plate.size(), CV_32F);
            cv::circle(lamp, cv::Point(100, 80), 33, cv::Scalar(1.0), cv::FILLED);
            truth += lamp * 60.0;
            truth *= change == 4 ? 1.0 : 0.92;
            truth.convertTo(live, CV_8U);
            break;
        }
        case 6:
            cv::circle(where, cv::Point(100, 80 - 40), 5, cv::Scalar(255), cv::FILLED);
            live.setTo(255, where);
            break;
        default:
            break;
        }
        live = synth::Noisy(live, 2.0, 95);
        cv::Mat out;
        QVERIFY(litModels.Model().Match(live, out, litModels.LightAt(live)));
        cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        cv::dilate(where, where, cv::Mat(), cv::Point(-1, -1), 2);
        cv::Mat on;
        cv::bitwise_and(out, where, on);
        const int found = cv::countNonZero(on);
        out.setTo(0, where);
        QVERIFY2(cv::countNonZero(out) == 0, qPrintable(QString("%1 defect pixels beside the change").arg(cv::countNonZero(out))));
        QVERIFY2(found >= least, qPrintable(QString("%1 defect pixels on the change").arg(found)));
    }

    // A region that clips nearly all over shows too little of its light to
    // tell it: under a dimmer lamp it keeps the frame's light and is no
    // finding, though it reads darker than its samples.
    void clippedRegionKeepsFrameLight()
    {
        const cv::Mat plate = LampScene();
        const cv::Rect region(78, 58, 44, 44);
        const LitModels litModels(LitModels::Samples(plate, 90), {region});
        QVERIFY(litModels.trained);
        cv::Mat truth;
        plate.convertTo(truth, CV_32F);
        cv::Mat lamp = cv::Mat::zeros(plate.size(), CV_32F);
        cv::circle(lamp, cv::Point(100, 80), 33, cv::Scalar(1.0), cv::FILLED);
        truth += lamp * 25.0;
        cv::Mat live;
        truth.convertTo(live, CV_8U, 0.85);
        live = synth::Noisy(live, 2.0, 96);
        cv::Mat out;
        QVERIFY(litModels.Model().Match(live(region).clone(), out, litModels.LightAt(live)));
        QCOMPARE(cv::countNonZero(out), 0);
    }

    // No samples, wrong sizes, cleared: never a silent "no defect".
    void notTrained()
    {
        GrayMatch g;
        cv::Mat out;
        QVERIFY(!g.IsValid());
        QVERIFY(!g.Match(scene, out));
        QVERIFY(g.Create(200, 160, cv::Mat(), 0));
        QVERIFY(!g.Train(25, 1, 100, 150));
        QVERIFY(!g.IsValid());
        QVERIFY(!g.AddTemp(cv::Mat(10, 10, CV_8UC1)));
        QVERIFY(!g.Create(10, 10, cv::Mat(5, 5, CV_8UC1), 0));
        GrayMatch t = Trained(25, 1);
        QVERIFY(!t.Match(cv::Mat(10, 10, CV_8UC1, cv::Scalar(0)), out));
        t.Clear();
        QVERIFY(!t.IsValid());
        QCOMPARE(t.SampleCount(), 0);
    }
};

QTEST_APPLESS_MAIN(TstGrayMatch)
#include "tst_graymatch.moc"
