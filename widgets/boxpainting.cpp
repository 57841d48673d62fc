#include "boxpainting.h"

#include "panelstyle.h"
#include "textfit.h"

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

// Wrapped lines keep clear of the box's white frame (5 px): 20 px from the
// sides and 10 px from the top (text rectangles are in the box's coordinates).
QRect textArea(const QRect& textRect)
{
    QRect r = textRect.adjusted(20, 0, -20, 0);
    if (r.top() < 10)
        r.setTop(10);
    return r;
}

int fontSize(const QString& text, const QRect& textRect, int align)
{
    const QRect area = textArea(textRect);
    const QString drawn = TextFit::joined(text);
    int size = 40;
    while (size > kSmallestSize && !TextFit::fits(drawn, PanelStyle::font(size), area, align | Qt::TextWordWrap))
        size -= 2;
    return size;
}

void paint(QWidget* box, const QString& text, const QRect& textRect, int align)
{
    QPainter p(box);
    PanelStyle::drawBackground(p, box->rect());
    p.setPen(Qt::red);
    p.setFont(PanelStyle::font(fontSize(text, textRect, align)));
    p.drawText(textArea(textRect), align | Qt::TextWordWrap, TextFit::joined(text));
    frame(p, box);
}

} // namespace BoxPainting
