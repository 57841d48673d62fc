#pragma once
class QPainter;
class QRect;
class QString;
class QWidget;

namespace BoxPainting {
// The look of the warning and choice boxes: the dialog background, a red
// 40-px message in `textRect` with `align`, and a white 5-px frame.
void paint(QWidget* box, const QString& text, const QRect& textRect, int align);
void frame(QPainter& p, QWidget* box);
} // namespace BoxPainting
