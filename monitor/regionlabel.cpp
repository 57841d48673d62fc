/*
 * Builds a region's label text: limitText chooses the limit by the region's algorithm, valueText
 * formats the measured value, and text joins them after the region number. Stages with many
 * regions drop the limit.
 */
#include "regionlabel.h"

#include "cammersingleton.h"
#include "wizardpara.h"

namespace RegionLabel {

namespace {
QString degrees(int value)
{
    // The value is in hundredths of a degree: 2534 gives "25.34".
    return QString::number(value / 100.0);
}
} // namespace

QString limitText(const CammerSingleton& store, int g, int j)
{
    const int p1 = store.roiPara1[g][j];
    const int p2 = store.roiPara2[g][j];
    switch (store.roiFunc[g][j]) {
    case kDefect:
        // Defect regions show the global defectArea unless the region kernel is on. In that case
        // they fall through to p2.
        if (!gpWPara || !gpWPara->isRegionKernel)
            return QString::number(gpWPara ? gpWPara->defectArea : 0);
        break;
    case kSpot:
        return QString("%1--%2").arg(p1).arg(p2);
    case kSimilarity:
        return QString::number(p1);
    case kTemperature:
        // Only the low byte of p2 belongs to the temperature limit.
        return QString("%1--%2").arg(p1).arg(p2 & 0xff);
    default:
        break;
    }
    return QString::number(p2);
}

QString valueText(const CammerSingleton& store, int g, int j, int value, Use use)
{
    if (use == Use::View && store.roiFunc[g][j] == kTemperature)
        return degrees(value);
    return QString::number(value);
}

QString text(const CammerSingleton& store, int g, int j, int value, Use use)
{
    const QString number = QString::number(j + 1);
    const QString measured = valueText(store, g, j, value, use);
    // With 12 regions, region 3 measuring 57 gives "3: 57".
    if (store.roiNum[g] > kFullLabelRegions)
        return QString("%1: %2").arg(number, measured);
    QString limit = limitText(store, g, j);
    // With limit "20--65" and value 2534, the full label reads "1: 20--65 / 25.34  / 2534 ".
    if (use == Use::ResultImage && store.roiFunc[g][j] == kTemperature)
        limit = QString("%1 / %2 ").arg(limit, degrees(value));
    return QString("%1: %2 / %3 ").arg(number, limit, measured);
}

} // namespace RegionLabel
