#pragma once
// The temperature chart of one camera: one series at a time (the chosen
// stage and region) against a time axis. Live, the axis spans the chosen
// time window up to 10 s ahead and moves on every second; for an archived day
// it is fitted to that day's points and stands still.
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QMap>
#include <QTimer>
#include <QValueAxis>
#include <QtCharts/QChart>

class Chart : public QtCharts::QChart {
    Q_OBJECT
public:
    explicit Chart(int camera, QGraphicsItem* parent = nullptr, Qt::WindowFlags flags = {});
    ~Chart() override;

    // Shows the chosen day's series of the key (TemperatureChartData):
    // live with the chart window's time span, or fitted to an archived day.
    void changeSeries(QString key);
    // Appends a live point when the chart shows that key. The shown series
    // keeps at most maxShownPoints points.
    void insertSeriesData(QString key, QPointF point);

    // A day of one point a second; settable for tests.
    int maxShownPoints = 86400;

    QTimer timer;
    QMap<QString, QtCharts::QLineSeries*> seriesMap;
    QtCharts::QDateTimeAxis* axisX;
    QtCharts::QValueAxis* axisY;
    int cameraNo;

private:
    // The live step: the axis keeps its width and ends 10 s from now.
    void scrollStep();
};
