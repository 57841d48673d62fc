#pragma once
// A camera family of the tests' own ("fakeCamera_IID"): each camera serves the
// frame the test puts into its state, counts what the view asked of it and can
// be disconnected. Register it before the main window is built; its cameras
// come first in cameraList.
#include "camerainterface.h"
#include "main.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <cstring>
#include <functional>
#include <vector>

struct FakeCameraState {
    int width = 64;
    int height = 48;
    std::vector<unsigned char> frame;   // width * height (x 3 in colour)
    bool newFrame = true;               // getImage delivers (and clears it unless always)
    bool always = true;                 // every call delivers a frame
    bool connected = true;
    bool restartWorks = true;
    bool opens = true;
    bool colour = false;
    // takeImage trades buffers with the view, as the GigE driver does, when
    // frame is exactly the size the view asks for; otherwise it copies.
    bool trades = false;
    int frames = 0;                     // frames counted for CheckFPS
    int exposure = -1;                  // last SetExposeTime
    int losses = 0;                     // CameraLost calls
    int externalTrigger = -1;
    qint64 takenMs = -1;                // when the frame was taken (-1: when it is copied)
    int gain = -1;                      // last SetAdjustPlus
    int wdrCalls = 0;                   // SetWDR calls
    QList<bool> onceCalls;              // setOnceExposeTime arguments, in order
    QJsonObject onceAnswer;             // what setOnceExposeTime(false) returns
    // What RestoreDefaultSettings writes into the parameters (nothing when empty).
    std::function<void(WizardPara*, int)> defaults;
    int restores = 0;                   // RestoreDefaultSettings calls
    QStringList streamCalls;            // "speed <n>", "start", "stop", in order
};

class FakeCamera : public CameraInterface {
public:
    static QList<FakeCameraState>& states()
    {
        static QList<FakeCameraState> list;
        return list;
    }
    static FakeCameraState& state(int i) { return states()[i]; }

    // n cameras of width x height, grey frames filled with `fill`.
    static void install(int n, int width = 64, int height = 48, unsigned char fill = 128)
    {
        states().clear();
        cameraList.clear();
        for (int i = 0; i < n; ++i) {
            FakeCameraState s;
            s.width = width;
            s.height = height;
            s.frame.assign(size_t(width) * size_t(height) * 3, fill);
            states() << s;
            cameraInfo info;
            info.index = i;
            info.iid = QStringLiteral("fakeCamera_IID");
            std::snprintf(info.serialNB, sizeof info.serialNB, "FAKE%d", i + 1);
            cameraList << info;
        }
        if (!cameraInterfaceMap.contains(QStringLiteral("fakeCamera_IID")))
            cameraInterfaceMap.insert(QStringLiteral("fakeCamera_IID"), new FakeCamera(-1));
        gUseCameraType = 0; // nothing else is enumerated
    }

    explicit FakeCamera(int camera) : index(camera) {}

    FakeCameraState& s() { return state(index); }

    bool CameraOpen() override { return s().opens; }
    void CameraClose() override {}
    bool CameraStart() override
    {
        s().streamCalls << QStringLiteral("start");
        return true;
    }
    void CameraStop() override { s().streamCalls << QStringLiteral("stop"); }
    void CameraLost() override { ++s().losses; }
    bool CameraRestart() override { return s().connected && s().restartWorks; }
    QJsonObject setOnceExposeTime(bool start) override
    {
        s().onceCalls << start;
        return start ? QJsonObject() : s().onceAnswer;
    }
    void SetExposeTime(int ms) override { s().exposure = ms; }
    void SetAdjustPlus(int g) override { s().gain = g; }
    void SetSharp(int) override {}
    void SetContrast(int) override {}
    void SetGamma(int) override {}
    void SetWB() override {}
    void SetWDR(int) override { ++s().wdrCalls; }
    void setColor(bool colour) override { s().colour = colour; }
    void CameraSetSpeed(int speed) override { s().streamCalls << QStringLiteral("speed %1").arg(speed); }
    void SetParams(QVariant, INTERFACE_SET_PARAMS) override {}
    void GetParams(QVariant, QVariant&, INTERFACE_GET_PARAMS) override {}
    bool CheckFPS(int& fps) override
    {
        fps = s().frames;
        s().frames = 0;
        return fps > 0;
    }
    void CameraChangeTrig(bool external) override { s().externalTrigger = external; }
    void getImageResolution(int& w, int& h) override
    {
        w = s().width;
        h = s().height;
    }
    QString getIID() override { return QStringLiteral("fakeCamera_IID"); }
    qint64 frameTakenMs() override { return s().takenMs; }
    bool getImage(unsigned char* dst) override
    {
        FakeCameraState& st = s();
        if (!st.connected || !(st.newFrame || st.always))
            return false;
        st.newFrame = false;
        ++st.frames;
        std::memcpy(dst, st.frame.data(), size_t(st.width) * size_t(st.height) * (st.colour ? 3 : 1));
        return true;
    }
    bool takeImage(std::vector<unsigned char>& dst) override
    {
        FakeCameraState& st = s();
        if (!st.trades || dst.size() != st.frame.size())
            return CameraInterface::takeImage(dst);
        if (!st.connected || !(st.newFrame || st.always))
            return false;
        st.newFrame = false;
        ++st.frames;
        dst.swap(st.frame);
        return true;
    }
    void RestoreDefaultSettings(WizardPara* p, int c) override
    {
        ++s().restores;
        if (s().defaults)
            s().defaults(p, c);
    }
    QList<cameraInfo> FindCameras() override { return {}; }
    int findCamerasCount(bool) override { return states().size(); }
    CameraInterface* CreateNewCamera(cameraInfo info) override { return new FakeCamera(info.index); }
    bool isHotCamera() override { return false; }
    bool isCameraConnect() override { return s().connected; }

private:
    int index;
};
