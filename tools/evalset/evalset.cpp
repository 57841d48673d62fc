/*
 * Builds the frames the detection bench judges. MakeScene turns a scene name into a clean picture
 * (a photograph cut to the frame, or a procedurally drawn mould, casting, insert or steel plate)
 * and adds three noisy copies used as templates. Plans and the other *Plans functions list
 * FramePlans; each names an optional object, one change of light, optics or camera (or a mix of
 * them), a strength and a seed. Render takes one plan and seeds its own RNG from the plan's seed.
 * It pastes the object into the plan's region first, then applies the change, so the change acts
 * on the object too. It returns the image, the affine map from template to frame and the object's
 * box. Shop-floor kinds and compound mixes go through ApplyMix, while the rest run through
 * Render's own chain, and each plan family draws its seeds from a range of its own.
 */
#include "evalset.h"

#include "simscene.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace evalset {

namespace {

// Standard deviation, in grey levels, of the noise every template and rendered frame receives. In
// Render a Noise plan uses its strength instead; ApplyMix takes the larger of the two.
constexpr double kSensorSigma = 2.0;   // every resampling's own noise
// Grey-level steps for a low- and a high-contrast blob or bar.
constexpr int kLowContrast = 20, kHighContrast = 90;

// The noise goes through a signed 16-bit buffer, so negative draws can subtract. cv::add at the
// source depth saturates the sum back into 0..255 for 8-bit images. The same seed always gives the
// same noise: MakeScene uses seeds 1000-1002 and Render uses the plan's seed.
cv::Mat WithNoise(const cv::Mat& img, double sigma, unsigned seed)
{
    cv::RNG rng(seed);
    cv::Mat noise(img.size(), CV_MAKETYPE(CV_16S, img.channels()));
    rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
    cv::Mat out;
    cv::add(img, noise, out, cv::noArray(), img.depth());
    return out;
}

// Smooth random field of values lo..hi, with features about `cell` px across.
cv::Mat Field(cv::Size size, int cell, double lo, double hi, cv::RNG& rng)
{
    // The coarse grid has three spare cells, so the crop below can start one cell in and still
    // cover the frame. Example: 1920x1080 with cell 96 gives a 23x14 grid, resized to 2208x1344
    // and then cut from (96,96).
    cv::Mat low(size.height / cell + 3, size.width / cell + 3, CV_32F);
    rng.fill(low, cv::RNG::UNIFORM, lo, hi);
    cv::Mat big;
    cv::resize(low, big, cv::Size(low.cols * cell, low.rows * cell), 0, 0, cv::INTER_CUBIC);
    // clone gives the caller compact memory of its own rather than a view into big.
    return big(cv::Rect(cell, cell, size.width, size.height)).clone();
}

// Cast metal under the lamp: broad blotches, machining marks in families of
// parallel lines, bolt holes and a fine grain.
cv::Mat Castings(cv::Size size, bool colour)
{
    // Fixed seed, so the casting is the same on every run for a given size and colour setting.
    cv::RNG rng(0xC457);
    cv::Mat grey = Field(size, 96, 70, 170, rng);
    grey += Field(size, 12, -18, 18, rng);
    // Six families of twelve parallel strokes, each stroke shifted k times 4-9 px along the
    // family's normal. The sign of level picks whether the whole family is bright (200) or dark
    // (40).
    for (int family = 0; family < 6; ++family) {
        const double angle = rng.uniform(0.0, CV_PI);
        const cv::Point2d dir(std::cos(angle), std::sin(angle));
        const cv::Point2d at(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const double length = rng.uniform(0.2, 0.6) * size.width;
        const double level = rng.uniform(-45.0, 45.0);
        for (int k = 0; k < 12; ++k) {
            const cv::Point2d off = cv::Point2d(-dir.y, dir.x) * (k * rng.uniform(4.0, 9.0));
            cv::line(grey, at + off - dir * length / 2, at + off + dir * length / 2, cv::Scalar(level > 0 ? 200 : 40),
                     rng.uniform(1, 3), cv::LINE_AA);
        }
    }
    // Each bolt hole is a bright rim drawn 4 px wider first, then the dark hole over it, so a ring
    // of rim stays visible. The radius is width/80 to width/30: 24 to 63 px at 1920 wide.
    for (int i = 0; i < 14; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int r = rng.uniform(size.width / 80, size.width / 30);
        cv::circle(grey, c, r + 4, cv::Scalar(210), cv::FILLED, cv::LINE_AA);
        cv::circle(grey, c, r, cv::Scalar(25), cv::FILLED, cv::LINE_AA);
    }
    // The grain is blurred slightly, so it is correlated over a pixel or two rather than pure
    // per-pixel noise.
    cv::Mat grain(size, CV_32F);
    rng.fill(grain, cv::RNG::NORMAL, 0, 6);
    cv::GaussianBlur(grain, grain, cv::Size(0, 0), 0.8);
    grey += grain;
    cv::GaussianBlur(grey, grey, cv::Size(0, 0), 0.7);
    // convertTo rounds the float picture and saturates it into 0..255.
    if (!colour) {
        cv::Mat out;
        grey.convertTo(out, CV_8U);
        return out;
    }
    // Bronze and blue-grey steel in patches: the hue varies over the plate.
    const cv::Mat tint = Field(size, 160, 0, 1, rng);
    std::vector<cv::Mat> bgr(3);
    bgr[0] = grey.mul(0.55 + 0.6 * (1 - tint));
    bgr[1] = grey.mul(0.75 + 0.1 * tint);
    bgr[2] = grey.mul(0.65 + 0.55 * tint);
    cv::Mat merged, out;
    cv::merge(bgr, merged);
    merged.convertTo(out, CV_8U);
    return out;
}

// A machined steel insert under a side lamp, everything the mid-grey castings
// lack: polished faces shading up to near white, pockets in deep shadow,
// knurled grips and engraved lettering (fine texture of high contrast),
// specular glints that clip at white, and a lamp that lights one corner
// twice as well as the opposite one. Colour: bronze and blue-grey steel, red
// and blue plastic clips, a yellow label.
cv::Mat Insert(cv::Size size, bool colour)
{
    cv::RNG rng(0x1A5E);
    // Features scale with the frame: at 1920 wide, unit is 30 px.
    const double unit = size.width / 64.0;   // features scale with the frame
    cv::Mat grey = Field(size, std::max(8, int(unit * 6)), 70, 150, rng);
    // Label map drawn alongside the grey picture; only the colour branch reads it.
    cv::Mat paint = cv::Mat::zeros(size, CV_8UC1);   // 1 red clip, 2 blue clip, 3 label
    // Turns a rotated rectangle into its four corners as integer points for fillConvexPoly.
    auto rotated = [&](cv::Point2f c, cv::Size2f s, float angle) {
        cv::Point2f p[4];
        cv::RotatedRect(c, s, angle).points(p);
        return std::vector<cv::Point>{p[0], p[1], p[2], p[3]};
    };
    // Polished faces: a shading ramp up to near white, brushed along one way.
    for (int i = 0; i < 9; ++i) {
        const cv::Point2f c(float(rng.uniform(0, size.width)), float(rng.uniform(0, size.height)));
        const cv::Size2f s(float(unit * rng.uniform(6.0, 14.0)), float(unit * rng.uniform(4.0, 9.0)));
        const float angle = float(rng.uniform(0.0, 180.0));
        // A full-size mask for each face; its anti-aliased edge values become the blend weights
        // below.
        cv::Mat face = cv::Mat::zeros(size, CV_8UC1);
        cv::fillConvexPoly(face, rotated(c, s, angle), cv::Scalar(255), cv::LINE_AA);
        const double a = angle * CV_PI / 180.0, lo = rng.uniform(150.0, 190.0), hi = rng.uniform(235.0, 252.0);
        // Clipped to the frame, so the pixel loop never leaves the image.
        const cv::Rect box = cv::boundingRect(rotated(c, s, angle)) & cv::Rect(0, 0, size.width, size.height);
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x) {
                const uchar m = face.at<uchar>(y, x);
                if (!m)
                    continue;
                // along runs from 0 at one end of the face's long side to 1 at the other, 0.5 at
                // the centre, so the shading ramps from lo to hi. across is the signed distance
                // across the face, which drives a ripple of about 5 levels for the brushing.
                const double along = ((x - c.x) * std::cos(a) + (y - c.y) * std::sin(a)) / s.width + 0.5;
                const double across = -(x - c.x) * std::sin(a) + (y - c.y) * std::cos(a);
                const double brushed = 5.0 * std::sin(across * 1.7 + std::sin(across * 0.31) * 3.0);
                const double v = lo + (hi - lo) * std::clamp(along, 0.0, 1.0) + brushed;
                float& g = grey.at<float>(y, x);
                // Blends toward the face value by the mask's weight, so edge pixels mix only
                // partly.
                g = float(g + (v - g) * m / 255.0);
            }
    }
    // Pockets in deep shadow, with a bright machined rim.
    for (int i = 0; i < 10; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Size axes(int(unit * rng.uniform(1.5, 5.0)), int(unit * rng.uniform(1.0, 3.5)));
        const double angle = rng.uniform(0.0, 180.0);
        // Bright rim 3 px larger first, then the pocket itself at 4-15 grey levels.
        cv::ellipse(grey, c, axes + cv::Size(3, 3), angle, 0, 360, cv::Scalar(225), cv::FILLED, cv::LINE_AA);
        cv::ellipse(grey, c, axes, angle, 0, 360, cv::Scalar(rng.uniform(4, 16)), cv::FILLED, cv::LINE_AA);
    }
    // Knurled grips: a diamond pattern of period 6 px between 35 and 215.
    for (int i = 0; i < 6; ++i) {
        // A grip that lands partly outside is clipped, and one that lands wholly outside is empty,
        // so its loops do nothing.
        const cv::Rect r = cv::Rect(rng.uniform(0, size.width), rng.uniform(0, size.height), int(unit * rng.uniform(3.0, 7.0)),
                                    int(unit * rng.uniform(2.0, 5.0))) & cv::Rect(0, 0, size.width, size.height);
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                // The product of two sines of period 6 along the two diagonals changes sign in a
                // diamond checker; each cell is set to 215 or 35.
                const double a = std::sin(2 * CV_PI * (x + y) / 6.0), b = std::sin(2 * CV_PI * (x - y) / 6.0);
                grey.at<float>(y, x) = float(a * b > 0 ? 215 : 35);
            }
    }
    // Engraved lettering on bright plates, and dark stamped marks.
    const char* words[] = {"LOT 4471-B", "CAV 03", "PP-GF30", "MAX 180C", "NO 1182", "AXIS 2"};
    // Seven plates cycle through the six words. The third plate is marked 3 in the label map, so
    // the colour branch paints it. cv::rectangle clips plates that cross the frame edge.
    for (int i = 0; i < 7; ++i) {
        const cv::Point at(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const double scale = unit / 30.0 * rng.uniform(0.9, 1.6);
        const std::string text = words[i % 6];
        int base = 0;
        const cv::Size ts = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 1, &base);
        // The plate pads the text box, baseline included, by 4 px on each side.
        const cv::Rect plate(at.x - 4, at.y - ts.height - 4, ts.width + 8, ts.height + base + 8);
        cv::rectangle(grey, plate, cv::Scalar(238), cv::FILLED);
        cv::putText(grey, text, at, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(20), 1, cv::LINE_AA);
        if (i == 2)
            cv::rectangle(paint, plate, cv::Scalar(3), cv::FILLED);
    }
    // Plastic clips (painted in colour).
    for (int i = 0; i < 6; ++i) {
        const cv::Point2f c(float(rng.uniform(0, size.width)), float(rng.uniform(0, size.height)));
        const auto poly = rotated(c, cv::Size2f(float(unit * 3), float(unit * 1.5)), float(rng.uniform(0.0, 180.0)));
        // Clips sit between 90 and 159 grey; the label map alternates 1 and 2, so the clips
        // alternate between the two paints.
        const int level = rng.uniform(90, 160);
        cv::fillConvexPoly(grey, poly, cv::Scalar(level), cv::LINE_AA);
        cv::fillConvexPoly(paint, poly, cv::Scalar(1 + i % 2));
    }
    cv::Mat grain(size, CV_32F);
    rng.fill(grain, cv::RNG::NORMAL, 0, 4);
    cv::GaussianBlur(grain, grain, cv::Size(0, 0), 0.7);
    grey += grain;
    // The lamp: light falls off from one corner, half as bright at the other.
    cv::Mat lamp(size, CV_32F);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // d is the distance from a point 15 % across and 10 % down, as a share of the
            // diagonal. At 1920x1080 the far corner has d = 0.86, so its gain is 1.12 - 0.53 =
            // 0.59, about half the lamp's 1.12.
            const double d = std::hypot(x - 0.15 * size.width, y - 0.1 * size.height) / std::hypot(size.width, size.height);
            lamp.at<float>(y, x) = float(1.12 - 0.62 * d);
        }
    grey = grey.mul(lamp);
    // Glints: small specular spots that clip at white.
    for (int i = 0; i < 40; ++i) {
        // Each glint is drawn on a full-size float image, blurred and added; peaks of 120-220 on
        // top of the ground push past 255 and clip at conversion.
        cv::Mat spot = cv::Mat::zeros(size, CV_32F);
        cv::circle(spot, cv::Point(rng.uniform(0, size.width), rng.uniform(0, size.height)), rng.uniform(2, 6),
                   cv::Scalar(rng.uniform(120.0, 220.0)), cv::FILLED, cv::LINE_AA);
        cv::GaussianBlur(spot, spot, cv::Size(0, 0), 1.2);
        grey += spot;
    }
    cv::GaussianBlur(grey, grey, cv::Size(0, 0), 0.6);
    if (!colour) {
        cv::Mat out;
        grey.convertTo(out, CV_8U);
        return out;
    }
    const cv::Mat tint = Field(size, std::max(8, int(unit * 10)), 0, 1, rng);
    std::vector<cv::Mat> bgr(3);
    bgr[0] = grey.mul(0.6 + 0.5 * (1 - tint));
    bgr[1] = grey.mul(0.75 + 0.15 * tint);
    bgr[2] = grey.mul(0.7 + 0.45 * tint);
    // Rows are indexed by the label map, with channels in BGR order; row 0 is never read because
    // unlabelled pixels are skipped.
    const float painted[4][3] = {{1, 1, 1}, {0.35f, 0.45f, 1.5f}, {1.5f, 0.8f, 0.35f}, {0.3f, 1.05f, 1.2f}};
    // Painted pixels replace the tinted channels with the plain grey value times the paint's
    // gains.
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const uchar k = paint.at<uchar>(y, x);
            if (!k)
                continue;
            const float g = grey.at<float>(y, x);
            for (int ch = 0; ch < 3; ++ch)
                bgr[size_t(ch)].at<float>(y, x) = g * painted[k][ch];
        }
    cv::Mat merged, out;
    cv::merge(bgr, merged);
    merged.convertTo(out, CV_8U);
    return out;
}

