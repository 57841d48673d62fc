#include "savefialimagethread.h"

#include "network.h"
#include "resultimagehandover.h"
#include "safesave.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <algorithm>

SaveFialImageThread* gpSaveFialImageThread = nullptr;

namespace RIH = ResultImageHandover;

SaveFialImageThread::SaveFialImageThread() : QThread(nullptr)
{
}

SaveFialImageThread::~SaveFialImageThread()
{
    stop();
    wait();
}

bool SaveFialImageThread::pacesNow() const
{
    // A backlog is written at once, so that the queues shrink again: any
    // full queue, not only the stage in hand, since the writer takes the
    // stages one after another and a queue of lone OK pictures never grows
    // beyond its depth (its next verdict drops the oldest instead).
    return paced && !RIH::anyQueueFull();
}

void SaveFialImageThread::pause(int ms)
{
    if (!pacesNow())
        return;
    // Short steps, so that a requested stop is seen quickly.
    for (int left = ms; left > 0 && !isInterruptionRequested(); left -= 50)
        QThread::msleep(qMin(left, 50));
}

int SaveFialImageThread::prune(const QString& folder, int limit, const QString& written)
{
    if (limit < 1)
        return 0;
    QFileInfoList files = QDir(folder).entryInfoList(QStringList{"*.jpg"}, QDir::Files, QDir::Time);
    // The new picture stays whatever its time says (a clock set back).
    const QString keep = written.isEmpty() ? QString() : QFileInfo(written).absoluteFilePath();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const QFileInfo& f) { return f.absoluteFilePath() == keep; }),
                files.end());
    int removed = 0;
    for (int i = limit - 1; i < files.size(); ++i) {
        if (QFile::remove(files[i].absoluteFilePath()))
            ++removed;
        else
            qWarning().noquote() << "result image could not be removed:" << files[i].absoluteFilePath();
    }
    return removed;
}

QString SaveFialImageThread::imagePath(const QString& folder, int regionIndex, const QDateTime& when)
{
    QString name = when.toString("yyyy-MM-dd_hh.mm.ss");
    if (regionIndex > 0)
        name = QString("%1_%2").arg(regionIndex).arg(name);
    QString path = QString("%1/%2.jpg").arg(folder, name);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QString("%1/%2_%3.jpg").arg(folder, name).arg(n);
    return path;
}

bool SaveFialImageThread::writeOne(int camera, int stage, int slot, bool pair, const QImage& image, int regionIndex)
{
    const bool ng = slot == RIH::kSlotNG || pair;
    const QString folder = RIH::folderPath(camera, stage, ng ? RIH::kSlotNG : RIH::kSlotOK);
    const int limit = ng ? gPicNumNG : gPicNumOK;
    if (limit < 1) {
        qInfo().noquote() << QString("result image of camera %1 stage %2 not kept: its folder keeps no pictures")
                                 .arg(camera + 1)
                                 .arg(stage + 1);
        return false;
    }
    QDir().mkpath(folder);
    const QString path = imagePath(folder, regionIndex, QDateTime::currentDateTime());
    QString why;
    if (!SafeSave::writeImage(path, image, "JPG", &why)) {
        qWarning().noquote() << "result image could not be written:" << path << ":" << why;
        return false;
    }
    prune(folder, limit, path);
    // The NG half of a re-detection pair is not reported; its OK half is.
    if (slot == RIH::kSlotNG && pair)
        return true;
    const bool reportedOK = slot == RIH::kSlotOK;
    QJsonObject info;
    info["camera"] = camera;
    info["detect"] = stage;
    info["result"] = reportedOK ? 1 : 0;
    QAM_NETMN::getInstance()->sndAlarmPicture(info, path);
    return true;
}

int SaveFialImageThread::scanOnce()
{
    int written = 0;
    const int cameras = qBound(0, numCamera, kMaxCameras);
    const int stages = qBound(0, gDNum, kMaxStages);
    for (int i = 0; i < cameras; ++i) {
        for (int j = 0; j < stages; ++j) {
            bool anyNG = false;
            RIH::Pending verdict;
            while (!isInterruptionRequested() && RIH::takeNext(i, j, verdict)) {
                const bool pair = verdict.isPair();
                anyNG |= verdict.has(RIH::kSlotNG);
                for (int k = 0; k < 2; ++k) {
                    if (!verdict.has(k))
                        continue;
                    qInfo("**********************SaveFialImageThread start****************************");
                    if (writeOne(i, j, k, pair, verdict.image[k], verdict.regionIndex[k]))
                        ++written;
                    // Written or not, the picture is done with: its memory
                    // goes back now rather than after the pause.
                    verdict.image[k] = QImage();
                    pause(k == RIH::kSlotNG && pair ? 1000 : 200);
                    qInfo("**********************SaveFialImageThread end****************************");
                }
            }
            if (anyNG)
                RIH::clearFailIndex(i, j);
        }
    }
    return written;
}

void SaveFialImageThread::run()
{
    while (!isInterruptionRequested()) {
        scanOnce();
        for (int left = 100; left > 0 && !isInterruptionRequested(); left -= 50)
            QThread::msleep(50);
    }
}
