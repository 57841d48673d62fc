/*
 * Shows a read-out of the chart value under the pointer. On each mouse move the text item is made
 * once as a child of the chart, filled from readoutText(), and placed above the pointer. The base
 * class then handles the move as usual.
 */
#include "chartview.h"

#include "panelstyle.h"

#include <QDateTime>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>

ChartView::ChartView(QtCharts::QChart* chart, QWidget* parent) : QChartView(chart, parent)
{
}

ChartView::~ChartView() = default;

QString ChartView::readoutText(QPointF value)
{
    return QStringLiteral("%1\uFF1A%2\n%3\uFF1A%4")
        .arg(PanelStyle::message(Msg::ChartTime),
             QDateTime::fromMSecsSinceEpoch(qint64(value.x())).toString(QStringLiteral("hh:mm:ss")),
             PanelStyle::message(Msg::Temperature), QString::number(value.y(), 'g', 6));
}

void ChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (!tipItem) {
        tipItem = new QGraphicsSimpleTextItem(chart());
        tipItem->setZValue(5);
        QFont f(QStringLiteral("wqy-microhei"));
        f.setPixelSize(26);
        tipItem->setFont(f);
    }
    tipItem->setVisible(true);
    const QPoint p = event->pos();
    tipItem->setText(readoutText(chart()->mapToValue(p)));
    // avail is the rightmost x that keeps the item's box plus a 50 px margin inside the view; e.g.
    // width 800 and a 200 px box give 550, so a pointer at x 700 puts the tip at 550.
    const qreal avail = width() - (tipItem->boundingRect().width() + 50);
    tipItem->setPos(p.x() <= avail ? p.x() : avail, p.y() - 40);
    QChartView::mouseMoveEvent(event);
}
