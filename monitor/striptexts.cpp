#include "striptexts.h"

#include "panelstyle.h"

#include <QFontMetrics>

#include <algorithm>

namespace StripTexts {

namespace {

// Space after a text, in proportion to its size (45 px after the caption and
// 20 px after the login text at full size).
int gapAfterGroup(int px) { return px; }
int gapAfterLogin(int px) { return px * 20 / kLineSize; }

} // namespace

int drawnWidth(const QString& text, int pixelSize)
{
    return QFontMetrics(PanelStyle::font(pixelSize)).horizontalAdvance(text) + 2;
}

Layout place(const QString& caption, const QString& name, const QString& login, const QString& clock, int left,
             int right, bool twoLines)
{
    if (twoLines) {
        const Layout one = place(caption, name, login, clock, left, right);
        if (one.clock.pixelSize == kLineSize && (!one.group.shown() || one.group.pixelSize == kGroupSize) &&
            one.group.shown() == !name.isEmpty())
            return one;
        // The clock alone on the strip's line; above it the group and the
        // login text, placed as one line whose last text is the login's.
        Layout out;
        out.clock = place(QString(), QString(), QString(), clock, left, right).clock;
        const Layout above = place(caption, name, QString(), login, left, right);
        out.group = above.group;
        out.login = above.clock;
        out.group.line = out.login.line = 1;
        return out;
    }
    const QString group = name.isEmpty() ? QString() : caption + name;
    Layout out;
    const int room = right - kMargin - left;

    auto lineWidth = [&](int px) {
        return (login.isEmpty() ? 0 : drawnWidth(login, px) + gapAfterLogin(px)) + drawnWidth(clock, px);
    };
    auto captionWidth = [&](const QString& text, int px) {
        return text.isEmpty() ? 0 : drawnWidth(text, px) + gapAfterGroup(px);
    };
    // All texts shrink together, one step at a time, keeping their sizes'
    // proportion, until the whole line fits or the line is at the floor.
    int linePx = kLineSize;
    auto groupPx = [&] { return std::max(kSmallest, linePx * kGroupSize / kLineSize); };
    while (linePx > kSmallest && captionWidth(group, groupPx()) + lineWidth(linePx) > room)
        --linePx;

    int x = left;
    if (!group.isEmpty()) {
        // At the floor the name goes without its caption (the name is what
        // the operator needs), and a name too long then loses its end; the
        // clock keeps its place.
        const int px = groupPx();
        const int textRoom = room - lineWidth(linePx) - gapAfterGroup(px);
        QString text = group;
        if (drawnWidth(text, px) > textRoom)
            text = name;
        if (drawnWidth(text, px) > textRoom)
            text = QFontMetrics(PanelStyle::font(px)).elidedText(name, Qt::ElideRight, textRoom - 2);
        if (!text.isEmpty() && drawnWidth(text, px) <= textRoom) {
            out.group = {text, px, x, drawnWidth(text, px)};
            x += out.group.width + gapAfterGroup(px);
        }
    }
    if (!login.isEmpty()) {
        out.login = {login, linePx, x, drawnWidth(login, linePx)};
        x += out.login.width + gapAfterLogin(linePx);
    }
    out.clock = {clock, linePx, x, drawnWidth(clock, linePx)};
    return out;
}

} // namespace StripTexts
