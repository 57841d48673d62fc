#pragma once
// The value label of an inspection region, as the camera view and the result
// images write it: region number, limit and measured value.
#include <QString>

class CammerSingleton;

namespace RegionLabel {

// Algorithms whose limit or value is written differently.
constexpr int kDefect = 0;
constexpr int kSpot = 1;
constexpr int kPositioning = 3;
constexpr int kSimilarity = 6;
constexpr int kTemperature = 9;

enum class Use {
    View,        // camera view: temperatures shown in degrees
    ResultImage  // result image: the temperature limit carries the degrees
};

// Stages with more regions than this label them with number and value only.
constexpr int kFullLabelRegions = 10;

// The limit text of region j of stage g by its algorithm.
QString limitText(const CammerSingleton& store, int g, int j);
// The measured value as written after the limit.
QString valueText(const CammerSingleton& store, int g, int j, int value, Use use);
// "%1: %2 / %3 " (number, limit, value) for a stage of at most 10 regions,
// else "%1: %2" (number, value). On a result image a temperature limit is
// followed by " / " and the degrees.
QString text(const CammerSingleton& store, int g, int j, int value, Use use);

} // namespace RegionLabel
