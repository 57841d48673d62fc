/*
 * Checks the simulator's option pieces one by one: Schedule windows parsed from
 * "start+length/every" texts, a Clock restarted at a wall-clock time, parseEntries splitting
 * camera lists, ImageSource rendering pattern, mould, noisy, solid and folder pictures, and
 * ThermalField values, statistics and YV12 output. Each slot builds its own objects, and no state
 * passes between them.
 */
#include "simoptions.h"
#include "simscene.h"
#include "simthermal.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <vector>

// The configuration texts and the pictures the camera stand-ins build from them.
class TstSimOptions : public QObject {
    Q_OBJECT

private slots:
    void schedule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("active");
        // An empty text parses but is never active; "10+5" is active on [10, 15) once, and
        // "10+5/30" repeats every 30 s, so 41 falls in [40, 45) and 36 falls between windows.
        QTest::newRow("empty never") << "" << true << 5.0 << false;
        QTest::newRow("before") << "10+5" << true << 9.9 << false;
        QTest::newRow("start") << "10+5" << true << 10.0 << true;
        QTest::newRow("end excluded") << "10+5" << true << 15.0 << false;
        QTest::newRow("once only") << "10+5" << true << 40.0 << false;
        QTest::newRow("repeats") << "10+5/30" << true << 41.0 << true;
        QTest::newRow("between repeats") << "10+5/30" << true << 36.0 << false;
        // A missing length, a repeat shorter than the length, or a negative start is refused, and
        // the schedule stays inactive.
        QTest::newRow("no length") << "10" << false << 10.0 << false;
        QTest::newRow("every shorter than length") << "1+5/4" << false << 2.0 << false;
        QTest::newRow("negative") << "-1+5" << false << 2.0 << false;
    }
    void schedule()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, t);
        QFETCH(bool, active);
        sim::Schedule s;
        QCOMPARE(s.parse(text.toStdString()), valid);
        QCOMPARE(s.active(t), active);
    }

    // A clock started at a wall-clock time of the past reads the seconds
    // since then (a test places its faults on its own time line this way).
    void clockFromEpoch()
    {
        const long long now = QDateTime::currentMSecsSinceEpoch();
        sim::Clock clock;
        clock.restartAt(now - 5000);
        // The upper bound of 60 s leaves room for a slow run; on failure the value read is
        // printed.
        QVERIFY2(clock.seconds() >= 5.0 && clock.seconds() < 60.0, qPrintable(QString::number(clock.seconds())));
        clock.restartAt(now + 5000);
        // A start in the future reads as negative seconds.
        QVERIFY(clock.seconds() < -4.0);
    }

    void entries()
    {
        // Entries are separated by ';' and items by ','; surrounding spaces are trimmed, the blank
        // entry between "; ;" is dropped, and a repeated key keeps every value.
        const auto e = sim::parseEntries(" SN1, size=640x480 ,hot=0:0:1:1:50, hot=0:0:.5:.5:90; ;SN2");
        QCOMPARE(int(e.size()), 2);
        QCOMPARE(QString::fromStdString(e[0].head), QString("SN1"));
        int w = 0, h = 0;
        QVERIFY(e[0].pair("size", 'x', w, h));
        QCOMPARE(w, 640);
        QCOMPARE(h, 480);
        QCOMPARE(int(e[0].all("hot").size()), 2);
        QVERIFY(!e[1].pair("size", 'x', w, h));
        // A missing number gives the default passed in.
        QCOMPARE(e[1].number("fps", 7), 7.0);
    }

    // Pattern pixels carry their position and the frame number, so a driver
    // that mixes up bytes or rows is caught.
    void pattern()
    {
        sim::ImageSource src;
        QVERIFY(src.configure("pattern", 300, 4));
        std::vector<unsigned char> bgr(300 * 4 * 3), grey(300 * 4);
        // The arguments are the frame number, the time in seconds, the bytes per pixel and the
        // output buffer.
        src.render(7, 0, 3, bgr.data());
        src.render(7, 0, 1, grey.data());
        const int x = 299, y = 3;
        // For x=299 and y=3 the three bytes are 299&255=43, the row 3 and the frame number 7; the
        // grey pixel is (299+3+7)&255=53.
        QCOMPARE(int(bgr[(y * 300 + x) * 3]), x & 255);
        QCOMPARE(int(bgr[(y * 300 + x) * 3 + 1]), y);
        QCOMPARE(int(bgr[(y * 300 + x) * 3 + 2]), 7);
        QCOMPARE(int(grey[y * 300 + x]), (x + y + 7) & 255);
    }

    // The mould scene changes where the part is left behind, and only while
    // the defect is shown.
    void mouldDefect()
    {
        sim::ImageSource src;
        QVERIFY(src.configure("mould", 320, 240));
        sim::Schedule s;
        QVERIFY(s.parse("2+1"));
        src.setDefectSchedule(s);
        std::vector<unsigned char> clean(320 * 240), during(320 * 240), after(320 * 240);
        // With schedule 2+1 the defect shows on [2, 3): at 0.5 it is not yet shown, at 2.5 it is,
        // and at 3.5 it has ended.
        src.render(0, 0.5, 1, clean.data());
        src.render(1, 2.5, 1, during.data());
        src.render(2, 3.5, 1, after.data());
        QVERIFY(clean != during);
        QVERIFY(clean == after);
        // Forcing the defect shows it at 0.5 too, outside its window.
        src.forceDefect(1);
        src.render(3, 0.5, 1, after.data());
        QVERIFY(after == during);
    }

    // Sensor noise is off unless asked for; asked for, each frame carries
    // its own noise of about the given strength around the exact picture.
    void sensorNoise()
    {
        sim::ImageSource src;
        QVERIFY(src.configure("solid:100:100:100", 200, 100));
        std::vector<unsigned char> a(200 * 100), b(200 * 100);
        src.render(0, 0, 1, a.data());
        // Without noise every pixel is exactly 100.
        QVERIFY(std::all_of(a.begin(), a.end(), [](unsigned char v) { return v == 100; }));
        src.setNoise(4.0);
        src.render(1, 0, 1, a.data());
        src.render(2, 0, 1, b.data());
        QVERIFY(a != b);
        cv::Scalar mean, dev;
        cv::meanStdDev(cv::Mat(100, 200, CV_8UC1, a.data()), mean, dev);
        // Noise of strength 4 keeps the mean within 0.5 of 100 and the deviation within 0.4 of 4.
        QVERIFY2(std::abs(mean[0] - 100) < 0.5 && std::abs(dev[0] - 4.0) < 0.4,
                 qPrintable(QString("mean %1 deviation %2").arg(mean[0]).arg(dev[0])));
        // Two frames' noise, and two rows' of one frame, go their own ways.
        auto correlation = [](const unsigned char* x, const unsigned char* y, int count) {
            double xy = 0, xx = 0, yy = 0;
            for (int i = 0; i < count; ++i) {
                const double dx = x[i] - 100.0, dy = y[i] - 100.0;
                xy += dx * dy;
                xx += dx * dx;
                yy += dy * dy;
            }
            return xy / std::sqrt(xx * yy);
        };
        // Over 20000 pixels the two frames' correlation must stay near zero; a single 200-pixel
        // row pair gets the looser bound of 0.4.
        QVERIFY(std::abs(correlation(a.data(), b.data(), 200 * 100)) < 0.05);
        for (int y = 1; y < 100; ++y)
            QVERIFY2(std::abs(correlation(a.data(), a.data() + 200 * y, 200)) < 0.4, qPrintable(QString::number(y)));
    }

    void folderAndFallback()
    {
        QTemporaryDir dir;
        cv::imwrite((dir.path() + "/a.png").toStdString(), cv::Mat(10, 10, CV_8UC1, cv::Scalar(40)));
        cv::imwrite((dir.path() + "/b.png").toStdString(), cv::Mat(10, 10, CV_8UC1, cv::Scalar(200)));
        sim::ImageSource src;
        // With 1.0 passed, the folder's pictures follow in name order, one second each, and start
        // over: a at 0.2, b at 1.2, and a again at 2.2.
        QVERIFY(src.configure(dir.path().toStdString(), 20, 20, 1.0));
        std::vector<unsigned char> g(400);
        src.render(0, 0.2, 1, g.data());
        // Index 210 is row 10, column 10 of the 20x20 output, a pixel inside the 10x10 picture
        // scaled up.
        QCOMPARE(int(g[210]), 40);
        src.render(0, 1.2, 1, g.data());
        QCOMPARE(int(g[210]), 200);
        src.render(0, 2.2, 1, g.data());
        QCOMPARE(int(g[210]), 40);
        // A folder that does not exist is refused.
        QVERIFY(!src.configure((dir.path() + "/none").toStdString(), 20, 20));
    }

    void thermalField()
    {
        // The base field is 20 degrees, with a hot rectangle at 80 over the right half (x from 0.5
        // to 1, y from 0 to 1).
        const auto e = sim::parseEntries("x,field=20,hot=0.5:0:1:1:80");
        sim::ThermalField f;
        QVERIFY(f.configure(e[0]));
        QCOMPARE(f.at(0.25, 0.5), 20.0);
        QCOMPARE(f.at(0.75, 0.5), 80.0);
        double mx, mn, avg;
        f.stats(0, 0, 1, 1, mx, mn, avg);
        QCOMPARE(mx, 80.0);
        QCOMPARE(mn, 20.0);
        // Half the area at 20 and half at 80 average to 50.
        QCOMPARE(avg, 50.0);
        // luma clamps: 150 gives 255 and -5 gives 0.
        QCOMPARE(int(sim::ThermalField::luma(150)), 255);
        QCOMPARE(int(sim::ThermalField::luma(-5)), 0);
        std::vector<unsigned char> yv12(8 * 4 * 3 / 2);
        f.renderYV12(8, 4, yv12.data());
        // Byte 0 is the top-left pixel, in the base field; byte 7 ends the first row of 8, in the
        // hot half; byte 32 is the first after the 8x4 luma plane, a chroma byte that the test
        // expects to be 128.
        QCOMPARE(int(yv12[0]), int(sim::ThermalField::luma(20)));
        QCOMPARE(int(yv12[7]), int(sim::ThermalField::luma(80)));
        QCOMPARE(int(yv12[32]), 128);
    }
};

QTEST_GUILESS_MAIN(TstSimOptions)
#include "tst_simoptions.moc"
