/*
 * Defines the parameter record WizardPara, a flat run of int32 elements of which every named
 * member occupies a fixed element number, checked at compile time. field and setField reach an
 * element by number through byte copies. The password helpers turn the char member into text and
 * back. LoadDatafromFile fills the record from the parameter files, the parameter database and the
 * serial database, then checks it. The Save methods hand it to the same stores over the named
 * connections.
 */
#include "wizardpara.h"

#include "main.h"
#include "mojuwizardbase.h"
#include "paramcheck.h"
#include "paramdatabases.h"
#include "paramfiles.h"
#include "paramstore.h"
#include "serialstore.h"

#include <QDebug>
#include <QSqlDatabase>
#include <cstddef>
#include <cstring>
#include <type_traits>

// The shared record and its backup, both null at start.
WizardPara* gpWPara = nullptr;
WizardPara* gpWParaBak = nullptr;
// Lamp names, filled by ParamFiles::loadLampNames in LoadDatafromFile.
QString gaName[18];

// The record is copied whole, indexed by element number and compared with
// stored layouts: every named member must sit at exactly its element.
static_assert(std::is_standard_layout<WizardPara>::value, "the record must stay a plain record");
static_assert(std::is_trivially_copyable<WizardPara>::value, "the record is copied whole");
// The size being exactly kFieldCount int32 elements leaves no padding or extra member, so every n
// in range is one whole element.
static_assert(sizeof(WizardPara) == WizardPara::kFieldCount * sizeof(int32_t), "308 elements, nothing else");
// The password characters start at element 181 and must end on an element boundary. With
// reserve206 at element 206, they take at most 25 elements (100 bytes).
static_assert(offsetof(WizardPara, password) + sizeof(WizardPara::password)
                  == (WizardPara::kPasswordLast + 1) * sizeof(int32_t), "password spans elements 181..205");
// Each use checks one member's byte offset; for example, AT(gamma, 32) requires gamma at byte 32 ×
// 4 = 128.
#define AT(member, n) static_assert(offsetof(WizardPara, member) == (n) * sizeof(int32_t), #member " is not element " #n)
AT(exposeTime, 0); AT(adjustPlus, 8); AT(sharp, 16); AT(contrast, 24); AT(gamma, 32); AT(distance, 40);
AT(tempRange, 48); AT(trigInDelay, 56); AT(unused64, 64); AT(trigInNo, 65); AT(unused73, 73);
AT(inPolarity, 83); AT(unused91, 91); AT(outPolarity, 92); AT(isSemiAuto, 101); AT(isDetectUsed, 102);
AT(isSamePara, 110); AT(isStopClamp, 111); AT(positionMode, 112); AT(isCutThimbleOnClamp, 113);
AT(isPswUsed, 114); AT(isAutoUpdateTemp, 115); AT(isProductDetect, 116); AT(serialCount, 117);
AT(tempNum, 118); AT(picNumNG, 119); AT(picNumOK, 120); AT(lcdOffTime, 121); AT(cameraSpeed, 122);
AT(amplify, 123); AT(logoutTime, 124); AT(unused125, 125); AT(reCheckNum, 126); AT(thimbleReHold, 127);
AT(closeReHold, 128); AT(noInputTime, 129); AT(inConfirmTime, 130); AT(defectKernel, 131);
AT(defectArea, 132); AT(isNoThimbleInProduct, 133); AT(isThimblePulse, 134); AT(in3Source, 135);
AT(isCutCloseTimed, 136); AT(isCutThimbleTimed, 137); AT(isOutPulse, 138); AT(isCutThimbleOnAlarm, 139);
AT(isCutCloseOnAlarm, 140); AT(isPswNoDetect, 141); AT(isPswAddTemp, 142); AT(isPswStop, 143);
AT(isDoorClearAlarm, 144); AT(isDefectUsed, 145); AT(isSpotUsed, 146); AT(isIgnoreUsed, 147);
AT(isPositionUsed, 148); AT(isRegionKernel, 149); AT(isDoorTrigger, 150); AT(reserve151, 151);
AT(isStatistics, 152); AT(mirrorOutput, 153); AT(searchMargin, 154); AT(isDefectInvert, 155);
AT(isRealTimeROI, 156); AT(isUseLog, 157); AT(reserve158, 158); AT(isMatchBright, 159);
AT(isHomography, 160); AT(comNo, 161); AT(isColorMode, 162); AT(isGrayNotHue, 163); AT(isNoLensOpt, 164);
AT(openKernel, 165); AT(isSnapButton, 166); AT(isTempButton, 167); AT(isFactoryShown, 168);
AT(machineMode, 169); AT(newMachineMode, 170); AT(subMode, 171); AT(preCutTime, 172); AT(isWDR, 173);
AT(isBlackUsed, 174); AT(isWhiteUsed, 175); AT(isWhiteNumUsed, 176); AT(isTempUsed, 177);
AT(isSimilarUsed, 178); AT(searchAngle, 179); AT(spare, 180); AT(password, 181); AT(reserve206, 206);
AT(detectCount, 207); AT(ioOutStage, 208); AT(ioTrigIn, 216); AT(ioCutMode, 224); AT(unused232, 232);
AT(ioFunction, 241); AT(layoutMark, 257); AT(unused258, 258); AT(isExtTrigger, 272); AT(tempLimitLow, 273);
AT(unused281, 281); AT(tempLimitHigh, 289); AT(unused297, 297); AT(paraGroupIndex, 305); AT(reserve306, 306);
AT(unused307, 307);
#undef AT

