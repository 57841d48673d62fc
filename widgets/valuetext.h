#pragma once
// How the value controls show and build their integers.
#include <QString>

// The text of a value of a control of `type` kept in units of 1/step: type 0
// the integer, type 2 value / step ('g', 6 digits); a null string for any
// other type (the control then leaves its text alone).
QString boxValueText(int value, int type, int step);

// value x 10 + digit, kept within the int range.
int appendDigit(int value, int digit);
