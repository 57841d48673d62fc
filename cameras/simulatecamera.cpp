#include "simulatecamera.h"

SimulateCamera::SimulateCamera() = default;

SimulateCamera::SimulateCamera(const cameraInfo& info)
    : index(info.index)
    , serial(QString::fromLatin1(info.serialNB, int(qstrnlen(info.serialNB, sizeof info.serialNB))))
{
}

bool SimulateCamera::CameraOpen()
{
    width = 1920;
    height = 1080;
    return true;
}

void SimulateCamera::getImageResolution(int& w, int& h)
{
    w = width;
    h = height;
}

QString SimulateCamera::getIID()
{
    return QStringLiteral("simulateCamera_IID");
}

bool SimulateCamera::getImage(unsigned char*)
{
    const bool had = newFrame;
    newFrame = false;
    return had;
}

QList<cameraInfo> SimulateCamera::FindCameras()
{
    QList<cameraInfo> list;
    for (int i = 0; i < 2; ++i) {
        cameraInfo info;
        info.index = i;
        info.iid = getIID();
        list.append(info);
    }
    return list;
}

CameraInterface* SimulateCamera::CreateNewCamera(cameraInfo info)
{
    return new SimulateCamera(info);
}
