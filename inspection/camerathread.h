#pragma once
// A thread bound to a camera view for per-camera background work. Nothing
// starts one at present; run() returns at once.
#include <QThread>

class CammerWidgetBase;

class CameraThread : public QThread {
    Q_OBJECT
public:
    explicit CameraThread(CammerWidgetBase* view, QObject* parent = nullptr);
    CammerWidgetBase* view() const { return owner; }

protected:
    void run() override;

private:
    CammerWidgetBase* owner;
};
