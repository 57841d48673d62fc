#pragma once
// Where the lamp strip's texts go: the parameter group's caption, the login
// state and the clock line, one after the other from the strip's text start.
// Each text is placed after the real width of the one before it, and the
// line is kept on the screen: all texts shrink together down to a legible
// floor; then the group's name goes without its caption and at last loses its
// end, while the clock keeps its place. Where the strip's whole height is free
// of lamps and pictures, a line that does not fit at full size is cut in two:
// the group's caption and the login text above the clock line.
#include <QString>

namespace StripTexts {

struct Piece {
    QString text;       // as drawn (a group name may lose its caption or end)
    int pixelSize = 0;  // of PanelStyle::font
    int x = 0;          // left edge of the text
    int width = 0;      // drawn width, rim included
    int line = 0;       // 0 the strip's text line, 1 the line above it
    bool shown() const { return !text.isEmpty(); }
};

struct Layout {
    Piece group, login, clock;
};

constexpr int kGroupSize = 45;
constexpr int kLineSize = 35;
constexpr int kSmallest = 20;  // still legible at arm's length
constexpr int kMargin = 10;    // kept clear of the screen's right edge

// The group's caption is `caption` + `name`; name/login empty: not shown.
// The texts run from `left` to `right`; with `twoLines` they may take two.
Layout place(const QString& caption, const QString& name, const QString& login, const QString& clock, int left,
             int right, bool twoLines = false);

// Width of text at a pixel size of the panel's font, with the outline's rim.
int drawnWidth(const QString& text, int pixelSize);

} // namespace StripTexts
