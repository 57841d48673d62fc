#pragma once
// The family "zorCamera_IID": the maker's network smart camera behind the
// camera interface, on top of the smart camera handle API. Pictures arrive in
// the camera's picture thread and are converted into this adapter's frame
// buffer under its mutex; the view copies them out with getImage.
//
// Only pictures of the size read at the first successful open are taken:
// one-channel 8-bit, W x H in grey or W x 1.5H (NV21) in colour. Anything
// else is counted, logged at a bounded rate and dropped, and a reopening that
// reports another size fails: the view sized its own buffers once. A camera
// that refuses the picture format (a mono camera asked for NV21) is named
// once in the log and kept closed: it never delivers, so its view reports it
// lost and holds the machine, and it is not reopened.
#include "camerainterface.h"
#include "logratelimiter.h"
#include "zorcameradevinfo.h"

#include <QElapsedTimer>
#include <QMutex>
#include <atomic>
#include <opencv2/core.hpp>

// The records of the last enumeration of the family.
extern tZorCameraDevInfo gZorCList[12];

class MyZorCamera : public CameraInterface {
    Q_OBJECT
public:
    // A prototype: no device, no lock, no buffer.
    MyZorCamera();
    ~MyZorCamera() override;

    bool CameraOpen() override;
    void CameraClose() override;
    bool CameraStart() override;
    void CameraStop() override;
    void CameraLost() override;
    bool CameraRestart() override;
    QJsonObject setOnceExposeTime(bool) override { return QJsonObject(); }
    void SetExposeTime(int ms) override;
    void SetAdjustPlus(int step) override;
    void SetSharp(int value) override;
    void SetContrast(int value) override;
    void SetGamma(int value) override;
    void SetWB() override {}
    void SetWDR(int on) override;
    void setColor(bool colour) override { isColor = colour; }
    void CameraSetSpeed(int) override {}
    void SetParams(QVariant, INTERFACE_SET_PARAMS) override {}
    void GetParams(QVariant, QVariant&, INTERFACE_GET_PARAMS) override {}
    bool CheckFPS(int& fps) override;
    void CameraChangeTrig(bool) override {}
    void getImageResolution(int& w, int& h) override;
    QString getIID() override { return QStringLiteral("zorCamera_IID"); }
    bool getImage(unsigned char* dst) override;
    qint64 frameTakenMs() override { return handedTakenAt; }
    void RestoreDefaultSettings(WizardPara* p, int n) override;
    QList<cameraInfo> FindCameras() override;
    int findCamerasCount(bool) override;
    CameraInterface* CreateNewCamera(cameraInfo info) override;
    bool isHotCamera() override { return false; }
    // A smart camera that delivered nothing for a second is lost: its camera
    // program is asked to restart (ZorCameraRebootProcess) and the answer is
    // false, so that the view closes it and reopens it once it is back.
    bool isCameraConnect() override;
    // The camera refused the picture format at an open; it stays closed.
    bool formatRefused() const { return m_formatRefused; }

    static void ZorCallback(cv::Mat picture, void* user);
    static void ZorConnectStateCallback(unsigned int status, unsigned int unused, void* user);

    // Pictures dropped for their size or type.
    int droppedFrames() const { return m_dropped.load(); }

    unsigned char* frameBuffer = nullptr;
    int width = 1920;
    int height = 1080;
    int frameSize = 0;
    int bufferSize = 0;
    bool isColor = false;
    bool cameraOk = true;
    int index = 0;
    QString devId;
    int handle = -1;
    tZorCameraDevInfo devInfo;
    QMutex* mutex = nullptr;
    bool newFrame = false;
    qint64 frameTakenAt = -1; // frameClockMs() when the newest picture came, under the mutex
    std::atomic<int> frameCount{0};
    int lastFrameCount = 0;
    int fps = 0;

private:
    void take(const cv::Mat& picture);
    bool findInList(int count);

    bool m_sized = false;      // width and height are those of the first open
    bool m_restarting = false; // a restart waits in nested event loops
    bool m_formatRefused = false;
    qint64 handedTakenAt = -1; // frameTakenAt of the picture handed out last
    std::atomic<int> m_dropped{0};
    LogRateLimiter m_dropLog{1};
    QElapsedTimer m_restartLog;
    int m_restartFails = 0;
};
