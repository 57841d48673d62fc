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

namespace {

// Wrapped lines keep clear of the box's white frame.
QRect inner(const QRect& textRect)
{
    return textRect.adjusted(10, 0, -10, 0);
}

} // namespace

int fontSize(const QString& text, const QRect& textRect, int align)
{
    const QRect area = inner(textRect);
    int size = 40;
    while (size > kSmallestSize && !TextFit::fits(text, PanelStyle::font(size), area, align | Qt::TextWordWrap))
        size -= 2;
    return size;
}

void paint(QWidget* box, const QString& text, const QRect& textRect, int align)
{
    QPainter p(box);
    PanelStyle::drawBackground(p, box->rect());
    p.setPen(Qt::red);
    p.setFont(PanelStyle::font(fontSize(text, textRect, align)));
    p.drawText(inner(textRect), align | Qt::TextWordWrap, text);
    frame(p, box);
}

} // namespace BoxPainting
