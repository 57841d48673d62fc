#include "resultimagehandover.h"

#include "main.h"

#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <deque>

namespace ResultImageHandover {

namespace {

QSize gSize[kMaxCameras];
// The picture of the current verdict in each slot (null before the first,
// and again once the writer has taken it). Pictures are shared, not copied,
// between the slot, the queue and the writer: a caption drawn on a slot's
// picture after it was queued detaches it, so a queued picture never
// changes.
QImage gSlot[kMaxCameras][kMaxStages][2];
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
    QMutexLocker lock(mutex());
    for (int s = 0; s < kMaxStages; ++s) {
        for (int k = 0; k < 2; ++k) {
            gSlot[camera][s][k] = QImage();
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
                gSlot[c][s][k] = QImage();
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

bool anyQueueFull()
{
    QMutexLocker lock(mutex());
    for (const auto& stages : gQueue)
        for (const auto& queue : stages)
            if (pictureCount(queue) >= kQueueDepth)
                return true;
    return false;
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
    return put(camera, stage, slot, image, failIndex(camera, stage));
}

bool put(int camera, int stage, int slot, const QImage& image, int regionIndex)
{
    if (!validSlot(camera, stage, slot))
        return false;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QMutexLocker lock(mutex());
    if (gSize[camera].isEmpty() || rgb.size() != gSize[camera])
        return false;
    gSlot[camera][stage][slot] = rgb;
    gSlotIndex[camera][stage][slot] = regionIndex;
    return true;
}

bool holds(int camera, int stage, int slot)
{
    if (!validSlot(camera, stage, slot))
        return false;
    QMutexLocker lock(mutex());
    return !gSlot[camera][stage][slot].isNull();
}

QImage get(int camera, int stage, int slot)
{
    if (!validSlot(camera, stage, slot))
        return {};
    QMutexLocker lock(mutex());
    const QSize size = gSize[camera];
    if (size.isEmpty())
        return {};
    if (!gSlot[camera][stage][slot].isNull())
        return gSlot[camera][stage][slot];
    // A slot no picture was put in yet reads as cleared.
    QImage cleared(size, QImage::Format_RGB32);
    cleared.fill(0u);
    return cleared;
}

QImage take(int camera, int stage, int slot, int* regionIndex)
{
    if (!validSlot(camera, stage, slot))
        return {};
    QMutexLocker lock(mutex());
    if (regionIndex)
        *regionIndex = gSlotIndex[camera][stage][slot];
    return std::move(gSlot[camera][stage][slot]);
}

void setPending(int camera, int stage, bool ng, bool ok)
{
    if (!validSlot(camera, stage, 0) || (!ng && !ok))
        return;
    Pending entry;
    int dropped = 0, waiting = 0, total = 0;
    {
        QMutexLocker lock(mutex());
        if (gSize[camera].isEmpty())
            return;
        for (int k = 0; k < 2; ++k) {
            if (!(k == kSlotNG ? ng : ok))
                continue;
            entry.image[k] = gSlot[camera][stage][k];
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
    // The writer holds the picture now; a slot still holding the very same
    // one (nothing drawn on it since) lets it go, so that its memory goes
    // once written rather than waiting, a frame's size per slot, for the
    // slot's next verdict.
    for (int k = 0; k < 2; ++k) {
        QImage& slot = gSlot[camera][stage][k];
        if (out.has(k) && !slot.isNull() && slot.cacheKey() == out.image[k].cacheKey())
            slot = QImage();
    }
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
