#include "tonesearch.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

// The tone search against the whole grid looked at power by power, on
// departure curves of the shapes frames give: a valley at a grid power or
// between two, at the grid's ends, one side shallow, a frame that cannot
// tell its power at all, the jitter of medians on a few hundred points, and
// a straight line with a tilted offset that beats every power. The search
// must find the power the whole grid finds and offer every power the whole
// grid offers, and on a frame of straight greys cost a handful of fits.
class TstToneSearch : public QObject {
    Q_OBJECT

    // The departures of a small scene's points under a gamma of 1.25, with
    // a valley jittered by the medians of 750 points.
    static double Jittered(double r)
    {
        static const std::map<int, double> at = {
            {55, 9.944}, {60, 9.174}, {65, 9.790}, {70, 9.461}, {75, 7.716}, {80, 5.703},  {85, 3.552},
            {90, 1.153}, {95, 0.533}, {100, 0.456}, {105, 0.400}, {110, 0.398}, {115, 0.355}, {120, 0.462},
            {125, 0.126}, {130, 0.306}, {135, 0.323}, {140, 0.374}, {145, 0.432}, {150, 0.481}, {155, 0.531},
            {160, 0.768}, {165, 0.840}, {170, 0.956}, {175, 1.054}};
        const auto found = at.find(int(std::lround(r * 100)));
        return found != at.end() ? found->second : 20.0;
    }

    struct Reference {
        double power = 1.0, departure = 0.0;
        std::map<int, double> tones;   // by power x 100
    };

    // As the whole grid is searched: every power, then halfway either side
    // of the best, and the grid's powers within kSameTone of it.
    static Reference WholeGrid(const std::function<double(double)>& departure, double straight)
    {
        Reference ref;
        ref.departure = straight;
        std::map<int, double> grid;
        for (int i = 0; ToneSearch::kLeastPower + i * ToneSearch::kStep <= ToneSearch::kMostPower + 1e-9; ++i) {
            const double r = ToneSearch::kLeastPower + i * ToneSearch::kStep;
            const double d = departure(r);
            grid[int(std::lround(r * 100))] = d;
            if (d < ref.departure) {
                ref.power = r;
                ref.departure = d;
            }
        }
        const double start = ref.power;
        for (double r : {start - ToneSearch::kStep / 2, start + ToneSearch::kStep / 2}) {
            const double d = departure(r);
            if (d < ref.departure) {
                ref.power = r;
                ref.departure = d;
            }
        }
        for (const auto& [r, d] : grid)
            if (std::abs(r / 100.0 - ref.power) > ToneSearch::kStep / 4
                && d <= ref.departure * ToneSearch::kSameTone)
                ref.tones[r] = d;
        return ref;
    }

private slots:
    void sameAsWholeGrid_data()
    {
        QTest::addColumn<int>("shape");        // 0 a V, 1 a V shallower above, 2 the jittered valley
        QTest::addColumn<double>("centre");    // the valley's least
        QTest::addColumn<double>("floor");     // the departure there
        QTest::addColumn<double>("slope");     // per unit of power below the least (and above, for a V)
        QTest::addColumn<double>("tilted");    // how far a tilted offset's straight line lies below the even one
        QTest::addColumn<int>("mostFits");     // the search's fits at most (0: any number)
        QTest::newRow("straight greys") << 0 << 1.0 << 0.3 << 6.0 << 0.0 << 4;
        QTest::newRow("straight greys, a tilted offset better still") << 0 << 1.0 << 0.3 << 6.0 << 0.1 << 4;
        QTest::newRow("gamma 1.25, between two powers") << 0 << 1.25 << 0.1 << 4.0 << 0.0 << 0;
        QTest::newRow("gamma 0.7") << 0 << 0.7 << 0.2 << 5.0 << 0.0 << 0;
        QTest::newRow("gamma 0.6, the grid's least") << 0 << 0.6 << 0.2 << 5.0 << 0.0 << 0;
        QTest::newRow("gamma 1.7, the grid's most") << 0 << 1.7 << 0.2 << 5.0 << 0.0 << 0;
        QTest::newRow("gamma 1.2, shallow above") << 1 << 1.2 << 0.3 << 8.0 << 0.0 << 0;
        QTest::newRow("gamma 0.9, shallow above") << 1 << 0.9 << 0.3 << 8.0 << 0.0 << 0;
        QTest::newRow("the frame cannot tell its power") << 0 << 1.3 << 0.5 << 0.1 << 0.0 << 0;
        QTest::newRow("a tilted offset beats a power") << 0 << 1.1 << 0.45 << 3.0 << 0.35 << 0;
        QTest::newRow("jittered valley of gamma 1.25") << 2 << 1.25 << 0.0 << 0.0 << 0.0 << 0;
    }
    void sameAsWholeGrid()
    {
        QFETCH(int, shape);
        QFETCH(double, centre);
        QFETCH(double, floor);
        QFETCH(double, slope);
        QFETCH(double, tilted);
        QFETCH(int, mostFits);
        const std::function<double(double)> curve = [&](double r) {
            switch (shape) {
            case 0: return floor + slope * std::abs(r - centre);
            case 1: return floor + (r < centre ? slope * (centre - r) : slope / 16 * (r - centre));
            default: return Jittered(r);
            }
        };
        const double line = curve(1.0);
        const double straight = std::max(0.0, line - tilted);
        int fits = 0;
        const ToneSearch::Found found = ToneSearch(
                                           [&](double r) {
                                               ++fits;
                                               return curve(r);
                                           },
                                           line, straight)
                                           .Run();
        const Reference ref = WholeGrid(curve, straight);
        QVERIFY2(std::abs(found.power - ref.power) < 1e-9,
                 qPrintable(QString("power %1, the whole grid's %2").arg(found.power).arg(ref.power)));
        QCOMPARE(found.departure, ref.departure);
        // Every power the whole grid offers is among those tried, with its
        // own departure; the tried come in ascending order.
        std::map<int, double> tried;
        for (size_t i = 0; i < found.tried.size(); ++i) {
            const auto& [r, d] = found.tried[i];
            QCOMPARE(d, curve(r));
            if (i > 0)
                QVERIFY(r > found.tried[i - 1].first);
            tried[int(std::lround(r * 100))] = d;
        }
        for (const auto& [r, d] : ref.tones)
            QVERIFY2(tried.count(r) == 1, qPrintable(QString("power %1 (departure %2) not tried").arg(r / 100.0).arg(d)));
        QVERIFY2(tried.count(100) == 1, "the straight line is among the tried");
        if (mostFits > 0)
            QVERIFY2(fits <= mostFits, qPrintable(QString("%1 fits").arg(fits)));
    }
};

QTEST_APPLESS_MAIN(TstToneSearch)
#include "tst_tonesearch.moc"
