/*
 * Draws the temperature chart of one camera, with a time axis and a value axis. changeSeries
 * replaces the shown series with the stored points for a key. For today, the range follows the
 * clock through a one-second timer that keeps the right edge 10 seconds ahead of now; for an
 * archived day, the range is fitted to the points. insertSeriesData appends live points to the
 * current series and trims the oldest ones.
 */
#include "chart.h"

#include "panelclock.h"
#include "temperaturechartdata.h"
#include "temperaturechartwidget.h"
#include "wizardpara.h"

#include <algorithm>

using namespace QtCharts;

namespace {
constexpr qint64 kAheadMs = 10000;
// An archived day with one point still gets an axis this wide.
constexpr qint64 kMinSpanMs = 5000;
} // namespace

Chart::Chart(int camera, QGraphicsItem* parent, Qt::WindowFlags flags)
    : QChart(QChart::ChartTypeCartesian, parent, flags), axisX(new QDateTimeAxis), axisY(new QValueAxis),
      cameraNo(camera)
{
    addAxis(axisX, Qt::AlignBottom);
    addAxis(axisY, Qt::AlignLeft);
    axisX->setTickCount(5);
    axisX->setFormat(QStringLiteral("hh:mm:ss"));
    const QDateTime now = PanelClock::now();
    axisX->setRange(now.addSecs(-1800), now.addMSecs(kAheadMs));
    // A tempRange of 1 narrows the value axis to -50..180; an unknown camera number or a missing
    // gpWPara gets the wide range of -20..580.
    const bool narrow = gpWPara && camera >= 0 && camera < 8 && gpWPara->tempRange[camera] == 1;
    axisY->setRange(narrow ? -50 : -20, narrow ? 180 : 580);
    timer.setInterval(1000);
    connect(&timer, &QTimer::timeout, this, &Chart::scrollStep);
    setAnimationDuration(0);
}

Chart::~Chart() = default;

void Chart::scrollStep()
{
    const qint64 target = PanelClock::now().toMSecsSinceEpoch() + kAheadMs;
    const qint64 max = axisX->max().toMSecsSinceEpoch();
    const qint64 min = axisX->min().toMSecsSinceEpoch();
    // The shift moves both ends equally, so the span stays the same. Example: the range ends at
    // 10:00:10 and now is 10:00:01, so the target is 10:00:11 and both ends move by 1000 ms.
    const qint64 shift = target - max;
    // Moving the range itself (not by plot pixels) keeps the axis true also
    // while the chart is hidden and has no plot area.
    axisX->setRange(QDateTime::fromMSecsSinceEpoch(min + shift), QDateTime::fromMSecsSinceEpoch(max + shift));
}

void Chart::changeSeries(QString key)
{
    removeAllSeries();
    seriesMap.clear();
    auto* series = new QLineSeries;
    addSeries(series);
    TemperatureChartData* store = TemperatureChartData::get();
    QList<QPointF> points = store->getData(cameraNo, key);
    // Only the newest maxShownPoints points are kept.
    if (points.size() > maxShownPoints)
        points = points.mid(points.size() - maxShownPoints);
    if (store->isToday) {
        // The widget is created on first use only to read its timeSpan for the live range.
        if (!TemperatureChartWidget::instance)
            TemperatureChartWidget::instance = new TemperatureChartWidget(nullptr);
        const QDateTime now = PanelClock::now();
        axisX->setRange(now.addSecs(-TemperatureChartWidget::instance->timeSpan), now.addMSecs(kAheadMs));
        timer.start();
    } else {
        timer.stop();
        if (!points.isEmpty()) {
            const auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                                      [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
            qint64 from = qint64(lo->x()), to = qint64(hi->x());
            // Example: a single point at t gives the range t-2500 to t+2500 ms.
            if (to - from < kMinSpanMs) {
                from -= kMinSpanMs / 2;
                to += kMinSpanMs / 2;
            }
            // With no points, the axis keeps its previous range.
            axisX->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
        }
    }
    // The axes are attached after addSeries, because a series can only use axes of the chart it
    // belongs to.
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    series->replace(points.toVector());
    series->setPointsVisible(true);
    seriesMap.insert(key, series);
}

void Chart::insertSeriesData(QString key, QPointF point)
{
    QLineSeries* series = seriesMap.value(key);
    if (!series)
        return;
    // The series only ever shrinks back to maxShownPoints, and only after growing a tenth beyond
    // it, so the trim runs once every maxShownPoints/10 appends rather than on each one.
    series->append(point);
    // Trimmed in batches: a panel runs for weeks.
    if (series->count() > maxShownPoints + maxShownPoints / 10)
        series->removePoints(0, series->count() - maxShownPoints);
}
