#pragma once
// The camera family "simulateCamera_IID": stands in for the real cameras when
// none of them opens, so that the views, the region editor and the settings
// work without hardware. It opens, starts and always reports itself present,
// but never delivers a frame; every setting is accepted and ignored.
#include "camerainterface.h"

class SimulateCamera : public CameraInterface {
    Q_OBJECT
public:
    SimulateCamera();
    explicit SimulateCamera(const cameraInfo& info);
    ~SimulateCamera() override = default;

    bool CameraOpen() override;
    void CameraClose() override {}
    bool CameraStart() override { return true; }
    void CameraStop() override {}
    void CameraLost() override {}
    bool CameraRestart() override { return true; }
    QJsonObject setOnceExposeTime(bool) override { return QJsonObject(); }
    void SetExposeTime(int) override {}
    void SetAdjustPlus(int) override {}
    void SetSharp(int) override {}
    void SetContrast(int) override {}
    void SetGamma(int) override {}
    void SetWB() override {}
    void SetWDR(int) override {}
    void setColor(bool colour) override { isColor = colour; }
    void CameraSetSpeed(int) override {}
    void SetParams(QVariant, INTERFACE_SET_PARAMS) override {}
    void GetParams(QVariant, QVariant&, INTERFACE_GET_PARAMS) override {}
    bool CheckFPS(int&) override { return true; }
    void CameraChangeTrig(bool) override {}
    void getImageResolution(int& w, int& h) override;
    QString getIID() override;
    bool getImage(unsigned char* dst) override;
    void RestoreDefaultSettings(WizardPara*, int) override {}
    QList<cameraInfo> FindCameras() override;
    int findCamerasCount(bool) override { return 2; }
    CameraInterface* CreateNewCamera(cameraInfo info) override;
    bool isHotCamera() override { return false; }
    bool isCameraConnect() override { return true; }

    bool colour() const { return isColor; }
    int cameraIndex() const { return index; }
    QString serialNumber() const { return serial; }

private:
    int width = 1920;
    int height = 1080;
    bool isColor = false;
    bool newFrame = false; // never set: no frame ever arrives
    int index = 0;
    QString serial;
};
