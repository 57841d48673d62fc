#include "resultimagehandover.h"

#include "main.h"

#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <cstring>

namespace ResultImageHandover {

namespace {

QSize gSize[kMaxCameras];
// Region number noted with each slot's image when it was put, so that the file
// name belongs to the image and not to whatever the stage holds at write time.
int gSlotIndex[kMaxCameras][kMaxStages][2] = {};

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
            if (!sameSize || !gpFailImage[camera][s][k]) {
                delete[] gpFailImage[camera][s][k];
                gpFailImage[camera][s][k] = new unsigned char[bytes];
            }
            std::memset(gpFailImage[camera][s][k], 0, bytes);
            gisSaveFail[camera][s][k] = false;
            gSlotIndex[camera][s][k] = 0;
        }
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
                gisSaveFail[c][s][k] = false;
                gSlotIndex[c][s][k] = 0;
            }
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

bool put(int camera, int stage, int slot, const QImage& image)
{
    if (!validSlot(camera, stage, slot))
        return false;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QMutexLocker lock(mutex());
    if (!gpFailImage[camera][stage][slot] || rgb.size() != gSize[camera])
        return false;
    if (gisSaveFail[camera][stage][slot]) {
        lock.unlock();
        qWarning().noquote() << QString("result image of camera %1 stage %2 (%3) is still waiting to be written; "
                                        "the newer one is not kept")
                                    .arg(camera + 1)
                                    .arg(stage + 1)
                                    .arg(slot == kSlotNG ? "NG" : "OK");
        return false;
    }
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
    if (!gpFailImage[camera][stage][slot])
        return {};
    copyOut(gpFailImage[camera][stage][slot], out);
    return out;
}

void setPending(int camera, int stage, bool ng, bool ok)
{
    if (!validSlot(camera, stage, 0))
        return;
    QMutexLocker lock(mutex());
    if (ng && gpFailImage[camera][stage][kSlotNG])
        gisSaveFail[camera][stage][kSlotNG] = true;
    if (ok && gpFailImage[camera][stage][kSlotOK])
        gisSaveFail[camera][stage][kSlotOK] = true;
}

bool take(int camera, int stage, int slot, QImage& out, int* regionIndex)
{
    if (!validSlot(camera, stage, slot))
        return false;
    QMutexLocker lock(mutex());
    if (!gisSaveFail[camera][stage][slot])
        return false;
    gisSaveFail[camera][stage][slot] = false;
    if (!gpFailImage[camera][stage][slot])
        return false;
    if (out.size() != gSize[camera] || out.format() != QImage::Format_RGB32)
        out = QImage(gSize[camera], QImage::Format_RGB32);
    copyOut(gpFailImage[camera][stage][slot], out);
    if (regionIndex)
        *regionIndex = gSlotIndex[camera][stage][slot];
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
