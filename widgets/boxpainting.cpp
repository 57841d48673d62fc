#include "boxpainting.h"

#include "panelstyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace BoxPainting {

void frame(QPainter& p, QWidget* box)
{
    p.setPen(QPen(Qt::white, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, box->width() - 1, box->height() - 1);
}

int fontSize(const QString& text, const QRect& textRect, int align)
{
    int size = 40;
    while (size > 20
           && !textRect.contains(QFontMetrics(PanelStyle::font(size)).boundingRect(textRect, align, text)))
        size -= 2;
    return size;
}

void paint(QWidget* box, const QString& text, const QRect& textRect, int align)
{
    QPainter p(box);
    PanelStyle::drawBackground(p, box->rect());
    p.setPen(Qt::red);
    p.setFont(PanelStyle::font(fontSize(text, textRect, align)));
    p.drawText(textRect, align, text);
    frame(p, box);
}

} // namespace BoxPainting
