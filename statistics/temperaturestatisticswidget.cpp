/*
 * Shows eight temperatures as limit boxes in two columns. When the page is shown, each box's lower
 * and upper limit is loaded from gpWPara. When it is hidden, the limits are written back and
 * saved. updateTemp shows new readings and records their smallest and largest. judgeTemperature
 * asks each box whether its value is within its limits.
 */
#include "temperaturestatisticswidget.h"

#include "edittempbox.h"
#include "wizardpara.h"

#include <QGridLayout>
#include <algorithm>

TemperatureStatisticsWidget::TemperatureStatisticsWidget(QWidget* parent) : QWidget(parent)
{
    QFont f(QStringLiteral("wqy-microhei"));
    f.setPixelSize(32);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    // Stretching rows 0 and 5 keeps the four box rows, 1 to 4, centred vertically.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(5, 1);
    for (int b = 0; b < 2; ++b) {
        for (int i = 0; i < 4; ++i) {
            // Column b holds temperatures 4b+1 to 4b+4. For example, b=1 and i=2 give k=6,
            // labelled 7, in row 3 of column 1.
            const int k = 4 * b + i;
            auto* box = new EditTempBox(0, 1000, 0, 1000, this, QStringLiteral("温度%1").arg(k + 1),
                                        QStringLiteral("℃"), 2, 10);
            // Without the parameter store the boxes keep the limits given to their constructor.
            if (gpWPara) {
                box->setMinValue(gpWPara->tempLimitLow[k]);
                box->setMaxValue(gpWPara->tempLimitHigh[k]);
            }
            box->setFixedSize(360, 50);
            box->setFont(f);
            grid->addWidget(box, i + 1, b, Qt::AlignCenter);
            tempBoxes[k] = box;
        }
    }
}

void TemperatureStatisticsWidget::showEvent(QShowEvent* event)
{
    if (gpWPara)
        for (int k = 0; k < 8; ++k) {
            tempBoxes[k]->setMinValue(gpWPara->tempLimitLow[k]);
            tempBoxes[k]->setMaxValue(gpWPara->tempLimitHigh[k]);
        }
    QWidget::showEvent(event);
}

void TemperatureStatisticsWidget::hideEvent(QHideEvent* event)
{
    if (gpWPara) {
        for (int k = 0; k < 8; ++k) {
            gpWPara->tempLimitLow[k] = tempBoxes[k]->getMinValue();
            gpWPara->tempLimitHigh[k] = tempBoxes[k]->getMaxValue();
        }
        gpWPara->SaveDatatoFile();
    }
    QWidget::hideEvent(event);
}

bool TemperatureStatisticsWidget::judgeTemperature() const
{
    bool allInside = true;
    // Once one box fails, && skips judgeValue on the remaining boxes.
    for (const EditTempBox* box : tempBoxes)
        allInside = allInside && box->judgeValue();
    return !allInside;
}

void TemperatureStatisticsWidget::updateTemp(const std::array<float, 8>& t)
{
    for (int k = 0; k < 8; ++k)
        tempBoxes[k]->setValue(int(10 * t[size_t(k)]));
    clacTemp(t);
}

void TemperatureStatisticsWidget::clacTemp(const std::array<float, 8>& t)
{
    // The array always holds eight values, so both iterators can be dereferenced.
    const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
    minTemp = *lo;
    maxTemp = *hi;
}
