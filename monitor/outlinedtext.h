#pragma once
// Text drawn over camera pictures: the pen's colour with a thin dark rim, so
// that green, red and cyan stay readable on bright steel and dark cavities
// alike.
#include <QPainter>
#include <QString>

namespace OutlinedText {

// At a baseline point.
void draw(QPainter& p, const QPointF& at, const QString& text);
// In a box with Qt alignment flags.
void draw(QPainter& p, const QRectF& box, int flags, const QString& text);

} // namespace OutlinedText
