/*
 * Produces the region-change records and the rebuild flag. For each stage up to the smaller of
 * stages and kStages, it walks the region slots of the before and after stores by index. A slot
 * past the old count is reported as added, with the new region's description. A slot past the new
 * count is reported as deleted, with the old algorithm's name. A slot present in both is reported
 * only when its geometry moved or a judged algorithm's parameters changed. The helpers turn shape
 * codes, algorithm codes and the three para fields into message text; what each para field means
 * depends on the algorithm.
 */
#include "regionchangerecords.h"

#include "cammersingleton.h"
#include "panelstates.h"
#include "panelstyle.h"

#include <cstring>

using PanelStyle::message;

namespace {

// These are the algorithm codes stored in roiFunc; any other code gives an empty name and an empty
// description.
enum Algorithm { kDefect = 0, kSpot = 1, kIgnore = 2, kPosition = 3, kAngle = 10 };

// Only positioning and angle-correction regions count toward rebuilding the positioning models.
bool needsRebuild(int func)
{
    return func == kPosition || func == kAngle;
}

QString stageName(int machineMode, int stage)
{
    // Standard mode picks the stage name through msgAt from Prod; any other mode picks it from
    // LeftProd.
    return machineMode == MachineMode::Standard ? message(msgAt(Msg::Prod, stage)) : message(msgAt(Msg::LeftProd, stage));
}

// Any shape code other than rectangle or circle is named a polygon, the same fallback shapeChanged
// uses.
QString shapeName(int shape)
{
    if (shape == kShapeRect)
        return message(Msg::Rectangular);
    if (shape == kShapeCircle)
        return message(Msg::Circle);
    return message(Msg::Polygon);
}

QString algorithmName(int func)
{
    switch (func) {
    case kDefect: return message(Msg::Defect);
    case kSpot: return message(Msg::SpotDet);
    case kIgnore: return message(Msg::IgnoreArea);
    case kPosition: return message(Msg::Position);
    case kAngle: return message(Msg::AngleCorrection);
    default: return QString();
    }
}

// The grey bounds of a spot region: minimum in bits 0..7, maximum in bits
// 8..15, as the engine reads them.
int minGrey(int para3) { return para3 & 0xff; }
// For example, para3 = 0x3C14 gives a minimum grey of 0x14 (20) and a maximum of 0x3C (60).
int maxGrey(int para3) { return (para3 >> 8) & 0xff; }

QString num(int v) { return QString::number(v); }

// The defect template takes para1, para3 and para2 in that order. The spot template takes the two
// grey bounds unpacked from para3 first, then para1 and para2.
QString description(const CammerSingleton& s, int g, int j)
{
    const int p1 = s.roiPara1[g][j], p2 = s.roiPara2[g][j], p3 = s.roiPara3[g][j];
    switch (s.roiFunc[g][j]) {
    case kDefect: return message(Msg::DefectDetectionTheSensitivityIsTheFilter).arg(num(p1), num(p3), num(p2));
    case kSpot: return message(Msg::SpotDetectionTheMinimumGradationIsThe).arg(num(minGrey(p3)), num(maxGrey(p3)), num(p1), num(p2));
    case kIgnore: return message(Msg::IgnoreArea);
    case kPosition: return message(Msg::TargetPositionTheSearchSpeedIsThe).arg(num(p1), num(p2), num(p3));
    case kAngle: return message(Msg::AngleCorrection);
    default: return QString();
    }
}

// The new shape decides what is compared. A rectangle or circle compares its stored struct byte
// for byte; any other shape compares the polygons with their equality operator.
bool shapeChanged(const CammerSingleton& a, const CammerSingleton& b, int g, int j)
{
    switch (b.roiShape[g][j]) {
    case kShapeRect: return std::memcmp(&a.roiRect[g][j], &b.roiRect[g][j], sizeof(ClustomRect)) != 0;
    case kShapeCircle: return std::memcmp(&a.roiCircle[g][j], &b.roiCircle[g][j], sizeof(Circle)) != 0;
    default: return a.roiPolygon[g][j] != b.roiPolygon[g][j];
    }
}

// One "from old to new" clause, empty when the value stayed.
QString clause(Msg n, int before, int after)
{
    // For example, 3 to 5 fills the template with "3" and "5", while 3 to 3 gives an empty string.
    return before == after ? QString() : message(n).arg(num(before), num(after));
}

// The parameter clause of the new algorithm; *any is set when one of its
// inner clauses is not empty.
QString parameterClause(const CammerSingleton& a, const CammerSingleton& b, int g, int j, bool* any)
{
    const int o1 = a.roiPara1[g][j], o2 = a.roiPara2[g][j], o3 = a.roiPara3[g][j];
    const int n1 = b.roiPara1[g][j], n2 = b.roiPara2[g][j], n3 = b.roiPara3[g][j];
    QStringList c;
    QString text;
    // The switch uses the new algorithm but takes the old values from the same slot, so after a
    // change of algorithm the old para values are read with the new meaning.
    switch (b.roiFunc[g][j]) {
    case kDefect:
        c << clause(Msg::ChangingTheSensitivityFromTo, o1, n1) << clause(Msg::ChangingTheAreaFromTo, o2, n2) << clause(Msg::ChangingTheMinimunSizeFromTo, o3, n3);
        text = message(Msg::DefectDetection).arg(c[0], c[1], c[2]);
        break;
    case kSpot:
        // The spot grey bounds are unpacked before comparing, so a change in only para3's upper
        // byte gives just the maximum-grey clause.
        c << clause(Msg::ChangingTheMinimumGradationFromTo, minGrey(o3), minGrey(n3)) << clause(Msg::ChangingTheMaximumGradationFromTo, maxGrey(o3), maxGrey(n3)) << clause(Msg::ChangingTheMinimumAreaFromTo, o1, n1)
          << clause(Msg::ChangingTheMaximumAreaFromTo, o2, n2);
        text = message(Msg::SpotDetection).arg(c[0], c[1], c[2], c[3]);
        break;
    case kPosition:
        c << clause(Msg::ChangingTheSearchSpeedFromTo, o1, n1) << clause(Msg::ChangingThePositioningAccuracyFromTo, o2, n2) << clause(Msg::ChangingTheLeastMatchFromTo, o3, n3);
        text = message(Msg::TargetPositioning).arg(c[0], c[1], c[2]);
        break;
    // Ignore and angle return before *any is touched, so they never count as a parameter change.
    case kIgnore: return message(Msg::IgnoreArea);
    case kAngle: return message(Msg::AngleCorrection);
    default: return QString();
    }
    // *any is only ever set to true here, so the caller must start it at false.
    for (const QString& s : c)
        *any = *any || !s.isEmpty();
    return text;
}

} // namespace

