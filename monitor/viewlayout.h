#pragma once
// Where the camera views go on the screen, and the zoom of the full-screen
// view. Pure geometry; the main window applies it to its views and buttons.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace ViewLayout {

constexpr double kZoomStep = 1.2;
constexpr double kMaxZoom = 32.0;
// A zoom-out step that would end below this snaps back to no zoom.
constexpr double kSnapZoom = 1.1;
// The zoom tool collapses this long after the last press on it.
constexpr int kZoomToolIdleMs = 30000;

// Columns and rows of the tiled views for a camera count, and the tile size
// on a width x height screen: 2 cameras 2 x 1 of W/2 x H; 3-4 2 x 2 of
// W/2 x H/2; 5-6 3 x 2 of (W/3 + 1) x H/2; 7-8 4 x 2 of W/4 x H/2; one
// camera (and any other count) the whole screen.
struct Grid {
    int columns = 1;
    int rows = 1;
    QSize tile;
};
Grid grid(int cameras, int width, int height);
// Place of tiled view i.
QRect tileRect(int i, int cameras, int width, int height);
// The cell of the tiled views that no camera fills (with 3, 5 or 7 cameras
// the last of the bottom row), cut to the screen; null when there is none.
QRect freeCell(int cameras, int width, int height);

// The zoom of the full-screen view: translate by offset, then scale by factor.
struct Zoom {
    QPointF offset;
    double factor = 1.0;
};
// One zoom step keeping the point under `centre` in place: step > 0 zooms in
// by 1.2 (at most 32), step < 0 out by 1.2 (below 1.1 it becomes 1), step 0
// returns to no zoom. At factor 1 the offset is (0, 0).
Zoom scale(Zoom z, QPoint centre, int step);
// Pans by (dx, dy) times the factor; nothing at factor 1 or below.
Zoom move(Zoom z, int dx, int dy);

} // namespace ViewLayout
