#include "findshape.h"
#include "imagemove.h"
#include "synthscene.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

// The positioning model must bring a moved or turned frame back onto its
// template, and must not "find" a pattern where there is none.
class TstFindShape : public QObject {
    Q_OBJECT
    cv::Mat templ = synth::Scene(1280, 1024, 7);
    const cv::Rect window{420, 330, 360, 300};
    cv::Point ref() const { return {window.x + window.width / 2, window.y + window.height / 2}; }

    FindShape Model(int angle, int minScore, cv::Mat mask = cv::Mat()) const
    {
        FindShape f;
        if (mask.empty())
            mask = cv::Mat(window.size(), CV_8UC1, cv::Scalar(255));
        f.CreateShape(templ(window), 0.0, 0, angle, ref().x, ref().y, false, 255, mask, minScore, 0);
        return f;
    }

private slots:
    void shift_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("12,-7") << 12 << -7;
        QTest::newRow("-40,25") << -40 << 25;
        QTest::newRow("odd 3,5") << 3 << 5;
        QTest::newRow("far 150,-120") << 150 << -120;
    }
    // A frame moved by (dx, dy): Find reports the move, and moving back gives
    // the template except for the uncovered strips.
    void shift()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        const FindShape f = Model(0, 60);
        QVERIFY(f.IsValid());
        cv::Mat live;
        MoveImage(templ, live, dx, dy);
        int x = 0, y = 0;
        double score = 0, angle = 99;
        QVERIFY(f.Find(live, 0, &x, &y, &score, &angle));
        QCOMPARE(x, -dx);
        QCOMPARE(y, -dy);
        QCOMPARE(angle, 0.0);
        QVERIFY2(score > 95, qPrintable(QString::number(score)));

        cv::Mat back;
        MoveImage(live, back, x, y);
        const cv::Rect kept = cv::Rect(0, 0, templ.cols, templ.rows)
            & cv::Rect(std::max(0, dx) + std::max(0, -dx), std::max(0, dy) + std::max(0, -dy),
                       templ.cols - 2 * std::abs(dx), templ.rows - 2 * std::abs(dy));
        QCOMPARE(cv::norm(back(kept), templ(kept), cv::NORM_INF), 0.0);
    }

    // A search rectangle that starts inside the frame: positions are counted in
    // the search image, so the caller subtracts its corner.
    void searchWindowOffset()
    {
        const FindShape f = Model(0, 60);
        cv::Mat live;
        MoveImage(templ, live, 9, -4);
        const cv::Rect search(300, 200, 700, 600);
        cv::Mat part = live(search).clone();
        int x = 0, y = 0;
        QVERIFY(f.Find(part, 0, &x, &y, nullptr, nullptr));
        QCOMPARE(x - search.x, -9);
        QCOMPARE(y - search.y, 4);
    }

    void rotation_data()
    {
        QTest::addColumn<double>("theta");
        QTest::addColumn<int>("range");
        QTest::newRow("6 deg in 10") << 6.0 << 10;
        QTest::newRow("-8.5 deg in 10") << -8.5 << 10;
        QTest::newRow("25 deg in 30") << 25.0 << 30;
    }
    // A frame turned about the pattern and moved: the reported angle undoes the
    // turn and the corrected frame matches the template inside the window.
    void rotation()
    {
        QFETCH(double, theta);
        QFETCH(int, range);
        const FindShape f = Model(range, 60);
        QVERIFY(f.IsValid());
        const cv::Mat live = synth::Turned(templ, ref(), theta, cv::Point2f(5, -3));
        int x = 0, y = 0;
        double score = 0, angle = 0;
        QVERIFY(f.Find(const_cast<cv::Mat&>(live), 0, &x, &y, &score, &angle));
        QVERIFY2(std::abs(angle + theta) < 0.3, qPrintable(QString("angle %1").arg(angle)));
        cv::Mat fixed;
        TransformImage(live, fixed, cv::Point(x, y), ref(), angle);
        cv::Mat diff;
        cv::absdiff(fixed(window), templ(window), diff);
        const double residual = cv::mean(diff)[0];
        QVERIFY2(residual < 3.0, qPrintable(QString("residual %1, score %2").arg(residual).arg(score)));
    }

    void roundPattern_data()
    {
        QTest::addColumn<QPoint>("shift");
        QTest::addColumn<double>("gain");   // flicker of the lamp
        QTest::newRow("3 px right") << QPoint(3, 0) << 1.0;
        QTest::newRow("3 px up, dimmer") << QPoint(0, -3) << 0.93;
        QTest::newRow("3,2 px, brighter") << QPoint(3, 2) << 1.07;
        QTest::newRow("-2,3 px, dimmer") << QPoint(-2, 3) << 0.95;
        QTest::newRow("still, brighter") << QPoint(0, 0) << 1.05;
    }
    // A round pattern - a turned part, a boss - looks alike under every turn
    // along its rim, where its strongest edges lie. Moved a little under a
    // flickering lamp, it must come back moved, not turned: the whole
    // pattern tells the turn that the rim cannot.
    void roundPattern()
    {
        QFETCH(QPoint, shift);
        QFETCH(double, gain);
        cv::Mat scene;
        synth::Scene(640, 480, 21).convertTo(scene, CV_8U, 0.15, 90);
        const cv::Point centre(320, 240);
        cv::circle(scene, centre, 130, cv::Scalar(225), cv::FILLED, cv::LINE_AA);
        cv::circle(scene, centre, 110, cv::Scalar(60), 6, cv::LINE_AA);
        cv::Mat face;
        synth::Scene(640, 480, 22).convertTo(face, CV_8U, 0.12, 195);
        cv::Mat disc = cv::Mat::zeros(scene.size(), CV_8UC1);
        cv::circle(disc, centre, 100, cv::Scalar(255), cv::FILLED);
        face.copyTo(scene, disc);
        cv::GaussianBlur(scene, scene, cv::Size(3, 3), 0.8);
        const cv::Rect box(centre.x - 150, centre.y - 150, 300, 300);
        FindShape f;
        QVERIFY(f.CreateShape(scene(box), 0.0, 0, 10, centre.x, centre.y, false, 255,
                              cv::Mat(box.size(), CV_8UC1, cv::Scalar(255)), 10, 0));
        cv::Mat live;
        MoveImage(scene, live, shift.x(), shift.y());
        live.convertTo(live, CV_8U, gain);
        live = synth::Noisy(live, 3.0, 55);
        const cv::Rect search(box.x - 20, box.y - 20, box.width + 40, box.height + 40);
        cv::Mat part = live(search).clone();
        int x = 0, y = 0;
        double score = 0, angle = 99;
        QVERIFY(f.Find(part, 0, &x, &y, &score, &angle));
        QVERIFY2(std::abs(angle) < 0.15, qPrintable(QString("turned by %1 degrees").arg(angle)));
        QCOMPARE(x - search.x, -shift.x());
        QCOMPARE(y - search.y, -shift.y());
    }

    // A circular model: only the pixels under the mask count.
    void maskedModel()
    {
        cv::Mat mask = cv::Mat::zeros(window.size(), CV_8UC1);
        cv::circle(mask, cv::Point(window.width / 2, window.height / 2), 120, cv::Scalar(255), cv::FILLED);
        FindShape f = Model(0, 60, mask);
        QVERIFY(f.IsValid());
        cv::Mat live;
        MoveImage(templ, live, -17, 11);
        // Outside the circle the live frame is scrambled: the match must not care.
        cv::Mat scrambled = synth::Scene(1280, 1024, 99);
        cv::Mat circleInFrame = cv::Mat::zeros(live.size(), CV_8UC1);
        cv::circle(circleInFrame, ref() + cv::Point(-17, 11), 120, cv::Scalar(255), cv::FILLED);
        live.copyTo(scrambled, circleInFrame);
        int x = 0, y = 0;
        double score = 0;
        QVERIFY(f.Find(scrambled, 0, &x, &y, &score, nullptr));
        QCOMPARE(x, 17);
        QCOMPARE(y, -11);
    }

    // Nothing to find: a flat model is refused, and neither a flat frame nor an
    // unrelated scene reaches a meaningful score.
    void noFalseMatch()
    {
        FindShape flat;
        const cv::Mat blank(300, 300, CV_8UC1, cv::Scalar(128));
        QVERIFY(!flat.CreateShape(blank, 0.0, 0, 0, 150, 150, false, 255, cv::Mat(), 5, 0));
        QVERIFY(!flat.IsValid());
        cv::Mat frame(1024, 1280, CV_8UC1, cv::Scalar(128));
        QVERIFY(!flat.Find(frame, 0, nullptr, nullptr, nullptr, nullptr));

        const FindShape f = Model(0, 60);
        double score = -1;
        QVERIFY(!f.Find(frame, 0, nullptr, nullptr, &score, nullptr));
        QCOMPARE(score, 0.0);
        cv::Mat other = synth::Scene(1280, 1024, 12345);
        QVERIFY(!f.Find(other, 0, nullptr, nullptr, &score, nullptr));
        // Large blobs of an unrelated plate can line up by chance; they must stay
        // well below the true pattern's score of nearly 100.
        QVERIFY2(score < 55, qPrintable(QString::number(score)));
    }

    // Inputs Find cannot use leave the outputs alone and return false.
    void unusableSearch()
    {
        const FindShape f = Model(10, 5);
        int x = 42;
        cv::Mat empty;
        QVERIFY(!f.Find(empty, 0, &x, nullptr, nullptr, nullptr));
        cv::Mat small = templ(cv::Rect(0, 0, window.width - 1, window.height)).clone();
        QVERIFY(!f.Find(small, 0, &x, nullptr, nullptr, nullptr));
        cv::Mat colour(1024, 1280, CV_8UC3, cv::Scalar(1, 2, 3));
        QVERIFY(!f.Find(colour, 0, &x, nullptr, nullptr, nullptr));
        QCOMPARE(x, 42);
        FindShape none;
        QVERIFY(!none.IsValid());
        QVERIFY(!none.Find(templ, 0, &x, nullptr, nullptr, nullptr));
        QVERIFY(!none.CreateShape(cv::Mat(10, 10, CV_8UC3), 0, 0, 0, 0, 0, false, 255, cv::Mat(), 5, 0));
    }

    // A plate of a regular grid: a period of px_ x py_ pixels, the grid's
    // phase moved by (dx, dy), with sensor noise of its own.
    static cv::Mat Grid(cv::Size size, int px, int py, double dx, double dy, uint64_t seed)
    {
        cv::Mat plate(size, CV_8UC1);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                plate.at<uchar>(y, x) = cv::saturate_cast<uchar>(128 + 50 * std::sin(2 * CV_PI * (x - dx) / px)
                                                                 + 40 * std::sin(2 * CV_PI * (y - dy) / py));
        return synth::Noisy(plate, 2.0, seed);
    }

    void periodicPlate_data()
    {
        QTest::addColumn<QPoint>("shift");
        QTest::addColumn<int>("range");
        for (int range : {0, 5}) {
            const QString r = range ? QString(", rotation search %1").arg(range) : QString();
            QTest::newRow(qPrintable("in place" + r)) << QPoint(0, 0) << range;
            QTest::newRow(qPrintable("5,-4" + r)) << QPoint(5, -4) << range;
            QTest::newRow(qPrintable("-9,11" + r)) << QPoint(-9, 11) << range;
            QTest::newRow(qPrintable("-10,12, under half a period" + r)) << QPoint(-10, 12) << range;
        }
    }
    // On a regular grid every place a period away scores as well as the
    // true one: told where the pattern lies unmoved, Find takes the least
    // move, whatever chance favours among the others.
    void periodicPlate()
    {
        QFETCH(QPoint, shift);
        QFETCH(int, range);
        const cv::Size size(800, 640);
        const cv::Rect model(240, 200, 320, 240);
        const cv::Point centre(model.x + model.width / 2, model.y + model.height / 2);
        const cv::Mat plate = Grid(size, 24, 30, 0, 0, 1);
        FindShape f;
        QVERIFY(f.CreateShape(plate(model), 0.0, 0, range, centre.x, centre.y, false, 255, cv::Mat(), 20, 0));
        const cv::Rect search(model.x - 80, model.y - 80, model.width + 160, model.height + 160);
        cv::Mat part = Grid(size, 24, 30, shift.x(), shift.y(), 2)(search).clone();
        int x = 0, y = 0;
        double score = 0, angle = 99;
        QVERIFY(f.Find(part, 0, &x, &y, &score, &angle, search.tl()));
        QCOMPARE(x - search.x, -shift.x());
        QCOMPARE(y - search.y, -shift.y());
        QVERIFY2(std::abs(angle) < 0.5, qPrintable(QString("angle %1").arg(angle)));
    }

    void cutPose_data()
    {
        QTest::addColumn<double>("theta");
        QTest::addColumn<double>("cut");   // share of the window beyond the search image's left edge
        QTest::addColumn<bool>("scored");
        for (const double theta : {0.0, 6.0}) {
            const QString t = QString(", turned %1").arg(theta);
            QTest::newRow(qPrintable("whole" + t)) << theta << 0.0 << true;
            QTest::newRow(qPrintable("a third cut off" + t)) << theta << 0.33 << true;
            QTest::newRow(qPrintable("two thirds cut off" + t)) << theta << 0.67 << false;
        }
    }
    // A pose whose samples reach past the search image is scored on the
    // samples inside it, alike turned or not, and not at all where fewer
    // than half are inside.
    void cutPose()
    {
        QFETCH(double, theta);
        QFETCH(double, cut);
        QFETCH(bool, scored);
        const FindShape f = Model(10, 60);
        cv::Mat live = synth::Turned(templ, ref(), theta, cv::Point2f(5, -3));
        int x = 0, y = 0;
        double angle = 0;
        QVERIFY(f.Find(live, 0, &x, &y, nullptr, &angle));
        const int left = window.x + int(cut * window.width);
        const cv::Mat part = live(cv::Rect(left, 0, live.cols - left, live.rows)).clone();
        for (const double score : {f.ScoreAt(part, x + left, y, angle), f.WholeScoreAt(part, x + left, y, angle)}) {
            if (scored)
                QVERIFY2(score > 95, qPrintable(QString::number(score)));
            else
                QCOMPARE(score, -1.0);
        }
    }

    // Same input, same answer, including with a rotation search.
    void deterministic()
    {
        const FindShape f = Model(10, 10);
        const cv::Mat live = synth::Turned(templ, ref(), 3.3, cv::Point2f(-6, 4));
        int x1, y1, x2, y2;
        double s1, s2, a1, a2;
        cv::Mat l1 = live.clone(), l2 = live.clone();
        f.Find(l1, 0, &x1, &y1, &s1, &a1);
        f.Find(l2, 0, &x2, &y2, &s2, &a2);
        QCOMPARE(x1, x2);
        QCOMPARE(y1, y2);
        QCOMPARE(s1, s2);
        QCOMPARE(a1, a2);
    }
};

QTEST_APPLESS_MAIN(TstFindShape)
#include "tst_findshape.moc"
