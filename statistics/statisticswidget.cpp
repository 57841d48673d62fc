#include "statisticswidget.h"

StatisticsWidget* StatisticsWidget::instance = nullptr;

StatisticsWidget::StatisticsWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
}
