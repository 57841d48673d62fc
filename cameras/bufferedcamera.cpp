/*
 * Implements the frame hand-over shared by buffered camera drivers. The camera's thread leaves
 * frames in frameBuffer, sets newFrame and counts them in frameCounter. getImage or takeImage then
 * hands each frame out once under the lock, clearing newFrame and recording its capture time for
 * frameTakenMs. Both constructors size frames as grey; sizeFrames reapplies the colour choice.
 */
#include "bufferedcamera.h"

#include "conversions.h"

#include <QMutexLocker>
#include <QThread>
#include <cstring>

BufferedCamera::BufferedCamera(int frameWidth, int frameHeight)
    : width(frameWidth)
    , height(frameHeight)
    , pixelCount(frameWidth * frameHeight)
    , frameBytes(frameWidth * frameHeight)
{
}

BufferedCamera::BufferedCamera(const cameraInfo& info, int frameWidth, int frameHeight)
    : width(frameWidth)
    , height(frameHeight)
    , pixelCount(frameWidth * frameHeight)
    , frameBytes(frameWidth * frameHeight)
    , index(info.index)
    , serialNumber(QString::fromLatin1(info.serialNB, int(qstrnlen(info.serialNB, sizeof info.serialNB))))
    , lock(new QMutex)
{
}

BufferedCamera::~BufferedCamera()
{
    delete lock;
}

void BufferedCamera::sizeFrames()
{
    pixelCount = width * height;
    frameBytes = isColor ? pixelCount * kColourPixelBytes : pixelCount;
}

void BufferedCamera::startThread(QThread* thread)
{
    // A thread still running with runFlag cleared is finishing its last pass; waiting for it lets
    // the start below launch it afresh rather than leaving it to exit.
    if (thread->isRunning() && !runFlag)
        thread->wait();
    runFlag = true;
    if (!thread->isRunning())
        thread->start();
}

bool BufferedCamera::getImage(unsigned char* dst)
{
    if (!lock || !dst)
        return false;
    QMutexLocker g(lock);
    if (!newFrame)
        return false;
    std::memcpy(dst, frameBuffer.data(), size_t(frameBytes));
    newFrame = false;
    handedTakenMs = frameTakenAt;
    return true;
}

bool BufferedCamera::takeImage(std::vector<unsigned char>& frame)
{
    if (!lock)
        return false;
    QMutexLocker g(lock);
    // A frame of another size than the caller's buffer (the camera came
    // back with another resolution or pixel format) is not handed out: copied
    // in part, it would pass for a whole new picture of the mould.
    if (!newFrame || frame.size() != size_t(frameBytes))
        return false;
    // The buffers are swapped only when the internal buffer is already frame-sized; otherwise the
    // frame is copied and both buffers keep their sizes.
    if (frameBuffer.size() == size_t(frameBytes))
        frame.swap(frameBuffer);
    else
        std::memcpy(frame.data(), frameBuffer.data(), size_t(frameBytes));
    newFrame = false;
    handedTakenMs = frameTakenAt;
    return true;
}

bool BufferedCamera::CheckFPS(int& fps)
{
    const int now = frameCounter.load();
    // For example, a counter of 175 now and 150 at the last call gives 25 frames, which is the
    // frame rate when the view calls this once a second.
    framesInLastInterval = now - counterAtLastCheck;
    counterAtLastCheck = now;
    fps = framesInLastInterval;
    return framesInLastInterval != 0;
}

void BufferedCamera::getImageResolution(int& w, int& h)
{
    w = width;
    h = height;
}
