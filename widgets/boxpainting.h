#pragma once
class QPainter;
class QRect;
class QString;
class QWidget;

namespace BoxPainting {
// The look of the warning and choice boxes: the dialog background, a red
// 40-px message in `textRect` with `align`, and a white 5-px frame.
// Lines wrap at words (Chinese and Japanese between characters). A text that
// does not fit at 40 px (a long message, or one with details added) is drawn
// at the largest even size down to kSmallestSize at which it fits, rather
// than cut off.
constexpr int kSmallestSize = 20;
void paint(QWidget* box, const QString& text, const QRect& textRect, int align);
void frame(QPainter& p, QWidget* box);
// The pixel size paint() draws text at in textRect.
int fontSize(const QString& text, const QRect& textRect, int align);
} // namespace BoxPainting
