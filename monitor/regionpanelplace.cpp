#include "regionpanelplace.h"

namespace RegionPanelPlace {

int panelHeight(int rows)
{
    return rows > 0 ? (rows - 1) * kRowPitch + kRowHeight : 0;
}

Place place(const QRect& region, int rows, int screenHeight)
{
    Place at;
    const QRect bottomBand(kMovesLeft, screenHeight - kMovesFromBottom, kMovesRight - kMovesLeft, kMovesHeight);
    const QRect topBand(kMovesLeft, kMovesTopBand, kMovesRight - kMovesLeft, kMovesHeight);
    const bool up = region.intersects(bottomBand) && !region.intersects(topBand);
    at.movesTop = up ? topBand.top() : bottomBand.top();
    // The room the panel has between the move buttons and the screen's edge.
    const int highest = up ? topBand.bottom() + 1 + kGap : 0;
    const int lowest = up ? screenHeight - kGap : bottomBand.top() - kGap;
    const int height = panelHeight(rows);
    const int below = region.bottom() + 1 + kGap;
    const int above = region.top() - kGap - height;
    if (below + height <= lowest)
        at.panelTop = below;
    else if (above >= highest)
        at.panelTop = above;
    else
        at.panelTop = lowest - height; // no room on either side: as low as it fits
    return at;
}

} // namespace RegionPanelPlace
