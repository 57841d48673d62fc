#pragma once
// One published video slot: a System V segment that holds one I420 frame of
// the screen and the semaphore that its writer and the video program take
// around every access. A plain record, copied by value.
#include <QSharedPointer>

class CNT_Semaphore;

struct VideoShareInfo {
    int cameraId = 0;
    int width = 0;
    int height = 0;
    int size = 0;      // width * height * 3 / 2
    int shmid = -1;    // -1 when the segment could not be made
    int semid = -1;    // -1 when the semaphore could not be made
    void* address = nullptr; // where this process attached the segment; null when not attached
    QSharedPointer<CNT_Semaphore> semaphore;
    int fps = 20;
};