// Polished mould steel: broad faces whose light lies beyond white (the
// camera clips them), machined grooves and pockets, bolt heads.
cv::Mat Steel(cv::Size size, bool colour)
{
    cv::RNG rng(0x57EE);
    const double unit = size.width / 64.0;
    // Base field from 110 to 180, with features 5 units across.
    cv::Mat grey = Field(size, std::max(8, int(unit * 5)), 110, 180, rng);
    for (int i = 0; i < 8; ++i) {
        const cv::Rect face = cv::Rect(rng.uniform(0, size.width), rng.uniform(0, size.height), int(unit * rng.uniform(8.0, 20.0)),
                                       int(unit * rng.uniform(5.0, 12.0))) & cv::Rect(0, 0, size.width, size.height);
        // The shine runs from 255 to 310, past white, so these faces clip at conversion. The extra
        // pixel keeps Field's input non-empty when the clipped face is empty, and only the
        // face-sized corner is copied.
        const cv::Mat shine = Field(face.size() + cv::Size(1, 1), std::max(8, int(unit * 3)), 255, 310, rng);
        shine(cv::Rect(0, 0, face.width, face.height)).copyTo(grey(face));
    }
    for (int i = 0; i < 14; ++i) {
        const cv::Point a(rng.uniform(0, size.width), rng.uniform(0, size.height));
        // Grooves reach up to 12 units each way, at 30-89 grey and 2-5 px wide.
        const cv::Point b = a + cv::Point(int(unit * rng.uniform(-12.0, 12.0)), int(unit * rng.uniform(-12.0, 12.0)));
        cv::line(grey, a, b, cv::Scalar(rng.uniform(30, 90)), rng.uniform(2, 6), cv::LINE_AA);
    }
    for (int i = 0; i < 10; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int r = int(unit * rng.uniform(0.6, 1.6));
        // Bolt heads: a bright ring 3 px wider, then a dark centre.
        cv::circle(grey, c, r + 3, cv::Scalar(240), cv::FILLED, cv::LINE_AA);
        cv::circle(grey, c, r, cv::Scalar(45), cv::FILLED, cv::LINE_AA);
    }
    cv::Mat grain(size, CV_32F);
    rng.fill(grain, cv::RNG::NORMAL, 0, 3);
    grey += grain;
    cv::GaussianBlur(grey, grey, cv::Size(0, 0), 0.7);
    cv::Mat out;
    if (!colour) {
        grey.convertTo(out, CV_8U);
        return out;
    }
    // In BGR order: blue up 2 %, red down 4 %, a faint cold cast.
    std::vector<cv::Mat> bgr = {grey * 1.02, grey * 1.0, grey * 0.96};
    cv::Mat merged;
    cv::merge(bgr, merged);
    merged.convertTo(out, CV_8U);
    return out;
}

