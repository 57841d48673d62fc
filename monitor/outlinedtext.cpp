/*
 * Draws text four times in translucent black, shifted one pixel left, right, up and down, then
 * once on top in the painter's own pen. Both overloads share withRim, which restores the pen it
 * replaced.
 */
#include "outlinedtext.h"

namespace OutlinedText {

namespace {

const QColor kRim(0, 0, 0, 170);
const QPointF kOffsets[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

template <typename Draw>
void withRim(QPainter& p, Draw drawAt)
{
    const QPen pen = p.pen();
    p.setPen(kRim);
    for (const QPointF& d : kOffsets)
        drawAt(d);
    p.setPen(pen);
    drawAt(QPointF(0, 0));
}

} // namespace

void draw(QPainter& p, const QPointF& at, const QString& text)
{
    withRim(p, [&](const QPointF& d) { p.drawText(at + d, text); });
}

void draw(QPainter& p, const QRectF& box, int flags, const QString& text)
{
    withRim(p, [&](const QPointF& d) { p.drawText(box.translated(d), flags, text); });
}

} // namespace OutlinedText