RegionChanges compareRegionStores(const CammerSingleton& before, const CammerSingleton& after, int camera,
                                  int machineMode, int stages)
{
    RegionChanges out;
    for (int g = 0; g < qMin(stages, kStages); ++g) {
        const QString header = message(Msg::DetectionOfCamera).arg(num(camera + 1), stageName(machineMode, g));
        // The counts are clamped to 0..kRegionsPerStage so that the slot index stays inside the
        // per-stage arrays.
        const int oldCount = qBound(0, before.roiNum[g], kRegionsPerStage);
        const int newCount = qBound(0, after.roiNum[g], kRegionsPerStage);
        // Slots are matched by position. For example, deleting the first of three regions shows up
        // as changes to slots 1 and 2 plus a deletion of slot 3.
        for (int j = 0; j < qMax(oldCount, newCount); ++j) {
            const QString number = num(j + 1);
            if (j >= oldCount) {
                const int func = after.roiFunc[g][j];
                out.rebuild = out.rebuild || needsRebuild(func);
                out.records << header
                        + message(Msg::AddedAreaFunctionIs).arg(shapeName(after.roiShape[g][j]), number, description(after, g, j));
                continue;
            }
            if (j >= newCount) {
                const int func = before.roiFunc[g][j];
                out.rebuild = out.rebuild || needsRebuild(func);
                out.records << header + message(Msg::DeletedAreaFunctionIs).arg(shapeName(before.roiShape[g][j]), number, algorithmName(func));
                continue;
            }
            const int oldFunc = before.roiFunc[g][j];
            const int newFunc = after.roiFunc[g][j];
            // A rebuild is needed when a slot stops being a positioning or angle region, or when
            // it is one now, even if nothing else about it changed.
            if ((needsRebuild(oldFunc) && oldFunc != newFunc) || needsRebuild(newFunc))
                out.rebuild = true;
            const bool moved = shapeChanged(before, after, g, j);
            bool anyParameter = false;
            const QString parameters = parameterClause(before, after, g, j, &anyParameter);
            // Only defect, spot and positioning parameter changes can produce a record on their
            // own; any other slot is reported only when it moved.
            const bool judged = newFunc == kDefect || newFunc == kSpot || newFunc == kPosition;
            if (!moved && !(judged && anyParameter))
                continue;
            const QString function = oldFunc == newFunc ? message(Msg::TheFunctionIs)
                                                        : message(Msg::ChangingTheFunctionFrom) + algorithmName(oldFunc) + message(Msg::To);
            // The last argument is empty when the geometry did not move, so only the moved text is
            // optional.
            out.records << header
                    + message(Msg::ChangedTheArea).arg(shapeName(after.roiShape[g][j]), number, function, parameters,
                                      moved ? message(Msg::DetectionPositionHasBeenModified) : QString());
        }
    }
    return out;
}