// A photograph, scaled to fill the frame (cut to its proportions).
cv::Mat Photo(const std::string& path, cv::Size size, bool colour)
{
    // A file that cannot be read gives a uniform mid-grey frame of the requested size and type.
    const cv::Mat img = cv::imread(path, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
    if (img.empty())
        return cv::Mat(size, colour ? CV_8UC3 : CV_8UC1, cv::Scalar::all(128));
    // The larger ratio makes both sides cover the frame, and the overflow is cut off evenly on
    // both sides. Example: 5120x2880 into 1280x1024 gives k = 0.356, a 1820x1024 picture cropped
    // from x = 270.
    const double k = std::max(double(size.width) / img.cols, double(size.height) / img.rows);
    cv::Mat big;
    cv::resize(img, big, cv::Size(), k, k, cv::INTER_CUBIC);
    return big(cv::Rect((big.cols - size.width) / 2, (big.rows - size.height) / 2, size.width, size.height)).clone();
}

cv::Mat Mould(cv::Size size, bool colour)
{
    sim::ImageSource source;
    source.configure("mould", size.width, size.height);
    source.forceDefect(0);
    const int channels = colour ? 3 : 1;
    // render writes into out.data, so the buffer is allocated first with the same size and channel
    // count as those passed.
    cv::Mat out(size, colour ? CV_8UC3 : CV_8UC1);
    source.render(0, 0.0, channels, out.data);
    return out;
}

// A soft-edged blob of `size` px, `contrast` grey levels darker or brighter
// (or the other way, where the scene leaves no room)
// than the scene under it (on colour frames also of a shifted hue), pasted
// wholly inside `region`.
// contrastLevels: how far off (the plan's polarity); stripes: the amplitude
// of a texture of its own (0: the soft grain of a blob); halfOut: centred on
// the region's left edge.
cv::Rect PasteObject(cv::Mat& img, const cv::Rect& region, const FramePlan& plan, cv::RNG& rng, double contrastLevels,
                     double stripes = 0, bool halfOut = false)
{
    const int s = plan.objectSize;
    // The margin keeps the blob's half-size plus 3 px inside the region. A region too small for
    // that returns an empty box and leaves the image untouched.
    const int margin = s / 2 + 3;
    const cv::Rect inside = cv::Rect(region.x + margin, region.y + margin, region.width - 2 * margin,
                                     region.height - 2 * margin) & cv::Rect(0, 0, img.cols, img.rows);
    if (inside.width <= 0 || inside.height <= 0)
        return cv::Rect();
    cv::Point c(inside.x + rng.uniform(0, inside.width), inside.y + rng.uniform(0, inside.height));
    // Puts the centre on the region's left edge, so half the blob lies outside it.
    if (halfOut)
        c.x = region.x;
    // Box with 2 px of margin around the blob for its blurred edge, clipped to the frame.
    const cv::Rect box = cv::Rect(c.x - s / 2 - 2, c.y - s / 2 - 2, s + 4, s + 4) & cv::Rect(0, 0, img.cols, img.rows);
    cv::Mat mask = cv::Mat::zeros(box.size(), CV_32F);
    // The blob is an ellipse, s/2 by 0.35-0.5 of s, so it is elongated at a random angle.
    const cv::Size axes(std::max(1, s / 2), std::max(1, int(s * rng.uniform(0.35, 0.5))));
    cv::ellipse(mask, c - box.tl(), axes, rng.uniform(0.0, 180.0), 0, 360, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(mask, mask, cv::Size(0, 0), 0.7);

    // Sign convention: bright means lighter than the ground, otherwise darker.
    double contrast = contrastLevels * (plan.bright ? 1 : -1);
    const cv::Scalar under = cv::mean(img(box));
    // A dark object in a black shadow, or a bright one on a white glint, is
    // there for nobody to see: it takes the polarity that has room for it.
    const double level = img.channels() == 3 ? (under[0] + under[1] + under[2]) / 3.0 : under[0];
    const double room = contrast < 0 ? level : 255.0 - level;
    // Flips only when the chosen side lacks room and the other side has more. Example: a dark step
    // of 90 on ground at 40 has room 40; 215 is larger, so the blob becomes 90 brighter.
    if (room < std::abs(contrast) && 255.0 - room > room)
        contrast = -contrast;
    cv::Scalar target;
    for (int ch = 0; ch < img.channels(); ++ch) {
        // The hue shift of a colour object: red up, blue down (or the reverse).
        const double tint = img.channels() == 3 ? (ch == 2 ? 0.5 : ch == 0 ? -0.5 : 0.0) * std::abs(contrast) : 0.0;
        target[ch] = std::clamp(under[ch] + contrast + tint, 0.0, 255.0);
    }
    cv::Mat part;
    img(box).convertTo(part, CV_MAKETYPE(CV_32F, img.channels()));
    cv::Mat texture(box.size(), CV_32F);
    // Every object gets a grain of sigma 3. With stripes, a square wave of plus or minus stripes
    // is added, in bands 3 units wide along x + 2y.
    rng.fill(texture, cv::RNG::NORMAL, 0, 3);
    if (stripes > 0)
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                texture.at<float>(y, x) += float(stripes * ((x + 2 * y) / 3 % 2 ? 1 : -1));
    for (int y = 0; y < box.height; ++y) {
        float* p = part.ptr<float>(y);
        const float* m = mask.ptr<float>(y);
        const float* t = texture.ptr<float>(y);
        for (int x = 0; x < box.width; ++x)
            for (int ch = 0; ch < img.channels(); ++ch) {
                float& v = p[x * img.channels() + ch];
                // Mixes ground and target by the mask, so the soft edge fades into the scene.
                v = float(v * (1 - m[x]) + (target[ch] + t[x]) * m[x]);
            }
    }
    // Writes back with saturation into the image's own type.
    part.convertTo(img(box), img.type());
    // The returned box is the nominal s-by-s square around the centre, not clipped to the frame or
    // region.
    return cv::Rect(c.x - s / 2, c.y - s / 2, s, s);
}

// Adds `levels` (negative: darker) under a soft mask drawn by `draw` into
// a float image of the picture's size, within `box`.
cv::Rect AddUnder(cv::Mat& img, const cv::Rect& box, double levels, const std::function<void(cv::Mat&)>& draw)
{
    // The mask is frame-sized, so draw works in frame coordinates; only the part inside b is used.
    const cv::Rect b = box & cv::Rect(0, 0, img.cols, img.rows);
    if (b.empty())
        return cv::Rect();
    cv::Mat mask = cv::Mat::zeros(img.size(), CV_32F);
    draw(mask);
    cv::Mat f;
    img(b).convertTo(f, CV_MAKETYPE(CV_32F, img.channels()));
    cv::Mat m = mask(b);
    // Replicates the single-channel mask across the channels so the step lands on each one
    // equally.
    if (img.channels() > 1)
        cv::merge(std::vector<cv::Mat>(size_t(img.channels()), m), m);
    // Adds levels times the mask's weight; saturation happens at the conversion back.
    f += m * levels;
    f.convertTo(img(b), img.type());
    return b;
}

// A thin bar `width` px wide, 40-150 px long at any angle, inside `region`,
// 20 or 90 levels darker or brighter (the polarity that has room).
cv::Rect PasteBar(cv::Mat& img, const cv::Rect& region, const FramePlan& plan, cv::RNG& rng)
{
    // The length is capped at 0.9 of the region's shorter side, so a small region still gets a
    // bar.
    const double length = std::min(rng.uniform(40.0, 150.0), 0.9 * std::min(region.width, region.height));
    const double a = rng.uniform(0.0, CV_PI);
    const cv::Point2d half(std::cos(a) * length / 2, std::sin(a) * length / 2);
    // The margins keep both ends plus objectSize inside the region. The widths are floored at 1,
    // so a cramped region puts the centre at its margin corner.
    const int mx = int(std::abs(half.x)) + plan.objectSize, my = int(std::abs(half.y)) + plan.objectSize;
    const cv::Rect inside(region.x + mx, region.y + my, std::max(1, region.width - 2 * mx), std::max(1, region.height - 2 * my));
    const cv::Point2d c(inside.x + rng.uniform(0, inside.width), inside.y + rng.uniform(0, inside.height));
    const cv::Rect box(int(c.x - std::abs(half.x)) - plan.objectSize, int(c.y - std::abs(half.y)) - plan.objectSize,
                       int(2 * std::abs(half.x)) + 2 * plan.objectSize, int(2 * std::abs(half.y)) + 2 * plan.objectSize);
    double contrast = (plan.highContrast ? kHighContrast : kLowContrast) * (plan.bright ? 1 : -1);
    const cv::Rect b = box & cv::Rect(0, 0, img.cols, img.rows);
    const cv::Scalar under = cv::mean(img(b));
    const double level = img.channels() == 3 ? (under[0] + under[1] + under[2]) / 3.0 : under[0];
    const double room = contrast < 0 ? level : 255.0 - level;
    if (room < std::abs(contrast) && 255.0 - room > room)
        contrast = -contrast;
    // Coordinates times 16, with shift 4 passed to cv::line, give sub-pixel end points.
    const cv::Point p0(int(std::lround((c.x - half.x) * 16)), int(std::lround((c.y - half.y) * 16)));
    const cv::Point p1(int(std::lround((c.x + half.x) * 16)), int(std::lround((c.y + half.y) * 16)));
    return AddUnder(img, box, contrast, [&](cv::Mat& m) {
        cv::line(m, p0, p1, cv::Scalar(1.0), plan.objectSize, cv::LINE_AA, 4);
        // The blur is limited to the clipped box, because the rest of the mask is never read.
        cv::GaussianBlur(m(b), m(b), cv::Size(0, 0), 0.6);
    });
}

// A dark bar (4 or 6 px) or disc (12 or 17 px), 52 levels darker, where the
// clean scene clips at white within a region if it does anywhere (else in
// the plan's region).
cv::Rect PasteOnClipped(cv::Mat& img, const cv::Mat& clean, const std::vector<cv::Rect>& regions, const FramePlan& plan,
                        cv::RNG& rng)
{
    // Clipping is searched on the clean scene, not on the frame being drawn.
    cv::Mat grey = clean;
    if (clean.channels() == 3)
        cv::cvtColor(clean, grey, cv::COLOR_BGR2GRAY);
    // Sizes 4 and 6 draw a bar; 12 and 17 draw a disc.
    const bool bar = plan.objectSize < 10;
    // Half the side of the square that must be clipped: 34 for a bar (half-length 30 plus 4), or
    // the radius plus 4 for a disc.
    const int reach = bar ? 34 : plan.objectSize / 2 + 4;
    cv::Point c(-1, -1);
    // Up to 400 tries. The first uses the plan's region and the rest pick regions at random. A
    // point is accepted only if the darkest pixel of its square is at least 254, so the whole
    // square is at white.
    for (int t = 0; t < 400 && c.x < 0; ++t) {
        const cv::Rect& r = regions[size_t(t == 0 ? plan.region : rng.uniform(0, int(regions.size())))];
        if (r.width <= 2 * reach || r.height <= 2 * reach)
            continue;
        const cv::Point p(r.x + reach + rng.uniform(0, r.width - 2 * reach), r.y + reach + rng.uniform(0, r.height - 2 * reach));
        double least = 0;
        cv::minMaxLoc(grey(cv::Rect(p.x - reach, p.y - reach, 2 * reach, 2 * reach) & cv::Rect(0, 0, grey.cols, grey.rows)),
                      &least);
        if (least >= 254)
            c = p;
    }
    // When nothing clipped is found, the object goes to the centre of the plan's region.
    if (c.x < 0) {
        const cv::Rect& r = regions[size_t(plan.region)];
        c = cv::Point(r.x + r.width / 2, r.y + r.height / 2);
    }
    const double a = rng.uniform(0.0, CV_PI);
    const cv::Rect box(c.x - reach, c.y - reach, 2 * reach, 2 * reach);
    return AddUnder(img, box, -52, [&](cv::Mat& m) {
        if (bar) {
            // The bar is 60 px long, at a random angle.
            const cv::Point2d h(std::cos(a) * 30, std::sin(a) * 30);
            cv::line(m, cv::Point(int((c.x - h.x) * 16), int((c.y - h.y) * 16)),
                     cv::Point(int((c.x + h.x) * 16), int((c.y + h.y) * 16)), cv::Scalar(1.0), plan.objectSize,
                     cv::LINE_AA, 4);
        } else {
            cv::circle(m, c, plan.objectSize / 2, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
        }
    });
}

// The picture times a gain image (float, its size).
void Lit(cv::Mat& img, cv::Mat gain)
{
    // Multiplies in float and saturates back. gain is taken by value, so replicating it over
    // channels leaves the caller's image alone.
    cv::Mat f;
    img.convertTo(f, CV_MAKETYPE(CV_32F, img.channels()));
    if (img.channels() > 1)
        cv::merge(std::vector<cv::Mat>(size_t(img.channels()), gain), gain);
    f = f.mul(gain);
    f.convertTo(img, img.type());
}


// Rolling-shutter flicker: the gain of 2-6 horizontal bands a frame, each
// row's gain 1 + strength x a sine of the row.
cv::Mat BandGain(cv::Size size, double strength, cv::RNG& rng)
{
    // Two to six bands, since the integer upper bound is exclusive. At strength 0.05, the row
    // gains swing between 0.95 and 1.05.
    const int bands = rng.uniform(2, 7);
    const double phase = rng.uniform(0.0, 2 * CV_PI);
    cv::Mat rows(size.height, 1, CV_32F);
    for (int y = 0; y < size.height; ++y)
        rows.at<float>(y) = float(1.0 + strength * std::sin(2 * CV_PI * bands * y / size.height + phase));
    // The gain column is copied across the width, so each row is uniform.
    return cv::repeat(rows, 1, size.width);
}

// Where a soft shadow lies (0..1): an arm reaching in from a side of the
// frame or a person's outline, over 10-30 % of the frame, its edge going
// from 10 to 90 % over 40-80 px. With `near` inside the frame the shadow is
// moved so that its edge passes within 40 px of it.
cv::Mat ShadowMask(cv::Size size, cv::RNG& rng, cv::Point near = cv::Point(-1, -1))
{
    // share is the wanted fraction of the frame. soft is the edge's 10-90 % width in px, used by
    // the final blur.
    const double share = rng.uniform(0.1, 0.3), soft = rng.uniform(40.0, 80.0);
    // Two chances in three of an arm; otherwise an ellipse stands for a person.
    const bool arm = rng.uniform(0, 3) != 0;
    cv::Mat mask;
    // Up to eight tries, each with 15 % more area, until at least a tenth of the frame is covered;
    // shapes can fall partly outside. The last try is kept even if it covers less.
    for (int t = 0; t < 8; ++t) {
        cv::Mat hard = cv::Mat::zeros(size, CV_8UC1);
        const double area = share * size.area() * std::pow(1.15, t);
        if (arm) {
            // From a point on a side, inwards within 40 degrees of square.
            const int side = rng.uniform(0, 4);
            const double along = rng.uniform(0.2, 0.8);
            const cv::Point2d from = side == 0 ? cv::Point2d(along * size.width, 0)
                : side == 1                    ? cv::Point2d(size.width, along * size.height)
                : side == 2                    ? cv::Point2d(along * size.width, size.height)
                                               : cv::Point2d(0, along * size.height);
            // The angle points inward from the chosen side (down from the top, left from the
            // right, and so on), give or take 0.7 rad, about 40 degrees.
            const double a = side * CV_PI / 2 + CV_PI / 2 + rng.uniform(-0.7, 0.7);
            // The length is measured across the frame from that side: along the width from a left
            // or right side, along the height from top or bottom.
            const double length = rng.uniform(0.5, 0.9) * (side % 2 ? size.width : size.height);
            // length times width makes about the wanted area; the width is capped at 0.6 of the
            // shorter side.
            const double width = std::min(area / length, 0.6 * std::min(size.width, size.height));
            const cv::Point2d dir(std::cos(a), std::sin(a));
            const cv::Point2f c = cv::Point2f(from + dir * (length / 2));
            cv::Point2f p[4];
            cv::RotatedRect(c, cv::Size2f(float(length + width), float(width)), float(a * 180 / CV_PI)).points(p);
            cv::fillConvexPoly(hard, std::vector<cv::Point>{p[0], p[1], p[2], p[3]}, cv::Scalar(255), cv::LINE_AA);
        } else {
            const double ratio = rng.uniform(0.5, 1.0);
            // The ellipse's area pi*rx*ry equals area, with ry = ratio*rx.
            const double rx = std::sqrt(area / CV_PI / ratio), ry = rx * ratio;
            cv::ellipse(hard, cv::Point(rng.uniform(0, size.width), rng.uniform(0, size.height)), cv::Size(int(rx), int(ry)),
                        rng.uniform(0.0, 180.0), 0, 360, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
        }
        hard.convertTo(mask, CV_32F, 1.0 / 255);
        if (cv::mean(mask)[0] >= 0.1)
            break;
    }
    if (near.x >= 0) {
        // The edge's point nearest to `near`, moved to lie 0-40 px beside it.
        cv::Point best(-1, -1);
        double least = 1e18;
        cv::Mat hard8, edge;
        mask.convertTo(hard8, CV_8U, 255);
        // Canny on the hard mask gives its outline. Every other pixel is then sampled for the edge
        // point nearest to near.
        cv::Canny(hard8, edge, 50, 150);
        for (int y = 0; y < size.height; y += 2)
            for (int x = 0; x < size.width; x += 2)
                if (edge.at<uchar>(y, x) && std::hypot(x - near.x, y - near.y) < least) {
                    least = std::hypot(x - near.x, y - near.y);
                    best = cv::Point(x, y);
                }
        if (best.x >= 0) {
            const double a = rng.uniform(0.0, 2 * CV_PI), d = rng.uniform(0.0, 40.0);
            // A pure translation that carries that edge point to near plus a random offset of up
            // to 40 px. BORDER_REPLICATE extends the mask's own edge values into uncovered pixels.
            const cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, near.x + d * std::cos(a) - best.x, 0, 1,
                                  near.y + d * std::sin(a) - best.y);
            cv::warpAffine(mask, mask, move, size, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        }
    }
    // A blurred step rises from 10 % to 90 % over about 2.56 sigma, so this sigma makes the edge
    // about soft px wide.
    cv::GaussianBlur(mask, mask, cv::Size(0, 0), soft / 2.56);
    return mask;
}

// White balance: red and blue gains each within 1 +- `strength`; a grey
// camera sees their weighted mean.
void WhiteBalance(cv::Mat& img, double strength, cv::RNG& rng)
{
    // Each of red and blue gets its own gain in 1 plus or minus strength. A grey frame gets their
    // luminance-weighted mean: red 1.05 with blue 0.95 gives 0.314 + 0.587 + 0.108 = 1.009.
    const double red = 1.0 + rng.uniform(-strength, strength), blue = 1.0 + rng.uniform(-strength, strength);
    if (img.channels() == 3) {
        std::vector<cv::Mat> ch;
        cv::split(img, ch);
        ch[0].convertTo(ch[0], -1, blue);
        ch[2].convertTo(ch[2], -1, red);
        cv::merge(ch, img);
    } else {
        img.convertTo(img, -1, 0.299 * red + 0.587 + 0.114 * blue);
    }
}

// A thin flat sheet of flash, `objectSize` px across, inside `region`: the
// ground shows through it, a step of 6-12 levels darker or brighter.
cv::Rect PasteFilm(cv::Mat& img, const cv::Rect& region, const FramePlan& plan, cv::RNG& rng)
{
    const int s = plan.objectSize;
    // Keeps the film's half-size plus 3 px inside the region; a region too small returns an empty
    // box and leaves the image untouched.
    const cv::Rect inside = cv::Rect(region.x + s / 2 + 3, region.y + s / 2 + 3, region.width - s - 6, region.height - s - 6)
        & cv::Rect(0, 0, img.cols, img.rows);
    if (inside.width <= 0 || inside.height <= 0)
        return cv::Rect();
    const cv::Point2d c(inside.x + rng.uniform(0, inside.width), inside.y + rng.uniform(0, inside.height));
    const double stretch = rng.uniform(0.4, 1.0), turn = rng.uniform(0.0, CV_PI);
    std::vector<cv::Point> outline;
    // 24 points at radius 0.8-1.0 of s/2, squashed by stretch and turned. The coordinates are kept
    // times 16 for fillPoly's shift of 4.
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * CV_PI * i / 24, r = s / 2.0 * rng.uniform(0.8, 1.0);
        const double x = std::cos(a) * r, y = std::sin(a) * r * stretch;
        outline.emplace_back(int(std::lround((c.x + x * std::cos(turn) - y * std::sin(turn)) * 16)),
                             int(std::lround((c.y + x * std::sin(turn) + y * std::cos(turn)) * 16)));
    }
    const cv::Rect box = cv::boundingRect(outline);
    // Back to whole pixels, padded by 3 px for rounding and the edge blur.
    const cv::Rect b(box.x / 16 - 3, box.y / 16 - 3, box.width / 16 + 7, box.height / 16 + 7);
    double step = rng.uniform(6.0, 12.0) * (plan.bright ? 1 : -1);
    const cv::Scalar under = cv::mean(img(b & cv::Rect(0, 0, img.cols, img.rows)));
    const double level = img.channels() == 3 ? (under[0] + under[1] + under[2]) / 3.0 : under[0];
    // The step flips sign when its side leaves less than the step plus 10 levels of room.
    if ((step < 0 ? level : 255.0 - level) < std::abs(step) + 10)
        step = -step;
    return AddUnder(img, b, step, [&](cv::Mat& m) {
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(1.0), cv::LINE_AA, 4);
        cv::GaussianBlur(m(b & cv::Rect(0, 0, m.cols, m.rows)), m(b & cv::Rect(0, 0, m.cols, m.rows)), cv::Size(0, 0), 0.7);
    });
}
} // namespace

const char* PerturbationName(Perturbation p)
{
    // Returns the label the tables print; a value outside the listed ones gives "?".
    switch (p) {
    case Perturbation::None: return "none";
    case Perturbation::Shift: return "shift";
    case Perturbation::Rotation: return "rotation";
    case Perturbation::Brightness: return "brightness";
    case Perturbation::Noise: return "noise";
    case Perturbation::Blur: return "blur";
    case Perturbation::Jpeg: return "jpeg";
    case Perturbation::Offset: return "offset";
    case Perturbation::Gradient: return "gradient";
    case Perturbation::Gamma: return "gamma";
    case Perturbation::Vignette: return "vignette";
    case Perturbation::MovingLight: return "moving light";
    case Perturbation::Flicker: return "flicker+shift";
    case Perturbation::ColourTemperature: return "colour temp";
    case Perturbation::HotPixels: return "hot pixels";
    case Perturbation::Glints: return "glints";
    case Perturbation::MotionBlur: return "motion blur";
    case Perturbation::Scale: return "scale %";
    case Perturbation::Mist: return "mist";
    case Perturbation::Drift: return "drift";
    case Perturbation::Turn: return "turn+shift";
    case Perturbation::Vibration: return "vibration";
    case Perturbation::Compound: return "compound";
    case Perturbation::Banding: return "banding";
    case Perturbation::SoftShadow: return "soft shadow";
    case Perturbation::WhiteBalance: return "white balance";
    case Perturbation::LightField: return "light field";
    case Perturbation::Sag: return "sag";
    }
    return "?";
}

const char* ObjectKindName(ObjectKind k)
{
    // Returns the label the tables print; a value outside the listed ones gives "?".
    switch (k) {
    case ObjectKind::Blob: return "blob";
    case ObjectKind::Bar: return "bar";
    case ObjectKind::Faint: return "faint";
    case ObjectKind::Texture: return "texture";
    case ObjectKind::HalfInside: return "half inside";
    case ObjectKind::OnClipped: return "on clipped";
    case ObjectKind::OnDimmed: return "on dimmed";
    case ObjectKind::LeftPart: return "left part";
    case ObjectKind::CoreNotRetracted: return "core out";
    case ObjectKind::MissingFeature: return "missing feature";
    case ObjectKind::FlashFilm: return "flash film";
    case ObjectKind::HueOnly: return "hue only";
    }
    return "?";
}

std::string FramePlan::Describe() const
{
    std::ostringstream s;
    // When ng() holds, the object comes first. Example: "blob 32 px low dark region 2 under blur
    // 1.2 seed 400123". When it does not, only the change is printed, as in "none 0 seed 1".
    if (ng())
        s << ObjectKindName(kind) << " " << objectSize << " px " << (highContrast ? "high" : "low")
          << (bright ? " bright" : " dark")
          << " region " << region;

    // A compound plan lists each change in its mix with its strength, joined by " + ".
    if (perturbation == Perturbation::Compound) {
        s << (ng() ? " under " : "");
        for (size_t i = 0; i < mix.size(); ++i)
            s << (i ? " + " : "") << PerturbationName(mix[i].perturbation) << " " << mix[i].strength;
    } else if (!ng() || perturbation != Perturbation::None) {
        s << (ng() ? " under " : "") << PerturbationName(perturbation) << " " << strength;
    }
    s << " seed " << seed;
    return s.str();
}

Scene MakeScene(const std::string& name, cv::Size size, bool colour)
{
    Scene scene;
    scene.name = name;
    scene.colour = colour;
    // Any name that is not "photo:", "steel", "mould" or "insert" draws the castings.
    if (name.rfind("photo:", 0) == 0)
        scene.clean = Photo(name.substr(6), size, colour);
    else if (name == "steel")
        scene.clean = Steel(size, colour);
    else
        scene.clean = name == "mould" ? Mould(size, colour) : name == "insert" ? Insert(size, colour) : Castings(size, colour);
    // Three resamplings of the same clean scene, with fixed seeds 1000-1002, so the templates
    // differ only in their sensor noise.
    for (unsigned k = 0; k < 3; ++k)
        scene.templates.push_back(WithNoise(scene.clean, kSensorSigma, 1000 + k));
    return scene;
}

std::vector<FramePlan> Plans(int regionCount, int okRepeats, int ngRepeats)
{
    // Where a rate decides between two ways of judging (vignetting, blur,
    // flicker), a handful of frames cannot tell 0 from 30 %: those kinds get
    // kDecidingShare times the frames.
    constexpr int kDecidingShare = 4;
    // One kind of change, the strengths it is judged at, and how many times the usual frames it
    // gets.
    struct Grade {
        Perturbation perturbation;
        std::vector<double> strengths;
        int share = 1;
    };
    const std::vector<Grade> grades = {
        {Perturbation::None, {0}},
        {Perturbation::Shift, {2, 5, 10}},
        {Perturbation::Rotation, {0.5, 1, 2}},
        {Perturbation::Brightness, {0.85, 0.92, 1.08, 1.15, 1.2}},
        {Perturbation::Noise, {3, 4.5, 6, 8}},
        {Perturbation::Blur, {0.8, 1.5, 2.5}, kDecidingShare},
        {Perturbation::Jpeg, {80, 60, 40}},
        {Perturbation::Offset, {-15, 15}},
        {Perturbation::Gradient, {0.15, 0.3}},
        {Perturbation::Gamma, {0.8, 0.9, 1.1, 1.25}},
        {Perturbation::Vignette, {0.75}, kDecidingShare},
        {Perturbation::MovingLight, {0.2}},
        {Perturbation::Flicker, {3}, kDecidingShare},
        {Perturbation::ColourTemperature, {0.9, 1.1}},
        {Perturbation::HotPixels, {0.0002}},
        {Perturbation::Glints, {20}},
        {Perturbation::MotionBlur, {5, 9}, kDecidingShare},
        {Perturbation::Scale, {0.5, 1, 2}},
    };
    std::vector<FramePlan> plans;
    unsigned seed = 1;
    // The further frames of a deciding kind draw their seeds from a range of
    // their own, so every other frame keeps the seed, and the pixels, it had.
    unsigned furtherSeed = 100000;
    // Each strength of each grade gets okRepeats times share frames. The first okRepeats frames
    // draw from the running seed, the rest from furtherSeed. The 42 strengths listed at okRepeats
    // 3 use seeds 1-126, and a Blur strength adds 9 frames from 100000 on.
    for (const Grade& g : grades)
        for (double s : g.strengths)
            for (int r = 0; r < okRepeats * g.share; ++r) {
                FramePlan f;
                f.perturbation = g.perturbation;
                f.strength = s;
                f.seed = r < okRepeats ? seed++ : furtherSeed++;
                plans.push_back(f);
            }
    // Fixed seed, so each object plan lands in the same region on every run.
    cv::RNG rng(77);
    const auto add = [&](ObjectKind kind, int size, bool high, bool bright) {
        for (int r = 0; r < ngRepeats; ++r) {
            FramePlan f;
            f.kind = kind;
            f.objectSize = size;
            f.highContrast = high;
            f.bright = bright;
            // With no regions the region is -1, and Render then draws no object.
            f.region = regionCount > 0 ? rng.uniform(0, regionCount) : -1;
            f.seed = seed++;
            plans.push_back(f);
            // The twin shares seed and region, so Render draws the same random numbers and puts
            // the object in the same place.
            if (kind == ObjectKind::OnClipped) {
                // Its twin: the same object at the same place, nothing clipped.
                f.kind = ObjectKind::OnDimmed;
                plans.push_back(f);
            }
        }
    };
    // Per repeat: 16 blobs, 12 bars, 4 faint, 2 texture, 4 half-inside and 4 clipped plans, each
    // clipped plan with its dimmed twin. Their seeds continue after the OK frames.
    for (int size : {8, 16, 32, 64})
        for (bool high : {false, true})
            for (bool bright : {false, true})
                add(ObjectKind::Blob, size, high, bright);
    for (int width : {4, 6, 8})
        for (bool high : {false, true})
            for (bool bright : {false, true})
                add(ObjectKind::Bar, width, high, bright);
    for (int size : {16, 32})
        for (bool bright : {false, true})
            add(ObjectKind::Faint, size, false, bright);
    for (int size : {32, 64})
        add(ObjectKind::Texture, size, false, false);
    for (int size : {16, 32})
        for (bool high : {false, true})
            add(ObjectKind::HalfInside, size, high, false);
    // Sizes 4 and 6 become bars and 12 and 17 discs in PasteOnClipped; all are high contrast and
    // dark.
    for (int size : {4, 6, 12, 17})
        add(ObjectKind::OnClipped, size, true, false);
    return plans;
}

namespace {

// A single-channel image is returned as it is, sharing its data.
cv::Mat GreyOf(const cv::Mat& img)
{
    if (img.channels() == 1)
        return img;
    cv::Mat g;
    cv::cvtColor(img, g, cv::COLOR_BGR2GRAY);
    return g;
}

// Of `tries` random boxes of `size` inside `region`, the one where the scene
// has the most structure (mean gradient): a core or a feature is where
// there is something to see.
cv::Rect MostStructured(const cv::Mat& img, const cv::Rect& region, int size, int tries, cv::RNG& rng)
{
    const cv::Rect frame(0, 0, img.cols, img.rows);
    // Leaves a 4 px margin and room for the whole box. When the region is too small, its top-left
    // corner box, clipped to the frame, is returned without any search.
    const cv::Rect inside = cv::Rect(region.x + 4, region.y + 4, region.width - size - 8, region.height - size - 8) & frame;
    if (inside.width <= 0 || inside.height <= 0)
        return cv::Rect(region.x, region.y, std::min(size, region.width), std::min(size, region.height)) & frame;
    const cv::Mat grey = GreyOf(img);
    cv::Rect best;
    double most = -1;
    for (int t = 0; t < tries; ++t) {
        const cv::Rect box(inside.x + rng.uniform(0, inside.width), inside.y + rng.uniform(0, inside.height), size, size);
        const cv::Rect b = box & frame;
        cv::Mat gx, gy;
        cv::Sobel(grey(b), gx, CV_32F, 1, 0);
        cv::Sobel(grey(b), gy, CV_32F, 0, 1);
        // Structure is the mean absolute Sobel response in x plus that in y; a tie keeps the
        // earlier box.
        const double structure = cv::mean(cv::abs(gx))[0] + cv::mean(cv::abs(gy))[0];
        if (structure > most) {
            most = structure;
            best = b;
        }
    }
    return best;
}

// A part left behind, as a person sees it: an irregular outline, its own
// shading from the lamp's side, a highlight, and a soft shadow it casts on
// the ground beside it.
cv::Rect PasteLeftPart(cv::Mat& img, const cv::Rect& region, const FramePlan& plan, cv::RNG& rng)
{
    const int s = plan.objectSize;
    // The outline's radius reaches at most about 1.46 times s/2, or 0.73 s, so a pad of 0.75 s
    // plus 4 holds it.
    const int pad = s / 2 + s / 4 + 4;
    const cv::Rect frameRect(0, 0, img.cols, img.rows);
    const cv::Rect inside = cv::Rect(region.x + s / 2 + 3, region.y + s / 2 + 3, region.width - s - 6, region.height - s - 6)
        & frameRect;
    if (inside.width <= 0 || inside.height <= 0)
        return cv::Rect();
    const cv::Point c(inside.x + rng.uniform(0, inside.width), inside.y + rng.uniform(0, inside.height));
    const cv::Rect box = cv::Rect(c.x - pad, c.y - pad, 2 * pad, 2 * pad) & frameRect;
    // The centre in the box's own coordinates; it moves off the box's centre when the box is
    // clipped at the frame edge.
    const cv::Point2d lc(c.x - box.x, c.y - box.y);

    // The outline: a closed curve whose radius wanders smoothly.
    constexpr int kPoints = 36;
    const double stretch = rng.uniform(0.55, 1.0), turn = rng.uniform(0.0, CV_PI);
    double wobble[4], phase[4];
    for (int k = 0; k < 4; ++k) {
        // Harmonics 2 to 5, each with a smaller amplitude, keep the outline smooth but irregular.
        wobble[k] = rng.uniform(0.0, 0.22 / (k + 1));
        phase[k] = rng.uniform(0.0, 2 * CV_PI);
    }
    std::vector<cv::Point> outline;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * CV_PI * i / kPoints;
        double r = 1.0;
        for (int k = 0; k < 4; ++k)
            r += wobble[k] * std::sin((k + 2) * a + phase[k]);
        const double x = std::cos(a) * r * s / 2, y = std::sin(a) * r * s / 2 * stretch;
        outline.emplace_back(int(std::lround((lc.x + x * std::cos(turn) - y * std::sin(turn)) * 16)),
                             int(std::lround((lc.y + x * std::sin(turn) + y * std::cos(turn)) * 16)));
    }
    cv::Mat mask = cv::Mat::zeros(box.size(), CV_32F);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(1.0), cv::LINE_AA, 4);
    cv::GaussianBlur(mask, mask, cv::Size(0, 0), 0.8);

    // The lamp's side: the part is lit from there, its shadow falls away.
    const double la = rng.uniform(0.0, 2 * CV_PI);
    const cv::Point2d light(std::cos(la), std::sin(la));
    cv::Mat shadow;
    // The shadow is the outline shifted s/7 away from the lamp and blurred, so it shows on the far
    // side of the part.
    const cv::Mat away = (cv::Mat_<double>(2, 3) << 1, 0, -light.x * s / 7.0, 0, 1, -light.y * s / 7.0);
    cv::warpAffine(mask, shadow, away, mask.size());
    cv::GaussianBlur(shadow, shadow, cv::Size(0, 0), std::max(1.0, s / 8.0));

    // The level under the part itself, measured inside its own outline only.
    const cv::Scalar under = cv::mean(img(box), cv::Mat(mask > 0.5));
    const int channels = img.channels();
    const double level = channels == 3 ? (under[0] + under[1] + under[2]) / 3.0 : under[0];
    double contrast = (plan.highContrast ? 60.0 : 30.0) * (plan.bright ? 1 : -1);
    const double room = contrast < 0 ? level : 255.0 - level;
    // Same polarity rule as the blobs, with 15 more levels of room required.
    if (room < std::abs(contrast) + 15 && 255.0 - room > room)
        contrast = -contrast;
    const double base = std::clamp(level + contrast, 0.0, 255.0);
    // Plastic of a colour of its own on colour frames.
    const double tint[3] = {rng.uniform(0.7, 1.3), rng.uniform(0.7, 1.3), rng.uniform(0.7, 1.3)};
    const double shade = rng.uniform(8.0, 18.0);
    // The highlight sits s/5 toward the lamp, with a peak of 70 levels and a spread of at least
    // 1.5 px.
    const cv::Point2d spot = lc + light * (s / 5.0);
    const double spotSigma = std::max(1.5, s / 9.0);

    cv::Mat part;
    img(box).convertTo(part, CV_MAKETYPE(CV_32F, channels));
    cv::Mat grain(box.size(), CV_32F);
    rng.fill(grain, cv::RNG::NORMAL, 0, 2);
    for (int y = 0; y < box.height; ++y) {
        float* p = part.ptr<float>(y);
        const float* m = mask.ptr<float>(y);
        const float* sh = shadow.ptr<float>(y);
        for (int x = 0; x < box.width; ++x) {
            // Runs from -1 to 1 across the part toward the lamp, so its shading rises by 8-18
            // levels each way.
            const double along = ((x - lc.x) * light.x + (y - lc.y) * light.y) / (s / 2.0);
            const double glint = 70.0 * std::exp(-(std::pow(x - spot.x, 2) + std::pow(y - spot.y, 2)) / (2 * spotSigma * spotSigma));
            for (int ch = 0; ch < channels; ++ch) {
                float& v = p[x * channels + ch];
                // The ground darkens by up to 35 % under the cast shadow, only outside the part.
                const double ground = v * (1.0 - 0.35 * sh[x] * (1.0 - m[x]));
                const double own = std::clamp(base * (channels == 3 ? tint[ch] : 1.0) + shade * along + glint + grain.at<float>(y, x),
                                              0.0, 255.0);
                // Mixes ground and part by the outline's soft mask.
                v = float(ground * (1 - m[x]) + own * m[x]);
            }
        }
    }
    part.convertTo(img(box), img.type());
    // Clipped to the frame, unlike PasteObject's box.
    return cv::Rect(c.x - s / 2, c.y - s / 2, s, s) & frameRect;
}

