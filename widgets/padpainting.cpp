/*
 * Paints a pad's face: a translucent light fill over the exposed area, then a dark one-pixel
 * outline.
 */
#include "padpainting.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace PadPainting {

void paint(QWidget* pad, QPaintEvent* e)
{
    QPainter p(pad);
    p.fillRect(e->rect(), QColor(255, 251, 240, 200));
    p.setPen(QColor("#191532"));
    p.drawRect(0, 0, pad->width() - 1, pad->height() - 1);
}

} // namespace PadPainting
