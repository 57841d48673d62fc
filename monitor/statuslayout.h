#pragma once
// The top line of a camera view, in full-screen coordinates (the view scales
// them): the title ("Cam 1 Product resampling") at the left, the running
// stage's countdown at 525, and the counters (750) or, in the editor, the
// template line (850). A title longer than its room (Japanese, with a long
// stage or state word) pushes the countdown, and both push the third text,
// to the right instead of being written over.
#include <QString>

namespace StatusLayout {

constexpr int kTitleX = 5;
constexpr int kCountdownX = 525;
constexpr int kCountersX = 750;
constexpr int kTemplatesX = 850;
constexpr int kGap = 20; // between two texts of the line
constexpr int kTitlePixels = 45;
constexpr int kCountdownPixels = 45;
constexpr int kThirdPixels = 40;

struct Places {
    int title = kTitleX;
    int countdown = kCountdownX;
    int third = kCountersX;
};

// Where the texts start, given their widths in full-screen pixels (the
// countdown's 0 when none runs) and the third text's own place.
Places places(int titleWidth, int countdownWidth, int thirdX);
// The same from the texts, measured in the panel font at their sizes.
Places places(const QString& title, const QString& countdown, int thirdX);

} // namespace StatusLayout
