#pragma once
// The conversion thread of one thermal camera: waits 300 ms, then every 10 ms
// turns a newly decoded YV12 frame into the camera's frame buffer.
#include <QThread>

class HKHotCamera;

class HKHotCameraThread : public QThread {
    Q_OBJECT
public:
    explicit HKHotCameraThread(HKHotCamera* owner) : camera(owner) {}

protected:
    void run() override;

private:
    HKHotCamera* camera;
};
