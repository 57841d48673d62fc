#include "boxpainting.h"

#include "panelstyle.h"

#include <QPainter>
#include <QWidget>

namespace BoxPainting {

void frame(QPainter& p, QWidget* box)
{
    p.setPen(QPen(Qt::white, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, box->width() - 1, box->height() - 1);
}

void paint(QWidget* box, const QString& text, const QRect& textRect, int align)
{
    QPainter p(box);
    PanelStyle::drawBackground(p, box->rect());
    p.setPen(Qt::red);
    // A text longer than the box was made for (a message with details
    // added) is drawn smaller rather than cut off.
    int size = 40;
    p.setFont(PanelStyle::font(size));
    while (size > 20 && !textRect.contains(p.boundingRect(textRect, align, text))) {
        size -= 2;
        p.setFont(PanelStyle::font(size));
    }
    p.drawText(textRect, align, text);
    frame(p, box);
}

} // namespace BoxPainting
