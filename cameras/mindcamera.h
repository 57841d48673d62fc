#pragma once
// The camera family "mindCamera_IID": GigE industrial cameras driven through
// the camera SDK (mvsdkapi.h). Each opened camera has a grab thread that takes
// frames from the SDK, turns them into the system's pixel format and leaves
// the newest in a frame buffer under the camera's lock; the GUI thread copies
// it out with getImage. The settings of the parameter record are scaled onto
// the ranges the camera reports.
#include "bufferedcamera.h"
#include "mvsdkapi.h"

#include <QElapsedTimer>
#include <atomic>
#include <optional>
#include <vector>

class MindCameraThread;

constexpr int kMindDeviceCapacity = 12;
// The latest enumeration (GUI thread only).
extern MvDeviceRecord gCList[kMindDeviceCapacity];

class MindCamera : public BufferedCamera {
    Q_OBJECT
public:
    // A prototype: no device, no lock, no thread.
    MindCamera();
    ~MindCamera() override;

    bool CameraOpen() override;
    void CameraClose() override;
    bool CameraStart() override;
    void CameraStop() override;
    void CameraLost() override;
    bool CameraRestart() override;
    QJsonObject setOnceExposeTime(bool on) override;
    void SetExposeTime(int ms) override;
    void SetAdjustPlus(int step) override;
    void SetSharp(int value) override;
    void SetContrast(int value) override;
    void SetGamma(int value) override;
    void SetWB() override;
    void SetWDR(int on) override;
    void CameraSetSpeed(int speed) override;
    void SetParams(QVariant, INTERFACE_SET_PARAMS) override {}
    void GetParams(QVariant, QVariant&, INTERFACE_GET_PARAMS) override {}
    void CameraChangeTrig(bool external) override;
    QString getIID() override;
    void RestoreDefaultSettings(WizardPara* p, int n) override;
    QList<cameraInfo> FindCameras() override;
    int findCamerasCount(bool) override;
    CameraInterface* CreateNewCamera(cameraInfo info) override;
    bool isHotCamera() override { return false; }
    bool isCameraConnect() override;

    // The SDK's connection messages: 0 lost, 1 back; context is the camera.
    static void MindConnectStateCallBack(int handle, unsigned int message, unsigned int parameter, void* context);

    // Scaling of the parameter record's steps onto a camera range and back.
    // A range that is empty or reversed maps every step to its minimum and
    // every value to step 0.
    static int stepToValue(int step, int min, int max, int scale);
    static int valueToStep(int value, int min, int max, int scale);

    // A camera that streams (not in trigger mode) but sent no frame for this
    // long is reported not connected.
    static constexpr int kStallMs = 3000;

private:
    friend class MindCameraThread;
    explicit MindCamera(const cameraInfo& info);

    void initImage();
    void setResolution();
    void setPixelFormat();
    // One pass of the grab loop; false when no frame was taken.
    bool grabOnce();
    // Sets on a reopened camera what the view had set before it was lost.
    void applySettings();
    bool streaming() const { return grabThread && runFlag.load(); }
    qint64 msSinceLastFrame() const { return clock.elapsed() - lastFrameMs.load(); }

    std::atomic<int> handle {0}; // read by the grab thread
    MvDeviceRecord device {};
    MvCapability capability {};
    MvFrameHead frameHead {};
    bool colourSensor = true;
    bool swapRedBlue = false; // the processing cannot put red first
    unsigned char* rawBuffer = nullptr;
    std::vector<unsigned char> processed; // the grab thread's; sized at its first frame
    size_t processedBytes() const;
    MindCameraThread* grabThread = nullptr;
    std::atomic<bool> connected {true};
    bool externalTrigger = false;
    // The settings the view gave this camera (steps as in the parameter
    // record); a camera reopened after a loss starts from its own defaults.
    struct Settings {
        std::optional<int> exposureMs, gainStep, sharp, contrast, gamma, wdr, speed;
        bool whiteBalance = false;
    } settings;
    QElapsedTimer clock;
    std::atomic<qint64> lastFrameMs {0};
    int restartMark = -1; // frame counter when a restart reopened the camera
    bool stallReported = false;
    bool sizeWarned = false;
};
