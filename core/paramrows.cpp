/*
 * Describes how the parameter record maps onto the named rows of the sysparam table, and converts
 * between a row's text and the record's fields. One static table lists, per row, the record field
 * numbers it carries in save order, plus three special positions for a spare slot, the process
 * language and the machine mode. A second static list holds pointers to the same rows in load
 * order. format and parse walk a row's positions through valueAt and store, which route the
 * special positions away from the plain field accessors, and rows that may be absent at load have
 * fixed default texts.
 */
#include "paramrows.h"

#include "wizardpara.h"

#include <QStringList>
#include <QTextStream>
#include <cstddef>

namespace ParamRows {

namespace {

// Field number of a named element, so the table below reads by name and
// cannot drift from the record.
#define FN(member) int(offsetof(WizardPara, member) / sizeof(int32_t))

// Inclusive run of field numbers; a first number above the last gives an empty list.
QVector<int> range(int first, int last)
{
    QVector<int> v;
    for (int n = first; n <= last; ++n)
        v << n;
    return v;
}

QVector<Row> makeRows()
{
    // Every S position is written from the one spare field, and on load each one overwrites it, so
    // the last spare slot read in load order decides: with system12 present, that is its 20th
    // number.
    const int S = kSpare;
    QVector<Row> r;
    r << Row{"trigInDelay", range(FN(trigInDelay[0]), FN(trigInDelay[7]))};
    r << Row{"exposeTime", range(FN(exposeTime[0]), FN(exposeTime[3]))};
    r << Row{"sharp", range(FN(sharp[0]), FN(sharp[3]))};
    r << Row{"contrast", range(FN(contrast[0]), FN(contrast[3]))};
    r << Row{"adjustPlus", range(FN(adjustPlus[0]), FN(adjustPlus[3]))};
    // The two S slots here are saved from and loaded into the same spare field, and kMode saves
    // from a different field than the one it fills on load.
    r << Row{"numFailDetect", {kMode, FN(subMode), S, FN(isWDR), S, FN(isBlackUsed), FN(isWhiteUsed), FN(isSimilarUsed)}};
    r << Row{"numAllDetect", range(FN(gamma[0]), FN(gamma[7]))};
    r << Row{"isPswUsed", {FN(isPswUsed)}};
    r << Row{"password", {}};
    r << Row{"system1", {FN(isSemiAuto), FN(isProductDetect), FN(isSamePara), FN(positionMode), FN(isStopClamp),
                         FN(preCutTime), FN(reCheckNum), FN(picNumOK), S}};
    r << Row{"system2", {FN(isCutThimbleOnClamp), FN(tempNum), FN(openKernel), FN(picNumNG), FN(thimbleReHold),
                         FN(closeReHold), FN(isThimblePulse), FN(isCutCloseTimed), FN(isNoThimbleInProduct),
                         FN(isPswNoDetect), FN(isPswAddTemp), S, kLanguage, FN(mirrorOutput), FN(searchMargin),
                         FN(lcdOffTime), FN(cameraSpeed), FN(noInputTime)}};
    r << Row{"system3", {FN(in3Source), FN(isDoorClearAlarm), FN(amplify), FN(isDefectUsed), FN(isSpotUsed),
                         FN(isIgnoreUsed), FN(isPositionUsed), FN(isRegionKernel), FN(logoutTime), FN(reserve151),
                         FN(isDoorTrigger)}};
    r << Row{"system4", {FN(isAutoUpdateTemp), FN(defectKernel), FN(defectArea)}};
    r << Row{"system5", {FN(exposeTime[4]), FN(exposeTime[5]), FN(adjustPlus[4]), FN(adjustPlus[5]), FN(sharp[4]),
                         FN(sharp[5]), FN(contrast[4]), FN(contrast[5]), FN(isOutPulse), FN(searchAngle),
                         FN(isCutThimbleOnAlarm), FN(isExtTrigger), FN(isCutCloseOnAlarm)}};
    r << Row{"system6", {FN(exposeTime[6]), FN(exposeTime[7]), FN(adjustPlus[6]), FN(adjustPlus[7]), FN(sharp[6]),
                         FN(sharp[7]), FN(contrast[6]), FN(contrast[7]), FN(inConfirmTime), FN(isStatistics),
                         FN(reserve158), FN(isPswStop)}};
    // Twenty values: the fourteen listed, then outPolarity[4] to [8], then isWhiteNumUsed;
    // outPolarity[2] sits at position 6, which the default text in recreatedValue relies on.
    r << Row{"system7", QVector<int>{FN(comNo), FN(isColorMode), FN(isGrayNotHue), FN(isSnapButton),
                                     FN(outPolarity[0]), FN(outPolarity[1]), FN(outPolarity[2]), FN(isNoLensOpt),
                                     FN(outPolarity[3]), FN(isFactoryShown), FN(isDefectInvert), FN(reserve206),
                                     FN(isRealTimeROI), S}
                            + range(FN(outPolarity[4]), FN(outPolarity[8])) + QVector<int>{FN(isWhiteNumUsed)}};
    r << Row{"system8", QVector<int>{FN(detectCount)} + range(FN(ioTrigIn[0]), FN(ioCutMode[7]))
                            + QVector<int>{FN(isCutThimbleTimed), FN(isUseLog), FN(isMatchBright)}};
    r << Row{"system9", range(FN(ioOutStage[0]), FN(ioOutStage[7])) + QVector<int>{S, FN(isTempUsed)}
                            + range(FN(distance[0]), FN(distance[7])) + QVector<int>{FN(reserve306), FN(isTempButton)}};
    r << Row{"system10", range(FN(ioFunction[0]), FN(ioFunction[15])) + range(FN(tempRange[0]), FN(tempRange[3]))};
    r << Row{"system11", range(FN(tempLimitLow[0]), FN(tempLimitLow[7])) + range(FN(tempLimitHigh[0]), FN(tempLimitHigh[7]))
                             + range(FN(tempRange[4]), FN(tempRange[7]))};
    // One flag and nineteen spare slots, twenty values in all.
    r << Row{"system12", QVector<int>{FN(isHomography)} + QVector<int>(19, S)};
    return r;
}

#undef FN

// kMode saves newMachineMode, while store puts a loaded mode into machineMode, so a save followed
// by a load moves the value from one field to the other.
int valueAt(const WizardPara& p, int position, int language)
{
    switch (position) {
    case kSpare: return p.spare;
    case kLanguage: return language;
    case kMode: return p.newMachineMode;
    default: return p.field(position);
    }
}

// Counterpart of valueAt: a kLanguage position goes to the caller's language variable, not into
// the record.
void store(WizardPara& p, int position, int value, int& language)
{
    switch (position) {
    case kSpare: p.spare = value; break;
    case kLanguage: language = value; break;
    case kMode: p.machineMode = value; break;
    default: p.setField(position, value); break;
    }
}

} // namespace

const QVector<Row>& rows()
{
    // Built once on first use and never changed, so the Row pointers handed out by find and
    // loadOrder stay valid for the rest of the run.
    static const QVector<Row> table = makeRows();
    return table;
}

const QVector<const Row*>& loadOrder()
{
    // These 21 names must match the table's names exactly, since find returns nullptr for any
    // other name.
    static const QVector<const Row*> order = [] {
        QVector<const Row*> o;
        for (const char* name : {"trigInDelay", "exposeTime", "adjustPlus", "numFailDetect", "numAllDetect",
                                 "isPswUsed", "password", "system1", "system2", "system3", "system4", "sharp",
                                 "contrast", "system5", "system6", "system7", "system8", "system9", "system10",
                                 "system11", "system12"})
            o << find(QString::fromLatin1(name));
        return o;
    }();
    return order;
}

// Linear search by exact, case-sensitive name; nullptr when no row matches.
const Row* find(const QString& name)
{
    for (const Row& r : rows())
        if (r.name == name)
            return &r;
    return nullptr;
}

QString format(const Row& row, const WizardPara& p, int language)
{
    QStringList parts;
    // Example: positions {kMode, a field, kSpare} with mode 2, field value 7 and spare 0 give "2 7
    // 0"; a row without positions gives an empty text.
    parts.reserve(row.positions.size());
    for (int pos : row.positions)
        parts << QString::number(valueAt(p, pos, language));
    return parts.join(' ');
}

void parse(const Row& row, const QString& text, WizardPara& p, int& language)
{
    // QTextStream needs a modifiable QString, so the const text is copied.
    QString copy = text;
    QTextStream in(&copy, QIODevice::ReadOnly);
    bool readable = true;
    for (int pos : row.positions) {
        int v = 0;
        // Once a number fails, no further reads happen and every later position stores 0: "5 x 7"
        // over three positions stores 5, 0, 0. store is still called for every position, so no
        // field of the row keeps an old value.
        if (readable) {
            in >> v;
            if (in.status() != QTextStream::Ok) {
                readable = false;
                v = 0;
            }
        }
        store(p, pos, v, language);
    }
}

bool recreatedAtLoad(const QString& name)
{
    // Exactly the rows for which recreatedValue supplies a default text.
    static const QStringList names = {"system7", "system8", "system9", "system10", "system11", "system12"};
    return names.contains(name);
}

QString recreatedValue(const QString& name)
{
    // Output 2 is the alarm: it rests with polarity 1.
    if (name == QLatin1String("system7"))
        return QStringLiteral("0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0");
    // Twenty zeros fit every recreated row: system9 to system12 hold twenty values each, and for
    // system8 parse zero-fills or ignores any difference in count.
    return QStringLiteral("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
}

} // namespace ParamRows