// A core or slider that did not retract: a block of the scene, where it has
// structure, stands a few pixels off.
cv::Rect PasteCore(cv::Mat& img, const cv::Rect& region, const FramePlan& plan, cv::RNG& rng)
{
    // The block is the most structured of 8 candidates.
    const cv::Rect block = MostStructured(img, region, plan.objectSize, 8, rng);
    const double a = rng.uniform(0.0, 2 * CV_PI), d = rng.uniform(3.0, 8.0);
    // The whole frame is shifted 3-8 px in a random direction, with a reflected border, and only
    // the block is copied back. The block's content thus stands off from its surroundings.
    const cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, d * std::cos(a), 0, 1, d * std::sin(a));
    cv::Mat moved;
    cv::warpAffine(img, moved, move, img.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
    moved(block).copyTo(img(block));
    return block;
}

// A feature gone: the patch with the most structure filled with its
// surroundings, smoothed (each pixel the weighted mean of the ground around
// the patch, nearer ground weighing more).
cv::Rect PasteMissing(cv::Mat& img, const cv::Rect& region, const FramePlan& plan, cv::RNG& rng)
{
    // The most structured of 12 candidate patches; the hole is the ellipse inscribed in it.
    const cv::Rect patch = MostStructured(img, region, plan.objectSize, 12, rng);
    const int reach = plan.objectSize + 8;
    const cv::Rect around = cv::Rect(patch.x - reach, patch.y - reach, patch.width + 2 * reach, patch.height + 2 * reach)
        & cv::Rect(0, 0, img.cols, img.rows);
    cv::Mat hole = cv::Mat::zeros(around.size(), CV_32F);
    cv::ellipse(hole, cv::Point(patch.x - around.x + patch.width / 2, patch.y - around.y + patch.height / 2),
                cv::Size(patch.width / 2, patch.height / 2), rng.uniform(0.0, 180.0), 0, 360, cv::Scalar(1.0), cv::FILLED,
                cv::LINE_AA);
    const int channels = img.channels();
    cv::Mat ground, keep = 1.0 - hole, weights, sums;
    img(around).convertTo(ground, CV_MAKETYPE(CV_32F, channels));
    cv::Mat keepN = keep;
    if (channels > 1)
        cv::merge(std::vector<cv::Mat>(size_t(channels), keep), keepN);
    const double sigma = std::max(3.0, plan.objectSize / 3.0);
    // Normalised blur: the blurred ground outside the hole, divided by the blurred keep mask,
    // gives a mean of the kept ground weighted by nearness. The 1e-3 floor keeps the division
    // finite where no kept pixel is near.
    cv::GaussianBlur(ground.mul(keepN), sums, cv::Size(0, 0), sigma);
    cv::GaussianBlur(keepN, weights, cv::Size(0, 0), sigma);
    cv::Mat filled = sums / cv::max(weights, 1e-3);
    cv::Mat holeN = hole;
    if (channels > 1)
        cv::merge(std::vector<cv::Mat>(size_t(channels), hole), holeN);
    // Outside the hole the ground stays; inside it is replaced by the fill, and the anti-aliased
    // rim mixes the two.
    cv::Mat out = ground.mul(keepN) + filled.mul(holeN);
    out.convertTo(img(around), img.type());
    return patch;
}

