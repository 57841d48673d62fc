/*
 * Draws paired OK and NG bars per hour label, scaled to the largest value, with axes and a legend
 * in the top right corner. The data setters recount the bars and the maximum before asking for a
 * repaint, so paintEvent() only reads barCount and maxY.
 */
#include "histogram.h"

#include "panelstyle.h"
#include "textfit.h"

#include <QPainter>
#include <algorithm>

Histogram::Histogram(QWidget* parent, QList<int> hours, QList<int> ok, QList<int> ng)
    : QWidget(parent), okValues(std::move(ok)), ngValues(std::move(ng)), hourLabels(std::move(hours))
{
    countBars();
    clcMaxY();
}

Histogram::Histogram(QWidget* parent) : QWidget(parent)
{
}

void Histogram::countBars()
{
    // Bars are limited to the shortest of the three lists, so painting never indexes past any of
    // them.
    barCount = std::min({okValues.size(), ngValues.size(), hourLabels.size()});
}

void Histogram::clcMaxY()
{
    // maxY starts at 0, so negative values never raise it, and an all-zero chart keeps maxY at 0.
    maxY = 0;
    for (int v : qAsConst(okValues))
        maxY = std::max(maxY, v);
    for (int v : qAsConst(ngValues))
        maxY = std::max(maxY, v);
}

bool Histogram::modifyDataAxisY(QList<int> ok, QList<int> ng)
{
    okValues = std::move(ok);
    ngValues = std::move(ng);
    countBars();
    clcMaxY();
    update();
    return true;
}

bool Histogram::modifyDataAxisY1(QList<int> ok)
{
    // The NG list is kept, so the bar count follows the shorter of the new OK list, the NG list
    // and the hour labels.
    return modifyDataAxisY(std::move(ok), ngValues);
}

bool Histogram::modifyDataAxisY2(QList<int> ng)
{
    return modifyDataAxisY(okValues, std::move(ng));
}

bool Histogram::modifydata(QMap<int, int>)
{
    // Drops all bars and leaves the lists and maxY as they are.
    barCount = 0;
    return true;
}

void Histogram::paintEvent(QPaintEvent*)
{
    const int W = width();
    const int H = height();
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawLine(0, H - 20, W, H - 20);
    p.drawLine(20, 40, 20, H);

    // scale maps the largest value to H - 60 px; e.g. H 360 and maxY 30 give 10 px per count.
    const double scale = maxY > 0 ? double(H - 60) / maxY : 0.0;
    // Slots are whole pixels: W - 40 is divided in integers by barCount + 1, e.g. 760 / 8 = 95.
    const double slot = double((W - 40) / (barCount + 1));
    const double half = slot / 2;
    const QColor okColour(0, 255, 0, 200);
    const QColor ngColour(255, 0, 0, 200);

    QFont numbers(QStringLiteral("wqy-microhei"));
    numbers.setPixelSize(15);
    p.setFont(numbers);
    const auto bar = [&](double x, int value, const QColor& colour) {
        const double h = value * scale;
        p.fillRect(QRect(int(x), int(H - h - 20), int(half), int(h)), colour);
        // The value label sits above its bar but no lower than 40 px from the bottom, so a zero
        // bar still shows its number above the axis.
        const int top = int(std::min(double(H - 40), H - h - 20));
        p.drawText(QRectF(x, top, half, 20), Qt::AlignCenter, QString::number(value));
    };
    for (int i = 0; i < barCount; ++i) {
        // Tick i sits at 20 + (i+1)·slot; the OK bar fills the half slot left of it, the NG bar
        // the half right of it.
        const double cx = 20 + (i + 1) * slot;
        p.drawLine(QPointF(cx, H - 30), QPointF(cx, H - 20));
        p.drawText(QRectF(cx - half, H - 20, slot, 20), Qt::AlignCenter, QString::number(hourLabels[i]));
        bar(cx - half, okValues[i], okColour);
        bar(cx, ngValues[i], ngColour);
    }

    const int okText = W - 140;
    p.setFont(legendFont(PanelStyle::message(Msg::NumberOfQualified)));
    p.drawText(legendBox().translated(okText, 5), kLegendFlags, PanelStyle::message(Msg::NumberOfQualified));
    // The legend is laid out right to left: the OK caption at W - 140 with its half-slot swatch 5
    // px to its left, then the NG caption 105 px further left with its own swatch.
    const int okSwatch = int(okText - (5 + half));
    p.fillRect(QRect(okSwatch, 5, int(half), 30), okColour);
    const int ngText = okSwatch - 105;
    p.setFont(legendFont(PanelStyle::message(Msg::NumberOfAnomaly)));
    p.drawText(legendBox().translated(ngText, 5), kLegendFlags, PanelStyle::message(Msg::NumberOfAnomaly));
    p.fillRect(QRect(int(ngText - (5 + half)), 5, int(half), 30), ngColour);
}

QFont Histogram::legendFont(const QString& caption)
{
    QFont legend(QStringLiteral("wqy-microhei"));
    legend.setPointSize(10);
    // Starts at 10 pt and leaves the fitting of the caption into legendBox to TextFit::fitted.
    return TextFit::fitted(caption, legend, legendBox(), kLegendFlags, kSmallestLegend);
}
