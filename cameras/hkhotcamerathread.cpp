/*
 * Runs the camera's conversion passes, 10 ms apart, while its runFlag holds.
 */
#include "hkhotcamerathread.h"

#include "hkhotcamera.h"

void HKHotCameraThread::run()
{
    msleep(300);
    while (camera->runFlag.load()) {
        camera->convertOnce();
        msleep(10);
    }
}
