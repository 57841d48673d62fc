#pragma once
// Rasterises a polygon into a 0/255 mask over an area of the image.
//
// A pixel is 255 when its integer point lies strictly inside the polygon by
// the even-odd rule, with exactly the decisions of cv::pointPolygonTest on an
// integer contour (points on an edge or a vertex are outside). The work is one
// pass per row over the edges instead of one full point-in-polygon test per
// pixel, so a freehand polygon of thousands of vertices masks quickly.
#include <QPoint>
#include <QRect>
#include <opencv2/core/mat.hpp>

// area uses inclusive corners; an empty area gives an empty image.
cv::Mat StrictPolygonMask(const QPoint* pts, int n, const QRect& area);
