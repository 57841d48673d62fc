#pragma once
// What the region panel shows and stores for each region algorithm: default
// parameters, the order of the algorithm button, the three sliders' ranges
// and captions, and how a slider value goes into a (possibly packed)
// parameter. Pure functions of the parameters, so they are table-tested
// without a view.
#include <array>

#include "messagenames.h"

class WizardPara;

namespace RegionParams {

// The algorithm button's caption of an algorithm; any unknown number reads
// as defect.
Msg funcCaption(int func);

// Defaults of an algorithm into first/second/third (values "left as passed"
// stay); false, and defect's defaults, for an unknown algorithm.
bool GetFuncInitParam(int func, int& first, int& second, int& third, const WizardPara& p);

// Whether the region algorithm `func` may be chosen on a view (thermal: the
// view's camera measures temperatures).
bool enabled(int func, const WizardPara& p, bool thermal);
// The next choosable algorithm after `current` in the button's cycle
// 0 1 2 3 4 5 6 7 9 10 (a number above 10 continues at 0); -1 when the whole
// cycle holds none.
int nextFunc(int current, const WizardPara& p, bool thermal);
// True when some algorithm other than defect is switched on: only then can
// the algorithm be changed on the panel.
bool otherThanDefect(const WizardPara& p);

// One slider as the panel shows it.
struct SliderRange {
    int min = 0;
    int max = 0;
    int value = 0;   // clamped into min..max
    Msg caption = Msg::Reserved;
    bool shown = false;
};
enum Slot { kFirst = 0, kSecond = 1, kThird = 2 };

// The three sliders (first, second, third parameter) of a region with
// algorithm func and parameters p1..p3 on page 1 (page false) or page 2.
std::array<SliderRange, 3> sliders(int func, int p1, int p2, int p3, bool page, bool regionKernel);

// True for the algorithms that pack two values into one parameter.
bool hasSecondPage(int func);

// A signed byte as the panel shows it: 101..255 are value - 256.
int signedByte(int byte);

// Stores slider `slot`'s value v into the parameter it edits (byte 0 or 1
// of a packed parameter keeps the other bytes); returns that parameter's index.
int store(int func, Slot slot, bool page, int v, int& p1, int& p2, int& p3);

} // namespace RegionParams
