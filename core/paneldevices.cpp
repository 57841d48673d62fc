#include "paneldevices.h"

#include "main.h"
#include "mojuwizardbase.h"

void LEDOnOff(int, int)
{
}

void LCDOnOff(int on)
{
    if (gpWin)
        gpWin->screenOff = on ? 0 : 1;
}

QString FindAU()
{
    return QString();
}
