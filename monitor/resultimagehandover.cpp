#include "resultimagehandover.h"

#include "main.h"

#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <cstring>
#include <deque>

namespace ResultImageHandover {

namespace {

QSize gSize[kMaxCameras];
// Region number noted with each slot's image when it was put, so that the file
// name belongs to the image and not to whatever the stage holds at write time.
int gSlotIndex[kMaxCameras][kMaxStages][2] = {};
// Verdicts waiting for the writer, oldest first.
std::deque<Pending> gQueue[kMaxCameras][kMaxStages];
int gDropped = 0;

bool validSlot(int camera, int stage, int slot)
{
    return camera >= 0 && camera < kMaxCameras && stage >= 0 && stage < kMaxStages && (slot == 0 || slot == 1);
}

QMutex* mutex()
{
    // Start-up makes the mutex before any camera view; tools and tests that
    // skip the start-up get one here.
    static QMutex fallback;
    return pMutexSaveFail ? pMutexSaveFail : &fallback;
}

void copyInto(unsigned char* buffer, const QImage& image)
{
    const int rowBytes = image.width() * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(buffer + std::size_t(y) * rowBytes, image.constScanLine(y), rowBytes);
}

void copyOut(const unsigned char* buffer, QImage& image)
{
    const int rowBytes = image.width() * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), buffer + std::size_t(y) * rowBytes, rowBytes);
}

int pictureCount(const std::deque<Pending>& queue)
{
    int n = 0;
    for (const Pending& p : queue)
        n += int(p.has(kSlotNG)) + int(p.has(kSlotOK));
    return n;
}

// gisSaveFail follows what waits in the queue. Called with the mutex held.
void syncFlags(int camera, int stage)
{
    bool waits[2] = {false, false};
    for (const Pending& p : gQueue[camera][stage])
        for (int k = 0; k < 2; ++k)
            waits[k] |= p.has(k);
    for (int k = 0; k < 2; ++k)
        gisSaveFail[camera][stage][k] = waits[k];
}

// Empties the queue and flags of a stage. Called with the mutex held.
void clearQueue(int camera, int stage)
{
    gQueue[camera][stage].clear();
    gisSaveFail[camera][stage][kSlotNG] = gisSaveFail[camera][stage][kSlotOK] = false;
}

} // namespace

bool allocate(int camera, int width, int height)
{
    if (camera < 0 || camera >= kMaxCameras || width <= 0 || height <= 0 || qint64(width) * height > (64 << 20))
        return false;
    const std::size_t bytes = std::size_t(width) * height * 4;
    QMutexLocker lock(mutex());
    const bool sameSize = gSize[camera] == QSize(width, height);
    for (int s = 0; s < kMaxStages; ++s) {
        for (int k = 0; k < 2; ++k) {
            if (!sameSize) {
                delete[] gpFailImage[camera][s][k];
                gpFailImage[camera][s][k] = nullptr;
            }
            if (gpFailImage[camera][s][k])
                std::memset(gpFailImage[camera][s][k], 0, bytes);
            gSlotIndex[camera][s][k] = 0;
        }
        clearQueue(camera, s);
        gFailIndex[camera][s] = 0;
    }
    gSize[camera] = QSize(width, height);
    return true;
}

void releaseAll()
{
    QMutexLocker lock(mutex());
    for (int c = 0; c < kMaxCameras; ++c) {
        for (int s = 0; s < kMaxStages; ++s) {
            for (int k = 0; k < 2; ++k) {
                delete[] gpFailImage[c][s][k];
                gpFailImage[c][s][k] = nullptr;
                gSlotIndex[c][s][k] = 0;
            }
            clearQueue(c, s);
            gFailIndex[c][s] = 0;
        }
        gSize[c] = QSize();
    }
}

QSize imageSize(int camera)
{
    if (camera < 0 || camera >= kMaxCameras)
        return {};
    QMutexLocker lock(mutex());
    return gSize[camera];
}

QString folderPath(int camera, int stage, int kind)
{
    const QString rel = QString("%1//camera%2//detect%3//%4")
                            .arg("./alarmimage")
                            .arg(camera + 1)
                            .arg(stage + 1)
                            .arg(kind == kSlotNG ? "NG" : "OK");
    return QDir(rel).absolutePath();
}

bool makeFolders(int camera)
{
    bool ok = true;
    for (int s = 0; s < kMaxStages; ++s)
        for (int k = 0; k < 2; ++k)
            ok &= QDir().mkpath(folderPath(camera, s, k));
    return ok;
}

bool isPending(int camera, int stage, int slot)
{
    if (!validSlot(camera, stage, slot))
        return false;
    QMutexLocker lock(mutex());
    return gisSaveFail[camera][stage][slot];
}

