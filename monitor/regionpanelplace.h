#pragma once
// Where the parameter panel of the selected region goes on the camera view
// (full-screen coordinates): its rows of sliders and buttons just below the
// region, or just above it when there is no room below, and the move buttons
// in their band along the bottom of the screen, or along the top (under the
// status lines) when the region reaches into the bottom band. Neither covers
// the region it sets, unless the region leaves no room on either side.
#include <QRect>

namespace RegionPanelPlace {

constexpr int kRowPitch = 50;    // one row of the panel with the space after it
constexpr int kRowHeight = 45;
constexpr int kMovesLeft = 300;  // the move buttons' band
constexpr int kMovesRight = 1360;
constexpr int kMovesHeight = 75;
constexpr int kMovesFromBottom = 80;
constexpr int kMovesTopBand = 100; // below the view's status lines
constexpr int kGap = 5;          // between the region and the panel

struct Place {
    int panelTop = 0;
    int movesTop = 0;
};

// The panel's height on screen for `rows` rows.
int panelHeight(int rows);
// `region` in full-screen coordinates, `rows` the panel's shown rows,
// `screenHeight` the display's height.
Place place(const QRect& region, int rows, int screenHeight);

} // namespace RegionPanelPlace
