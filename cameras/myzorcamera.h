#pragma once
// The camera family "zorCamera_IID", the maker's network smart camera, as the
// registry sees it until the smart camera client exists: an honest "no smart
// camera answered". The client replaces this with the real adapter under the
// same name.
#include "camerainterface.h"

class MyZorCamera : public CameraInterface {
    Q_OBJECT
public:
    // A prototype: no device, no lock, no buffer.
    MyZorCamera() = default;
    ~MyZorCamera() override = default;

    bool CameraOpen() override { return false; }
    void CameraClose() override {}
    bool CameraStart() override { return false; }
    void CameraStop() override {}
    void CameraLost() override {}
    bool CameraRestart() override { return false; }
    QJsonObject setOnceExposeTime(bool) override { return QJsonObject(); }
    void SetExposeTime(int) override {}
    void SetAdjustPlus(int) override {}
    void SetSharp(int) override {}
    void SetContrast(int) override {}
    void SetGamma(int) override {}
    void SetWB() override {}
    void SetWDR(int) override {}
    void setColor(bool) override {}
    void CameraSetSpeed(int) override {}
    void SetParams(QVariant, INTERFACE_SET_PARAMS) override {}
    void GetParams(QVariant, QVariant&, INTERFACE_GET_PARAMS) override {}
    bool CheckFPS(int& fps) override
    {
        fps = 0;
        return false;
    }
    void CameraChangeTrig(bool) override {}
    void getImageResolution(int& w, int& h) override
    {
        w = 0;
        h = 0;
    }
    QString getIID() override { return QStringLiteral("zorCamera_IID"); }
    bool getImage(unsigned char*) override { return false; }
    void RestoreDefaultSettings(WizardPara*, int) override {}
    // No smart camera client yet: none answers.
    QList<cameraInfo> FindCameras() override { return {}; }
    int findCamerasCount(bool) override { return 0; }
    CameraInterface* CreateNewCamera(cameraInfo) override { return new MyZorCamera; }
    bool isHotCamera() override { return false; }
    bool isCameraConnect() override { return false; }
};
