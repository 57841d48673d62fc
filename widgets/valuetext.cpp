/*
 * Turns control values into text and builds them digit by digit.
 */
#include "valuetext.h"

#include <climits>
#include <QtGlobal>

QString boxValueText(int value, int type, int step)
{
    if (type == 0)
        return QString::number(value);
    if (type == 2)
        return QString::number(double(value) / (step != 0 ? step : 1), 'g', 6);
    return QString();
}

int appendDigit(int value, int digit)
{
    // Worked in 64 bits so the multiply cannot overflow; 300000000 with digit 5 clamps to INT_MAX.
    const qint64 v = qint64(value) * 10 + digit;
    return int(qBound<qint64>(INT_MIN, v, INT_MAX));
}
