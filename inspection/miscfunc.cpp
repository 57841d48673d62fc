/*
 * Every tolerance test passes its tolerance through one clamp before comparing. The display clamps
 * read gShowW and gShowH on each call, so they follow the current display size, and the
 * four-argument CheckInRange forms only forward to the two-argument ones. AssignScale and
 * FrameSizeFromScale share one usability test, which keeps a zero, infinite or NaN factor out of
 * the division.
 */
#include "miscfunc.h"

#include "main.h"

#include <QtGlobal>
#include <cmath>
#include <utility>

namespace {
int clampTolerance(int tol)
{
    // Example: a tolerance of 0 becomes 3, and 100 becomes 50.
    return qBound(3, tol, 50);
}
} // namespace

bool PointAround(QPoint a, QPoint b, int tol)
{
    tol = clampTolerance(tol);
    // The test is strict: with tol 3, points 2 apart in both axes match, and points 3 apart in
    // either axis do not.
    return std::abs(a.x() - b.x()) < tol && std::abs(a.y() - b.y()) < tol;
}

bool LineAround(int a, int b, int tol)
{
    return std::abs(a - b) < clampTolerance(tol);
}

bool LineAround(int a, int b, int c, int lo, int hi, int tol)
{
    return LineAround(a, b, tol) && lo <= c && c <= hi;
}

void CheckInRange(int* v, int horizontal)
{
    if (!v)
        return;
    const int bound = horizontal ? gShowW : gShowH;
    // With gShowW 1920, 2 becomes 3 and 1918 becomes 1917, while 3 through 1917 pass unchanged.
    if (*v <= 2)
        *v = 3;
    else if (*v >= bound - 2)
        *v = bound - 3;
}

void CheckInRange(QRect* r, bool move)
{
    if (!r)
        return;
    int x1 = r->left(), y1 = r->top(), x2 = r->right(), y2 = r->bottom();
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (!move) {
        CheckInRange(&x1, 1);
        CheckInRange(&x2, 1);
        CheckInRange(&y1, 0);
        CheckInRange(&y2, 0);
    } else {
        // Keep the size; a rectangle wider than the band ends with its left
        // edge below 3, as the editor has always done.
        if (x1 <= 2) {
            // Example: x1 0 and x2 100 become 3 and 103, so the width stays the same.
            x2 += 3 - x1;
            x1 = 3;
        }
        if (y1 <= 2) {
            y2 += 3 - y1;
            y1 = 3;
        }
        if (x2 >= gShowW - 2) {
            x1 -= x2 - (gShowW - 3);
            x2 = gShowW - 3;
        }
        if (y2 >= gShowH - 2) {
            y1 -= y2 - (gShowH - 3);
            y2 = gShowH - 3;
        }
    }
    r->setCoords(x1, y1, x2, y2);
}

void CheckInRange(int* v, int horizontal, int, int)
{
    CheckInRange(v, horizontal);
}

void CheckInRange(QRect* r, int, int, bool move)
{
    CheckInRange(r, move);
}

int RoundHalfEven(float v)
{
    // nearbyint follows the current rounding mode, which is to nearest-even.
    return static_cast<int>(std::nearbyint(v));
}

bool IsUsableScale(float s)
{
    return std::isfinite(s) && s >= 1e-3f && s <= 1e3f;
}

void AssignScale(float sx, float sy, float& scaleX, float& scaleY)
{
    if (!IsUsableScale(sx) || !IsUsableScale(sy))
        return;
    scaleX = sx;
    scaleY = sy;
}

QSize FrameSizeFromScale(float scaleX, float scaleY)
{
    if (!IsUsableScale(scaleX) || !IsUsableScale(scaleY) || gShowW <= 0 || gShowH <= 0)
        return QSize(0, 0);
    // With gShowW 1920 and scaleX 1.5, the width is 1280.
    return QSize(RoundHalfEven(gShowW / scaleX), RoundHalfEven(gShowH / scaleY));
}

QRect ClipToFrame(const QRect& r, QSize frame)
{
    const int x1 = qMax(r.left(), 0);
    const int y1 = qMax(r.top(), 0);
    // A frame of zero width gives x2 of -1, so the result has zero or negative width.
    const int x2 = qMin(r.right(), frame.width() - 1);
    const int y2 = qMin(r.bottom(), frame.height() - 1);
    QRect out;
    out.setCoords(x1, y1, x2, y2);
    return out;
}
