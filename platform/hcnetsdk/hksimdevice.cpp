/*
 * Builds one simulated thermal camera from a parsed configuration entry, and answers rule
 * temperatures from the preset block last stored for it. The constructor reads the serial,
 * password, resolution code, an optional explicit stream size, the frame rate, the thermal field
 * and the drop and stall schedules. Malformed values fall back to defaults or only print a warning
 * on stderr, so construction itself never fails. ruleTemperature finds the matching enabled rule
 * in the stored HK_CMD_SET_PRESET block and samples the field at a point or over a region's
 * bounding box.
 */
#include "hksimdevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hksim {

namespace {

template <typename T>
T at(const std::vector<uint8_t>& b, size_t offset)
{
    // Zero-initialised so that a read whose bytes would run past the end of a short block yields
    // zero instead of reading out of range.
    T v {};
    if (offset + sizeof v <= b.size())
        std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

} // namespace

VirtualDevice::VirtualDevice(const sim::Entry& entry)
    : address(entry.head)
{
    // Without a serial the address with a fixed prefix is used.
    serial = entry.get("serial", "SIM-TC-" + address);
    password = entry.get("password");
    code = int(entry.number("code", 12));
    // An unknown code is still reported as given, but the stream falls back to 384x288.
    if (!codeSize(code, streamWidth, streamHeight)) {
        streamWidth = 384;
        streamHeight = 288;
    }
    int w = 0, h = 0;
    // An explicit size overrides the code's size only when both sides are even and at least 2:
    // 640x480 is taken, while 641x480 is silently ignored.
    if (entry.pair("stream", 'x', w, h) && w >= 2 && h >= 2 && w % 2 == 0 && h % 2 == 0) {
        streamWidth = w;
        streamHeight = h;
    }
    fps = entry.number("fps", 25);
    // A zero or negative rate falls back to 25.
    if (fps <= 0)
        fps = 25;
    if (!field.configure(entry))
        std::fprintf(stderr, "thermal stand-in: hot= of %s is not X1:Y1:X2:Y2:T\n", address.c_str());
    if (!drops.parse(entry.get("drop")) || !stalls.parse(entry.get("stall")))
        std::fprintf(stderr, "thermal stand-in: drop= or stall= of %s is not AT+FOR[/EVERY]\n", address.c_str());
}

bool VirtualDevice::codeSize(int code, int& width, int& height)
{
    static const int table[][3] = {{1, 352, 288}, {3, 704, 576}, {12, 384, 288}, {19, 1280, 720}, {76, 640, 512}};
    for (const auto& row : table) {
        if (row[0] == code) {
            width = row[1];
            height = row[2];
            return true;
        }
    }
    return false;
}

bool VirtualDevice::ruleTemperature(int rule, float& max, float& min, float& avg) const
{
    const auto it = stored.find(HK_CMD_SET_PRESET);
    if (it == stored.end())
        return false;
    const std::vector<uint8_t>& block = it->second;
    for (int i = 0; i < HK_PRESET_RULE_COUNT; ++i) {
        const size_t r = HK_PRESET_RULES + size_t(i) * HK_RULE_SIZE;
        // Slots lie at a fixed stride; the scan stops at the first slot not wholly inside the
        // block, so a truncated block exposes only its complete rules.
        if (r + HK_RULE_SIZE > block.size())
            break;
        // The first enabled slot carrying the wanted number wins; later duplicates are never read.
        if (!block[r + HK_RULE_ENABLED] || block[r + HK_RULE_NUMBER] != rule)
            continue;
        double mx, mn, av;
        if (block[r + HK_RULE_KIND] == 0) {
            const float x = at<float>(block, r + HK_RULE_POINT), y = at<float>(block, r + HK_RULE_POINT + 4);
            mx = mn = av = field.at(x, y);
        } else {
            // The count is clamped, so a zero or negative count still reads one point.
            const int n = std::clamp(at<int32_t>(block, r + HK_RULE_REGION_COUNT), 1, HK_RULE_REGION_MAX);
            // Starts as an inverted box so the points' minima and maxima take over: points
            // (0.2,0.3) and (0.6,0.1) give the box 0.2,0.1 to 0.6,0.3.
            double x1 = 1, y1 = 1, x2 = 0, y2 = 0;
            for (int k = 0; k < n; ++k) {
                const double x = at<float>(block, r + HK_RULE_REGION_POINTS + 8 * k);
                const double y = at<float>(block, r + HK_RULE_REGION_POINTS + 8 * k + 4);
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
            field.stats(x1, y1, x2, y2, mx, mn, av);
        }
        max = float(mx);
        min = float(mn);
        avg = float(av);
        return true;
    }
    return false;
}

} // namespace hksim
