#pragma once
// How the light on a live frame differs from the light on its templates.
//
// The light is a gain that may change smoothly across the picture and an
// offset that may tilt across it: live = (a + b u + c v + e u^2 + f v^2) x
// template + d + g u + h v, with u and v
// running from -1 at the left and top edge to 1 at the right and bottom edge
// of the picture (or of a region, for a region's light). A lamp that ages,
// daylight, an exposure or black level that drifts, a lamp that lights one
// side more, a lens whose corners get less light than its middle
// (vignetting, the bowl of e and f), a haze of spray mist thicker on one
// side (a gain and a black level that tilt together), any of them at once:
// all of them are such a change, and none of them is a finding. A region's light is a plane (e = f = 0): over a
// region, a small share of the picture, the frame's bowl is as good as flat.
//
// LightField measures it over a whole frame, on copies reduced by kReduce,
// against the mean of the templates; a foreign object, even one that covers a
// region, is a small part of the frame and does not move it. The defect model
// then matches each region's light within a small allowance around what the
// frame's light says for it (GrayMatch::Match).
//
// Light has shapes no polynomial follows: the bands a rolling shutter sees
// under mains-driven lamps, the soft shadow of an arm or a person between
// the lamp and the mould. A shadow's edge is soft over tens of pixels and it
// covers a tenth of the frame or more; a band runs the frame's whole width.
// A part, a runner or a flash film is far smaller than either, and its edge
// is sharp. LightField::FineGain measures such light as the frame's
// departure from its smooth light, by rows across the whole width (bands)
// and then as a median over windows far larger than a part (shadows); a
// median beside a shadow's edge still leans towards a part there, so a
// patch the size of a part that departs from that estimate while the light
// about it is followed, or whose outline is sharp (a part's edge is a pixel
// or two, light ramps over 40 px or more), takes the light about it, and
// the light is measured again. The engine judges the regions on the frame with that gain taken
// out (RelitFrame).
//
// A camera's gamma bends the grey levels on top of that: the frame shows a
// power of the templates' greys, times a gain, plus an offset, a smooth and
// monotone change. LightField measures the power over the whole frame, where
// it explains the greys clearly better than a straight line; a Light then
// carries the inverse curve (`untone`, with gain and offset in it), which
// brings the frame's greys back to the templates' scale before anything is
// compared. A foreign object is a small
// share of every band and does not move the medians.
//
// Mist thickens and thins over the frame in patches no plane or bowl
// follows: where a coarse grid of gain and offset corrections explains the
// frame clearly better than the smooth light (or than its power), the frame's
// light carries that grid too (`slow`, WithSlowLight), and each region takes
// it up into its own plane.
//
// Where the templates are (nearly) black a frame's grey tells its black
// level there, and nothing of its gain: where the frame reads such a
// shadow lifted above black (mist, a risen black level), those points take
// part in the slow correction, whose nodes over a broad shadow have
// nothing else to go by; where it reads most of the shadow so lifted, in
// the straight light too, whose offset they then tell (a mould dark all
// over has nothing else to tell it by). They never choose the camera's
// tone: a shadow holds one grey.
//
// The fit (FitLight): least squares over points that are neither clipped
// (nearly black or white, where the true grey is not known) nor on a strong
// edge (where a part a fraction of a pixel off departs a lot), refitted on the
// points that agree with the fit, each coefficient drawn towards an expected
// light so that what the points cannot tell (the gain of a surface of one
// grey level) stays as expected.
#include <opencv2/core.hpp>

#include <vector>

class QDataStream;

