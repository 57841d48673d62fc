#pragma once
// Process-wide state shared by every subsystem. Defined once in globals.cpp;
// everything here lives for the whole run.
//
// Who writes what. Unless a group says otherwise, a global is written on the
// GUI thread only: at start-up (app/main.cpp, the main window's constructor)
// before the IO thread, the grab threads and the judging workers start, and
// afterwards only by the GUI thread's own screens. Other threads read such a
// global only where it cannot change while they run (the start-up values).

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <sys/time.h>

#include "panelstates.h"

class MoJuWizardBase;
class CameraInterface;
class QextSerialBase;
struct cameraInfo;
struct cameraTypeInfo;

// Version texts: the first only for the start-up log line, the second everywhere else.
#define MP_APP_VERSION "2.5.0"
#define MP_SYS_VERSION "17.0.4.18"

constexpr int kLanStrSize = 8192;
constexpr int kMaxCameras = 8;
constexpr int kMaxStages = 8;

// Devices and locks: set once in main before any thread starts.
extern int gfLED;
extern QMutex* pMutexIO;
extern QMutex* pMutexSaveFail;
// Messages and the language: filled at start-up; the language changes only on
// the GUI thread, followed by a restart.
extern QString gaLanStr[kLanStrSize];
extern int gLan;
// The main window. Lower subsystems see it through the services base that the
// main window derives from; the main window's own code casts back where needed.
extern MoJuWizardBase* gpWin;
extern QString gAppDirPath;

// Skin pictures: decoded at start-up, used on the GUI thread only.
extern QPixmap* gpPixmapLogo;
extern QPixmap* gpPixmapBG;
extern QPixmap* gpPixmapTitle;
extern QPixmap* gpPixmapLine;
extern QPixmap* gpPixmapEdit;
extern QPixmap* gpPixmapSlideru;
extern QPixmap* gpPixmapSliderd;
extern QPixmap* gpPixmapSlidert;
extern QPixmap* gpPixmapButton[2];
extern QPixmap* gpPixmapOUT[2];
extern QPixmap* gpPixmapMove[7];

// The screen, cameras, stages and templates as the start found them: set at
// start-up on the GUI thread, read by every thread afterwards. The camera
// numbering (gCamNO) changes only on the GUI thread's camera reassignment,
// which ends in a restart.
extern int gShowW, gShowH;
extern int numCamera;
extern int gDNum;
extern int gTempNum;
extern int gPicNumNG, gPicNumOK;
extern int gisColor;
extern int gisGrayHue;
extern int gisCut;
extern int gisCOM;
extern int gisUseStatistics;
extern int gisUseSimulateCamera;
extern int gUseCameraType;
extern int gCamNO[kMaxCameras];
extern char gSerialNB[kMaxCameras][100];
extern QList<cameraInfo> cameraList;
extern QList<cameraTypeInfo> cameraTypeList;
extern QMap<QString, CameraInterface*> cameraInterfaceMap;
// The IO board. gpCom is made at start-up, then used by the IO thread, and
// closed by the stop steps once that thread has ended.
// gDataIn: written by the IO thread under pMutexIO, read under it on the GUI
// thread. gDataOut and gIOID: written by the GUI thread's ControlPort under
// pMutexIO, read under it by the IO thread. gisSafeDoorOpen: GUI thread only.
extern QextSerialBase* gpCom;
extern int gDataIn;
extern int gDataOut;
extern int gIOID;
extern bool gisSafeDoorOpen;
// Result pictures waiting to be written: under pMutexSaveFail, by the GUI
// thread that queues them and the writer that stores them.
extern bool gisSaveFail[kMaxCameras][kMaxStages][2];
extern int gFailIndex[kMaxCameras][kMaxStages];
// Final verdicts per camera, all and NG (shown by the views, kept in
// "count.txt"); counted by the stage verdict, read and reset on the GUI thread.
extern std::atomic<int> gAllNum[kMaxCameras];
extern std::atomic<int> gFailNum[kMaxCameras];
// The cycle's and the screens' flags: GUI thread only.
extern bool gisTempAlarm;
extern int gSource; // EditorSource, core/panelstates.h
extern int gFromTrain;
extern int gHelpC;
extern QString gTempTime;
// Rebuild every stage's models (after a resample), or the models of the stage
// whose template the cycle updated, at the end of the next verdict display.
extern bool gisReTrain;
extern bool gisReShape;
extern bool gisBeepUsed;
extern bool gisRunWTD;

// Kept for the update download and older callers; nothing else reads them.
extern const char* package;
extern const char* const gPackageSuffix[3];
extern struct timeval startT, finishT;
extern int allT, numT, maxT, minT, lastT, nextT;

// Written at most; no part of the system reads them.
extern unsigned char Rainbow[256][3];
extern unsigned char Iron[256][3];
extern int OutputNo[8];
extern int TriginNo[8];
extern int ioStateOrder[8];
extern int gContrast[8];
extern int gOH, gOW, gFindCamera, gCameraID;
extern QMutex* pMutex[8];
extern QMutex* phttpMutex[8];
extern bool isImageFill[8];
extern int gDrawHint;
extern int gRunCount;
// The board's measured values (type-3/4 replies): written by the IO thread's
// reply decoder; only tests read them.
extern int gFTemp[16];
extern QString color_mode26[26];

void StopWTD();
[[noreturn]] void Exit(int status);
QString funcNumberToQString(int stage, int region);
void CaclTime();
void writeVersionToJson();
