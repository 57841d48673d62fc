/*
 * Defines the process-wide state declared in main.h (pixmaps, camera, serial and IO settings,
 * per-camera counters, colour tables and cycle-time statistics) and a few helpers that act on it.
 * Pointers start null and counters zero until other code fills them. gAllNum and gFailNum are
 * atomic, so they can be incremented from several threads without a lock; the other globals carry
 * no such guarantee.
 */
#include "main.h"

#include "camerainfo.h"
#include "panelshutdown.h"

#include <QDebug>
#include <QThread>

#include <cstdio>
#include <unistd.h>

int gfLED = 0;
QMutex* pMutexIO = nullptr;
QMutex* pMutexSaveFail = nullptr;
QString gaLanStr[kLanStrSize];
int gLan = 0;
MoJuWizardBase* gpWin = nullptr;
QString gAppDirPath;

QPixmap* gpPixmapLogo = nullptr;
QPixmap* gpPixmapBG = nullptr;
QPixmap* gpPixmapTitle = nullptr;
QPixmap* gpPixmapLine = nullptr;
QPixmap* gpPixmapEdit = nullptr;
QPixmap* gpPixmapSlideru = nullptr;
QPixmap* gpPixmapSliderd = nullptr;
QPixmap* gpPixmapSlidert = nullptr;
QPixmap* gpPixmapButton[2] = {nullptr, nullptr};
QPixmap* gpPixmapOUT[2] = {nullptr, nullptr};
QPixmap* gpPixmapMove[7] = {};

int gShowW = 0, gShowH = 0;
int numCamera = 0;
int gDNum = 0;
int gTempNum = 0;
int gPicNumNG = 0, gPicNumOK = 0;
int gisColor = 0;
int gisGrayHue = 0;
int gisCut = 0;
int gisCOM = 0;
int gisUseStatistics = 0;
int gisUseSimulateCamera = 0;
int gUseCameraType = 0;
int gCamNO[kMaxCameras] = {};
char gSerialNB[kMaxCameras][100] = {};
QList<cameraInfo> cameraList;
QList<cameraTypeInfo> cameraTypeList;
QMap<QString, CameraInterface*> cameraInterfaceMap;
QextSerialBase* gpCom = nullptr;
int gDataIn = 0;
int gDataOut = 0;
int gIOID = 0;
bool gisSafeDoorOpen = false;
bool gisSaveFail[kMaxCameras][kMaxStages][2] = {};
int gFailIndex[kMaxCameras][kMaxStages] = {};
std::atomic<int> gAllNum[kMaxCameras] = {};
std::atomic<int> gFailNum[kMaxCameras] = {};
bool gisTempAlarm = false;
int gSource = EditorSource::Closed;
int gFromTrain = 0;
int gHelpC = 0;
QString gTempTime;
bool gisReTrain = false;
bool gisReShape = false;
bool gisBeepUsed = false;
bool gisRunWTD = false;

const char* package = "newupdate";
const char* const gPackageSuffix[3] = {"gz", "tar", "rar"};
struct timeval startT = {}, finishT = {};
// minT starts at 10000 ms, so the first cycle shorter than that becomes the minimum; maxT starts
// at 0 for the same reason.
int allT = 0, numT = 0, maxT = 0, minT = 10000, lastT = 0, nextT = 0;

unsigned char Rainbow[256][3] = {};
unsigned char Iron[256][3] = {};
int OutputNo[8] = {2, 4, 5, 6, 7, 8, 9, 1};
int TriginNo[8] = {1, 3, 4, 5, 6, 7, 8, 9};
int ioStateOrder[8] = {7, 0, 1, 2, 3, 4, 5, 6};
int gContrast[8] = {};
int gOH = 0, gOW = 0, gFindCamera = 0, gCameraID = 0;
QMutex* pMutex[8] = {};
QMutex* phttpMutex[8] = {};
bool isImageFill[8] = {};
int gDrawHint = 0;
int gRunCount = 0;
int gFTemp[16] = {};

void StopWTD()
{
    gisRunWTD = false;
    QThread::sleep(1);
}

void Exit(int status)
{
    // The watchdog flag is cleared, with its one-second pause, before the status is logged and
    // passed on.
    StopWTD();
    qInfo() << "exit" << status;
    PanelShutdown::end(status);
}

QString funcNumberToQString(int stage, int region)
{
    // Stage 2, region 5 gives "D2_T5".
    return QString("D%1_T%2").arg(stage).arg(region);
}

void CaclTime()
{
    gettimeofday(&finishT, nullptr);
    // Milliseconds from startT to finishT; the microsecond difference may be negative. Example:
    // 5.900000 s to 7.100000 s gives 2000 + (100000 - 900000) / 1000 = 1200.
    const int elapsed = int((finishT.tv_sec - startT.tv_sec) * 1000 + (finishT.tv_usec - startT.tv_usec) / 1000);
    allT += elapsed;
    ++numT;
    if (elapsed > maxT)
        maxT = elapsed;
    if (elapsed < minT)
        minT = elapsed;
    // lastT keeps the cycle before, nextT the one just measured.
    lastT = nextT;
    nextT = elapsed;
    qDebug("%f\n", double(elapsed));
}
