/*
 * Keeps the view it was made for; run() does nothing.
 */
#include "camerathread.h"

CameraThread::CameraThread(CammerWidgetBase* view, QObject* parent) : QThread(parent), owner(view)
{
}

void CameraThread::run()
{
}
