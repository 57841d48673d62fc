#pragma once
// What a region's defect model keeps of its samples around the region.
//
// A blurred frame holds, within the blur's reach of a region's border,
// light from beyond the region. A model that knows only the region cannot
// blur its samples as the frame was blurred there. The ring keeps a band of
// a few of the samples' pictures about the region: `Sides` px beyond each
// side (as far as the picture reaches), and `inside` px within the border,
// where a picture smoothed over the samples' true surroundings differs
// from one smoothed over the region alone. The rest of the region is the
// model's own. Around puts the two together into the wide picture: the
// region and its sides.
//
// The engine cuts a region's samples from its templates and its part from
// the frame as views: what lies about a region is read from the picture a
// view belongs to (SidesAround, Widen).
#include <opencv2/core.hpp>

#include <array>

class QDataStream;

struct RingSides {
    int top = 0, bottom = 0, left = 0, right = 0;

    bool operator==(const RingSides& o) const
    {
        return top == o.top && bottom == o.bottom && left == o.left && right == o.right;
    }
    bool operator!=(const RingSides& o) const { return !(*this == o); }
    // Whether each side reaches at least as far as o's.
    bool Covers(const RingSides& o) const
    {
        return top >= o.top && bottom >= o.bottom && left >= o.left && right >= o.right;
    }
    bool IsNone() const { return top == 0 && bottom == 0 && left == 0 && right == 0; }
};

// How far, up to `most` px, the picture that `view` is part of reaches
// beyond it on each side (none for a picture of its own).
RingSides SidesAround(const cv::Mat& view, int most);
// `view` widened by `sides`, which the picture it is part of must reach.
cv::Mat Widen(const cv::Mat& view, const RingSides& sides);

class RegionRing {
public:
    // The pictures kept, each folded over the samples by its own rule.
    enum Picture { kRawMin, kRawMax, kSmoothMin, kSmoothMax, kPictures };

    void Clear();
    bool IsEmpty() const { return region.area() == 0; }
    // Starts an empty ring about a region of `size` with `sides` beyond it,
    // kept `inside` px within its border.
    void Start(cv::Size size, const RingSides& sides, int inside);
    // Folds one sample's wide picture (Wide() in size) into picture p: by
    // the least of each pixel for the minima, by the most for the maxima.
    void Fold(Picture p, const cv::Mat& wide);
    // The wide picture of p: `own`, the model's picture of the region (of
    // the region's size and p's type), within its band.
    cv::Mat Around(Picture p, const cv::Mat& own) const;

    const RingSides& Sides() const { return sides; }
    // The region within the wide picture.
    cv::Rect Inner() const { return cv::Rect(sides.left, sides.top, region.width, region.height); }
    cv::Size Wide() const
    {
        return cv::Size(region.width + sides.left + sides.right, region.height + sides.top + sides.bottom);
    }
    // The part of the wide picture that the region's own pictures give:
    // the region less `inside` px along its border (empty for a region too
    // small to keep any).
    cv::Rect Core() const;

    // Written as Read takes it back (modelstream.h). Read fails (false, the
    // ring empty) unless every band fits the ring's own geometry and a
    // region of `size`.
    void Write(QDataStream& s) const;
    bool Read(QDataStream& s, cv::Size size);

private:
    // One picture's band: the rows above and below the core over the whole
    // width, and the columns left and right of it beside the core.
    using Band = std::array<cv::Mat, 4>;
    std::array<cv::Rect, 4> Pieces() const;
    static int TypeOf(Picture p);
    bool Fits() const;

    cv::Size region;
    RingSides sides;
    int inside = 0;
    std::array<Band, kPictures> bands;
};
