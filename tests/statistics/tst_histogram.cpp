/*
 * Tests the Histogram widget by rendering it at a fixed size into an image and probing single
 * pixels. Dark pixels mark ticks, and strongly green or red pixels mark OK and NG bars. Each test
 * builds a Histogram from hour labels plus OK and NG count lists. It then samples coordinates
 * derived from the 92 px pair slot, or checks bars() and largest(). initTestCase fills the
 * legend's message strings before any widget is built.
 */
#include "histogram.h"
#include "main.h"

#include <QImage>
#include <QtTest>

// The hour histogram drawn offscreen at the statistics page's size: pair
// positions, bar heights, and nothing drawn for zeros.
class TstHistogram : public QObject {
    Q_OBJECT

    static QImage render(Histogram& h)
    {
        // The fixed size is what makes the hard-coded coordinates valid; RGB32 gives pixel() plain
        // comparable QRgb values.
        h.resize(1240, 420);
        return h.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // One channel above 200 with both others below 120 rules out grey axis, tick and text pixels,
    // whose channels are equal.
    static bool greenish(QRgb c) { return qGreen(c) > 200 && qRed(c) < 120 && qBlue(c) < 120; }
    static bool reddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 120; }
    // Labels wrap past 23, so hours(20, 12) gives 20, 21, 22, 23, 0, ..., 7.
    static QList<int> hours(int from, int n)
    {
        QList<int> out;
        for (int i = 0; i < n; ++i)
            out << (from + i) % 24;
        return out;
    }

private slots:
    void initTestCase()
    {
        // Entries sit four per message with the language as offset, so 589 * 4 + 1 is message 589
        // for gLan 1.
        gaLanStr[589 * 4 + 1] = "Number of qualified";
        gaLanStr[590 * 4 + 1] = "Number of anomaly";
        gLan = 1;
    }

    // 12 pairs on 1240 px: slot 92, centres 112, 204, ..., 1124, each with a tick.
    void ticksAtPairCentres()
    {
        Histogram h(nullptr, hours(8, 12), QList<int>(hours(1, 12)), QList<int>(hours(0, 12)));
        const QImage img = render(h);
        const int H = img.height();
        for (int i = 0; i < 12; ++i) {
            // Pair i is centred at 112 + 92 * i, e.g. pair 11 at 1124.
            const int cx = 112 + 92 * i;
            QVERIFY2(qGray(img.pixel(cx, H - 25)) < 80, qPrintable(QString("tick %1").arg(cx)));
            // Three pixels right of a tick must be light or bar-coloured, so the tick is under 3
            // px wide.
            QVERIFY2(qGray(img.pixel(cx + 3, H - 25)) > 80 || greenish(img.pixel(cx + 3, H - 25)) ||
                         reddish(img.pixel(cx + 3, H - 25)),
                     "only a thin tick");
        }
    }

    void barHeights_data()
    {
        QTest::addColumn<QList<int>>("ok");
        QTest::addColumn<QList<int>>("ng");
        QTest::addColumn<int>("pair");
        QTest::addColumn<bool>("okIsLargest");
        QList<int> ok(QVector<int>(12, 1).toList()), ng(QVector<int>(12, 0).toList());
        ok[3] = 10;
        QTest::newRow("OK largest") << ok << ng << 3 << true;
        QList<int> ok2(QVector<int>(12, 1).toList()), ng2(QVector<int>(12, 2).toList());
        ng2[11] = 7;
        QTest::newRow("NG largest") << ok2 << ng2 << 11 << false;
    }
    // The largest value's bar reaches from the axis up to y = 40.
    void barHeights()
    {
        QFETCH(QList<int>, ok);
        QFETCH(QList<int>, ng);
        QFETCH(int, pair);
        QFETCH(bool, okIsLargest);
        Histogram h(nullptr, hours(8, 12), ok, ng);
        const QImage img = render(h);
        const int H = img.height();
        const int cx = 112 + 92 * pair;
        // The OK bar sits 23 px left of its pair's centre, the NG bar 23 px right.
        const int x = okIsLargest ? cx - 23 : cx + 23;
        const auto colour = okIsLargest ? greenish : reddish;
        // y 41 lies inside the tallest bar and H - 22 just above the axis, while y 37 lies above
        // the bar's top at 40.
        QVERIFY(colour(img.pixel(x, 41)));
        QVERIFY(colour(img.pixel(x, H - 22)));
        QVERIFY(!colour(img.pixel(x, 37)));
    }

    // All zeros: no bar anywhere above the axis outside the legend.
    void zerosDrawNoBars()
    {
        Histogram h(nullptr, hours(20, 12), QVector<int>(12, 0).toList(), QVector<int>(12, 0).toList());
        QCOMPARE(h.largest(), 0);
        const QImage img = render(h);
        const int H = img.height();
        for (int y = 40; y < H - 20; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (greenish(img.pixel(x, y)) || reddish(img.pixel(x, y)))
                    QFAIL(qPrintable(QString("coloured pixel at %1,%2").arg(x).arg(y)));
        // The legend's swatches are there.
        bool green = false, red = false;
        // The legend swatches lie on row 20 within the rightmost 400 px.
        for (int x = img.width() - 400; x < img.width(); ++x) {
            green = green || greenish(img.pixel(x, 20));
            red = red || reddish(img.pixel(x, 20));
        }
        QVERIFY(green && red);
    }

    void barCountIsTheShortestList()
    {
        Histogram h(nullptr, hours(8, 12), QVector<int>(10, 1).toList(), QVector<int>(12, 1).toList());
        QCOMPARE(h.bars(), 10);
        QVERIFY(h.modifyDataAxisY(QVector<int>(12, 3).toList(), QVector<int>(12, 5).toList()));
        QCOMPARE(h.bars(), 12);
        QCOMPARE(h.largest(), 5);
        // Negative counts leave largest at 0, and the empty NG list makes bars() 0.
        QVERIFY(h.modifyDataAxisY({-3, -1}, {}));
        QCOMPARE(h.largest(), 0);
        QCOMPARE(h.bars(), 0);
    }
};

QTEST_MAIN(TstHistogram)
#include "tst_histogram.moc"
