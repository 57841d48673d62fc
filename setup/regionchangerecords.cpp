#include "regionchangerecords.h"

#include "cammersingleton.h"
#include "panelstyle.h"

#include <cstring>

using PanelStyle::message;

namespace {

enum Algorithm { kDefect = 0, kSpot = 1, kIgnore = 2, kPosition = 3, kAngle = 10 };

bool needsRebuild(int func)
{
    return func == kPosition || func == kAngle;
}

QString stageName(int machineMode, int stage)
{
    return machineMode == 0 ? message(263 + stage) : message(372 + stage);
}

QString shapeName(int shape)
{
    if (shape == kShapeRect)
        return message(74);
    if (shape == kShapeCircle)
        return message(75);
    return message(76);
}

QString algorithmName(int func)
{
    switch (func) {
    case kDefect: return message(25);
    case kSpot: return message(15);
    case kIgnore: return message(17);
    case kPosition: return message(21);
    case kAngle: return message(583);
    default: return QString();
    }
}

// The grey bounds of a spot region: minimum in bits 0..7, maximum in bits
// 8..15, as the engine reads them.
int minGrey(int para3) { return para3 & 0xff; }
int maxGrey(int para3) { return (para3 >> 8) & 0xff; }

QString num(int v) { return QString::number(v); }

QString description(const CammerSingleton& s, int g, int j)
{
    const int p1 = s.roiPara1[g][j], p2 = s.roiPara2[g][j], p3 = s.roiPara3[g][j];
    switch (s.roiFunc[g][j]) {
    case kDefect: return message(78).arg(num(p1), num(p3), num(p2));
    case kSpot: return message(77).arg(num(minGrey(p3)), num(maxGrey(p3)), num(p1), num(p2));
    case kIgnore: return message(17);
    case kPosition: return message(79).arg(num(p1), num(p2), num(p3));
    case kAngle: return message(583);
    default: return QString();
    }
}

bool shapeChanged(const CammerSingleton& a, const CammerSingleton& b, int g, int j)
{
    switch (b.roiShape[g][j]) {
    case kShapeRect: return std::memcmp(&a.roiRect[g][j], &b.roiRect[g][j], sizeof(ClustomRect)) != 0;
    case kShapeCircle: return std::memcmp(&a.roiCircle[g][j], &b.roiCircle[g][j], sizeof(Circle)) != 0;
    default: return a.roiPolygon[g][j] != b.roiPolygon[g][j];
    }
}

// One "from old to new" clause, empty when the value stayed.
QString clause(int n, int before, int after)
{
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
    switch (b.roiFunc[g][j]) {
    case kDefect:
        c << clause(94, o1, n1) << clause(95, o2, n2) << clause(96, o3, n3);
        text = message(97).arg(c[0], c[1], c[2]);
        break;
    case kSpot:
        c << clause(85, minGrey(o3), minGrey(n3)) << clause(86, maxGrey(o3), maxGrey(n3)) << clause(87, o1, n1)
          << clause(88, o2, n2);
        text = message(89).arg(c[0], c[1], c[2], c[3]);
        break;
    case kPosition:
        c << clause(92, o1, n1) << clause(90, o2, n2) << clause(91, o3, n3);
        text = message(93).arg(c[0], c[1], c[2]);
        break;
    case kIgnore: return message(17);
    case kAngle: return message(583);
    default: return QString();
    }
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
        const QString header = message(73).arg(num(camera + 1), stageName(machineMode, g));
        const int oldCount = qBound(0, before.roiNum[g], kRegionsPerStage);
        const int newCount = qBound(0, after.roiNum[g], kRegionsPerStage);
        for (int j = 0; j < qMax(oldCount, newCount); ++j) {
            const QString number = num(j + 1);
            if (j >= oldCount) {
                const int func = after.roiFunc[g][j];
                out.rebuild = out.rebuild || needsRebuild(func);
                out.records << header
                        + message(80).arg(shapeName(after.roiShape[g][j]), number, description(after, g, j));
                continue;
            }
            if (j >= newCount) {
                const int func = before.roiFunc[g][j];
                out.rebuild = out.rebuild || needsRebuild(func);
                out.records << header + message(81).arg(shapeName(before.roiShape[g][j]), number, algorithmName(func));
                continue;
            }
            const int oldFunc = before.roiFunc[g][j];
            const int newFunc = after.roiFunc[g][j];
            if ((needsRebuild(oldFunc) && oldFunc != newFunc) || needsRebuild(newFunc))
                out.rebuild = true;
            const bool moved = shapeChanged(before, after, g, j);
            bool anyParameter = false;
            const QString parameters = parameterClause(before, after, g, j, &anyParameter);
            const bool judged = newFunc == kDefect || newFunc == kSpot || newFunc == kPosition;
            if (!moved && !(judged && anyParameter))
                continue;
            const QString function = oldFunc == newFunc ? message(84)
                                                        : message(82) + algorithmName(oldFunc) + message(83);
            out.records << header
                    + message(99).arg(shapeName(after.roiShape[g][j]), number, function, parameters,
                                      moved ? message(98) : QString());
        }
    }
    return out;
}
