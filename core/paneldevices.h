#pragma once
// Front LEDs, LCD backlight and USB disk of the panel.
#include <QString>

void LEDOnOff(int led, int on);
void LCDOnOff(int on);
QString FindAU();
