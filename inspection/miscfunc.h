#pragma once
// Tolerance tests and display-range clamps behind the region hit tests and the
// region editing code, and the frame clipping that keeps every image rectangle
// of a region inside the camera frame.
//
// Display coordinates span the full-screen editing space gShowW x gShowH; the
// band a region may occupy is 3 .. gShowW - 3 horizontally and 3 .. gShowH - 3
// vertically.
#include <QPoint>
#include <QRect>
#include <QSize>

// True when both coordinates differ by less than tol (tol clamped into 3..50).
bool PointAround(QPoint a, QPoint b, int tol);
// True when |a - b| < tol (tol clamped into 3..50).
bool LineAround(int a, int b, int tol);
// As above, and lo <= c <= hi.
bool LineAround(int a, int b, int c, int lo, int hi, int tol);

// Pulls one display coordinate into the band: against gShowW when horizontal
// is non-zero, else against gShowH.
void CheckInRange(int* v, int horizontal);
// Normalises the corners, then either clamps every coordinate into the band
// (move false) or shifts the rectangle, keeping its size, so that it starts
// inside the band (move true).
void CheckInRange(QRect* r, bool move);
// The camera image's width and height that some callers pass are not needed:
// these forms keep values inside the display exactly as the two-argument forms.
void CheckInRange(int* v, int horizontal, int imageWidth, int imageHeight);
void CheckInRange(QRect* r, int imageWidth, int imageHeight, bool move);

// Rounds to the nearest integer, halves to even, as the region geometry needs
// (qRound and std::round round halves away from zero).
int RoundHalfEven(float v);

// True for a usable display-per-image scale factor (finite, not tiny, not huge).
bool IsUsableScale(float s);

// Stores sx, sy into scaleX, scaleY when both are usable; otherwise keeps them.
void AssignScale(float sx, float sy, float& scaleX, float& scaleY);

// The camera frame behind the display-per-image scale factors: the factors are
// gShowW / image width and gShowH / image height. Empty when they are unusable.
QSize FrameSizeFromScale(float scaleX, float scaleY);

// Clips an image rectangle (inclusive corners) to a frame of the given size.
// A rectangle that is empty or lies wholly outside comes back with zero or
// negative width or height, which the masks and the engine treat as empty.
QRect ClipToFrame(const QRect& r, QSize frame);
