/*
 * Builds a simulated camera from one configuration entry: it parses size, sensor kind, frame rate,
 * processing delay, colour order, value ranges, drop, stall and defect schedules and an optional
 * one-time resize, then sets up its image source and default settings. takeSize switches to the
 * resized frame size once its time has come. fillDevice and fillCapability fill the SDK's device
 * and capability records from the current size, ranges and sensor kind.
 */
#include "mvsimcamera.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace mvsim {

namespace {

// An absent key keeps def, and a malformed value warns and also keeps def. Reversed bounds are
// swapped, so gain=500:100 gives 100..500.
Range parseRange(const sim::Entry& e, const char* key, Range def)
{
    Range r = def;
    if (!e.get(key).empty() && !e.pair(key, ':', r.min, r.max)) {
        std::fprintf(stderr, "camera stand-in: %s=%s is not MIN:MAX\n", key, e.get(key).c_str());
        return def;
    }
    if (r.max < r.min)
        std::swap(r.min, r.max);
    return r;
}

} // namespace

// The serial is cut to MV_DEVICE_SERIAL_SIZE - 1 = 31 characters, so it fits NUL-terminated in the
// record's 32-byte field.
VirtualCamera::VirtualCamera(const sim::Entry& entry, const std::string& defaultSource)
    : serial(entry.head.substr(0, MV_DEVICE_SERIAL_SIZE - 1))
{
    int w = width, h = height;
    // A size below 2 in either dimension is ignored, and the default width and height stay.
    if (entry.pair("size", 'x', w, h) && w >= 2 && h >= 2) {
        width = w;
        height = h;
    }
    const std::string sensor = entry.get("sensor", "colour");
    mono = sensor == "mono" || sensor == "grey" || sensor == "gray";
    fps = entry.number("fps", 30);
    if (fps <= 0)
        fps = 30;
    processMs = std::max(0.0, entry.number("process", 0));
    // Any isp value other than "bgr", including none, means red first.
    redFirst = entry.get("isp", "rgb") != "bgr";
    gainRange = parseRange(entry, "gain", gainRange);
    sharpRange = parseRange(entry, "sharpness", sharpRange);
    contrastRange = parseRange(entry, "contrast", contrastRange);
    gammaRange = parseRange(entry, "gamma", gammaRange);
    if (!drops.parse(entry.get("drop")))
        std::fprintf(stderr, "camera stand-in: drop=%s is not AT+FOR[/EVERY]\n", entry.get("drop").c_str());
    if (!stalls.parse(entry.get("stall")))
        std::fprintf(stderr, "camera stand-in: stall=%s is not AT+FOR[/EVERY]\n", entry.get("stall").c_str());
    // The defect schedule is kept only in the image source, handed over below.
    sim::Schedule defects;
    if (!defects.parse(entry.get("defect")))
        std::fprintf(stderr, "camera stand-in: defect=%s is not AT+FOR[/EVERY]\n", entry.get("defect").c_str());
    const std::string resize = entry.get("resize");
    int rw = 0, rh = 0;
    double at = -1;
    if (!resize.empty()) {
        char end = 0;
        // The trailing %c catches leftover text: 640x480@5 converts 3 fields and is accepted,
        // while 640x480@5s converts 4 and is rejected.
        if (std::sscanf(resize.c_str(), "%dx%d@%lf%c", &rw, &rh, &at, &end) == 3 && rw >= 2 && rh >= 2 && at >= 0) {
            resizeAt = at;
            resizedWidth = rw;
            resizedHeight = rh;
        } else {
            std::fprintf(stderr, "camera stand-in: resize=%s is not WxH@AT\n", resize.c_str());
        }
    }
    // Kept apart from width and height, which takeSize overwrites, so the size before resizeAt is
    // always known.
    configuredWidth = width;
    configuredHeight = height;
    sourceText = entry.get("source", defaultSource);
    holdSeconds = entry.number("hold", 1.0);
    source.configure(sourceText, width, height, holdSeconds);
    source.setDefectSchedule(defects);
    source.setNoise(entry.number("noise", 0.0));
    // Must come after the ranges are parsed, because the defaults are taken from them.
    loadDefaults();
}

void VirtualCamera::takeSize(double t)
{
    // With no valid resize entry, resizeAt stays -1, so the configured size is always used.
    const bool resized = resizeAt >= 0 && t >= resizeAt;
    const int w = resized ? resizedWidth : configuredWidth;
    const int h = resized ? resizedHeight : configuredHeight;
    // Returns early so the source is rebuilt only when the size actually changes.
    if (w == width && h == height)
        return;
    width = w;
    height = h;
    source.configure(sourceText, width, height, holdSeconds);
}

void VirtualCamera::loadDefaults()
{
    ispFormat = mono ? MV_ISP_MONO8 : MV_ISP_BGR8;
    mediaType = 0;
    trigger = 0;
    speed = 1;
    aeState = 1;
    aeTarget = 120;
    wbMode = 1;
    antiFlick = 0;
    wdr = 0;
    mirror[0] = mirror[1] = 0;
    exposureUs = 10000;
    gain = gainRange.min;
    // Each default is the midpoint of its range, for example 50 for 0..100.
    sharpness = (sharpRange.min + sharpRange.max) / 2;
    contrast = (contrastRange.min + contrastRange.max) / 2;
    gamma = (gammaRange.min + gammaRange.max) / 2;
}

void VirtualCamera::fillDevice(MvDeviceRecord& record, unsigned int instance) const
{
    // Zeroing first leaves driverVersion and sensorType empty and NUL-pads every text field.
    std::memset(&record, 0, sizeof record);
    std::snprintf(record.series, sizeof record.series, "GE");
    // The model text uses the current size, so after a resize it shows the new size.
    std::snprintf(record.model, sizeof record.model, "SIM-%dx%d%s", width, height, mono ? "M" : "C");
    std::snprintf(record.friendlyName, sizeof record.friendlyName, "sim %s", serial.c_str());
    std::snprintf(record.linkName, sizeof record.linkName, "stand-in");
    std::snprintf(record.portType, sizeof record.portType, "NET-1000M");
    std::snprintf(record.serial, sizeof record.serial, "%s", serial.c_str());
    record.instance = instance;
}

void VirtualCamera::fillCapability(MvCapability& cap) const
{
    std::memset(&cap, 0, sizeof cap);
    cap.maxWidth = width;
    cap.maxHeight = height;
    cap.gammaMin = gammaRange.min;
    cap.gammaMax = gammaRange.max;
    cap.contrastMin = contrastRange.min;
    cap.contrastMax = contrastRange.max;
    cap.sharpnessMin = sharpRange.min;
    cap.sharpnessMax = sharpRange.max;
    cap.analogGainMin = gainRange.min;
    cap.analogGainMax = gainRange.max;
    cap.isMonochrome = mono ? 1 : 0;
}

} // namespace mvsim
