#pragma once
class QPainter;
class QRect;
class QString;
class QWidget;

namespace BoxPainting {
// The look of the warning and choice boxes: the dialog background, a red
// 40-px message in `textRect` with `align`, and a white 5-px frame.
// Lines wrap at words (Chinese between characters, Japanese between phrases,
// TextFit::joined) and keep clear of the frame (20 px at the sides, 10 at the top). A text that
// does not fit at 40 px (a long message, or one with details added) is drawn
// at the largest even size down to kSmallestSize at which it fits, rather
// than cut off.
constexpr int kSmallestSize = 20;
void paint(QWidget* box, const QString& text, const QRect& textRect, int align);
void frame(QPainter& p, QWidget* box);
// Where paint() writes the lines of a text given `textRect`.
QRect textArea(const QRect& textRect);
// The pixel size paint() draws text at in textRect.
int fontSize(const QString& text, const QRect& textRect, int align);
} // namespace BoxPainting
