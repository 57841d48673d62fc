#include "temperaturechartwidget.h"

TemperatureChartWidget* TemperatureChartWidget::instance = nullptr;

TemperatureChartWidget::TemperatureChartWidget(QWidget* parent) : QWidget(parent)
{
}
