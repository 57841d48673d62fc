#pragma once
// The grab thread of one GigE camera: waits 300 ms, then while its run flag
// is set takes frames from the SDK (at most about 20 a second) into the
// camera's frame buffer.
#include <QThread>

class MindCamera;

class MindCameraThread : public QThread {
    Q_OBJECT
public:
    explicit MindCameraThread(MindCamera* owner) : camera(owner) {}

protected:
    void run() override;

private:
    MindCamera* camera;
};
