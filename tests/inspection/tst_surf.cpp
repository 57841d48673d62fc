#include "conversions.h"
#include "imagemove.h"
#include "surf.h"
#include "synthscene.h"

#include <QtTest>

#include <opencv2/imgcodecs.hpp>

namespace {

// A colour camera's view in its bytes' order (byte 0 first): grey steel on the
// left (bytes equal but for a faint tint: its hue is noise), a bronze surface
// top right, and bottom right a surface whose hue lies at the wrap of the hue
// circle (byte 0 strongest, bytes 1 and 2 equal: hue 0, noise takes it to 254
// and 1).
cv::Mat ColourScene()
{
    const cv::Mat grey = synth::Scene(200, 160, 17);
    cv::Mat img(160, 200, CV_8UC3);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x) {
            const double g = 40 + 0.7 * grey.at<uchar>(y, x);
            cv::Vec3d c(g + 2, g, g);
            if (x >= 100 && y < 80)
                c = cv::Vec3d(0.55 * g, 0.85 * g, 1.25 * g);
            else if (x >= 100)
                c = cv::Vec3d(1.3 * g, 0.8 * g, 0.8 * g);
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(c[0]), cv::saturate_cast<uchar>(c[1]),
                                                cv::saturate_cast<uchar>(c[2]));
        }
    return img;
}

cv::Mat Hue(const cv::Mat& bytes3)
{
    cv::Mat rgba, hue(bytes3.size(), CV_8UC1);
    cv::cvtColor(bytes3, rgba, cv::COLOR_BGR2BGRA);
    RGBA2Hue(hue.data, reinterpret_cast<const int*>(rgba.data), rgba.cols, rgba.rows);
    return hue;
}

// A uniformly coloured disc of bytes (b0, b1, b2).
void PutObject(cv::Mat& img, cv::Point at, int radius, cv::Vec3b colour)
{
    cv::Mat m = cv::Mat::zeros(img.size(), CV_8UC1);
    cv::circle(m, at, radius, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    img.setTo(cv::Scalar(colour[0], colour[1], colour[2]), m);
}

} // namespace

// The similarity model scores how much a region looks like its good samples on
// the 0..100 scale of the region's minimum score.
class TstSurf : public QObject {
    Q_OBJECT
    const cv::Mat scene = synth::Scene(160, 120, 5);

