#pragma once
// Which frames a stage may be judged on: frames the cameras delivered after
// the stage's trigger, and recently enough to show the mould as it is now.
// A camera that stalls or is unplugged keeps its last frame; judged, that
// frame could release the holds on a mould nobody has looked at. When a
// stage's delay has run out and a camera has no such frame yet, the stage
// waits for it a bounded time (a few frame periods) before it is judged
// anyway, the camera without one being NG.
//
// A plain value kept by the main window, one entry per stage timer (0..7),
// with the trigger's frame serial per stage kind (0 product, 1 mould). The
// clock (ms, monotonic) is the one the cameras' frame times are read on.
#include <QtGlobal>
#include <functional>

class FrameFreshness {
public:
    using Clock = std::function<qint64()>;
    explicit FrameFreshness(Clock readClock) : clock(std::move(readClock)) {}

    qint64 now() const { return clock(); }

    // The trigger of stage u of this kind (delay start, door, manual
    // snapshot): frames after lastSerial (the newest any camera has
    // delivered) count for the stages of the kind, and no wait for frames is
    // pending.
    void begin(int u, int kind, quint64 lastSerial);
    // Stage u counts on while the mould may have moved unseen (the IO link
    // was lost): frames from now on count; a door that waited with it stays.
    void restart(int u, int kind, quint64 lastSerial);

    // A frame with this serial, taken at atMs (negative: none yet), is fresh
    // for stages of this kind when it came after the trigger and is at most
    // windowMs old.
    bool fresh(int kind, quint64 serial, qint64 atMs, int windowMs) const;

    enum Await { Ready, Wait, Late };
    // At the end of stage u's delay, whether every camera has a fresh frame
    // (allFresh): Ready; else Wait (the stage's timer ticks on; door: the
    // door's trigger waits with it) until boundMs have passed since the wait
    // began, then Late, with the time waited in *waitedMs: the stage is
    // judged on what there is.
    Await await(int u, bool allFresh, int boundMs, bool door, qint64* waitedMs = nullptr);
    // Whether a door's trigger waited with stage u; taking it clears it.
    bool takeDoor(int u);
    // Stage u is put off (another stage's cameras are being judged); a door
    // trigger among its causes waits with it.
    void holdDoor(int u, bool door)
    {
        if (valid(u))
            doorWaits[u] = doorWaits[u] || door;
    }

    bool waiting(int u) const { return valid(u) && isWaiting[u]; }
    // Since when stage u waits (clock ms); moved back, the wait ends sooner.
    qint64 waitingSince(int u) const { return valid(u) ? since[u] : 0; }
    void setWaitingSince(int u, qint64 ms)
    {
        if (valid(u))
            since[u] = ms;
    }
    // The newest frame serial at the trigger of the stages of this kind.
    quint64 triggerSerial(int kind) const { return serialAt[kind & 1]; }
    void setTriggerSerial(int kind, quint64 serial) { serialAt[kind & 1] = serial; }

private:
    static bool valid(int u) { return u >= 0 && u < 8; }

    Clock clock;
    quint64 serialAt[2] = {};
    bool isWaiting[8] = {};
    qint64 since[8] = {};
    bool doorWaits[8] = {};
};