WizardPara::WizardPara()
{
    // Every element, the arrays and the password included, starts at zero, so the password text is
    // empty. Only the two defaults below differ.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    isDetectUsed[1] = 1;
    detectCount = 2;
}

int WizardPara::field(int n) const
{
    // An out-of-range n is logged and reads as 0, which looks like a stored 0.
    if (n < 0 || n >= kFieldCount) {
        qWarning() << "parameters: no field" << n;
        return 0;
    }
    int32_t v;
    // Element n is copied from byte n × 4; for example, n = 40 reads bytes 160 to 163, the start
    // of distance.
    std::memcpy(&v, reinterpret_cast<const char*>(this) + size_t(n) * sizeof(int32_t), sizeof v);
    return v;
}

void WizardPara::setField(int n, int v)
{
    if (n < 0 || n >= kFieldCount) {
        qWarning() << "parameters: no field" << n;
        return;
    }
    const int32_t value = v;
    std::memcpy(reinterpret_cast<char*>(this) + size_t(n) * sizeof(int32_t), &value, sizeof value);
}

QString WizardPara::passwordText() const
{
    // Bounding strnlen at kPasswordMax keeps a full array without a terminator to kPasswordMax
    // characters.
    return QString::fromLatin1(password, int(strnlen(password, kPasswordMax)));
}

bool WizardPara::setPasswordText(const QString& text)
{
    // A refused text leaves the old password as it was.
    if (text.size() > kPasswordMax)
        return false;
    // Any character above U+00FF is refused, since toLatin1 could not keep it.
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    const QByteArray bytes = text.toLatin1();
    std::memcpy(password, bytes.constData(), size_t(bytes.size()));
    // Bytes after the terminator keep their old contents.
    password[bytes.size()] = '\0';
    return true;
}

void WizardPara::LoadDatafromFile()
{
    // The order matters. Lamp names use machineMode only after ParamStore::load and
    // ParamCheck::checkAndDerive have run. serialCount is overwritten last by the number of valid
    // stored serials.
    paraGroupIndex = ParamFiles::loadParaGroupIndex();
    ParamStore::load(*this, QSqlDatabase::database(ParamDatabases::kParamConnection, false), gLan);
    int noWindow = 1;
    // Without a window, 1 is passed as the mouldSelect argument.
    ParamCheck::checkAndDerive(*this, gLan, gDNum, gpWin ? gpWin->mouldSelect : noWindow);
    ParamFiles::loadLampNames(gaName, machineMode, gLan);
    // database(name, false) does not open a closed connection. load then warns and sets every
    // entry to "0".
    serialCount = SerialStore::load(QSqlDatabase::database(ParamDatabases::kSerialConnection, false), gSerialNB);
}

bool WizardPara::SaveDatatoFile() const
{
    return ParamStore::save(*this, QSqlDatabase::database(ParamDatabases::kParamConnection, false), gLan);
}

bool WizardPara::SaveAddFile() const
{
    return ParamFiles::saveParaGroupIndex(paraGroupIndex);
}

// Makes sure the row of that name exists in the parameter database, via ParamStore::ensureRow.
bool WizardPara::SaveChkDBItem(const QString& name) const
{
    return ParamStore::ensureRow(QSqlDatabase::database(ParamDatabases::kParamConnection, false), name);
}
