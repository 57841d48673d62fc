#pragma once
// The one abstract camera through which the camera views drive every kind of
// camera (simulated, GigE industrial, thermal network, smart camera).
//
// The view's order of calls: the registry's CreateCamera; setColor;
// CameraOpen; getImageResolution; CameraChangeTrig(false); the settings;
// SetParams(store, INTERFACE_SET_ROI); CameraStart; then getImage on every
// pass of the detection cycle and CheckFPS once a second. After a second
// without frames the view asks isCameraConnect; on false it reports the
// camera lost, calls CameraLost and then CameraRestart once a second until
// that returns true.
//
// Setting values are those of the parameter record for camera n: exposure
// (field n, ms), gain step (8 + n, 0..64), sharpness (16 + n, 0..100),
// contrast (24 + n, 0..200), gamma (32 + n, 0..250), WDR (173), frame speed (122).
#include "camerainfo.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

class WizardPara;
typedef unsigned char BYTE;

enum INTERFACE_SET_PARAMS { INTERFACE_SET_ROI = 0 };
enum INTERFACE_GET_PARAMS { INTERFACE_GET_TEMPERATURE = 0 };

class CameraInterface : public QObject {
    Q_OBJECT
public:
    explicit CameraInterface(QObject* parent = nullptr) : QObject(parent) {}
    ~CameraInterface() override = default;

    // Device or network login, resolution, pixel format, grab thread and
    // frame buffers; true when the camera can be used.
    virtual bool CameraOpen() = 0;
    // Releases the device and ends the grab thread (after CameraStop).
    virtual void CameraClose() = 0;
    // From now on new frames reach the frame buffer; true when started.
    virtual bool CameraStart() = 0;
    virtual void CameraStop() = 0;
    // The view has given the camera up as lost; release what must be released.
    virtual void CameraLost() = 0;
    // Tries to bring a lost camera back; true once it delivers frames again.
    virtual bool CameraRestart() = 0;
    // true starts a one-shot automatic exposure; false ends it and reports
    // {"ExposureTime": microseconds (double), "Gain": int}. An empty object
    // where there is nothing to report.
    virtual QJsonObject setOnceExposeTime(bool on) = 0;
    virtual void SetExposeTime(int ms) = 0;
    virtual void SetAdjustPlus(int step) = 0;
    virtual void SetSharp(int value) = 0;
    virtual void SetContrast(int value) = 0;
    virtual void SetGamma(int value) = 0;
    virtual void SetWB() = 0;
    virtual void SetWDR(int on) = 0;
    // true: kColourPixelBytes per pixel; false: 1 byte of grey. Before
    // CameraOpen.
    virtual void setColor(bool colour) = 0;
    virtual void CameraSetSpeed(int speed) = 0;
    // INTERFACE_SET_ROI: value holds a CammerSingleton* whose temperature
    // regions become the camera's thermometry rules. Others ignore it.
    virtual void SetParams(QVariant value, INTERFACE_SET_PARAMS kind) = 0;
    // INTERFACE_GET_TEMPERATURE: in holds {"detect": stage, "funcNO": region};
    // out receives the region's temperature x 100 as an int. A driver without
    // thermometry, or without a reading, leaves out untouched, so a caller
    // that passes an invalid QVariant can tell "no reading".
    virtual void GetParams(QVariant in, QVariant& out, INTERFACE_GET_PARAMS kind) = 0;
    // Frames received since the previous call; true when there were any.
    virtual bool CheckFPS(int& fps) = 0;
    // true: external trigger; false: continuous acquisition.
    virtual void CameraChangeTrig(bool external) = 0;
    virtual void getImageResolution(int& width, int& height) = 0;
    virtual QString getIID() = 0;
    // When a frame arrived since the previous call, copies it into dst
    // (width x height bytes in grey, x kColourPixelBytes in colour) and returns true;
    // otherwise false and dst is left alone.
    virtual bool getImage(unsigned char* dst) = 0;
    // The same hand-over into a buffer the caller keeps from frame to frame.
    // A driver may trade buffers instead of copying when frame is exactly the
    // size of a frame: frame then holds the new frame, and the driver keeps
    // the caller's old buffer to fill with a later one. A frame is handed out
    // once either way. False, frame left alone, when no frame arrived since
    // the previous call (or frame is too small to hold one; a buffered
    // driver also refuses a buffer of any other size than its frames').
    virtual bool takeImage(std::vector<unsigned char>& frame) { return !frame.empty() && getImage(frame.data()); }
    // When the frame the last successful getImage copied came from the
    // camera, in frameClockMs(); -1 when the driver cannot tell (the frame
    // then counts as taken when it was copied). A frame can wait in the
    // driver for as long as the caller is busy elsewhere: its age starts
    // when it was taken, not when it was copied.
    virtual qint64 frameTakenMs() { return -1; }
    // Milliseconds of the monotonic clock frames are timed by.
    static qint64 frameClockMs()
    {
        QElapsedTimer t;
        t.start();
        return t.msecsSinceReference();
    }
    // The camera's factory settings, written back into fields n, 8 + n,
    // 16 + n, 24 + n and 32 + n of p.
    virtual void RestoreDefaultSettings(WizardPara* p, int n) = 0;
    // On a family's prototype: the family's cameras.
    virtual QList<cameraInfo> FindCameras() = 0;
    virtual int findCamerasCount(bool unused) = 0;
    // On a family's prototype: a new driver object for one enumerated camera.
    virtual CameraInterface* CreateNewCamera(cameraInfo info) = 0;
    virtual bool isHotCamera() = 0;
    // Whether the camera is still reachable and delivering.
    virtual bool isCameraConnect() = 0;

signals:
    void sigCaptureCompleted(BYTE* frame);
    // Emitted from the camera's own thread when a frame arrives and the one
    // before it was taken: one notice waits at most, however long the
    // receiver is busy, and whoever takes then gets the newest frame. The
    // views take their frames on it, so what they show and judge does not
    // wait for the cycle's pass or a repaint.
    void frameArrived();
};
