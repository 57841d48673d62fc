#include "imagemove.h"
#include "surf.h"
#include "synthscene.h"

#include <QtTest>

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
