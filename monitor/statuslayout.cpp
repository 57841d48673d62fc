/*
 * Places the top line's texts left to right, each pushed past the one before by kGap.
 */
#include "statuslayout.h"

#include "panelstyle.h"

#include <QFontMetrics>
#include <QtGlobal>

namespace StatusLayout {

Places places(int titleWidth, int countdownWidth, int thirdX)
{
    Places at;
    const int titleEnd = at.title + titleWidth;
    // A 600-wide title ends at 605, moving the countdown to 625; a 100-wide countdown then ends at
    // 725, so the third text stays at 750.
    at.countdown = qMax(kCountdownX, titleEnd + kGap);
    // With no countdown, the third text clears only the title.
    const int used = countdownWidth > 0 ? at.countdown + countdownWidth : titleEnd;
    at.third = qMax(thirdX, used + kGap);
    return at;
}

Places places(const QString& title, const QString& countdown, int thirdX)
{
    const auto width = [](const QString& text, int pixels) {
        return text.isEmpty() ? 0 : QFontMetrics(PanelStyle::font(pixels)).horizontalAdvance(text);
    };
    return places(width(title, kTitlePixels), width(countdown, kCountdownPixels), thirdX);
}

} // namespace StatusLayout
