#pragma once
// The system parameter record: every setting of the panel in one plain record
// of 308 32-bit elements. Element N is "field N"; elements 181 to 205 hold the
// operator password (100 bytes of Latin-1, NUL-terminated, at most 99 chars).
// The record is copied whole by value (live record <-> working copy), so it
// has no base, no virtuals and no members besides the elements.
//
// Storage: 21 rows of table sysparam in "PARAM.db" (see paramrows.h),
// the parameter-group number in "sysadd.txt", lamp names in "name.txt" and
// the camera serial numbers in "SN.db".
#include <QString>
#include <cstdint>
#include "panelstates.h"

class WizardPara {
public:
    // Every element 0 and an empty password, then field 103 = 1 and field 207 = 2.
    // Reads nothing from storage.
    WizardPara();

    static constexpr int kFieldCount = 308;
    static constexpr int kPasswordFirst = 181; // elements 181..205
    static constexpr int kPasswordLast = 205;
    static constexpr int kPasswordMax = 99;    // characters, NUL excluded

    // Element n (0..307) as a 32-bit integer; n outside that range reads 0 and
    // is ignored on write (with a warning), so a bad index never corrupts memory.
    int field(int n) const;
    void setField(int n, int v);

    QString passwordText() const;
    // False (record unchanged) unless the text is Latin-1 of at most 99 characters.
    bool setPasswordText(const QString& text);

    // Fills the record, gLan, gaName, gSerialNB, gDNum and the main window's
    // mould selector from the working folder through the connections "dbIn"
    // ("PARAM.db") and "dbT" ("SN.db"), then checks and derives (paramcheck.h).
    void LoadDatafromFile();
    // Writes all 21 rows of "PARAM.db" in one transaction, creating any missing
    // row. False (and a warning in the log) when nothing was committed.
    bool SaveDatatoFile() const;
    // Writes field 305 and a newline to "sysadd.txt". False when it could not.
    bool SaveAddFile() const;
    // Makes sure "PARAM.db" has a row of that name (value "0" when it had none).
    bool SaveChkDBItem(const QString& name) const;

