#pragma once
// The cameras of a stage judged side by side, each on a worker thread of its
// own, while the thread that started them goes on (painting, touches, the
// IO's timers). When the last worker ends, the batch's end runs on the
// owner's thread, where the judgements are taken camera by camera in the
// order the serial cycle has, each with the effects (records, reports) its
// worker kept.
//
// One batch at a time: while one is under way (busy), the caller does not
// start another and does not touch what the workers read. A command that
// needs the judged views settles the batch first: it waits for the workers
// and runs the batch's end at once, as if it had come before the command.
//
// All members but the workers' own part run on the owner's thread.
#include "engineeffects.h"

#include <QList>
#include <QSemaphore>
#include <functional>
#include <memory>

class QObject;
class QThreadPool;

class SideBySideJudging {
public:
    struct Job {
        int camera = -1;
        quint64 serial = 0;          // the frame the job judges
        std::function<void()> judge; // runs on a worker
    };

    // `owner` gets the batches' ends on its thread and is the parent of the
    // worker pool (a pool its owner's shutdown waits for). `workers`: at
    // most that many judgements at once.
    SideBySideJudging(QObject* owner, int workers);
    ~SideBySideJudging();
    SideBySideJudging(const SideBySideJudging&) = delete;
    SideBySideJudging& operator=(const SideBySideJudging&) = delete;

    static constexpr int kCameras = 8;

    // Judges every job on a worker for `stage`; `then` runs on the owner's
    // thread once the last one ended (or when the batch is settled). Not
    // while busy.
    void start(int stage, const QList<Job>& jobs, std::function<void()> then);
    // From a batch's end: judges more cameras for the batch's stage, keeping
    // the judgements not taken yet; `then` runs when these have ended. The
    // batch stays busy meanwhile.
    void extend(const QList<Job>& jobs, std::function<void()> then);
    // The end that runs now was asked for by settle: its caller waits for
    // the verdict and must not get another batch under way.
    bool settling() const { return insideSettle; }
    // A batch is judged, or its end has not run yet.
    bool busy() const { return pending; }
    // Whether camera's frame is judged in the batch under way.
    bool judging(int camera) const;
    // Waits for the workers of the batch under way and runs its end now.
    void settle();
    // Waits for the workers and forgets the batch: its end never runs.
    void abandon();

    // The judgement of camera for stage on frame serial, made by the batch
    // that ended; its effects, to be replayed in the caller's order, or
    // null when there is none. Each is taken once.
    EngineEffects* take(int camera, int stage, quint64 serial);
    // Forgets every judgement not taken.
    void clear();

    // Runs on the worker before each camera's judgement (tests slow the
    // judging down here).
    std::function<void(int camera)> beforeJudging;

private:
    struct Slot {
        bool ready = false;
        bool running = false;
        int stage = -1;
        quint64 serial = 0;
        EngineEffects effects;
    };

    void ended(quint64 batch);
    void waitWorkers();
    void run(const QList<Job>& jobs, std::function<void()> then);
    void finish();

    QObject* owner;
    QThreadPool* pool;
    std::unique_ptr<Slot[]> judged;
    QSemaphore endings;        // one release per worker that ended
    int started = 0;           // workers of the batch under way
    bool pending = false;
    bool insideSettle = false;
    int batchStage = -1;
    quint64 batchNo = 0;
    std::function<void()> then;
};