struct Light {
    double a = 1, b = 0, c = 0, d = 0;
    double e = 0, f = 0;   // the bowl: gain of u^2 and v^2
    // The offset's tilt: the offset at u, v is d + g u + h v. Mist from the
    // release spray is a haze of light grey, thicker on one side: it lifts
    // the blacks by more there as it takes contrast, a gain and a black
    // level that both vary across the picture.
    double g = 0, h = 0;
    // The frame's grey g (0..255) in linear light: untone[g]. Empty: the
    // camera's response is unchanged (the identity).
    std::vector<float> untone;
    // Mist from the release spray is no plane: its haze thickens and thins
    // over a third of the frame, and the gain and the black level follow it
    // together. A frame's light may so carry a slowly varying correction of
    // both on a coarse grid of nodes over u, v in -1 .. 1 (CV_32FC2: gain,
    // offset), read between the nodes bilinearly. Empty: none. A region's
    // light (In) takes it up into its plane.
    cv::Mat slow;
    // Other tones that explain the frame's greys about as well as this
    // light does, each a whole light of the frame. Where highlights clip or
    // the greys span little, the frame cannot tell the camera's power, and
    // the one taken may be wrong for a region whose greys reach farther
    // than the frame's usable ones: a region clears what departs under this
    // light and under none of these (GrayMatch). Empty: the frame told its
    // tone.
    std::vector<Light> tones;

    Light(double a0 = 1, double b0 = 0, double c0 = 0, double d0 = 0, double e0 = 0, double f0 = 0, double g0 = 0,
          double h0 = 0)
        : a(a0), b(b0), c(c0), d(d0), e(e0), f(f0), g(g0), h(h0)
    {
    }

    // The gain at u, v.
    double GainAt(double u, double v) const
    {
        return SmoothGainAt(u, v) + (HasSlow() ? double(SlowAt(u, v)[0]) : 0.0);
    }
    // The offset at u, v.
    double OffsetAt(double u, double v) const
    {
        return SmoothOffsetAt(u, v) + (HasSlow() ? double(SlowAt(u, v)[1]) : 0.0);
    }
    // The same without the slow correction: all there is of a light that
    // carries none, as the fits' own lights, read at every point of a frame.
    double SmoothGainAt(double u, double v) const { return a + b * u + c * v + e * u * u + f * v * v; }
    double SmoothOffsetAt(double u, double v) const { return d + g * u + h * v; }
    // Whether the light carries a slow correction. Asked at every point a
    // light is read at: cv::Mat::empty is a call into the library, the
    // pointer is not (the grid is made whole or not at all, and a matrix
    // made of no elements holds none).
    bool HasSlow() const { return slow.data != nullptr; }
    // The slow correction at u, v (gain, offset).
    cv::Vec2f SlowAt(double u, double v) const;
    // The gain at every pixel of a picture (or region) of `size`.
    cv::Mat Gain(cv::Size size) const;
    // This light, measured over a picture of `frame`, as the light of
    // `region` of it (in the region's own u and v): a plane, the bowl's
    // curvature over the region taken as its mean.
    Light In(const cv::Rect& region, cv::Size frame) const;
};

struct LightPoint {
    float reference;   // the template's (mean) grey
    float live;        // the frame's grey
    float u, v;        // where, -1 .. 1
};

// The light that best explains the points, drawn towards `expected` (a gain
// error of 1 / kPriorLevels costs as much as one grey level of departure on
// every point) and held within `allowance` of it (each coefficient either
// way; a coefficient allowed 0 is not fitted; an offset held at its limit
// has the gain fitted again to go with it). The expected light when there
// are too few points.
Light FitLight(const std::vector<LightPoint>& points, const Light& expected, const Light& allowance);

// The light of the points with the camera's tone: the linear light, or,
// when the points follow a power of the reference grey clearly better
// (live = gain x 255 (ref / 255)^r + offset, a gamma), a light of gain 1
// at the middle with that curve as its `untone`. The powers (the straight
// line among them) that explain the points about as well as the one taken
// come with it as its `tones`.
Light FitToned(const std::vector<LightPoint>& points, const Light& allowance);

// The light with a slow correction of gain and offset (Light::slow) fitted
// to what `base` leaves of the points, or `base` itself where the correction
// does not explain the points clearly better (lightslow.cpp).
Light WithSlowLight(const std::vector<LightPoint>& points, const Light& base);

