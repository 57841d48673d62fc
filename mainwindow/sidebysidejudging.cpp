#include "sidebysidejudging.h"

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <memory>

SideBySideJudging::SideBySideJudging(QObject* parent, int workers)
    : owner(parent), pool(new QThreadPool(parent)), judged(new Slot[kCameras])
{
    pool->setMaxThreadCount(qBound(1, workers, kCameras));
}

SideBySideJudging::~SideBySideJudging()
{
    abandon();
    // A worker may still be telling its batch's end to the owner.
    pool->waitForDone();
}

void SideBySideJudging::start(int stage, const QList<Job>& jobs, std::function<void()> next)
{
    Q_ASSERT(!pending);
    clear();
    batchStage = stage;
    run(jobs, std::move(next));
}

void SideBySideJudging::extend(const QList<Job>& jobs, std::function<void()> next)
{
    Q_ASSERT(!pending);
    run(jobs, std::move(next));
}

void SideBySideJudging::run(const QList<Job>& jobs, std::function<void()> next)
{
    pending = true;
    then = std::move(next);
    started = 0;
    const quint64 batch = ++batchNo;
    QList<std::pair<Slot*, Job>> runs;
    for (const Job& job : jobs) {
        if (job.camera < 0 || job.camera >= kCameras)
            continue;
        Slot& slot = judged[job.camera];
        slot.ready = false;
        slot.effects.clear();
        slot.stage = batchStage;
        slot.serial = job.serial;
        slot.running = true;
        runs.append({&slot, job});
    }
    started = runs.size();
    if (runs.isEmpty()) {
        QMetaObject::invokeMethod(owner, [this, batch] { ended(batch); }, Qt::QueuedConnection);
        return;
    }
    // Each worker tells its end by the semaphore. Waiting on a task's future
    // instead would run a task not begun yet on the waiting thread. The
    // batch's end is told by the last worker to let go, after every one has:
    // told before, the owner's thread would wait there for a worker that
    // had judged but not let go yet, and on a busy machine such a worker
    // may wait long for a core.
    const auto left = std::make_shared<std::atomic<int>>(started);
    for (const auto& run : runs) {
        Slot* slot = run.first;
        const Job job = run.second;
        pool->start([this, slot, job, batch, left] {
            if (beforeJudging)
                beforeJudging(job.camera);
            {
                EngineEffects::Collect collect(slot->effects);
                job.judge();
            }
            QObject* const tell = owner;
            // Nothing of this object is touched after the release (a settle
            // may go on at once and begin another batch) but through the
            // batch's own count; the destructor waits for the pool.
            endings.release();
            if (--*left == 0)
                QMetaObject::invokeMethod(tell, [this, batch] { ended(batch); }, Qt::QueuedConnection);
        });
    }
}

bool SideBySideJudging::judging(int camera) const
{
    return pending && camera >= 0 && camera < kCameras && judged[camera].running;
}

void SideBySideJudging::waitWorkers()
{
    endings.acquire(started);
    started = 0;
    for (int c = 0; c < kCameras; ++c) {
        Slot& slot = judged[c];
        if (slot.running) {
            slot.running = false;
            slot.ready = true;
        }
    }
}

void SideBySideJudging::ended(quint64 batch)
{
    if (batch == batchNo && pending)
        finish();
}

void SideBySideJudging::settle()
{
    const bool outer = insideSettle;
    insideSettle = true;
    finish();
    insideSettle = outer;
}

void SideBySideJudging::finish()
{
    if (!pending)
        return;
    waitWorkers();
    pending = false;
    // The end may start the next batch, or extend this one.
    std::function<void()> next = std::move(then);
    then = nullptr;
    if (next)
        next();
}

void SideBySideJudging::abandon()
{
    then = nullptr;
    settle();
    clear();
}

EngineEffects* SideBySideJudging::take(int camera, int stage, quint64 serial)
{
    if (camera < 0 || camera >= kCameras)
        return nullptr;
    Slot& slot = judged[camera];
    if (!slot.ready || slot.stage != stage || slot.serial != serial)
        return nullptr;
    slot.ready = false;
    return &slot.effects;
}

void SideBySideJudging::clear()
{
    for (int c = 0; c < kCameras; ++c) {
        if (judged[c].running)
            continue;
        judged[c].ready = false;
        judged[c].effects.clear();
    }
}
