#include "statisticswidget.h"

#include "main.h"
#include "resstatisticsparam.h"

#include <QLabel>
#include <QVBoxLayout>

StatisticsWidget* StatisticsWidget::instance = nullptr;

StatisticsWidget::StatisticsWidget(QWidget* parent) : QWidget(parent), table(new QLabel(this))
{
    instance = this;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    resize(600, 400);
}

void StatisticsWidget::updateList()
{
    checkUpdate();
}

void StatisticsWidget::checkUpdate()
{
    if (!gpResStatisticsParam)
        return;
    gpResStatisticsParam->setFindCount();
    QStringList lines;
    for (int c = 0; c < numCamera; ++c)
        for (int s = 0; s < gDNum; ++s)
            lines << QStringLiteral("Camera %1 stage %2: %3 NG / %4")
                         .arg(c + 1)
                         .arg(s + 1)
                         .arg(gpResStatisticsParam->getCount(WholeDay, false, c, s))
                         .arg(gpResStatisticsParam->getCount(WholeDay, false, c, s) +
                              gpResStatisticsParam->getCount(WholeDay, true, c, s));
    table->setText(lines.join('\n'));
}

void StatisticsWidget::showEvent(QShowEvent* event)
{
    updateList();
    QWidget::showEvent(event);
}
