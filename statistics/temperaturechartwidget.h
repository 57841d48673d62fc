#pragma once
// The temperature chart window. One window for the whole run, made by its
// first user; its charts come with the temperature history.
#include <QWidget>

class TemperatureChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit TemperatureChartWidget(QWidget* parent = nullptr);
    static TemperatureChartWidget* instance;
};