int queuedPictures(int camera, int stage)
{
    if (!validSlot(camera, stage, 0))
        return 0;
    QMutexLocker lock(mutex());
    return pictureCount(gQueue[camera][stage]);
}

int droppedPictures()
{
    QMutexLocker lock(mutex());
    return gDropped;
}

bool put(int camera, int stage, int slot, const QImage& image)
{
    if (!validSlot(camera, stage, slot))
        return false;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QMutexLocker lock(mutex());
    if (gSize[camera].isEmpty() || rgb.size() != gSize[camera])
        return false;
    // The slot's memory is taken by its first picture; the picture fills it.
    if (!gpFailImage[camera][stage][slot])
        gpFailImage[camera][stage][slot] = new unsigned char[std::size_t(rgb.width()) * rgb.height() * 4];
    copyInto(gpFailImage[camera][stage][slot], rgb);
    gSlotIndex[camera][stage][slot] = gFailIndex[camera][stage];
    return true;
}

QImage get(int camera, int stage, int slot)
{
    if (!validSlot(camera, stage, slot))
        return {};
    const QSize size = imageSize(camera);
    if (size.isEmpty())
        return {};
    QImage out(size, QImage::Format_RGB32);
    QMutexLocker lock(mutex());
    if (gSize[camera] != size)
        return {};
    // A slot no picture was put in yet reads as cleared.
    if (!gpFailImage[camera][stage][slot])
        out.fill(0u);
    else
        copyOut(gpFailImage[camera][stage][slot], out);
    return out;
}

void setPending(int camera, int stage, bool ng, bool ok)
{
    if (!validSlot(camera, stage, 0) || (!ng && !ok))
        return;
    const QSize size = imageSize(camera);
    if (size.isEmpty())
        return;
    // The copies are made outside the lock; only the pixels are copied under it.
    Pending entry;
    for (int k = 0; k < 2; ++k)
        if (k == kSlotNG ? ng : ok)
            entry.image[k] = QImage(size, QImage::Format_RGB32);
    int dropped = 0, waiting = 0, total = 0;
    {
        QMutexLocker lock(mutex());
        if (gSize[camera] != size)
            return;
        for (int k = 0; k < 2; ++k) {
            if (!entry.has(k))
                continue;
            if (!gpFailImage[camera][stage][k]) {
                entry.image[k] = QImage();
                continue;
            }
            copyOut(gpFailImage[camera][stage][k], entry.image[k]);
            entry.regionIndex[k] = gSlotIndex[camera][stage][k];
        }
        if (!entry.has(kSlotNG) && !entry.has(kSlotOK))
            return;
        // The OK half of a re-detection pair is filed under its NG half's region.
        if (entry.isPair())
            entry.regionIndex[kSlotOK] = entry.regionIndex[kSlotNG];
        std::deque<Pending>& queue = gQueue[camera][stage];
        queue.push_back(std::move(entry));
        // A full queue gives up its oldest lone OK pictures; NG pictures and
        // pairs always wait for the writer.
        for (auto it = queue.begin(); pictureCount(queue) > kQueueDepth && it != queue.end();) {
            if (it->has(kSlotOK) && !it->has(kSlotNG)) {
                it = queue.erase(it);
                ++dropped;
            } else {
                ++it;
            }
        }
        gDropped += dropped;
        total = gDropped;
        waiting = pictureCount(queue);
        syncFlags(camera, stage);
    }
    if (dropped > 0)
        qWarning().noquote() << QString("result image of camera %1 stage %2: %3 OK picture(s) dropped, the writer is "
                                        "behind (%4 waiting, %5 dropped since start)")
                                    .arg(camera + 1)
                                    .arg(stage + 1)
                                    .arg(dropped)
                                    .arg(waiting)
                                    .arg(total);
}

bool takeNext(int camera, int stage, Pending& out)
{
    if (!validSlot(camera, stage, 0))
        return false;
    QMutexLocker lock(mutex());
    std::deque<Pending>& queue = gQueue[camera][stage];
    if (queue.empty())
        return false;
    out = std::move(queue.front());
    queue.pop_front();
    syncFlags(camera, stage);
    return true;
}

int failIndex(int camera, int stage)
{
    if (!validSlot(camera, stage, 0))
        return 0;
    QMutexLocker lock(mutex());
    return gFailIndex[camera][stage];
}

void noteFailIndex(int camera, int stage, int region, bool force)
{
    if (!validSlot(camera, stage, 0))
        return;
    QMutexLocker lock(mutex());
    if (force || gFailIndex[camera][stage] == 0)
        gFailIndex[camera][stage] = region;
}

void clearFailIndex(int camera, int stage)
{
    noteFailIndex(camera, stage, 0, true);
}

} // namespace ResultImageHandover
