#include "orderstatistic.h"

#include <QtTest>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The shapes of data the fits meet, as rows of (shape, count).
void Shapes()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("count");
    QTest::newRow("uniform 2000") << 0 << 2000;
    QTest::newRow("mostly zeros 1000") << 1 << 1000;
    QTest::newRow("ties of few levels 500") << 2 << 500;
    QTest::newRow("narrow cluster, far outliers 3000") << 3 << 3000;
    QTest::newRow("with negatives 800") << 4 << 800;
    QTest::newRow("with NaN and infinity 300") << 5 << 300;
    QTest::newRow("few 40") << 0 << 40;
    QTest::newRow("all equal 200") << 6 << 200;
    QTest::newRow("within a few hundred patterns 300") << 7 << 300;
}

bool HasNaN(int shape)
{
    return shape == 5;
}

std::vector<float> Shaped(int shape, int count)
{
    cv::RNG rng(unsigned(shape * 1000 + count));
    std::vector<float> v(static_cast<size_t>(count));
    for (size_t i = 0; i < v.size(); ++i) {
        switch (shape) {
        case 0: v[i] = float(rng.uniform(0.0, 255.0)); break;
        case 1: v[i] = rng.uniform(0, 10) < 7 ? 0.f : float(rng.uniform(0.0, 3.0)); break;
        case 2: v[i] = float(rng.uniform(0, 5)) * 0.25f; break;
        case 3: v[i] = rng.uniform(0, 50) == 0 ? float(rng.uniform(100.0, 1e6)) : 1.f + float(rng.uniform(0.0, 1e-4)); break;
        case 4: v[i] = float(rng.uniform(-50.0, 50.0)); break;
        case 5:
            v[i] = i % 97 == 5 ? std::numeric_limits<float>::infinity() : float(rng.uniform(0.0, 9.0));
            break;
        case 7: v[i] = 1.f + float(rng.uniform(0, 600)) * std::numeric_limits<float>::epsilon(); break;
        default: v[i] = 3.5f;
        }
    }
    if (HasNaN(shape))
        v[7] = std::numeric_limits<float>::quiet_NaN();
    return v;
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// The k-th smallest by buckets of bit patterns is the value ordering gives,
// for every rank, on the shapes of data the fits meet: many exact zeros,
// ties, a narrow cluster with far outliers, values a few bit patterns apart
// (a bucket each), and values the buckets cannot take (negative, NaN).
class TstOrderStatistic : public QObject {
    Q_OBJECT

private slots:
    void sameAsOrdering_data() { Shapes(); }
    void sameAsOrdering()
    {
        QFETCH(int, shape);
        QFETCH(int, count);
        const std::vector<float> v = Shaped(shape, count);
        const bool hasNaN = HasNaN(shape);
        std::vector<float> sorted = v;
        if (hasNaN)   // ordering with a NaN in is unspecified: compare on the others
            sorted.erase(sorted.begin() + 7);
        std::sort(sorted.begin(), sorted.end());
        for (size_t k = 0; k < v.size(); ++k) {
            std::vector<float> w = v;
            if (hasNaN)
                w.erase(w.begin() + 7);
            if (k >= w.size())
                break;
            const float got = NthSmallest(w, k);
            if (got != sorted[k] || std::signbit(got) != std::signbit(sorted[k]))
                QFAIL(qPrintable(QString("rank %1: %2, ordering gives %3").arg(k).arg(double(got)).arg(double(sorted[k]))));
        }
        if (hasNaN) {   // with the NaN in, no crash and a value from the data
            std::vector<float> w = v;
            const float got = NthSmallest(w, v.size() / 2);
            QVERIFY(std::isnan(got) || std::find(v.begin(), v.end(), got) != v.end());
        }
    }

    // Two ranks from one count are the values the two single ranks give,
    // the higher taken first, bit for bit, NaN in the data or not; without
    // a NaN, the values ordering gives. The ranks meet in one bucket, lie
    // far apart, or are one.
    void pairSameAsSingle_data() { Shapes(); }
    void pairSameAsSingle()
    {
        QFETCH(int, shape);
        QFETCH(int, count);
        const std::vector<float> v = Shaped(shape, count);
        const bool hasNaN = HasNaN(shape);
        std::vector<float> sorted = v;
        if (!hasNaN)
            std::sort(sorted.begin(), sorted.end());
        const size_t n = v.size();
        for (size_t higher = 0; higher < n; ++higher) {
            for (const size_t lower : {size_t(0), higher / 2, std::min(n / 2, higher), higher - std::min(higher, size_t(3)), higher}) {
                std::vector<float> one = v, two = v;
                const auto [low, high] = NthSmallestPair(two, lower, higher);
                const float singleHigh = NthSmallest(one, higher);
                const float singleLow = NthSmallest(one, lower);
                const auto say = [&](const char* what, float a, float b) {
                    return QString("ranks %1, %2: %3, %4; %5 %6, %7")
                        .arg(lower).arg(higher).arg(double(low), 0, 'g', 9).arg(double(high), 0, 'g', 9)
                        .arg(what).arg(double(a), 0, 'g', 9).arg(double(b), 0, 'g', 9);
                };
                if (!SameBits(low, singleLow) || !SameBits(high, singleHigh))
                    QFAIL(qPrintable(say("one at a time", singleLow, singleHigh)));
                if (!hasNaN && (!SameBits(low, sorted[lower]) || !SameBits(high, sorted[higher])))
                    QFAIL(qPrintable(say("ordering gives", sorted[lower], sorted[higher])));
            }
        }
    }

    // The median is the upper middle value of an even count, and nothing
    // measured reads as no departure at all.
    void median_data()
    {
        QTest::addColumn<QVector<float>>("values");
        QTest::addColumn<float>("median");
        QTest::newRow("none") << QVector<float>{} << 0.f;
        QTest::newRow("one") << QVector<float>{4.5f} << 4.5f;
        QTest::newRow("odd") << QVector<float>{9.f, 1.f, 5.f, 7.f, 3.f} << 5.f;
        QTest::newRow("even, the upper middle") << QVector<float>{4.f, 1.f, 3.f, 2.f} << 3.f;
        QTest::newRow("ties") << QVector<float>{2.f, 2.f, 0.f, 2.f, 8.f, 0.f} << 2.f;
    }
    void median()
    {
        QFETCH(QVector<float>, values);
        QFETCH(float, median);
        std::vector<float> v(values.begin(), values.end());
        QCOMPARE(Median(v), median);
    }
};

QTEST_APPLESS_MAIN(TstOrderStatistic)
#include "tst_orderstatistic.moc"
