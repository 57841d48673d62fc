#include "savefialimagethread.h"

#include "cammerwidget.h"
#include "main.h"
#include "mojuwizard.h"
#include "network.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QMutexLocker>
#include <cstring>

SaveFialImageThread* gpSaveFialImageThread = nullptr;

namespace {

// Keeps limit - 1 files of the folder (the newest) before a new one is written.
void prune(const QDir& folder, int limit)
{
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Time);
    if (limit < 1 || files.size() < limit)
        return;
    for (int i = limit - 1; i < files.size(); ++i)
        QFile::remove(files[i].absoluteFilePath());
}

} // namespace

SaveFialImageThread::SaveFialImageThread() = default;

SaveFialImageThread::~SaveFialImageThread()
{
    stop();
    wait();
}

void SaveFialImageThread::stop()
{
    stopping = true;
}

void SaveFialImageThread::pause(int ms)
{
    for (int waited = 0; waited < ms && !stopping; waited += 20)
        QThread::msleep(20);
}

void SaveFialImageThread::run()
{
    while (!stopping) {
        scanOnce();
        pause(100);
    }
}

int SaveFialImageThread::scanOnce()
{
    auto* win = static_cast<MoJuWizard*>(gpWin);
    if (!win)
        return 0;
    int written = 0;
    for (int i = 0; i < numCamera && !stopping; ++i) {
        const CammerWidget* view = win->cammerWidget[i];
        if (!view)
            continue;
        const int w = view->imageWidth, h = view->imageHeight;
        QImage image(w, h, QImage::Format_RGB32);
        for (int j = 0; j < gDNum && !stopping; ++j) {
            bool ng, ok;
            int index;
            {
                QMutexLocker lock(pMutexSaveFail);
                ng = gisSaveFail[i][j][0];
                ok = gisSaveFail[i][j][1];
                index = gFailIndex[i][j];
            }
            const bool pair = ng && ok;
            for (int k = 0; k < 2; ++k) {
                {
                    QMutexLocker lock(pMutexSaveFail);
                    if (!gisSaveFail[i][j][k] || !gpFailImage[i][j][k])
                        continue;
                    std::memcpy(image.bits(), gpFailImage[i][j][k], size_t(w) * size_t(h) * 4);
                    gisSaveFail[i][j][k] = false;
                }
                qInfo("**********************SaveFialImageThread start****************************");
                const bool isNG = k == 0 || ng;
                if (isNG)
                    ++gFailNum[i];
                ++gAllNum[i];
                const QDir& folder = win->resultDir[i][j][isNG ? 0 : 1];
                prune(folder, isNG ? gPicNumNG : gPicNumOK);
                const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
                const QString name = index > 0 ? QStringLiteral("%1_%2").arg(index).arg(time) : time;
                const QString path = QStringLiteral("%1/%2.jpg").arg(folder.absolutePath(), name);
                if (!image.save(path, "JPG"))
                    qWarning().noquote() << "cannot write the result image" << path;
                ++written;
                if (!(k == 0 && pair))
                    QAM_NETMN::getInstance()->sndAlarmPicture(
                        QJsonObject{{"camera", i}, {"detect", j}, {"result", (k == 1) ? 1 : 0}}, path);
                pause(k == 0 && pair ? 1000 : 200);
                qInfo("**********************SaveFialImageThread end****************************");
            }
            if (ng) {
                QMutexLocker lock(pMutexSaveFail);
                gFailIndex[i][j] = 0;
            }
        }
    }
    return written;
}