    // ---- the elements, in element order ----
    int32_t exposeTime[8];       // 0-7    per camera, ms
    int32_t adjustPlus[8];       // 8-15   per camera, gain step 0..64
    int32_t sharp[8];            // 16-23  per camera
    int32_t contrast[8];         // 24-31  per camera
    int32_t gamma[8];            // 32-39  per camera
    int32_t distance[8];         // 40-47  per thermal camera
    int32_t tempRange[8];        // 48-55  per thermal camera, 0..2
    int32_t trigInDelay[8];      // 56-63  per stage, 0.1 s
    int32_t unused64;            // 64
    int32_t trigInNo[8];         // 65-72  per stage, derived; 255 = either mould input
    int32_t unused73[10];        // 73-82
    int32_t inPolarity[8];       // 83-90  not stored
    int32_t unused91;            // 91
    int32_t outPolarity[9];      // 92-100
    int32_t isSemiAuto;          // 101
    int32_t isDetectUsed[8];     // 102-109 per stage, derived
    int32_t isSamePara;          // 110
    int32_t isStopClamp;         // 111
    int32_t positionMode;        // 112    0 on, -1 off
    int32_t isCutThimbleOnClamp; // 113
    int32_t isPswUsed;           // 114
    int32_t isAutoUpdateTemp;    // 115
    int32_t isProductDetect;     // 116
    int32_t serialCount;         // 117    counted at load, not stored
    int32_t tempNum;             // 118
    int32_t picNumNG;            // 119
    int32_t picNumOK;            // 120
    int32_t lcdOffTime;          // 121    s, 0 never
    int32_t cameraSpeed;         // 122
    int32_t amplify;             // 123
    int32_t logoutTime;          // 124    s, 0 never
    int32_t unused125;           // 125
    int32_t reCheckNum;          // 126
    int32_t thimbleReHold;       // 127    0.1 s
    int32_t closeReHold;         // 128    0.1 s
    int32_t noInputTime;         // 129    s
    int32_t inConfirmTime;       // 130    0.1 s
    int32_t defectKernel;        // 131
    int32_t defectArea;          // 132
    int32_t isNoThimbleInProduct;// 133
    int32_t isThimblePulse;      // 134
    int32_t in3Source;           // 135    0 none, 1..3 inputs 0..2
    int32_t isCutCloseTimed;     // 136
    int32_t isCutThimbleTimed;   // 137
    int32_t isOutPulse;          // 138
    int32_t isCutThimbleOnAlarm; // 139
    int32_t isCutCloseOnAlarm;   // 140
    int32_t isPswNoDetect;       // 141
    int32_t isPswAddTemp;        // 142
    int32_t isPswStop;           // 143
    int32_t isDoorClearAlarm;    // 144
    int32_t isDefectUsed;        // 145
    int32_t isSpotUsed;          // 146
    int32_t isIgnoreUsed;        // 147
    int32_t isPositionUsed;      // 148
    int32_t isRegionKernel;      // 149
    int32_t isDoorTrigger;       // 150
    int32_t reserve151;          // 151    stored, read by nothing
    int32_t isStatistics;        // 152
    int32_t mirrorOutput;        // 153    0 none, 1..3 outputs 0..2
    int32_t searchMargin;        // 154
    int32_t isDefectInvert;      // 155
    int32_t isRealTimeROI;       // 156
    int32_t isUseLog;            // 157
    int32_t reserve158;          // 158    stored, read by nothing
    int32_t isMatchBright;       // 159
    int32_t isHomography;        // 160
    int32_t comNo;               // 161
    int32_t isColorMode;         // 162
    int32_t isGrayNotHue;        // 163
    int32_t isNoLensOpt;         // 164
    int32_t openKernel;          // 165
    int32_t isSnapButton;        // 166
    int32_t isTempButton;        // 167
    int32_t isFactoryShown;      // 168
    int32_t machineMode;         // 169    MachineMode: 0 standard, 1 two-colour, 2 turntable
    int32_t newMachineMode;      // 170    chosen on the screen; stored in place of 169
    int32_t subMode;             // 171    SubMode: 0 first mould, 1 second, 2/3 both
    int32_t preCutTime;          // 172    0.1 s
    int32_t isWDR;               // 173
    int32_t isBlackUsed;         // 174
    int32_t isWhiteUsed;         // 175
    int32_t isWhiteNumUsed;      // 176
    int32_t isTempUsed;          // 177
    int32_t isSimilarUsed;       // 178
    int32_t searchAngle;         // 179
    int32_t spare;               // 180    every spare position of every row
    char password[100];          // 181-205
    int32_t reserve206;          // 206    stored, read by nothing
    int32_t detectCount;         // 207    IO page stage rows, 2..8
    int32_t ioOutStage[8];       // 208-215 per output, -1 none
    int32_t ioTrigIn[8];         // 216-223 per IO-page stage row
    int32_t ioCutMode[8];        // 224-231 per IO-page stage row, 0..2
    int32_t unused232[9];        // 232-240
    int32_t ioFunction[16];      // 241-256 name index: inputs 0..7, then outputs 0..7
    int32_t layoutMark;          // 257    set to 4 by every derivation; read by nothing
    int32_t unused258[14];       // 258-271
    int32_t isExtTrigger;        // 272
    int32_t tempLimitLow[8];     // 273-280 0.1 degC
    int32_t unused281[8];        // 281-288
    int32_t tempLimitHigh[8];    // 289-296 0.1 degC
    int32_t unused297[8];        // 297-304
    int32_t paraGroupIndex;      // 305    from "sysadd.txt"
    int32_t reserve306;          // 306    stored, read by nothing
    int32_t unused307;           // 307
};

extern WizardPara* gpWPara;    // the live record
extern WizardPara* gpWParaBak; // the working copy of the parameter screen

// Names under the IO lamps: 0..3 inputs, 4..7 outputs; 8..17 unused.
extern QString gaName[18];