// A part of a colour of its own where `region` is darkest: the ground's
// texture and the mean of its three channels kept, its colour (the part of
// it off grey) turned by 90-180 degrees either way around grey and at least
// 12 levels strong, under a soft outline. On a grey frame nothing changes.
cv::Rect PasteHue(cv::Mat& img, const cv::Rect& region, const FramePlan& plan, cv::RNG& rng)
{
    const int s = plan.objectSize;
    // The second rectangle stops the part's box at the frame edge. On grey frames, or when nothing
    // fits, an empty box comes back and the image is unchanged.
    const cv::Rect inside = cv::Rect(region.x + 3, region.y + 3, region.width - s - 6, region.height - s - 6)
        & cv::Rect(0, 0, img.cols - s, img.rows - s);
    if (inside.width <= 0 || inside.height <= 0 || img.channels() != 3)
        return cv::Rect();
    // The darkest place of the region where the part fits.
    cv::Mat grey, mean;
    cv::cvtColor(img, grey, cv::COLOR_BGR2GRAY);
    // With the anchor at the corner, each pixel holds the mean of the s-by-s block starting there.
    // The minimum over inside is therefore the darkest block's top-left corner.
    cv::boxFilter(grey, mean, CV_32F, cv::Size(s, s), cv::Point(0, 0));
    cv::Point at;
    cv::minMaxLoc(mean(inside), nullptr, nullptr, &at);
    const cv::Rect box(inside.tl() + at, cv::Size(s, s));

    const cv::Scalar under = cv::mean(img(box));
    const double level = (under[0] + under[1] + under[2]) / 3.0;
    // The colour as a vector across grey: two axes of the plane the three
    // channels' mean does not change.
    const cv::Vec3d e1(1 / std::sqrt(2.0), 0, -1 / std::sqrt(2.0)), e2(1 / std::sqrt(6.0), -2 / std::sqrt(6.0), 1 / std::sqrt(6.0));
    const cv::Vec3d off(under[0] - level, under[1] - level, under[2] - level);
    double x = off.dot(e1), y = off.dot(e2);
    double strength = std::hypot(x, y);
    // Ground with no colour gets a random direction instead.
    double angle = strength > 1e-3 ? std::atan2(y, x) : rng.uniform(0.0, 2 * CV_PI);
    strength = std::max(strength, 12.0);
    // Turns by half to a whole of pi, 90-180 degrees, in either direction.
    angle += (rng.uniform(0, 2) ? 1 : -1) * rng.uniform(0.5, 1.0) * CV_PI;
    x = strength * std::cos(angle);
    y = strength * std::sin(angle);
    const cv::Vec3d turned = x * e1 + y * e2;
    // Adding shift replaces the ground's colour offset with the turned one at full mask. Example:
    // an offset of (10,0,-10) is 14.1 along e1; turned by 180 degrees it becomes (-10,0,10), a
    // shift of (-20,0,20).
    const cv::Vec3d shift = turned - off;

    cv::Mat mask = cv::Mat::zeros(box.size(), CV_32F);
    cv::ellipse(mask, cv::Point(s / 2, s / 2), cv::Size(std::max(1, s / 2 - 2), std::max(1, int(s * rng.uniform(0.3, 0.45)))),
                rng.uniform(0.0, 180.0), 0, 360, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(mask, mask, cv::Size(0, 0), 0.8);
    cv::Mat part;
    img(box).convertTo(part, CV_32FC3);
    for (int r = 0; r < box.height; ++r) {
        cv::Vec3f* p = part.ptr<cv::Vec3f>(r);
        const float* m = mask.ptr<float>(r);
        for (int c = 0; c < box.width; ++c)
            for (int ch = 0; ch < 3; ++ch)
                p[c][ch] += float(shift[ch] * m[c]);
    }
    part.convertTo(img(box), img.type());
    return box;
}

// A slowly varying field over the frame: values lo..hi, features about a
// third of the frame across.
cv::Mat SlowField(cv::Size size, double lo, double hi, cv::RNG& rng)
{
    // A third of the width, at least 16: at 1920 wide the cells are 640 px.
    const int cell = std::max(16, size.width / 3);
    return Field(size, cell, lo, hi, rng);
}

// Mist: the contrast cut by `cut` (varying slowly by +-30 %) towards a light
// grey, so that the blacks rise by 14-46 levels.
void Mist(cv::Mat& img, double cut, cv::RNG& rng)
{
    // The mist's grey level. c is the share of mist, clamped so that black rises by 14 to 46
    // levels. Example: grey 200 and cut 0.14 give c between 0.098 and 0.182, and black becomes
    // 20-36.
    const double grey = rng.uniform(175.0, 230.0);
    cv::Mat c = SlowField(img.size(), 0.7 * cut, 1.3 * cut, rng);
    cv::max(c, 14.0 / grey, c);
    cv::min(c, 46.0 / grey, c);
    cv::Mat f;
    img.convertTo(f, CV_MAKETYPE(CV_32F, img.channels()));
    cv::Mat keep = 1.0 - c, lift = c * grey;
    if (img.channels() > 1) {
        cv::merge(std::vector<cv::Mat>(size_t(img.channels()), keep), keep);
        cv::merge(std::vector<cv::Mat>(size_t(img.channels()), lift), lift);
    }
    // Each pixel becomes (1 - c) times itself plus c times the grey, so the contrast shrinks
    // toward the mist's level.
    f = f.mul(keep) + lift;
    f.convertTo(img, img.type());
}

// A gain field rising linearly across the frame in a random direction, by
// `rise` from one side to the other, about 1.
cv::Mat Ramp(cv::Size size, double rise, cv::RNG& rng)
{
    const double a = rng.uniform(0.0, 2 * CV_PI);
    const double ux = std::cos(a), uy = std::sin(a);
    // lo and span are the lowest projection of the frame's corners onto the direction and the
    // projection's full range. The gain thus runs from 1 - rise/2 at one corner to 1 + rise/2 at
    // the opposite one; rise 0.3 gives 0.85 to 1.15.
    const double lo = std::min(0.0, ux * size.width) + std::min(0.0, uy * size.height);
    const double span = std::abs(ux) * size.width + std::abs(uy) * size.height;
    cv::Mat gain(size, CV_32F);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            gain.at<float>(y, x) = float(1.0 + rise * ((ux * x + uy * y - lo) / span - 0.5));
    return gain;
}

// The gain of vignetting (falling off to `strength` at the corners) or of a
// lamp spot (adding up to `strength` somewhere).
cv::Mat LampGain(cv::Size size, Perturbation p, double strength, cv::RNG& rng)
{
    const cv::Point2d centre(size.width / 2.0, size.height / 2.0);
    cv::Mat gain(size, CV_32F);
    // The spot is drawn for vignetting too, so both kinds take the same random numbers.
    const cv::Point2d spot(rng.uniform(0, size.width), rng.uniform(0, size.height));
    const double reach = size.width / 4.0, corner = std::hypot(centre.x, centre.y);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // r is 0 at the centre and 1 at the corners. Vignetting gives 1 - (1 - s) r^2:
            // strength 0.75 leaves the corners at 0.75 and the halfway point at 0.94. A lamp spot
            // adds s at its centre, falling off with a sigma of a quarter of the width.
            const double r = std::hypot(x - centre.x, y - centre.y) / corner;
            gain.at<float>(y, x) = float(p == Perturbation::Vignette
                                             ? 1.0 - (1.0 - strength) * r * r
                                             : 1.0 + strength * std::exp(-(std::pow(x - spot.x, 2) + std::pow(y - spot.y, 2))
                                                                         / (2 * reach * reach)));
        }
    return gain;
}

