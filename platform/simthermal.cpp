/*
 * Keeps a base temperature and a list of rectangles parsed from the "hot" options. at() gives a
 * point's temperature, with the last rectangle that contains it winning. stats() samples a 64 x 64
 * grid through at(), and renderYV12() maps each pixel centre through at() and luma() into the Y
 * plane, then fills the chroma planes with a neutral value.
 */
#include "simthermal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace sim {

bool ThermalField::configure(const Entry& camera)
{
    bool ok = true;
    base = camera.number("field", 30.0);
    spots.clear();
    for (const std::string& text : camera.all("hot")) {
        const std::vector<std::string> v = split(text, ':');
        // An entry without exactly five fields is skipped and makes the result false, but valid
        // entries before and after it are still kept.
        if (v.size() != 5) {
            ok = false;
            continue;
        }
        Spot s {};
        double* f[5] = {&s.x1, &s.y1, &s.x2, &s.y2, &s.t};
        // std::atof reads each field, so text that is not a number becomes 0.
        for (int i = 0; i < 5; ++i)
            *f[i] = std::atof(v[i].c_str());
        if (s.x2 < s.x1)
            std::swap(s.x1, s.x2);
        if (s.y2 < s.y1)
            std::swap(s.y1, s.y2);
        spots.push_back(s);
    }
    return ok;
}

double ThermalField::at(double fx, double fy) const
{
    double t = base;
    // Spots are checked in option order, and each one that contains the point overwrites t, so
    // later rectangles lie on top. The edges count as inside.
    for (const Spot& s : spots) {
        if (fx >= s.x1 && fx <= s.x2 && fy >= s.y1 && fy <= s.y2)
            t = s.t;
    }
    return t;
}

void ThermalField::stats(double x1, double y1, double x2, double y2, double& max, double& min, double& avg) const
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    const int n = 64;
    double sum = 0;
    max = -1e9;
    min = 1e9;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Cell centres: with x1 = 0 and x2 = 0.5, column i = 0 samples 0.5 * 0.5 / 64 =
            // 0.0039, never the rectangle's edge itself.
            const double t = at(x1 + (x2 - x1) * (i + 0.5) / n, y1 + (y2 - y1) * (j + 0.5) / n);
            sum += t;
            max = std::max(max, t);
            min = std::min(min, t);
        }
    }
    avg = sum / (n * n);
}

unsigned char ThermalField::luma(double t)
{
    // For example, 75 degrees gives 75 * 255 / 150 = 127.5, which rounds to 128. Below 0 clamps to
    // 0 and above 150 clamps to 255.
    return static_cast<unsigned char>(std::clamp(std::lround(t * 255.0 / 150.0), 0L, 255L));
}

void ThermalField::renderYV12(int width, int height, unsigned char* out) const
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out[size_t(y) * width + x] = luma(at((x + 0.5) / width, (y + 0.5) / height));
    }
    const size_t pixels = size_t(width) * height;
    // The V and U planes are each a quarter of the Y plane, so together they take pixels / 2
    // bytes. For 640 x 480 that is 307200 Y bytes, then 153600 bytes of 128.
    std::memset(out + pixels, 128, pixels / 2);
}

} // namespace sim
