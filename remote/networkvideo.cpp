// The monitoring client's side of the video hand-off: the shared segment and
// semaphore, the copier and the offer.
#include "network.h"

#include "cntsemaphore.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "process.h"
#include "videothread.h"

#include <QDebug>
#include <QJsonArray>
#include <QWidget>

#include <cerrno>
#include <sys/ipc.h>
#include <sys/shm.h>

QString QAM_NETMN::videoKeyPath = QStringLiteral("/tmp");

namespace {

key_t slotKey(const char* prefix, int cameraId)
{
    // ftok keeps only the low 8 bits of the number: 1000 gives 0xE8.
    const int n = (QString::fromLatin1(prefix) + QString::number(cameraId)).toInt();
    return ftok(QAM_NETMN::videoKeyPath.toLocal8Bit().constData(), n);
}

// A segment of exactly this size under the key, mode 0660; one of another
// size left by an earlier screen is replaced.
int makeSegment(key_t key, int size)
{
    int id = shmget(key, static_cast<size_t>(size), IPC_CREAT | 0660);
    if (id < 0 && errno == EINVAL) {
        const int old = shmget(key, 0, 0);
        if (old >= 0)
            shmctl(old, IPC_RMID, nullptr);
        id = shmget(key, static_cast<size_t>(size), IPC_CREAT | 0660);
    }
    if (id < 0)
        return id;
    shmid_ds ds{};
    if (shmctl(id, IPC_STAT, &ds) == 0 && (ds.shm_perm.mode & 0777) != 0660) {
        ds.shm_perm.mode = 0660;
        shmctl(id, IPC_SET, &ds);
    }
    return id;
}

void detachAll(QMap<int, VideoShareInfo>& shares)
{
    for (VideoShareInfo& s : shares) {
        if (s.address)
            shmdt(s.address);
        s.address = nullptr;
    }
}

} // namespace

void QAM_NETMN::createVideoShare(int cam, int width, int height)
{
    // The copier writes through the old attachments: it ends before they go.
    startVideo(false);
    detachAll(__VideoShareMap);
    __VideoShareMap.clear();
    VideoShareInfo s;
    s.cameraId = cam;
    // I420 halves both sides: an odd side loses its last row or column.
    s.width = width & ~1;
    s.height = height & ~1;
    s.size = s.width * s.height * 3 / 2;
    s.shmid = s.size > 0 ? makeSegment(slotKey("100", cam), s.size) : -1;
    if (s.shmid >= 0) {
        void* at = shmat(s.shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1))
            qWarning().noquote() << "video: the segment" << s.shmid << "could not be attached";
        else
            s.address = at;
    } else {
        qWarning().noquote() << "video: no segment of" << s.size << "bytes could be made";
    }
    s.semaphore = QSharedPointer<CNT_Semaphore>::create(slotKey("200", cam));
    s.semid = s.semaphore->create_sem(1);
    __VideoShareMap.insert(cam, s);
}

void QAM_NETMN::destoryVideoShare()
{
    startVideo(false);
    for (const VideoShareInfo& s : qAsConst(__VideoShareMap)) {
        PanelProcess::run(QStringLiteral("ipcrm"), {QStringLiteral("-m"), QString::number(s.shmid)}, 3000);
        PanelProcess::run(QStringLiteral("ipcrm"), {QStringLiteral("-s"), QString::number(s.semid)}, 3000);
    }
    detachAll(__VideoShareMap);
    __VideoShareMap.clear();
}

void QAM_NETMN::startVideo(bool on)
{
    if (__VideoThread) {
        __VideoThread->idestory();
        qInfo().noquote() << "qambug:" << "__VideoThread whill be clear!";
        __VideoThread.reset();
    }
    if (!on)
        return;
    auto wanted = [this] { return m_linkState.load() >= 1 && __NeedVideo.load(); };
    auto grab = [] { return gpWin ? gpWin->grab().toImage() : QImage(); };
    __VideoThread.reset(new VideoThread(__VideoShareMap, wanted, grab));
}

void QAM_NETMN::sndVideoMeminfo()
{
    QJsonArray shares;
    for (const VideoShareInfo& s : qAsConst(__VideoShareMap))
        shares.append(QJsonObject{{"shmid", s.shmid},
                                 {"semid", s.semid},
                                 {"cameraid", s.cameraId},
                                 {"size", s.size},
                                 {"width", s.width},
                                 {"height", s.height},
                                 {"fps", s.fps}});
    post(QStringLiteral("/inline/bymain/offervideomem"), QJsonObject{{"memoryinfo", shares}}, false);
}
