#pragma once
// The camera family "HKHotCamera_IID": thermal network cameras driven through
// the network SDK (login, configuration, live stream, thermometry) and the
// playback library (decoding). Decoded YV12 frames become the system's grey
// or 4-byte frames on a conversion thread. Temperature regions of the region
// store become thermometry rules on the camera: rectangle regions 0..9 with
// the temperature algorithm in stages 0 and 1, rule number 10 * stage +
// region + 1; GetParams asks a rule's average temperature.
#include "bufferedcamera.h"
#include "hcnetsdkapi.h"
#include "playm4api.h"

#include <atomic>
#include <vector>

class CammerSingleton;
class HKHotCameraThread;

class HKHotCamera : public BufferedCamera {
    Q_OBJECT
public:
    // A prototype: no lock, no login, no thread.
    HKHotCamera();
    ~HKHotCamera() override;

    bool CameraOpen() override;
    void CameraClose() override;
    bool CameraStart() override;
    void CameraStop() override;
    void CameraLost() override {}
    bool CameraRestart() override;
    QJsonObject setOnceExposeTime(bool on) override;
    void SetExposeTime(int) override {}
    void SetAdjustPlus(int) override {}
    void SetSharp(int value) override;
    void SetContrast(int value) override;
    void SetGamma(int) override {}
    void SetWB() override {}
    void SetWDR(int) override {}
    void CameraSetSpeed(int) override {}
    void SetParams(QVariant value, INTERFACE_SET_PARAMS kind) override;
    void GetParams(QVariant in, QVariant& out, INTERFACE_GET_PARAMS kind) override;
    void CameraChangeTrig(bool) override {}
    QString getIID() override;
    void RestoreDefaultSettings(WizardPara*, int) override {}
    QList<cameraInfo> FindCameras() override;
    int findCamerasCount(bool) override;
    CameraInterface* CreateNewCamera(cameraInfo info) override;
    bool isHotCamera() override { return true; }
    bool isCameraConnect() override;

    // Regions that get a thermometry rule: stages 0 and 1, regions 0..9.
    static constexpr int kRuleStages = 2;
    static constexpr int kRulesPerStage = 10;
    // The rule number of region j of stage g, or 0 when it has none.
    static int ruleNumber(int g, int j);

    void initImage();
    bool HK_DVR_STDMode();
    bool HK_DVR_STDConfig();
    // Writes the store's temperature regions as the camera's rules; false when
    // the camera's preset could not be read or written.
    bool SetROI(CammerSingleton* store);
    // The rule's average temperature in whole degrees x 100; ok false (and 0)
    // when the camera gave no reading.
    int GetTemperature(int rule, bool* ok = nullptr);

    static void RealDataCallBack(int realHandle, unsigned int dataType, unsigned char* buffer, unsigned int size, void* user);
    static void DisplayCBFunEx(DISPLAY_INFO* info);

private:
    friend class HKHotCameraThread;
    explicit HKHotCamera(const cameraInfo& info);

    // The family's cameras, keeping the SDK for them when there are any.
    QList<cameraInfo> enumerate();
    void applyImageByte(int offset, int value);
    // Points the standard-configuration descriptor at the condition and at
    // the block a set writes from (input) or a get reads into (output), with
    // the status buffer unless withStatus is false.
    HkStdConfig* stdDescriptor(void* condition, unsigned int conditionSize, void* input, void* output, unsigned int size,
                               bool withStatus = true);
    void stopStream();
    // One pass of the conversion thread.
    void convertOnce();

    char address[32] = {};
    int user = -2;
    bool sdkHeld = false;
    int enumerationRefs = 0; // SDK references a prototype's enumerations keep
    int channel = 0;
    std::atomic<int> realHandle {-1};
    std::atomic<int> port {-1};
    HkPreviewRecord preview {};
    std::vector<unsigned char> rawBuffer;
    std::vector<unsigned char> statusBuffer;
    HkStdConfig stdConfig {};
    unsigned char temperature[HK_TEMPERATURE_SIZE] = {};
    std::atomic<bool> rawReady {false};
    qint64 rawTakenAt = -1; // frameClockMs() when rawBuffer came, under the lock
    std::atomic<bool> alive {false};
    std::atomic<int> noFrameChecks {0};
    HKHotCameraThread* convertThread = nullptr;
    std::atomic<bool> sizeWarned {false};
};
