#pragma once
// The view of a temperature chart; a touch or drag shows the time and the
// temperature under the finger, 40 px above it and at least 50 px from the
// right edge.
#include <QtCharts/QChartView>

class QGraphicsSimpleTextItem;

class ChartView : public QtCharts::QChartView {
public:
    explicit ChartView(QtCharts::QChart* chart, QWidget* parent = nullptr);
    ~ChartView() override;

    // The read-out of a chart value: "time：hh:mm:ss\ntemperature：v" in the
    // current language (x ms since the epoch, y degrees).
    static QString readoutText(QPointF value);

    QGraphicsSimpleTextItem* tipItem = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};
