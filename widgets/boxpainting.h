#pragma once
class QPainter;
class QRect;
class QString;
class QWidget;

namespace BoxPainting {
// The look of the warning and choice boxes: the dialog background, a red
// 40-px message in `textRect` with `align`, and a white 5-px frame.
// A text that does not fit at 40 px (a message with details added) is drawn
// at the largest even size down to 20 px at which it fits, rather than cut off.
void paint(QWidget* box, const QString& text, const QRect& textRect, int align);
void frame(QPainter& p, QWidget* box);
// The pixel size paint() draws text at in textRect.
int fontSize(const QString& text, const QRect& textRect, int align);
} // namespace BoxPainting
