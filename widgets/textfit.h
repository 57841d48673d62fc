#pragma once
// Texts written into the fixed boxes of the screens. A text that does not fit
// its box at the screen's size is written smaller, down to a floor, and
// wrapped only where a reader of its language expects a line to end: never
// inside a katakana word or a Latin word, in Japanese only between phrases,
// and never leaving one character (with its closing punctuation) alone on
// the last line of a paragraph.
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

namespace TextFit {

// The lines `text` takes when written with `font` into a box `width` pixels
// wide, wrapped at words when `wrap` is set, as QPainter::drawText lays them
// out ("\n" ends a line, "\r" reads as a blank).
QStringList lines(const QString& text, const QFont& font, int width, bool wrap);
// True when the text, written with `font` and the Qt alignment `flags` into
// `box`, stays inside it and, when wrapped (Qt::TextWordWrap), breaks its
// lines well (above).
bool fits(const QString& text, const QFont& font, const QRect& box, int flags);
// The text with each Japanese phrase held together by word joiners (U+2060,
// drawn without width), so that QPainter::drawText and fits() break its lines
// only between phrases; a text without kana comes back as it is. For drawing
// and fitting only: the joiners do not belong in stored or compared texts.
QString joined(const QString& text);
// `font` at the largest pixel size, from its own size down to `smallest`, at
// which the text fits `box`; at `smallest` when none does.
QFont fitted(const QString& text, const QFont& font, const QRect& box, int flags, int smallest);
// The pixel size of fitted() for the panel font starting at `largest` pixels.
int pixelSize(const QString& text, const QRect& box, int flags, int largest, int smallest);

} // namespace TextFit
