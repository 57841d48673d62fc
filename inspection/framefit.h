#pragma once
// How well a frame lies on a stage's template over the area that is judged,
// and the finest rigid move that lays it there.
//
// Positioning and alignment look at a pattern or at features, which a small
// part of the frame or a repeating texture can fool: a move right for the
// positioning window can leave regions far from it farther off than no move
// at all, and a homography can fit its features and not the rest of the
// frame. So every move the engine makes is weighed here first, on what is
// judged: the zero-mean normalised correlation between the template and the
// frame as the move would place it, at sample points spread over the
// inspected area (the judging regions less what is ignored): in each cell of
// a grid the point of the template's strongest gradient, where a misplaced
// frame shows most. Flat cells, which no placing changes, have none.
//
// Refine estimates a sub-pixel shift, a sub-degree turn and, where asked, a
// scale of a percent or two by least squares
// on the same points (Gauss-Newton on the template's gradients, the frame's
// brightness and contrast matched to the template's at every step), first on
// a quarter and then on a half size copy. A knocked camera turns the frame
// by a fraction of a degree about any point: over a frame 1900 px wide that
// is pixels at the edges, which only the whole area shows.
//
// Maps are 3x3 CV_64F, frame to template, in full-size pixels.
#include <opencv2/core.hpp>

#include <algorithm>
#include <vector>

class QDataStream;

class FrameFit {
public:
    // A move is taken over the frame as it is (or over a move found before
    // it) only where it removes at least this share of the misfit (1 minus
    // the correlation), and by at least kLeastGain: the interpolation of a
    // warp softens fine texture, and a smaller gain is no sign of a better
    // place.
    static constexpr double kLeastShare = 0.15;
    static constexpr double kLeastGain = 0.0002;
    static bool Better(double fit, double than) { return fit > than + std::max(kLeastGain, kLeastShare * (1.0 - than)); }

    // Template (8-bit grey) and the area judged (8-bit, its size, non-zero
    // judged; empty or without a pixel: the whole template). A template
    // without texture in the area leaves the fit invalid.
    void Build(const cv::Mat& templ, const cv::Mat& area);
    bool Valid() const { return !half.points.empty() && !quarter.points.empty(); }
    void Clear() { *this = FrameFit(); }

    // A frame reduced as Fit and Refine take it.
    struct Reduced {
        cv::Mat half, quarter;
    };
    Reduced Reduce(const cv::Mat& frame) const;

    // The correlation (-1..1) of the template with the frame placed by map,
    // over the area, on the half size copy; -1 without a valid fit or when
    // the map puts less than half of the points inside the frame.
    double Fit(const Reduced& frame, const cv::Mat& map) const;

    // What Refine may change: a shift; a shift and a turn; or these and a
    // small scale, as a camera that slid along its axis or refocused
    // magnifies its picture; or every change of perspective, as a mount
    // that sags tilts the camera by a hair (a map of 8 parameters: the
    // caller bounds how far it may bend).
    enum class Moves { Shift, ShiftTurn, ShiftScale, ShiftTurnScale, Perspective };
    // Refines map (updated in place) by the moves allowed. False, leaving
    // map as it was, when the estimate does not settle. Only Perspective
    // takes a map that is not affine.
    bool Refine(const Reduced& frame, cv::Mat& map, Moves moves) const;

    // The fit, written as Read takes it back (modelstream.h). Read replaces
    // it only when the whole of it was read; otherwise it leaves an invalid
    // fit and returns false.
    void Write(QDataStream& s) const;
    bool Read(QDataStream& s);

    // The farthest that map moves a corner of the area's bounding box
    // (full-size pixels), compared with map `other`.
    double Reach(const cv::Mat& map, const cv::Mat& other) const;

private:
    struct Level {
        std::vector<cv::Point2f> points;   // in this level's pixels
        std::vector<float> values;          // template grey there
        std::vector<cv::Point2f> gradients; // template gradient there
        cv::Point2f centre;                 // the points' centroid
        cv::Size size;                      // this level's image size
        double scale = 1;                   // this level's size over the full size
    };
    static Level MakeLevel(const cv::Mat& templ, const cv::Mat& area, double scale);
    // Frame grey at the points placed by m (template to frame, level
    // pixels); false when fewer than half are inside.
    static bool Sample(const Level& level, const cv::Mat& frame, const cv::Mat& m, std::vector<float>& out,
                       std::vector<uchar>& inside);
    static double LevelFit(const Level& level, const cv::Mat& frame, const cv::Mat& map);
    static bool LevelRefine(const Level& level, const cv::Mat& frame, cv::Mat& map, Moves moves, int iterations);
    static bool LevelBend(const Level& level, const cv::Mat& frame, cv::Mat& map, int iterations);

    Level half;
    Level quarter;
    cv::Rect bounds;        // the area's bounding box, full size
};
