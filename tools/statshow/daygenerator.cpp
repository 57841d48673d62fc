/*
 * Feeds the statistics and temperature sinks a synthetic span of data. verdicts steps a fake panel
 * clock through the span, adding one verdict per stage and camera each cycle; temperatures emits
 * three regions' readings per step.
 */
#include "daygenerator.h"

#include "enginesinks.h"
#include "main.h"
#include "panelclock.h"
#include "resstatisticsparam.h"

#include <QRandomGenerator>
#include <cmath>

namespace DayGenerator {

void verdicts(const QDateTime& from, const QDateTime& to, int cycleSeconds)
{
    // A fixed seed gives the same verdicts on every run.
    QRandomGenerator random(7);
    QDateTime t = from;
    // While the loop runs, the clock source returns the loop's current t.
    PanelClock::setSource([&t] { return t; });
    for (; t < to; t = t.addSecs(cycleSeconds)) {
        const int hour = t.time().hour();
        // More NG at the start of each shift and in the small hours.
        const double ngRate = (hour == 8 || hour == 20) ? 0.08 : (hour >= 2 && hour <= 5) ? 0.05 : 0.015;
        for (int stage = 0; stage < gDNum; ++stage)
            for (int camera = 0; camera < numCamera; ++camera)
                gpResStatisticsParam->Add(hour, random.generateDouble() >= ngRate * (1 + camera * 0.3), camera, stage);
    }
    PanelClock::setSource({});
}

void temperatures(const QDateTime& from, const QDateTime& to, int stepSeconds)
{
    QRandomGenerator random(11);
    for (QDateTime t = from; t < to; t = t.addSecs(stepSeconds)) {
        const qint64 ms = t.toMSecsSinceEpoch();
        // One full sine cycle per hour.
        const double phase = double(ms % 3600000) / 3600000.0 * 2 * M_PI;
        QVector<int> regions;
        QVector<long> times;
        QVector<double> degrees;
        for (int r = 0; r < 3; ++r) {
            // Region r swings 62+9r ±6 plus up to 1 of noise, rounded to hundredths; region 2
            // spans about 74 to 87.
            const double v = std::round((62 + r * 9 + 6 * std::sin(phase + r) + random.generateDouble()) * 100) / 100;
            engineSinks().temperaturePoint(0, funcNumberToQString(0, r), QPointF(ms, v));
            regions << r;
            times << long(ms);
            degrees << v;
        }
        engineSinks().temperatureRow(0, 0, regions, times, degrees);
    }
}

} // namespace DayGenerator
