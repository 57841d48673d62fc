/*
 * Table logic for the region algorithms: captions, default parameters, which algorithms the
 * settings enable, the order a tap cycles through them, and the ranges of the three sliders. Spot
 * and temperature keep two sliders' values in the low and high byte of one parameter, chosen by
 * page. sliders reads a region's p1..p3 into ranges, and store writes a moved slider back into the
 * same packing.
 */
#include "regionparams.h"

#include "wizardpara.h"

#include <algorithm>

namespace RegionParams {

namespace {

enum Func {
    kDefect = 0, kSpot = 1, kIgnore = 2, kPosition = 3, kBlack = 4, kWhite = 5,
    kSimilarity = 6, kWhiteNumber = 7, kTemperature = 9, kAngle = 10
};

// The order a tap steps through; code 8 has no place in it.
constexpr int kCycle[] = {kDefect, kSpot, kIgnore, kPosition, kBlack, kWhite,
                          kSimilarity, kWhiteNumber, kTemperature, kAngle};
constexpr int kCycleLength = int(sizeof kCycle / sizeof kCycle[0]);

int lowByte(int v) { return v & 0xFF; }
int highByte(int v) { return (v >> 8) & 0xFF; }
int withLowByte(int packed, int v) { return (packed & ~0xFF) | (v & 0xFF); }
// For example, packed 0x1234 with v 0x56 gives 0x5634; v is masked to its low byte first.
int withHighByte(int packed, int v) { return (packed & ~0xFF00) | ((v & 0xFF) << 8); }

SliderRange range(int min, int max, int value, Msg caption, bool shown)
{
    SliderRange s;
    s.min = min;
    s.max = max;
    // Each range built here has min no greater than max, so the clamp is well defined.
    s.value = std::clamp(value, min, max);
    s.caption = caption;
    s.shown = shown;
    return s;
}

} // namespace

Msg funcCaption(int func)
{
    switch (func) {
    case kSpot: return Msg::SpotDet;
    case kIgnore: return Msg::IgnoreArea;
    case kPosition: return Msg::Position;
    case kBlack: return Msg::BlackArea;
    case kWhite: return Msg::WhiteArea;
    case kSimilarity: return Msg::Similarity;
    case kWhiteNumber: return Msg::WhiteNum;
    case kTemperature: return Msg::TemperatureAlarm;
    case kAngle: return Msg::AngleCorrection;
    // Defect and any unknown code, 8 among them, get the defect caption.
    default: return Msg::Defect;
    }
}

// Black, white and similarity leave the outputs they do not set unchanged.
bool GetFuncInitParam(int func, int& first, int& second, int& third, const WizardPara& p)
{
    switch (func) {
    case kDefect: first = 45; second = p.defectArea; third = p.defectKernel; return true;
    case kSpot: first = 80; second = 500; third = 12800; return true;
    case kIgnore: first = 0; second = 0; third = 30; return true;
    case kPosition: first = 10; second = 10; third = 10; return true;
    case kBlack: first = 50; second = 100; return true;
    case kWhite: first = 200; second = 100; return true;
    case kSimilarity: first = 80; return true;
    case kWhiteNumber: first = 128; second = 100; third = 1; return true;
    case kTemperature: first = 20; second = 65; third = 20; return true;
    case kAngle: first = 1; second = 1; third = 1; return true;
    // An unknown code gets the defect defaults, but false tells the caller it was not recognised.
    default: first = 45; second = p.defectArea; third = p.defectKernel; return false;
    }
}

bool enabled(int func, const WizardPara& p, bool thermal)
{
    switch (func) {
    case kDefect: return p.isDefectUsed != 0;
    case kSpot: return p.isSpotUsed != 0;
    case kIgnore: return p.isIgnoreUsed != 0;
    case kPosition: return p.isPositionUsed != 0;
    case kBlack: return p.isBlackUsed != 0;
    case kWhite: return p.isWhiteUsed != 0;
    case kSimilarity: return p.isSimilarUsed != 0;
    case kWhiteNumber: return p.isWhiteNumUsed != 0;
    // Temperature also needs a thermal camera.
    case kTemperature: return p.isTempUsed != 0 && thermal;
    case kAngle: return p.isHomography != 0;
    default: return false;
    }
}

int nextFunc(int current, const WizardPara& p, bool thermal)
{
    // Position of current in the cycle; 8 continues at 9, above 10 at 0.
    int at = -1;
    // The last cycle entry not above current: current 8 stops at 7, so the search goes on at 9.
    for (int i = 0; i < kCycleLength; ++i)
        if (kCycle[i] <= current)
            at = i;
    // Out-of-range codes restart the search at the first entry: step 1 then reaches index 0,
    // defect.
    if (current > kAngle || current < 0)
        at = -1;
    // One full cycle at most: with nothing choosable the search ends.
    for (int step = 1; step <= kCycleLength; ++step) {
        // Adding kCycleLength keeps the index non-negative when at is -1. From 10, step 1 wraps to
        // defect.
        const int f = kCycle[(at + step + kCycleLength) % kCycleLength];
        if (enabled(f, p, thermal))
            return f;
    }
    // No algorithm is enabled.
    return -1;
}

bool otherThanDefect(const WizardPara& p)
{
    // isDefectUsed is deliberately not part of this test.
    return p.isSpotUsed || p.isIgnoreUsed || p.isPositionUsed || p.isBlackUsed || p.isWhiteUsed
           || p.isWhiteNumUsed || p.isSimilarUsed || p.isTempUsed || p.isHomography;
}

bool hasSecondPage(int func)
{
    return func == kSpot || func == kTemperature;
}

int signedByte(int byte)
{
    byte &= 0xFF;
    // 246 gives -10 and 100 stays 100, but 101 gives -155.
    return byte <= 100 ? byte : byte - 256;
}

std::array<SliderRange, 3> sliders(int func, int p1, int p2, int p3, bool page, bool kernel)
{
    switch (func) {
    case kSpot:
        return {range(0, 99999, p1, Msg::MinArea, true), range(0, 99999, p2, Msg::MaxArea, true),
                page ? range(0, 255, highByte(p3), Msg::MaxGray, true) : range(0, 255, lowByte(p3), Msg::MinGray, true)};
    case kIgnore:
        return {range(0, 255, p1, Msg::Reserved, false), range(0, 255, p2, Msg::Reserved, false), range(0, 255, p3, Msg::Reserved, false)};
    case kPosition:
        return {range(1, 32, p1, Msg::Reserved, false), range(1, 100, p2, Msg::Reserved, false), range(1, 100, p3, Msg::LeastMatch, true)};
    case kBlack:
        return {range(0, 255, p1, Msg::MaxGray, true), range(0, 50000, p2, Msg::Area, true), range(0, 255, p3, Msg::Reserved, false)};
    case kWhite:
        return {range(0, 255, p1, Msg::MinGray, true), range(0, 50000, p2, Msg::Area, true), range(0, 255, p3, Msg::Reserved, false)};
    case kSimilarity:
        return {range(0, 100, p1, Msg::MinimumScore, true), range(0, 50000, p2, Msg::Area, false), range(0, 255, p3, Msg::Reserved, false)};
    case kWhiteNumber:
        return {range(0, 255, p1, Msg::MinGray, true), range(0, 100, p2, Msg::Number, true), range(1, 100, p3, Msg::FilterSize, true)};
    case kTemperature:
        // The engine reads the high alarm from byte 0 of the second
        // parameter, so its slider offers only what a byte holds.
        if (page)
            return {range(-40, 600, p1, Msg::LowTemperatureAlarm, true), range(-100, 100, signedByte(highByte(p2)), Msg::ReflectionTemperature, true),
                    range(-100, 100, signedByte(highByte(p3)), Msg::TemperatureCompensation, true)};
        return {range(-40, 600, p1, Msg::LowTemperatureAlarm, true), range(0, 255, lowByte(p2), Msg::HighTemperatureAlarm, true),
                range(0, 100, lowByte(p3), Msg::Emissivity, true)};
    case kAngle:
        return {range(1, 2, p1, Msg::Reserved, true), range(1, 2, p2, Msg::Reserved, true), range(1, 2, p3, Msg::Reserved, true)};
    case kDefect:
        // Area and filter size are shown only with the kernel on.
        return {range(0, 255, p1, Msg::Sensitivity, true), range(0, 1000, p2, Msg::Area, kernel), range(1, 10, p3, Msg::FilterSize, kernel)};
    default:
        return {range(0, 255, p1, Msg::Sensitivity, true), range(0, 1000, p2, Msg::Area, true), range(1, 10, p3, Msg::FilterSize, true)};
    }
}

// Returns the index of the parameter written: 0, 1 or 2.
int store(int func, Slot slot, bool page, int v, int& p1, int& p2, int& p3)
{
    if (slot == kFirst) {
        p1 = v;
        return 0;
    }
    if (slot == kSecond) {
        // A negative slider value is stored through its low byte: -10 is kept as 246, which
        // signedByte reads back as -10.
        if (func == kTemperature)
            p2 = page ? withHighByte(p2, v) : withLowByte(p2, v);
        else
            p2 = v;
        return 1;
    }
    // For spot and temperature the page decides which byte of p3 the value replaces; the other
    // byte is kept.
    if (func == kSpot || func == kTemperature)
        p3 = page ? withHighByte(p3, v) : withLowByte(p3, v);
    else
        p3 = v;
    return 2;
}

} // namespace RegionParams