void Gamma(cv::Mat& img, double gamma, double gain = 1.0, double offset = 0.0)
{
    // Each level g maps to 255 (g/255)^gamma times gain plus offset, saturated. Gamma 0.8 takes
    // 128 to 147.
    cv::Mat lut(1, 256, CV_8U);
    for (int g = 0; g < 256; ++g)
        lut.at<uchar>(g) = cv::saturate_cast<uchar>(255.0 * std::pow(g / 255.0, gamma) * gain + offset);
    cv::LUT(img, lut, img);
}

void LineBlur(cv::Mat& img, double length, double angle)
{
    // An odd kernel side with at least a pixel to spare around the line: length 5 gives 7 and
    // length 9 gives 11.
    const int n = (int(std::ceil(length)) | 1) + 2;
    cv::Mat kernel = cv::Mat::zeros(n, n, CV_32F);
    const cv::Point2d h(std::cos(angle) * length / 2, std::sin(angle) * length / 2), k(n / 2, n / 2);
    cv::line(kernel, cv::Point(int(std::lround((k.x - h.x) * 16)), int(std::lround((k.y - h.y) * 16))),
             cv::Point(int(std::lround((k.x + h.x) * 16)), int(std::lround((k.y + h.y) * 16))), cv::Scalar(1.0), 1,
             cv::LINE_AA, 4);
    // Normalised to sum 1, so the blur keeps mean brightness.
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(img, img, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
}

// The changes of `mix` at once, in the order the light takes to the
// picture: the camera moves, the light and the camera's tone change, the
// optics blur, the sensor adds its noise, the link compresses.
void ApplyMix(cv::Mat& img, const std::vector<Change>& mix, cv::RNG& rng, unsigned seed, cv::Mat& m)
{
    // m receives the affine map from template to frame. The image is moved first, then light and
    // tone change, then it is blurred and noised, then compressed, whatever the order inside mix.
    const cv::Size size = img.size();
    const cv::Point2f centre(size.width / 2.0f, size.height / 2.0f);
    m = cv::Mat::eye(2, 3, CV_64F);
    // Works in 3x3 homogeneous form, so that b*a applies next after the map gathered so far.
    const auto then = [&](const cv::Mat& next) {
        // m := next after m, both 2x3 affine.
        cv::Mat a = cv::Mat::eye(3, 3, CV_64F), b = cv::Mat::eye(3, 3, CV_64F);
        m.copyTo(a.rowRange(0, 2));
        next.copyTo(b.rowRange(0, 2));
        m = cv::Mat(b * a).rowRange(0, 2).clone();
    };
    const auto shift = [&](double dx, double dy) { then((cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy)); };
    std::vector<double> blurAngles;
    for (const Change& c : mix) {
        switch (c.perturbation) {
        case Perturbation::Turn: {
            const cv::Point2f at(float(rng.uniform(0.0, double(size.width))), float(rng.uniform(0.0, double(size.height))));
            // A turn about a random point, in a random direction, then a random slip of up to 8
            // px.
            then(cv::getRotationMatrix2D(at, rng.uniform(0, 2) ? c.strength : -c.strength, 1.0));
            const double a = rng.uniform(0.0, 2 * CV_PI), d = rng.uniform(0.0, 8.0);
            shift(d * std::cos(a), d * std::sin(a));
            break;
        }
        case Perturbation::Shift: {
            const double a = rng.uniform(0.0, 2 * CV_PI);
            shift(c.strength * std::cos(a), c.strength * std::sin(a));
            break;
        }
        case Perturbation::Rotation: then(cv::getRotationMatrix2D(centre, c.strength, 1.0)); break;
        case Perturbation::Scale: then(cv::getRotationMatrix2D(centre, 0.0, 1.0 + c.strength / 100.0)); break;
        // The knock's shift along a random angle is stored, so its line blur below runs along the
        // same angle.
        case Perturbation::Vibration: {
            const double a = rng.uniform(0.0, CV_PI), d = rng.uniform(0.0, c.strength);
            shift(d * std::cos(a), d * std::sin(a));
            blurAngles.push_back(a);
            break;
        }
        default: break;
        }
    }
    // A sagging mount: the perspective change after the other moves. The
    // frame's truth stays affine (what the bench reads), the least-squares
    // affine map nearest to the whole one over the corners.
    cv::Mat sag;
    // Each corner moves 0.5-1 times strength px in a random direction, on top of the affine moves.
    // Only the last Sag in mix takes effect.
    for (const Change& c : mix)
        if (c.perturbation == Perturbation::Sag) {
            const std::vector<cv::Point2f> corners = {{0.f, 0.f},
                                                      {float(size.width), 0.f},
                                                      {float(size.width), float(size.height)},
                                                      {0.f, float(size.height)}};
            std::vector<cv::Point2f> moved;
            for (const cv::Point2f& p : corners) {
                const double a = rng.uniform(0.0, 2 * CV_PI), d = rng.uniform(0.5, 1.0) * c.strength;
                moved.push_back(p + cv::Point2f(float(d * std::cos(a)), float(d * std::sin(a))));
            }
            cv::Mat affine = cv::Mat::eye(3, 3, CV_64F);
            m.copyTo(affine.rowRange(0, 2));
            sag = cv::getPerspectiveTransform(corners, moved) * affine;
            std::vector<cv::Point2f> to;
            cv::perspectiveTransform(corners, to, sag);
            // Eight equations for six unknowns: a row [x y 1 0 0 0] for each corner's x and [0 0 0
            // x y 1] for its y. SVD gives the least-squares answer.
            cv::Mat a(8, 6, CV_64F, cv::Scalar(0)), b(8, 1, CV_64F);
            for (int i = 0; i < 4; ++i) {
                const double row[3] = {corners[size_t(i)].x, corners[size_t(i)].y, 1.0};
                for (int k = 0; k < 3; ++k) {
                    a.at<double>(2 * i, k) = row[k];
                    a.at<double>(2 * i + 1, 3 + k) = row[k];
                }
                b.at<double>(2 * i) = to[size_t(i)].x;
                b.at<double>(2 * i + 1) = to[size_t(i)].y;
            }
            cv::Mat x;
            cv::solve(a, b, x, cv::DECOMP_SVD);
            // The six coefficients become the two rows of the 2x3 map.
            m = x.reshape(1, 2).clone();
        }
    if (!sag.empty()) {
        cv::Mat moved;
        cv::warpPerspective(img, moved, sag, size, cv::INTER_LINEAR, cv::BORDER_REFLECT);
        img = moved;
    } else if (cv::norm(m, cv::Mat::eye(2, 3, CV_64F), cv::NORM_INF) > 0) {
        cv::Mat moved;
        cv::warpAffine(img, moved, m, size, cv::INTER_LINEAR, cv::BORDER_REFLECT);
        img = moved;
    }
    // Noise is added once, at the larger of the sensor's sigma and any Noise strength, seeded with
    // the plan's seed.
    double sigma = kSensorSigma;
    size_t vibration = 0;
    for (const Change& c : mix) {
        switch (c.perturbation) {
        case Perturbation::Brightness: img.convertTo(img, -1, c.strength, 0); break;
        case Perturbation::Offset: img.convertTo(img, -1, 1.0, c.strength); break;
        case Perturbation::Gradient: Lit(img, Ramp(size, c.strength, rng)); break;
        case Perturbation::Gamma: Gamma(img, c.strength); break;
        case Perturbation::Vignette:
        case Perturbation::MovingLight: Lit(img, LampGain(size, c.perturbation, c.strength, rng)); break;
        case Perturbation::Mist: Mist(img, c.strength, rng); break;
        case Perturbation::Drift: {
            const double gain = 1.0 + c.strength * rng.uniform(-0.1, 0.1);
            const double gamma = 1.0 + c.strength * rng.uniform(-0.1, 0.1);
            const double offset = c.strength * rng.uniform(-6.0, 6.0);
            Gamma(img, gamma, gain, offset);
            Lit(img, Ramp(size, c.strength * rng.uniform(0.02, 0.08), rng));
            break;
        }
        default: break;
        }
    }
    for (const Change& c : mix) {
        if (c.perturbation == Perturbation::Blur)
            cv::GaussianBlur(img, img, cv::Size(0, 0), c.strength);
        if (c.perturbation == Perturbation::MotionBlur)
            LineBlur(img, c.strength, rng.uniform(0.0, CV_PI));
        // Vibration blurs by its strength along the angle stored for it above, in the order the
        // entries appear in mix.
        if (c.perturbation == Perturbation::Vibration)
            LineBlur(img, c.strength, blurAngles[vibration++]);
        if (c.perturbation == Perturbation::Noise)
            sigma = std::max(sigma, c.strength);
    }
    img = WithNoise(img, sigma, seed);
    for (const Change& c : mix)
        if (c.perturbation == Perturbation::Jpeg) {
            std::vector<uchar> bytes;
            // Encoded at the strength as quality and decoded with the same number of channels.
            cv::imencode(".jpg", img, bytes, {cv::IMWRITE_JPEG_QUALITY, int(c.strength)});
            img = cv::imdecode(bytes, img.channels() == 3 ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
        }
}

bool ShopFloor(Perturbation p)
{
    // These kinds go through ApplyMix; every other kind runs through Render's own chain.
    return p == Perturbation::Mist || p == Perturbation::Drift || p == Perturbation::Turn || p == Perturbation::Vibration
        || p == Perturbation::Sag || p == Perturbation::Compound;
}

// A random change of one kind at a shop-floor strength (kind 0-9: light,
// tone, mist, drift, blur, noise, turn, shift, scale, compression).
Change ShopFloorChange(int kind, cv::RNG& rng)
{
    // Strengths are rounded to one or two decimals, so Describe prints them short. Kind 0 picks
    // one of four light changes; any kind above 8 gives compression.
    switch (kind) {
    case 0: {
        const int light = rng.uniform(0, 4);
        if (light == 0)
            return {Perturbation::Brightness, std::round(rng.uniform(0.88, 1.12) * 100) / 100};
        if (light == 1)
            return {Perturbation::Gradient, std::round(rng.uniform(0.1, 0.25) * 100) / 100};
        if (light == 2)
            return {Perturbation::MovingLight, std::round(rng.uniform(0.1, 0.2) * 100) / 100};
        return {Perturbation::Vignette, std::round(rng.uniform(0.8, 0.9) * 100) / 100};
    }
    case 1: return {Perturbation::Gamma, std::round(rng.uniform(0.85, 1.15) * 100) / 100};
    case 2: return {Perturbation::Mist, std::round(rng.uniform(0.08, 0.2) * 100) / 100};
    case 3: return {Perturbation::Drift, std::round(rng.uniform(0.5, 1.0) * 10) / 10};
    case 4: return {Perturbation::Blur, std::round(rng.uniform(0.6, 1.5) * 10) / 10};
    case 5: return {Perturbation::Noise, std::round(rng.uniform(2.5, 5.0) * 10) / 10};
    case 6: return {Perturbation::Turn, std::round(rng.uniform(0.1, 0.6) * 100) / 100};
    case 7: return {Perturbation::Shift, std::round(rng.uniform(1.0, 8.0) * 10) / 10};
    case 8: return {Perturbation::Scale, std::round(rng.uniform(0.2, 1.0) * 10) / 10};
    // The quality is 60 to 90, since the integer upper bound is exclusive.
    default: return {Perturbation::Jpeg, double(rng.uniform(60, 91))};
    }
}

} // namespace

const char* ChangeKind(Perturbation p)
{
    // Groups the kinds into the families the tables report; a value outside the listed ones gives
    // "?".
    switch (p) {
    case Perturbation::None: return "clean";
    case Perturbation::Brightness:
    case Perturbation::Offset:
    case Perturbation::Gradient:
    case Perturbation::Vignette:
    case Perturbation::MovingLight:
    case Perturbation::ColourTemperature:
    case Perturbation::Glints: return "light";
    case Perturbation::Gamma: return "tone";
    case Perturbation::Mist: return "mist";
    case Perturbation::Drift: return "drift";
    case Perturbation::Noise:
    case Perturbation::HotPixels: return "noise";
    case Perturbation::Blur:
    case Perturbation::MotionBlur: return "blur";
    case Perturbation::Shift:
    case Perturbation::Rotation:
    case Perturbation::Scale:
    case Perturbation::Flicker:
    case Perturbation::Turn:
    case Perturbation::Vibration:
    case Perturbation::Sag: return "camera movement";
    case Perturbation::Jpeg: return "compression";
    case Perturbation::Compound: return "compound";
    case Perturbation::Banding: return "banding";
    case Perturbation::SoftShadow: return "soft shadow";
    case Perturbation::WhiteBalance: return "white balance";
    case Perturbation::LightField: return "light field";
    }
    return "?";
}

namespace {

// OK frames of each change, `repeats` each (`turnShare` times as many of
// each turn), seeds from `seed`.
std::vector<FramePlan> Graded(const std::vector<Change>& changes, int repeats, unsigned seed, int turnShare = 1)
{
    // Seeds run consecutively from seed, in the order the changes are listed, so appending changes
    // never renumbers earlier frames.
    std::vector<FramePlan> plans;
    for (const Change& c : changes)
        for (int r = 0; r < repeats * (c.perturbation == Perturbation::Turn ? turnShare : 1); ++r) {
            FramePlan f;
            f.perturbation = c.perturbation;
            f.strength = c.strength;
            f.seed = seed++;
            plans.push_back(f);
        }
    return plans;
}

// Objects placed in a random region, `repeats` frames each, with seeds in
// sequence: a set's frames stay the same however the set is filtered.
struct ObjectAdder {
    // Shared with the caller, which reads the frames after the adder is done.
    std::vector<FramePlan>& plans;
    // A region generator of the adder's own, so a set's regions do not depend on any other set.
    cv::RNG rng;
    unsigned seed;
    int regionCount;
    int repeats;

    // Adds repeats frames of one object under one change. A default Change adds the object with no
    // change.
    void operator()(ObjectKind kind, int size, bool high, bool bright, Change change)
    {
        for (int r = 0; r < repeats; ++r) {
            FramePlan f;
            f.kind = kind;
            f.objectSize = size;
            f.highContrast = high;
            f.bright = bright;
            f.region = regionCount > 0 ? rng.uniform(0, regionCount) : -1;
            f.perturbation = change.perturbation;
            f.strength = change.strength;
            f.seed = seed++;
            plans.push_back(f);
        }
    }
};

} // namespace

std::vector<FramePlan> ShopFloorPlans(int repeats)
{
    // Six changes times repeats frames, with seeds from 500000.
    return Graded({{Perturbation::Mist, 0.08},
                   {Perturbation::Mist, 0.12},
                   {Perturbation::Mist, 0.16},
                   {Perturbation::Mist, 0.2},
                   {Perturbation::Drift, 0.5},
                   {Perturbation::Drift, 1}},
                  repeats, 500000);
}

std::vector<FramePlan> CameraPlans(int repeats)
{
    // Twice the frames of each turn: where about a point the frame turns
    // decides whether a region far from the positioning window stays off.
    return Graded({{Perturbation::Turn, 0.1},
                   {Perturbation::Turn, 0.2},
                   {Perturbation::Turn, 0.3},
                   {Perturbation::Turn, 0.45},
                   {Perturbation::Turn, 0.6},
                   {Perturbation::Vibration, 2},
                   {Perturbation::Vibration, 3},
                   {Perturbation::Vibration, 4},
                   // A harder knock, and a mount that sags; after the
                   // others, which keep their seeds.
                   {Perturbation::Turn, 0.8},
                   {Perturbation::Turn, 1.0},
                   {Perturbation::Sag, 2},
                   {Perturbation::Sag, 3},
                   {Perturbation::Sag, 5}},
                  repeats, 200000, 2);
}

std::vector<FramePlan> CompoundPlans(int count, unsigned firstSeed, int regionCount)
{
    std::vector<FramePlan> plans;
    // The generator is seeded from firstSeed, so a given count and first seed always give the same
    // mixes.
    cv::RNG rng(firstSeed);
    const ObjectKind kinds[] = {ObjectKind::Blob, ObjectKind::LeftPart, ObjectKind::CoreNotRetracted,
                                ObjectKind::MissingFeature};
    const int sizes[] = {32, 48, 64, 32};
    for (int i = 0; i < count; ++i) {
        FramePlan f;
        f.perturbation = Perturbation::Compound;
        f.seed = firstSeed + unsigned(i);
        std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        // A Fisher-Yates shuffle of the ten kinds of ShopFloorChange; the first n, two to four,
        // are taken, so no kind appears twice.
        for (int k = 9; k > 0; --k)
            std::swap(order[size_t(k)], order[size_t(rng.uniform(0, k + 1))]);
        const int n = rng.uniform(2, 5);
        // Sorting keeps the chosen kinds in kind order, so Describe lists them the same way each
        // time.
        std::sort(order.begin(), order.begin() + n);
        for (int k = 0; k < n; ++k)
            f.mix.push_back(ShopFloorChange(order[size_t(k)], rng));
        if (regionCount > 0) {
            // With regions, the object cycles through blob, left part, core and missing feature at
            // 32, 48, 64 and 32 px.
            f.kind = kinds[i % 4];
            f.objectSize = sizes[i % 4];
            f.highContrast = false;
            f.bright = rng.uniform(0, 2) == 1;
            f.region = rng.uniform(0, regionCount);
        }
        plans.push_back(f);
    }
    return plans;
}

std::vector<FramePlan> ObjectPlans(int regionCount, int repeats)
{
    std::vector<FramePlan> plans;
    // Object frames take seeds from 400000 and regions from a generator seeded 4004.
    ObjectAdder add{plans, cv::RNG(4004), 400000, regionCount, repeats};
    for (int size : {24, 48, 80})
        for (bool high : {false, true})
            for (bool bright : {false, true})
                add(ObjectKind::LeftPart, size, high, bright, {});
    for (int size : {40, 64, 96})
        add(ObjectKind::CoreNotRetracted, size, false, false, {});
    for (int size : {16, 32, 48})
        add(ObjectKind::MissingFeature, size, false, false, {});
    // Every object kind a person sees, under each kind of change.
    const std::vector<Change> changes = {{Perturbation::Brightness, 0.9}, {Perturbation::Gradient, 0.2},
                                         {Perturbation::Gamma, 1.12},     {Perturbation::Mist, 0.14},
                                         {Perturbation::Drift, 1},        {Perturbation::Blur, 1.2},
                                         {Perturbation::Noise, 4},        {Perturbation::Turn, 0.3},
                                         {Perturbation::Vibration, 3},    {Perturbation::Scale, 0.5},
                                         {Perturbation::Jpeg, 70}};
    for (const Change& c : changes) {
        add(ObjectKind::Blob, 32, false, false, c);
        add(ObjectKind::LeftPart, 48, false, true, c);
        add(ObjectKind::CoreNotRetracted, 64, false, false, c);
        add(ObjectKind::MissingFeature, 32, false, false, c);
    }
    // After the others, which keep their seeds and regions: objects under a
    // harder knock and a sagging mount.
    for (const Change& c : {Change{Perturbation::Turn, 0.8}, Change{Perturbation::Sag, 3}}) {
        add(ObjectKind::Blob, 32, false, false, c);
        add(ObjectKind::LeftPart, 48, false, true, c);
        add(ObjectKind::CoreNotRetracted, 64, false, false, c);
        add(ObjectKind::MissingFeature, 32, false, false, c);
    }
    return plans;
}

std::vector<FramePlan> LightPlans(int regionCount, int repeats)
{
    // Banding and shadows are what a light model must follow: four times the
    // frames, to tell 1 % from 3 %.
    std::vector<Change> clean;
    // Each strength is listed four times, so Graded gives it four times repeats frames.
    for (double s : {0.03, 0.05, 0.08})
        for (int k = 0; k < 4; ++k)
            clean.push_back({Perturbation::Banding, s});
    for (double s : {0.1, 0.2, 0.3})
        for (int k = 0; k < 4; ++k)
            clean.push_back({Perturbation::SoftShadow, s});
    for (double s : {0.04, 0.08})
        for (int k = 0; k < 2; ++k)
            clean.push_back({Perturbation::WhiteBalance, s});
    for (double s : {1.0, 0.33, 0.15})
        for (int k = 0; k < 2; ++k)
            clean.push_back({Perturbation::LightField, s});
    // Clean light frames take seeds from 700000, and object frames from 750000 with regions from a
    // generator seeded 7007.
    std::vector<FramePlan> plans = Graded(clean, repeats, 700000);
    ObjectAdder add{plans, cv::RNG(7007), 750000, regionCount, repeats};
    // A model that bends with the light must not bend around a part.
    for (const Change& c : {Change{Perturbation::Banding, 0.06}, Change{Perturbation::SoftShadow, 0.25},
                            Change{Perturbation::WhiteBalance, 0.08}, Change{Perturbation::LightField, 0.15}}) {
        add(ObjectKind::Blob, 32, false, false, c);
        add(ObjectKind::Faint, 32, false, true, c);
        add(ObjectKind::LeftPart, 48, false, true, c);
        add(ObjectKind::CoreNotRetracted, 64, false, false, c);
        add(ObjectKind::MissingFeature, 32, false, false, c);
    }
    // Each flash film size and polarity comes both under a soft shadow and with no change, so the
    // two can be compared.
    for (int size : {40, 60, 90})
        for (bool bright : {false, true}) {
            add(ObjectKind::FlashFilm, size, false, bright, {Perturbation::SoftShadow, 0.2});
            add(ObjectKind::FlashFilm, size, false, bright, {});
        }
    // Colour alone tells these from their ground; a white balance must not
    // hide them.
    for (int size : {32, 48})
        for (const Change& c : {Change{}, Change{Perturbation::WhiteBalance, 0.08}})
            add(ObjectKind::HueOnly, size, false, false, c);
    return plans;
}

Frame Render(const Scene& scene, const std::vector<cv::Rect>& regions, const FramePlan& plan, bool object)
{
    Frame frame;
    frame.plan = plan;
    // The unsigned arithmetic wraps, so any seed gives a valid generator seed.
    cv::RNG rng(plan.seed * 7919u + 13u);
    cv::Mat img = scene.clean.clone();
    // No object is drawn unless ng() holds and the region index lies within regions.
    if (plan.ng() && plan.region >= 0 && plan.region < int(regions.size())) {
        const cv::Rect& region = regions[size_t(plan.region)];
        // Without the object it is drawn on a copy that is thrown away: the
        // random numbers it takes are taken all the same.
        cv::Mat canvas = object ? img : img.clone();
        switch (plan.kind) {
        case ObjectKind::Blob:
            frame.object = PasteObject(canvas, region, plan, rng, plan.highContrast ? kHighContrast : kLowContrast);
            break;
        case ObjectKind::Bar: frame.object = PasteBar(canvas, region, plan, rng); break;
        case ObjectKind::Faint: frame.object = PasteObject(canvas, region, plan, rng, rng.uniform(10.0, 15.0)); break;
        case ObjectKind::Texture: frame.object = PasteObject(canvas, region, plan, rng, 0.0, 30.0); break;
        case ObjectKind::HalfInside:
            frame.object = PasteObject(canvas, region, plan, rng, plan.highContrast ? kHighContrast : kLowContrast, 0, true);
            break;
        case ObjectKind::OnClipped:
        case ObjectKind::OnDimmed:
            frame.object = PasteOnClipped(canvas, scene.clean, regions, plan, rng);
            // The dimmed ground is the scene's, not the object's.
            if (plan.kind == ObjectKind::OnDimmed)
                img.convertTo(img, -1, 0.8);
            break;
        case ObjectKind::LeftPart: frame.object = PasteLeftPart(canvas, region, plan, rng); break;
        case ObjectKind::CoreNotRetracted: frame.object = PasteCore(canvas, region, plan, rng); break;
        case ObjectKind::MissingFeature: frame.object = PasteMissing(canvas, region, plan, rng); break;
        case ObjectKind::FlashFilm: frame.object = PasteFilm(canvas, region, plan, rng); break;
        case ObjectKind::HueOnly: frame.object = PasteHue(canvas, region, plan, rng); break;
        }
    }
    // Shop-floor kinds and compound mixes leave here, with their map from ApplyMix.
    if (ShopFloor(plan.perturbation)) {
        const std::vector<Change> single = {{plan.perturbation, plan.strength}};
        ApplyMix(img, plan.perturbation == Perturbation::Compound ? plan.mix : single, rng, plan.seed, frame.templateToFrame);
        frame.image = img;
        return frame;
    }

    const cv::Point2f centre(img.cols / 2.0f, img.rows / 2.0f);
    cv::Mat m = cv::Mat::eye(2, 3, CV_64F);
    // A fixed direction: strength 10 moves the frame by (10, -6).
    if (plan.perturbation == Perturbation::Shift) {
        m.at<double>(0, 2) = plan.strength;
        m.at<double>(1, 2) = -0.6 * plan.strength;
    } else if (plan.perturbation == Perturbation::Rotation) {
        m = cv::getRotationMatrix2D(centre, plan.strength, 1.0);
    } else if (plan.perturbation == Perturbation::Scale) {
        m = cv::getRotationMatrix2D(centre, 0.0, 1.0 + plan.strength / 100.0);
    } else if (plan.perturbation == Perturbation::Flicker) {
        // Flicker is a shift of the strength in a random direction, followed below by a gain of
        // 0.95-1.05.
        const double a = rng.uniform(0.0, 2 * CV_PI);
        m.at<double>(0, 2) = plan.strength * std::cos(a);
        m.at<double>(1, 2) = plan.strength * std::sin(a);
    }
    frame.templateToFrame = m;
    const bool moved = plan.perturbation == Perturbation::Shift || plan.perturbation == Perturbation::Rotation
        || plan.perturbation == Perturbation::Scale || plan.perturbation == Perturbation::Flicker;
    if (moved) {
        cv::Mat warped;
        cv::warpAffine(img, warped, m, img.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        img = warped;
    }
    if (plan.perturbation == Perturbation::Brightness)
        img.convertTo(img, -1, plan.strength, 0);
    if (plan.perturbation == Perturbation::Offset)
        img.convertTo(img, -1, 1.0, plan.strength);
    if (plan.perturbation == Perturbation::Gradient)
        // The gain rises linearly across the frame, in a direction of the
        // frame's own, from 1 - s/2 to 1 + s/2.
        Lit(img, Ramp(img.size(), plan.strength, rng));
    if (plan.perturbation == Perturbation::Flicker)
        img.convertTo(img, -1, rng.uniform(0.95, 1.05), 0);
    if (plan.perturbation == Perturbation::Gamma)
        Gamma(img, plan.strength);
    if (plan.perturbation == Perturbation::Vignette || plan.perturbation == Perturbation::MovingLight)
        Lit(img, LampGain(img.size(), plan.perturbation, plan.strength, rng));
    if (plan.perturbation == Perturbation::ColourTemperature) {
        if (img.channels() == 3) {
            std::vector<cv::Mat> ch;
            cv::split(img, ch);
            // Blue is scaled by 2 - s and red by s: 1.1 means red up 10 % and blue down 10 %. A
            // grey frame gets the luminance-weighted mean gain.
            ch[0].convertTo(ch[0], -1, 2.0 - plan.strength);
            ch[2].convertTo(ch[2], -1, plan.strength);
            cv::merge(ch, img);
        } else {
            img.convertTo(img, -1, 0.299 * plan.strength + 0.587 + 0.114 * (2.0 - plan.strength));
        }
    }
    if (plan.perturbation == Perturbation::Banding)
        Lit(img, BandGain(img.size(), plan.strength, rng));
    if (plan.perturbation == Perturbation::SoftShadow) {
        // A flash film's edge lies beside the shadow's.
        const bool film = plan.ng() && plan.kind == ObjectKind::FlashFilm && !frame.object.empty();
        const cv::Point near = film ? (frame.object.tl() + frame.object.br()) / 2 : cv::Point(-1, -1);
        // The mask runs from 0 to 1, so the shadow's core dims by the strength: 0.2 leaves 80 %.
        Lit(img, 1.0 - plan.strength * ShadowMask(img.size(), rng, near));
    }
    if (plan.perturbation == Perturbation::WhiteBalance)
        WhiteBalance(img, plan.strength, rng);
    if (plan.perturbation == Perturbation::LightField) {
        // Drawn at an eighth of the size: a field whose features span the
        // frame needs no more.
        cv::Mat gain = Field(img.size() / 8, std::max(2, int(plan.strength * img.cols) / 8), 0.88, 1.12, rng);
        cv::resize(gain, gain, img.size(), 0, 0, cv::INTER_LINEAR);
        Lit(img, gain);
    }
    // Strength is the number of white spots, each of radius 1 to 3.
    if (plan.perturbation == Perturbation::Glints)
        for (int i = 0; i < int(plan.strength); ++i)
            cv::circle(img, cv::Point(rng.uniform(0, img.cols), rng.uniform(0, img.rows)), rng.uniform(1, 4),
                       cv::Scalar::all(255), cv::FILLED, cv::LINE_AA);
    if (plan.perturbation == Perturbation::MotionBlur) {
        const int n = int(plan.strength);
        // An odd kernel side: 5 stays 5 and 9 stays 9. The line runs n/2 whole pixels each side of
        // the centre.
        cv::Mat kernel = cv::Mat::zeros(n | 1, n | 1, CV_32F);
        const double a = rng.uniform(0.0, CV_PI);
        const cv::Point2d h(std::cos(a) * (n / 2), std::sin(a) * (n / 2));
        const cv::Point2d k(kernel.cols / 2, kernel.rows / 2);
        cv::line(kernel, cv::Point(int(std::lround(k.x - h.x)), int(std::lround(k.y - h.y))),
                 cv::Point(int(std::lround(k.x + h.x)), int(std::lround(k.y + h.y))), cv::Scalar(1.0));
        kernel /= cv::sum(kernel)[0];
        cv::filter2D(img, img, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
    }
    // A Noise plan's strength replaces the sensor's sigma rather than adding to it.
    const double sigma = plan.perturbation == Perturbation::Noise ? plan.strength : kSensorSigma;
    img = WithNoise(img, sigma, plan.seed);
    if (plan.perturbation == Perturbation::HotPixels) {
        // The strength is a share of the pixel count: 0.0002 at 1920x1080 sets 414 bytes to 255.
        const int n = int(plan.strength * double(img.total()));
        for (int i = 0; i < n; ++i)
            img.at<uchar>(rng.uniform(0, img.rows), rng.uniform(0, img.cols) * img.channels()) = 255;
    }
    // Here blur comes after the noise and smooths it too; ApplyMix blurs before adding noise.
    if (plan.perturbation == Perturbation::Blur)
        cv::GaussianBlur(img, img, cv::Size(0, 0), plan.strength);
    if (plan.perturbation == Perturbation::Jpeg) {
        std::vector<uchar> bytes;
        cv::imencode(".jpg", img, bytes, {cv::IMWRITE_JPEG_QUALITY, int(plan.strength)});
        img = cv::imdecode(bytes, scene.colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
    }
    frame.image = img;
    return frame;
}

} // namespace evalset
