#pragma once

// Names of the machine's input and output functions and the labels of the
// custom IO rows, four languages per item: entry i*4+L (0 Simplified
// Chinese, 1 English, 2 Traditional Chinese, 3 Japanese), UTF-8. The machine
// tables have no Japanese wording of their own: that column repeats English.

constexpr int kInNameCount = 16;
constexpr int kOutNameCount = 14;
constexpr int kCustomIoCount = 8;

extern const char* const gInName[kInNameCount * 4];
extern const char* const gOutName[kOutNameCount * 4];
extern const char* const gCustomInputName[kCustomIoCount * 4];
extern const char* const gCustomOutputName[kCustomIoCount * 4];
