#pragma once
// What the drivers of real cameras share: a thread of the camera's own leaves
// the newest frame in a frame buffer under the camera's lock, and the GUI
// thread takes it with takeImage (or copies it out with getImage) and counts
// the frames with CheckFPS.
// A family's prototype has no lock and never has a frame.
#include "camerainterface.h"

#include <QMutex>
#include <atomic>
#include <vector>

class BufferedCamera : public CameraInterface {
    Q_OBJECT
public:
    ~BufferedCamera() override;

    bool getImage(unsigned char* dst) override;
    // Trades frameBuffer with frame when both are a frame's size: the GUI
    // thread takes a new frame without copying it, and the camera's thread
    // writes the next one into the buffer it gave back. A buffer of any other
    // size gets nothing.
    bool takeImage(std::vector<unsigned char>& frame) override;
    qint64 frameTakenMs() override { return handedTakenMs; }
    bool CheckFPS(int& fps) override;
    void getImageResolution(int& w, int& h) override;
    void setColor(bool colour) override { isColor = colour; }

protected:
    // A prototype: no lock.
    BufferedCamera(int frameWidth, int frameHeight);
    // A camera of the enumeration: its index and serial number, and a lock of its own.
    BufferedCamera(const cameraInfo& info, int frameWidth, int frameHeight);

    // The pixel count and frame bytes for the current size and colour choice.
    void sizeFrames();
    // Starts the camera's thread, or lets it run on. One stopped a moment ago
    // ends its last pass first.
    void startThread(QThread* thread);
    // Waits for the camera's thread to end, and deletes it.
    template <typename Thread>
    static void endThread(Thread*& thread)
    {
        if (!thread)
            return;
        thread->wait();
        delete thread;
        thread = nullptr;
    }

    int width, height;
    int pixelCount;
    int frameBytes;
    bool isColor = false;
    int index = 0;
    QString serialNumber;
    QMutex* lock = nullptr;
    std::vector<unsigned char> frameBuffer; // newest complete frame, under the lock
    bool newFrame = false;                  // under the lock
    qint64 frameTakenAt = -1;               // frameClockMs() when it came from the camera, under the lock
    std::atomic<int> frameCounter {0};
    int counterAtLastCheck = 0;
    int framesInLastInterval = 0;
    std::atomic<bool> runFlag {false}; // the camera's thread runs while set

private:
    qint64 handedTakenMs = -1; // frameTakenAt of the frame handed out last
};
