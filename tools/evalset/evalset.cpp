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

constexpr double kSensorSigma = 2.0;   // every resampling's own noise
constexpr int kLowContrast = 20, kHighContrast = 90;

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
    cv::Mat low(size.height / cell + 3, size.width / cell + 3, CV_32F);
    rng.fill(low, cv::RNG::UNIFORM, lo, hi);
    cv::Mat big;
    cv::resize(low, big, cv::Size(low.cols * cell, low.rows * cell), 0, 0, cv::INTER_CUBIC);
    return big(cv::Rect(cell, cell, size.width, size.height)).clone();
}

// Cast metal under the lamp: broad blotches, machining marks in families of
// parallel lines, bolt holes and a fine grain.
cv::Mat Castings(cv::Size size, bool colour)
{
    cv::RNG rng(0xC457);
    cv::Mat grey = Field(size, 96, 70, 170, rng);
    grey += Field(size, 12, -18, 18, rng);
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
    for (int i = 0; i < 14; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int r = rng.uniform(size.width / 80, size.width / 30);
        cv::circle(grey, c, r + 4, cv::Scalar(210), cv::FILLED, cv::LINE_AA);
        cv::circle(grey, c, r, cv::Scalar(25), cv::FILLED, cv::LINE_AA);
    }
    cv::Mat grain(size, CV_32F);
    rng.fill(grain, cv::RNG::NORMAL, 0, 6);
    cv::GaussianBlur(grain, grain, cv::Size(0, 0), 0.8);
    grey += grain;
    cv::GaussianBlur(grey, grey, cv::Size(0, 0), 0.7);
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
    const double unit = size.width / 64.0;   // features scale with the frame
    cv::Mat grey = Field(size, std::max(8, int(unit * 6)), 70, 150, rng);
    cv::Mat paint = cv::Mat::zeros(size, CV_8UC1);   // 1 red clip, 2 blue clip, 3 label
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
        cv::Mat face = cv::Mat::zeros(size, CV_8UC1);
        cv::fillConvexPoly(face, rotated(c, s, angle), cv::Scalar(255), cv::LINE_AA);
        const double a = angle * CV_PI / 180.0, lo = rng.uniform(150.0, 190.0), hi = rng.uniform(235.0, 252.0);
        const cv::Rect box = cv::boundingRect(rotated(c, s, angle)) & cv::Rect(0, 0, size.width, size.height);
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x) {
                const uchar m = face.at<uchar>(y, x);
                if (!m)
                    continue;
                const double along = ((x - c.x) * std::cos(a) + (y - c.y) * std::sin(a)) / s.width + 0.5;
                const double across = -(x - c.x) * std::sin(a) + (y - c.y) * std::cos(a);
                const double brushed = 5.0 * std::sin(across * 1.7 + std::sin(across * 0.31) * 3.0);
                const double v = lo + (hi - lo) * std::clamp(along, 0.0, 1.0) + brushed;
                float& g = grey.at<float>(y, x);
                g = float(g + (v - g) * m / 255.0);
            }
    }
    // Pockets in deep shadow, with a bright machined rim.
    for (int i = 0; i < 10; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Size axes(int(unit * rng.uniform(1.5, 5.0)), int(unit * rng.uniform(1.0, 3.5)));
        const double angle = rng.uniform(0.0, 180.0);
        cv::ellipse(grey, c, axes + cv::Size(3, 3), angle, 0, 360, cv::Scalar(225), cv::FILLED, cv::LINE_AA);
        cv::ellipse(grey, c, axes, angle, 0, 360, cv::Scalar(rng.uniform(4, 16)), cv::FILLED, cv::LINE_AA);
    }
    // Knurled grips: a diamond pattern of period 6 px between 35 and 215.
    for (int i = 0; i < 6; ++i) {
        const cv::Rect r = cv::Rect(rng.uniform(0, size.width), rng.uniform(0, size.height), int(unit * rng.uniform(3.0, 7.0)),
                                    int(unit * rng.uniform(2.0, 5.0))) & cv::Rect(0, 0, size.width, size.height);
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                const double a = std::sin(2 * CV_PI * (x + y) / 6.0), b = std::sin(2 * CV_PI * (x - y) / 6.0);
                grey.at<float>(y, x) = float(a * b > 0 ? 215 : 35);
            }
    }
    // Engraved lettering on bright plates, and dark stamped marks.
    const char* words[] = {"LOT 4471-B", "CAV 03", "PP-GF30", "MAX 180C", "NO 1182", "AXIS 2"};
    for (int i = 0; i < 7; ++i) {
        const cv::Point at(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const double scale = unit / 30.0 * rng.uniform(0.9, 1.6);
        const std::string text = words[i % 6];
        int base = 0;
        const cv::Size ts = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 1, &base);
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
            const double d = std::hypot(x - 0.15 * size.width, y - 0.1 * size.height) / std::hypot(size.width, size.height);
            lamp.at<float>(y, x) = float(1.12 - 0.62 * d);
        }
    grey = grey.mul(lamp);
    // Glints: small specular spots that clip at white.
    for (int i = 0; i < 40; ++i) {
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
    const float painted[4][3] = {{1, 1, 1}, {0.35f, 0.45f, 1.5f}, {1.5f, 0.8f, 0.35f}, {0.3f, 1.05f, 1.2f}};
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
    cv::Mat grey = Field(size, std::max(8, int(unit * 5)), 110, 180, rng);
    for (int i = 0; i < 8; ++i) {
        const cv::Rect face = cv::Rect(rng.uniform(0, size.width), rng.uniform(0, size.height), int(unit * rng.uniform(8.0, 20.0)),
                                       int(unit * rng.uniform(5.0, 12.0))) & cv::Rect(0, 0, size.width, size.height);
        const cv::Mat shine = Field(face.size() + cv::Size(1, 1), std::max(8, int(unit * 3)), 255, 310, rng);
        shine(cv::Rect(0, 0, face.width, face.height)).copyTo(grey(face));
    }
    for (int i = 0; i < 14; ++i) {
        const cv::Point a(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Point b = a + cv::Point(int(unit * rng.uniform(-12.0, 12.0)), int(unit * rng.uniform(-12.0, 12.0)));
        cv::line(grey, a, b, cv::Scalar(rng.uniform(30, 90)), rng.uniform(2, 6), cv::LINE_AA);
    }
    for (int i = 0; i < 10; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int r = int(unit * rng.uniform(0.6, 1.6));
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
    std::vector<cv::Mat> bgr = {grey * 1.02, grey * 1.0, grey * 0.96};
    cv::Mat merged;
    cv::merge(bgr, merged);
    merged.convertTo(out, CV_8U);
    return out;
}

// A photograph, scaled to fill the frame (cut to its proportions).
cv::Mat Photo(const std::string& path, cv::Size size, bool colour)
{
    const cv::Mat img = cv::imread(path, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
    if (img.empty())
        return cv::Mat(size, colour ? CV_8UC3 : CV_8UC1, cv::Scalar::all(128));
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
    const int margin = s / 2 + 3;
    const cv::Rect inside = cv::Rect(region.x + margin, region.y + margin, region.width - 2 * margin,
                                     region.height - 2 * margin) & cv::Rect(0, 0, img.cols, img.rows);
    if (inside.width <= 0 || inside.height <= 0)
        return cv::Rect();
    cv::Point c(inside.x + rng.uniform(0, inside.width), inside.y + rng.uniform(0, inside.height));
    if (halfOut)
        c.x = region.x;
    const cv::Rect box = cv::Rect(c.x - s / 2 - 2, c.y - s / 2 - 2, s + 4, s + 4) & cv::Rect(0, 0, img.cols, img.rows);
    cv::Mat mask = cv::Mat::zeros(box.size(), CV_32F);
    const cv::Size axes(std::max(1, s / 2), std::max(1, int(s * rng.uniform(0.35, 0.5))));
    cv::ellipse(mask, c - box.tl(), axes, rng.uniform(0.0, 180.0), 0, 360, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(mask, mask, cv::Size(0, 0), 0.7);

    double contrast = contrastLevels * (plan.bright ? 1 : -1);
    const cv::Scalar under = cv::mean(img(box));
    // A dark object in a black shadow, or a bright one on a white glint, is
    // there for nobody to see: it takes the polarity that has room for it.
    const double level = img.channels() == 3 ? (under[0] + under[1] + under[2]) / 3.0 : under[0];
    const double room = contrast < 0 ? level : 255.0 - level;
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
                v = float(v * (1 - m[x]) + (target[ch] + t[x]) * m[x]);
            }
    }
    part.convertTo(img(box), img.type());
    return cv::Rect(c.x - s / 2, c.y - s / 2, s, s);
}

// Adds `levels` (negative: darker) under a soft mask drawn by `draw` into
// a float image of the picture's size, within `box`.
cv::Rect AddUnder(cv::Mat& img, const cv::Rect& box, double levels, const std::function<void(cv::Mat&)>& draw)
{
    const cv::Rect b = box & cv::Rect(0, 0, img.cols, img.rows);
    if (b.empty())
        return cv::Rect();
    cv::Mat mask = cv::Mat::zeros(img.size(), CV_32F);
    draw(mask);
    cv::Mat f;
    img(b).convertTo(f, CV_MAKETYPE(CV_32F, img.channels()));
    cv::Mat m = mask(b);
    if (img.channels() > 1)
        cv::merge(std::vector<cv::Mat>(size_t(img.channels()), m), m);
    f += m * levels;
    f.convertTo(img(b), img.type());
    return b;
}

// A thin bar `width` px wide, 40-150 px long at any angle, inside `region`,
// 20 or 90 levels darker or brighter (the polarity that has room).
cv::Rect PasteBar(cv::Mat& img, const cv::Rect& region, const FramePlan& plan, cv::RNG& rng)
{
    const double length = std::min(rng.uniform(40.0, 150.0), 0.9 * std::min(region.width, region.height));
    const double a = rng.uniform(0.0, CV_PI);
    const cv::Point2d half(std::cos(a) * length / 2, std::sin(a) * length / 2);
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
    const cv::Point p0(int(std::lround((c.x - half.x) * 16)), int(std::lround((c.y - half.y) * 16)));
    const cv::Point p1(int(std::lround((c.x + half.x) * 16)), int(std::lround((c.y + half.y) * 16)));
    return AddUnder(img, box, contrast, [&](cv::Mat& m) {
        cv::line(m, p0, p1, cv::Scalar(1.0), plan.objectSize, cv::LINE_AA, 4);
        cv::GaussianBlur(m(b), m(b), cv::Size(0, 0), 0.6);
    });
}

// A dark bar (4 or 6 px) or disc (12 or 17 px), 52 levels darker, where the
// clean scene clips at white within a region if it does anywhere (else in
// the plan's region).
cv::Rect PasteOnClipped(cv::Mat& img, const cv::Mat& clean, const std::vector<cv::Rect>& regions, const FramePlan& plan,
                        cv::RNG& rng)
{
    cv::Mat grey = clean;
    if (clean.channels() == 3)
        cv::cvtColor(clean, grey, cv::COLOR_BGR2GRAY);
    const bool bar = plan.objectSize < 10;
    const int reach = bar ? 34 : plan.objectSize / 2 + 4;
    cv::Point c(-1, -1);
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
    if (c.x < 0) {
        const cv::Rect& r = regions[size_t(plan.region)];
        c = cv::Point(r.x + r.width / 2, r.y + r.height / 2);
    }
    const double a = rng.uniform(0.0, CV_PI);
    const cv::Rect box(c.x - reach, c.y - reach, 2 * reach, 2 * reach);
    return AddUnder(img, box, -52, [&](cv::Mat& m) {
        if (bar) {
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
    cv::Mat f;
    img.convertTo(f, CV_MAKETYPE(CV_32F, img.channels()));
    if (img.channels() > 1)
        cv::merge(std::vector<cv::Mat>(size_t(img.channels()), gain), gain);
    f = f.mul(gain);
    f.convertTo(img, img.type());
}

} // namespace

const char* PerturbationName(Perturbation p)
{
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
    }
    return "?";
}

const char* ObjectKindName(ObjectKind k)
{
    switch (k) {
    case ObjectKind::Blob: return "blob";
    case ObjectKind::Bar: return "bar";
    case ObjectKind::Faint: return "faint";
    case ObjectKind::Texture: return "texture";
    case ObjectKind::HalfInside: return "half inside";
    case ObjectKind::OnClipped: return "on clipped";
    case ObjectKind::OnDimmed: return "on dimmed";
    }
    return "?";
}

std::string FramePlan::Describe() const
{
    std::ostringstream s;
    if (ng())
        s << ObjectKindName(kind) << " " << objectSize << " px " << (highContrast ? "high" : "low")
          << (bright ? " bright" : " dark")
          << " region " << region;
    else
        s << PerturbationName(perturbation) << " " << strength;
    s << " seed " << seed;
    return s.str();
}

Scene MakeScene(const std::string& name, cv::Size size, bool colour)
{
    Scene scene;
    scene.name = name;
    scene.colour = colour;
    if (name.rfind("photo:", 0) == 0)
        scene.clean = Photo(name.substr(6), size, colour);
    else if (name == "steel")
        scene.clean = Steel(size, colour);
    else
        scene.clean = name == "mould" ? Mould(size, colour) : name == "insert" ? Insert(size, colour) : Castings(size, colour);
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
    for (const Grade& g : grades)
        for (double s : g.strengths)
            for (int r = 0; r < okRepeats * g.share; ++r) {
                FramePlan f;
                f.perturbation = g.perturbation;
                f.strength = s;
                f.seed = r < okRepeats ? seed++ : furtherSeed++;
                plans.push_back(f);
            }
    cv::RNG rng(77);
    const auto add = [&](ObjectKind kind, int size, bool high, bool bright) {
        for (int r = 0; r < ngRepeats; ++r) {
            FramePlan f;
            f.kind = kind;
            f.objectSize = size;
            f.highContrast = high;
            f.bright = bright;
            f.region = regionCount > 0 ? rng.uniform(0, regionCount) : -1;
            f.seed = seed++;
            plans.push_back(f);
            if (kind == ObjectKind::OnClipped) {
                // Its twin: the same object at the same place, nothing clipped.
                f.kind = ObjectKind::OnDimmed;
                plans.push_back(f);
            }
        }
    };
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
    for (int size : {4, 6, 12, 17})
        add(ObjectKind::OnClipped, size, true, false);
    return plans;
}

Frame Render(const Scene& scene, const std::vector<cv::Rect>& regions, const FramePlan& plan)
{
    Frame frame;
    frame.plan = plan;
    cv::RNG rng(plan.seed * 7919u + 13u);
    cv::Mat img = scene.clean.clone();
    if (plan.ng() && plan.region >= 0 && plan.region < int(regions.size())) {
        const cv::Rect& region = regions[size_t(plan.region)];
        switch (plan.kind) {
        case ObjectKind::Blob:
            frame.object = PasteObject(img, region, plan, rng, plan.highContrast ? kHighContrast : kLowContrast);
            break;
        case ObjectKind::Bar: frame.object = PasteBar(img, region, plan, rng); break;
        case ObjectKind::Faint: frame.object = PasteObject(img, region, plan, rng, rng.uniform(10.0, 15.0)); break;
        case ObjectKind::Texture: frame.object = PasteObject(img, region, plan, rng, 0.0, 30.0); break;
        case ObjectKind::HalfInside:
            frame.object = PasteObject(img, region, plan, rng, plan.highContrast ? kHighContrast : kLowContrast, 0, true);
            break;
        case ObjectKind::OnClipped:
        case ObjectKind::OnDimmed:
            frame.object = PasteOnClipped(img, scene.clean, regions, plan, rng);
            if (plan.kind == ObjectKind::OnDimmed)
                img.convertTo(img, -1, 0.8);
            break;
        }
    }

    const cv::Point2f centre(img.cols / 2.0f, img.rows / 2.0f);
    cv::Mat m = cv::Mat::eye(2, 3, CV_64F);
    if (plan.perturbation == Perturbation::Shift) {
        m.at<double>(0, 2) = plan.strength;
        m.at<double>(1, 2) = -0.6 * plan.strength;
    } else if (plan.perturbation == Perturbation::Rotation) {
        m = cv::getRotationMatrix2D(centre, plan.strength, 1.0);
    } else if (plan.perturbation == Perturbation::Scale) {
        m = cv::getRotationMatrix2D(centre, 0.0, 1.0 + plan.strength / 100.0);
    } else if (plan.perturbation == Perturbation::Flicker) {
        const double a = rng.uniform(0.0, 2 * CV_PI);
        m.at<double>(0, 2) = plan.strength * std::cos(a);
        m.at<double>(1, 2) = plan.strength * std::sin(a);
    }
    frame.templateToFrame = m;
    const bool moved = plan.perturbation == Perturbation::Shift || plan.perturbation == Perturbation::Rotation
        || plan.perturbation == Perturbation::Scale || plan.perturbation == Perturbation::Flicker;
    if (moved) {
        cv::Mat moved;
        cv::warpAffine(img, moved, m, img.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        img = moved;
    }
    if (plan.perturbation == Perturbation::Brightness)
        img.convertTo(img, -1, plan.strength, 0);
    if (plan.perturbation == Perturbation::Offset)
        img.convertTo(img, -1, 1.0, plan.strength);
    if (plan.perturbation == Perturbation::Gradient) {
        // The gain rises linearly across the frame, in a direction of the
        // frame's own, from 1 - s/2 to 1 + s/2.
        const double a = rng.uniform(0.0, 2 * CV_PI);
        const double ux = std::cos(a), uy = std::sin(a);
        const double lo = std::min(0.0, ux * img.cols) + std::min(0.0, uy * img.rows);
        const double span = std::abs(ux) * img.cols + std::abs(uy) * img.rows;
        cv::Mat gain(img.size(), CV_32F);
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x)
                gain.at<float>(y, x) = float(1.0 + plan.strength * ((ux * x + uy * y - lo) / span - 0.5));
        Lit(img, gain);
    }
    if (plan.perturbation == Perturbation::Flicker)
        img.convertTo(img, -1, rng.uniform(0.95, 1.05), 0);
    if (plan.perturbation == Perturbation::Gamma) {
        cv::Mat lut(1, 256, CV_8U);
        for (int g = 0; g < 256; ++g)
            lut.at<uchar>(g) = cv::saturate_cast<uchar>(255.0 * std::pow(g / 255.0, plan.strength));
        cv::LUT(img, lut, img);
    }
    if (plan.perturbation == Perturbation::Vignette || plan.perturbation == Perturbation::MovingLight) {
        cv::Mat gain(img.size(), CV_32F);
        const cv::Point2d spot(rng.uniform(0, img.cols), rng.uniform(0, img.rows));
        const double reach = img.cols / 4.0, corner = std::hypot(centre.x, centre.y);
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x) {
                const double r = std::hypot(x - centre.x, y - centre.y) / corner;
                gain.at<float>(y, x) = float(plan.perturbation == Perturbation::Vignette
                                                 ? 1.0 - (1.0 - plan.strength) * r * r
                                                 : 1.0 + plan.strength * std::exp(-(std::pow(x - spot.x, 2) + std::pow(y - spot.y, 2))
                                                                                  / (2 * reach * reach)));
            }
        Lit(img, gain);
    }
    if (plan.perturbation == Perturbation::ColourTemperature) {
        if (img.channels() == 3) {
            std::vector<cv::Mat> ch;
            cv::split(img, ch);
            ch[0].convertTo(ch[0], -1, 2.0 - plan.strength);
            ch[2].convertTo(ch[2], -1, plan.strength);
            cv::merge(ch, img);
        } else {
            img.convertTo(img, -1, 0.299 * plan.strength + 0.587 + 0.114 * (2.0 - plan.strength));
        }
    }
    if (plan.perturbation == Perturbation::Glints)
        for (int i = 0; i < int(plan.strength); ++i)
            cv::circle(img, cv::Point(rng.uniform(0, img.cols), rng.uniform(0, img.rows)), rng.uniform(1, 4),
                       cv::Scalar::all(255), cv::FILLED, cv::LINE_AA);
    if (plan.perturbation == Perturbation::MotionBlur) {
        const int n = int(plan.strength);
        cv::Mat kernel = cv::Mat::zeros(n | 1, n | 1, CV_32F);
        const double a = rng.uniform(0.0, CV_PI);
        const cv::Point2d h(std::cos(a) * (n / 2), std::sin(a) * (n / 2));
        const cv::Point2d k(kernel.cols / 2, kernel.rows / 2);
        cv::line(kernel, cv::Point(int(std::lround(k.x - h.x)), int(std::lround(k.y - h.y))),
                 cv::Point(int(std::lround(k.x + h.x)), int(std::lround(k.y + h.y))), cv::Scalar(1.0));
        kernel /= cv::sum(kernel)[0];
        cv::filter2D(img, img, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
    }
    const double sigma = plan.perturbation == Perturbation::Noise ? plan.strength : kSensorSigma;
    img = WithNoise(img, sigma, plan.seed);
    if (plan.perturbation == Perturbation::HotPixels) {
        const int n = int(plan.strength * double(img.total()));
        for (int i = 0; i < n; ++i)
            img.at<uchar>(rng.uniform(0, img.rows), rng.uniform(0, img.cols) * img.channels()) = 255;
    }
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