    SURF Trained(const cv::Mat& sample, const cv::Mat& mask = cv::Mat())
    {
        SURF s;
        s.Create(sample.cols, sample.rows, mask);
        s.AddTemp(sample.clone(), 1, 50, 60);
        s.Train(0, 0, 0, 0);
        return s;
    }

private slots:
    void scores_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::newRow("same") << 0 << 99.9 << 100.0;
        QTest::newRow("noisy") << 1 << 90.0 << 100.0;
        QTest::newRow("one pixel off") << 2 << 95.0 << 100.0;
        QTest::newRow("brighter") << 3 << 99.0 << 100.0;
        QTest::newRow("unrelated") << 4 << 0.0 << 40.0;
        QTest::newRow("flat grey") << 5 << 0.0 << 0.0;
    }
    void scores()
    {
        QFETCH(int, kind);
        QFETCH(double, lo);
        QFETCH(double, hi);
        const SURF s = Trained(scene);
        QVERIFY(s.IsValid());
        cv::Mat part;
        switch (kind) {
        case 0: part = scene.clone(); break;
        case 1: part = synth::Noisy(scene, 4.0, 3); break;
        case 2: MoveImage(scene, part, 1, -1); break;
        case 3: scene.convertTo(part, CV_8U, 1.0, 20); break;
        case 4: part = synth::Scene(160, 120, 999); break;
        default: part = cv::Mat(120, 160, CV_8UC1, cv::Scalar(128));
        }
        cv::Mat out;
        const float score = s.Match(part, out);
        QVERIFY2(score >= lo && score <= hi, qPrintable(QString::number(score)));
        QCOMPARE(out.size(), part.size());
        QCOMPARE(out.type(), CV_8UC1);
    }

    // A part left behind lowers the score and shows up in the findings.
    void foreignObject()
    {
        const SURF s = Trained(scene);
        cv::Mat part = scene.clone();
        cv::circle(part, cv::Point(80, 60), 25, cv::Scalar(255), cv::FILLED);
        cv::Mat out;
        const float score = s.Match(part, out);
        QVERIFY2(score < 90, qPrintable(QString::number(score)));
        QVERIFY(cv::countNonZero(out) > 0);
        cv::Mat outside = out.clone();
        cv::circle(outside, cv::Point(80, 60), 27, cv::Scalar(0), cv::FILLED);
        QCOMPARE(cv::countNonZero(outside), 0);
    }

    // A flat surface is judged by its grey level.
    void flatSample()
    {
        const cv::Mat plate(80, 80, CV_8UC1, cv::Scalar(90));
        const SURF s = Trained(plate);
        cv::Mat out;
        cv::Mat part = synth::Noisy(plate, 2.0, 1);
        QVERIFY(s.Match(part, out) > 90);
        part = plate.clone();
        part(cv::Rect(10, 10, 40, 40)).setTo(220);
        QVERIFY(s.Match(part, out) < 30);
        QVERIFY(cv::countNonZero(out) > 1000);
    }

    // The best of several samples counts.
    void bestSample()
    {
        SURF s;
        s.Create(160, 120, cv::Mat());
        s.AddTemp(synth::Scene(160, 120, 31), 1, 50, 60);
        s.AddTemp(scene.clone(), 1, 50, 60);
        QVERIFY(s.Train(0, 0, 0, 0));
        cv::Mat out, part = scene.clone();
        QVERIFY(s.Match(part, out) > 99.9f);
        QCOMPARE(cv::countNonZero(out), 0);
    }

    // A colour camera judging hue: good frames stay at or above the least
    // score whatever the grey steel's hue noise does; coloured objects are
    // found on grey steel and on coloured surfaces, also across the wrap of the
    // hue circle.
    void hueFrames_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("good");
        QTest::newRow("same") << "none" << true;
        QTest::newRow("darker 15%") << "gain 0.85" << true;
        QTest::newRow("brighter 15%") << "gain 1.15" << true;
        QTest::newRow("noise sigma 8") << "noise 8" << true;
        QTest::newRow("blur 1.5") << "blur 1.5" << true;
        QTest::newRow("blur 2.5") << "blur 2.5" << true;
        QTest::newRow("jpeg 50") << "jpeg 50" << true;
        QTest::newRow("shifted 3 px") << "shift 3" << true;
        QTest::newRow("shifted 12 px") << "shift 12" << true;
        QTest::newRow("red object on grey steel") << "object 40 70 0 0 150" << false;
        QTest::newRow("faint orange object on grey steel") << "object 40 70 100 112 125" << false;
        QTest::newRow("green object on bronze") << "object 150 40 60 150 60" << false;
        QTest::newRow("purple object on the hue wrap") << "object 150 120 150 60 150" << false;
        QTest::newRow("orange object on the hue wrap") << "object 150 120 150 150 60" << false;
    }
    void hueFrames()
    {
        QFETCH(QString, change);
        QFETCH(bool, good);
        const cv::Mat clean = ColourScene();
        SURF s;
        QVERIFY(s.Create(clean.cols, clean.rows, cv::Mat(), true));
        for (int k = 0; k < 3; ++k)
            QVERIFY(s.AddTemp(Hue(synth::Noisy(clean, 2.0, 100 + k)), 1, 50, 80));
        QVERIFY(s.Train(0, 0, 0, 0));

        const QStringList w = change.split(' ');
        const double a = w.value(1).toDouble();
        cv::Mat frame = clean.clone();
        cv::Rect object;
        if (w[0] == "object") {
            const cv::Point at(w[1].toInt(), w[2].toInt());
            PutObject(frame, at, 8, cv::Vec3b(uchar(w[3].toInt()), uchar(w[4].toInt()), uchar(w[5].toInt())));
            object = cv::Rect(at - cv::Point(12, 12), cv::Size(25, 25));   // the disc and the smoothing's reach
        } else if (w[0] == "gain") {
            frame.convertTo(frame, -1, a);
        } else if (w[0] == "shift") {
            const cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, a, 0, 1, -a);
            cv::warpAffine(frame, frame, move, frame.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        }
        frame = synth::Noisy(frame, w[0] == "noise" ? a : 2.0, 7);
        if (w[0] == "blur")
            cv::GaussianBlur(frame, frame, cv::Size(), a);
        if (w[0] == "jpeg") {
            std::vector<uchar> bytes;
            cv::imencode(".jpg", frame, bytes, {cv::IMWRITE_JPEG_QUALITY, int(a)});
            frame = cv::imdecode(bytes, cv::IMREAD_COLOR);
        }
        cv::Mat part = Hue(frame), out;
        const float score = s.Match(part, out);
        QCOMPARE(out.size(), part.size());
        QCOMPARE(out.type(), CV_8UC1);
        if (good) {
            QVERIFY2(score >= 80, qPrintable(QString::number(score)));
            return;
        }
        QVERIFY2(score < 80, qPrintable(QString::number(score)));
        // Most of the disc's ~200 px, and nothing elsewhere.
        const int inside = cv::countNonZero(out(object));
        QVERIFY2(inside >= 80, qPrintable(QString::number(inside)));
        cv::Mat outside = out.clone();
        outside(object).setTo(0);
        QCOMPARE(cv::countNonZero(outside), 0);
    }

    // Not trained or a wrong part: score 0 and no findings.
    void notTrained()
    {
        SURF s;
        cv::Mat out, part = scene.clone();
        QCOMPARE(s.Match(part, out), 0.f);
        QVERIFY(s.Create(160, 120, cv::Mat()));
        QVERIFY(!s.Train(0, 0, 0, 0));
        QVERIFY(!s.IsValid());
        const SURF t = Trained(scene);
        cv::Mat small(10, 10, CV_8UC1, cv::Scalar(0));
        QCOMPARE(t.Match(small, out), 0.f);
        QCOMPARE(cv::countNonZero(out), 0);
        SURF empty;
        QVERIFY(empty.Create(20, 20, cv::Mat()) && empty.AddTemp(cv::Mat(20, 20, CV_8UC1, cv::Scalar(1)), 1, 50, 5));
        QVERIFY(!Trained(scene, cv::Mat::zeros(120, 160, CV_8UC1)).IsValid());
    }
};

QTEST_APPLESS_MAIN(TstSurf)
#include "tst_surf.moc"