// Adds to `in`, the light of `region` of a frame of `size` (Light::In), the
// frame light's slow correction over that region as planes.
void FoldSlow(const Light& frame, const cv::Rect& region, cv::Size size, Light& in);

// The points' median departure from a light, measured in its linear light
// (through its untone, where it has one).
double LinearDeparture(const std::vector<LightPoint>& points, const Light& light);

// u (or v) of pixel index i on a side of n pixels.
inline float SideCoordinate(int i, int n) { return n > 1 ? 2.f * float(i) / float(n - 1) - 1.f : 0.f; }

// The grey from which a part's reading may be the frame's clipping at white,
// the sensor's noise on it: the defect model takes no darker departure
// there, which the clipping may have cut short.
constexpr int kClippedWhiteFrom = 238;

// `frame` (8-bit grey) with a fine gain (LightField::FineGain) taken out
// about the black level `light` says the frame has, in its linear light:
// the frame as the templates' light would show it. A pixel the frame clips
// at white reads anywhere from white down by twice the sensor's noise; its
// light was at least that: it is relit as any other, but never below
// kClippedWhiteFrom, so the defect model still knows it for clipped.
cv::Mat RelitFrame(const cv::Mat& frame, const cv::Mat& fine, const Light& light);

// An 8-bit grey picture shrunk to `small` as cv::resize with INTER_AREA
// shrinks it, byte for byte, but faster where `small` divides the picture's
// sides (each pixel the rounded mean of its block).
cv::Mat ShrinkByArea(const cv::Mat& grey, cv::Size small);

class LightField {
public:
    static constexpr int kReduce = 8;

    // Training: Clear, Add each template (8-bit grey, all of one size; the
    // field keeps what it needs), then Finish with the pixels judged (8-bit,
    // that size, non-zero where judged; empty: everywhere). Without a
    // template the field is not valid and Fit gives the unchanged light.
    void Clear();
    bool Add(const cv::Mat& templ);
    void Finish(const cv::Mat& inspected);
    bool IsValid() const { return !reference.empty(); }
    // The trained model, written as Read takes it back (modelstream.h).
    // Read replaces the model only when the whole of it was read; otherwise
    // it leaves an empty model and returns false.
    void Write(QDataStream& s) const;
    bool Read(QDataStream& s);
    // The light of an 8-bit grey frame of the templates' size; `reduced`,
    // where given, receives the frame as the fit reduced it (FineGain
    // measures on it: a frame is shrunk once for both).
    Light Fit(const cv::Mat& frame, cv::Mat* reduced = nullptr) const;
    // The frame's gain where its light has a shape finer than `light` (its
    // fit on this frame) follows (lightfine.cpp), measured on `reduced`, the
    // frame as Fit reduced it: the whole gain at each reduced pixel (in
    // linear light, where `light` has a tone), CV_32F of the reduced size,
    // or empty where the smooth light explains the frame.
    cv::Mat FineGain(const cv::Mat& reduced, const Light& light) const;

private:
    cv::Mat sum;         // reduced templates summed while training, float
    int count = 0;
    cv::Mat reference;   // reduced mean template, float
    // Reduced: kLit where inspected, not clipped and on no strong edge;
    // kShadow where inspected and on no strong edge but (nearly) black in
    // the templates; 0 elsewhere.
    cv::Mat usable;
    static constexpr uchar kLit = 255, kShadow = 1;
    // Greys that tell the light: darker is noise and black level, brighter
    // may be clipped.
    static constexpr float kLeastLevel = 6.f, kMostLevel = 246.f;
    cv::Size size;
};

// Judging a grey frame under light with a shape: where `field` finds one on
// `frame` beyond `light` (its fit on the frame, which reduced the frame to
// `reduced`), `frame` becomes the frame with that light taken out and
// `light` its fit on it; true then.
bool TakeOutShapedLight(const LightField& field, cv::Mat& frame, const cv::Mat& reduced, Light& light);
