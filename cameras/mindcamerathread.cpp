/*
 * Polls grabOnce every 50 ms after a 300 ms start delay; clearing runFlag ends the loop within one
 * pass.
 */
#include "mindcamerathread.h"

#include "mindcamera.h"

void MindCameraThread::run()
{
    msleep(300);
    while (camera->runFlag.load()) {
        if (!camera->grabOnce()) {
            msleep(50);
            continue;
        }
        msleep(50);
    }
}
