// The GigE camera SDK stand-in: simulated cameras configured by environment
// variables, served through the calls of mvsdkapi.h.
#include "mvsdkapi.h"
#include "mvsdksim.h"
#include "mvsimcamera.h"
#include "simcalllog.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

static_assert(offsetof(MvDeviceRecord, serial) == MV_DEVICE_SERIAL_OFFSET, "serial at byte 224");
static_assert(offsetof(MvResolution, hOffset) == 52 && offsetof(MvResolution, vOffset) == 56
                  && offsetof(MvResolution, fovWidth) == 60 && offsetof(MvResolution, fovHeight) == 64
                  && offsetof(MvResolution, width) == 68 && offsetof(MvResolution, height) == 72,
              "resolution record offsets");

using mvsim::VirtualCamera;

namespace {

struct PendingMessage {
    CameraConnectionStatusCallback callback;
    CameraHandle handle;
    unsigned int message;
    void* context;
};

struct Sdk {
    std::mutex lock;
    sim::Clock clock; // frame times
    // Drop, stall and defect schedules count from the first SDK use, or from
    // the moment a test wrote into epochFile, once it did: scheduleOffset
    // seconds after the frame clock's start.
    std::string epochFile;
    bool schedulesAnchored = false;
    double scheduleOffset = 0;
    // Cameras are never freed: a grab thread may still be inside a call when
    // the tests reconfigure.
    std::vector<VirtualCamera*> cameras;
    CameraHandle nextHandle = 1;
    sim::CallLog log;
    std::deque<PendingMessage> pending;
    bool monitorRunning = false;
    bool configured = false;
};

Sdk& sdk()
{
    static Sdk* s = new Sdk;
    return *s;
}

// Every waiting call looks again (the cameras themselves changed).
void wakeAll(Sdk& s)
{
    for (VirtualCamera* c : s.cameras)
        c->changed.notify_all();
}

void configureLocked(Sdk& s)
{
    for (VirtualCamera* c : s.cameras) {
        c->handle = 0;
        c->playing = false;
        c->callback = nullptr;
    }
    wakeAll(s);
    s.cameras.clear();
    s.log.clear();
    s.pending.clear();
    s.clock.restart();
    // A test that places a fault at a moment of its own names a file it
    // writes later (the panel may take long to come up under load).
    s.epochFile = sim::envText("MOULDPANEL_MVSIM_EPOCH_FILE");
    s.schedulesAnchored = s.epochFile.empty();
    s.scheduleOffset = 0;
    const std::string source = sim::envText("MOULDPANEL_MVSIM_SOURCE");
    for (const sim::Entry& e : sim::parseEntries(sim::envText("MOULDPANEL_MVSIM_CAMERAS")))
        s.cameras.push_back(new VirtualCamera(e, source.empty() ? "mould" : source));
    s.configured = true;
}

// The time on the drop, stall and defect schedules (seconds) of the frame
// clock's time t; below 0, and so before everything scheduled, while the test
// has not written the epoch file yet. Under the SDK's lock.
double scheduleSeconds(Sdk& s, double t)
{
    if (!s.schedulesAnchored) {
        std::ifstream in(s.epochFile);
        long long epochMs = -1;
        if (!(in >> epochMs) || epochMs < 0)
            return -1;
        sim::Clock epoch;
        epoch.restartAt(epochMs);
        s.scheduleOffset = s.clock.seconds() - epoch.seconds();
        s.schedulesAnchored = true;
    }
    return t - s.scheduleOffset;
}

// The schedules' time now.
double faultSeconds(Sdk& s)
{
    return scheduleSeconds(s, s.clock.seconds());
}

// Takes the SDK's lock, configuring from the environment on first use.
std::unique_lock<std::mutex> locked(Sdk& s)
{
    std::unique_lock<std::mutex> g(s.lock);
    if (!s.configured)
        configureLocked(s);
    return g;
}

VirtualCamera* byHandle(Sdk& s, CameraHandle h)
{
    if (h <= 0)
        return nullptr;
    for (VirtualCamera* c : s.cameras)
        if (c->handle == h)
            return c;
    return nullptr;
}

VirtualCamera* bySerial(Sdk& s, const char* serial)
{
    if (!serial)
        return nullptr;
    for (VirtualCamera* c : s.cameras)
        if (c->serial == serial)
            return c;
    return nullptr;
}

void logCall(Sdk& s, const char* name, const VirtualCamera* c, const char* fmt = nullptr, ...)
{
    char args[256] = "";
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(args, sizeof args, fmt, ap);
        va_end(ap);
    }
    std::string line = name;
    if (c)
        line += " " + c->serial;
    if (*args)
        line += std::string(" ") + args;
    s.log.add(line);
}

// Watches the open cameras' cables and tells the driver, as the SDK's own
// online detection does.
void monitorLoop()
{
    Sdk& s = sdk();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::deque<PendingMessage> due;
        {
            std::unique_lock<std::mutex> g(s.lock);
            const double t = faultSeconds(s);
            for (VirtualCamera* c : s.cameras) {
                if (!c->handle || !c->callback)
                    continue;
                const bool p = c->present(t);
                if (p != c->reportedPresent) {
                    c->reportedPresent = p;
                    s.pending.push_back({c->callback, c->handle, p ? MV_CONNECTION_BACK : MV_CONNECTION_LOST, c->callbackContext});
                }
            }
            due.swap(s.pending);
        }
        for (const PendingMessage& m : due) {
            {
                // A handle closed meanwhile gets no more messages.
                std::unique_lock<std::mutex> g(s.lock);
                const VirtualCamera* c = byHandle(s, m.handle);
                if (!c || c->callback != m.callback)
                    continue;
            }
            m.callback(m.handle, m.message, 0, m.context);
        }
    }
}

// A frame buffer passed back after the close of its handle took it back: on
// the vendor's library a use of freed memory. Counted and logged against the
// camera it came from, never touched. The current buffer of an open handle
// is not stale even where the allocator gave it the same address again.
bool staleBuffer(Sdk& s, const VirtualCamera* c, const unsigned char* raw, const char* call)
{
    if (!raw || (c && c->rawOut && raw == c->raw.data()))
        return false;
    for (VirtualCamera* d : s.cameras) {
        if (d->reclaimed != raw)
            continue;
        ++d->staleBufferUses;
        logCall(s, call, d, "buffer of a closed handle");
        return true;
    }
    return false;
}

// The camera of the open handle whose frame buffer raw is, handed out and not
// yet released; otherwise why not.
CameraSdkStatus heldBuffer(Sdk& s, CameraHandle handle, const unsigned char* raw, const char* call, VirtualCamera*& c)
{
    c = byHandle(s, handle);
    if (staleBuffer(s, c, raw, call))
        return c ? MV_STATUS_INVALID_ARGUMENT : MV_STATUS_INVALID_HANDLE;
    if (!c)
        return MV_STATUS_INVALID_HANDLE;
    if (!raw || !c->rawOut || raw != c->raw.data())
        return MV_STATUS_INVALID_ARGUMENT;
    return MV_STATUS_OK;
}

// Looks the handle up under the lock; setters on a camera whose cable is out fail.
#define WITH_CAMERA(h)                                  \
    Sdk& s = sdk();                                     \
    std::unique_lock<std::mutex> g = locked(s);         \
    VirtualCamera* c = byHandle(s, h);                  \
    if (!c)                                             \
        return MV_STATUS_INVALID_HANDLE;

#define REACHABLE()                                     \
    if (!c->present(faultSeconds(s)))                   \
        return MV_STATUS_DEVICE_LOST;

// The shapes most settings share: each logs its call and value. A checked
// setting refuses a value outside [lo, hi]; a switch keeps 0 or 1; a ranged
// setting is clamped into the camera's range.
CameraSdkStatus setChecked(CameraHandle handle, const char* name, int value, int VirtualCamera::*field, int lo, int hi)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, name, c, "%d", value);
    if (value < lo || value > hi)
        return MV_STATUS_INVALID_ARGUMENT;
    c->*field = value;
    return MV_STATUS_OK;
}

CameraSdkStatus setSwitch(CameraHandle handle, const char* name, int on, int VirtualCamera::*field)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, name, c, "%d", on);
    c->*field = on ? 1 : 0;
    return MV_STATUS_OK;
}

CameraSdkStatus setRanged(CameraHandle handle, const char* name, int value, int VirtualCamera::*field,
                          mvsim::Range VirtualCamera::*range)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, name, c, "%d", value);
    c->*field = std::clamp(value, (c->*range).min, (c->*range).max);
    return MV_STATUS_OK;
}

template <typename T>
CameraSdkStatus getValue(CameraHandle handle, const char* name, T* out, T VirtualCamera::*field)
{
    WITH_CAMERA(handle)
    REACHABLE()
    if (!out)
        return MV_STATUS_INVALID_ARGUMENT;
    logCall(s, name, c);
    *out = c->*field;
    return MV_STATUS_OK;
}

// A prepared picture handed over into the caller's buffer. The driver trades
// its buffers with its taker, so it mostly gets back one that a frame of the
// same still picture filled before: only the parts that differ are
// rewritten. The bytes come out the same; a still mould then costs the
// buffer a read where a copy cost it a read and a write.
void handOver(unsigned char* out, const unsigned char* picture, size_t bytes)
{
    constexpr size_t kPart = 16384;
    for (size_t at = 0; at < bytes; at += kPart) {
        const size_t n = std::min(kPart, bytes - at);
        if (std::memcmp(out + at, picture + at, n) != 0)
            std::memcpy(out + at, picture + at, n);
    }
}

} // namespace

extern "C" {

CameraSdkStatus CameraEnumerateDevice(MvDeviceRecord* list, int* count)
{
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g = locked(s);
    if (!list || !count || *count < 0)
        return MV_STATUS_INVALID_ARGUMENT;
    const double t = faultSeconds(s);
    int n = 0;
    unsigned int instance = 0;
    for (VirtualCamera* c : s.cameras) {
        if (!c->present(t))
            continue;
        if (n >= *count)
            break;
        c->fillDevice(list[n++], instance++);
    }
    logCall(s, "CameraEnumerateDevice", nullptr, "%d of capacity %d", n, *count);
    *count = n;
    return MV_STATUS_OK;
}

CameraSdkStatus CameraInit(MvDeviceRecord* device, int paramLoadMode, int paramTeam, CameraHandle* handle)
{
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g = locked(s);
    if (!device || !handle)
        return MV_STATUS_INVALID_ARGUMENT;
    char serial[MV_DEVICE_SERIAL_SIZE + 1] = {};
    std::memcpy(serial, device->serial, MV_DEVICE_SERIAL_SIZE);
    VirtualCamera* c = bySerial(s, serial);
    logCall(s, "CameraInit", c, "%s %d %d", serial, paramLoadMode, paramTeam);
    if (!c || !c->present(faultSeconds(s)))
        return MV_STATUS_NO_DEVICE;
    if (c->handle)
        return MV_STATUS_DEVICE_IN_USE;
    // No frame of a closed camera is being made or held: its picture may
    // change size.
    c->takeSize(faultSeconds(s));
    c->handle = s.nextHandle++;
    c->playing = false;
    c->callback = nullptr;
    c->reportedPresent = true;
    c->resolutionSet = false;
    c->loadDefaults();
    *handle = c->handle;
    return MV_STATUS_OK;
}

CameraSdkStatus CameraUnInit(CameraHandle handle)
{
    WITH_CAMERA(handle)
    c->handle = 0;
    c->playing = false;
    c->callback = nullptr;
    c->changed.notify_all();
    // The handle's frame buffer goes with it, also one the driver still
    // holds: the reopened camera serves again, and the old buffer is gone.
    c->changed.wait(g, [c] { return c->rawBusy == 0; });
    if (c->rawOut) {
        c->reclaimed = c->raw.data();
        std::vector<unsigned char>().swap(c->raw);
        c->rawHolds = nullptr;
        c->rawOut = false;
        logCall(s, "CameraUnInit", c, "frame buffer still out: taken back");
    } else {
        logCall(s, "CameraUnInit", c);
    }
    return MV_STATUS_OK;
}

CameraSdkStatus CameraGetCapability(CameraHandle handle, MvCapability* capability)
{
    WITH_CAMERA(handle)
    REACHABLE()
    if (!capability)
        return MV_STATUS_INVALID_ARGUMENT;
    logCall(s, "CameraGetCapability", c);
    c->fillCapability(*capability);
    return MV_STATUS_OK;
}

CameraSdkStatus CameraGetImageResolution(CameraHandle handle, MvResolution* resolution)
{
    WITH_CAMERA(handle)
    REACHABLE()
    if (!resolution)
        return MV_STATUS_INVALID_ARGUMENT;
    logCall(s, "CameraGetImageResolution", c);
    if (c->resolutionSet) {
        *resolution = c->resolution;
    } else {
        std::memset(resolution, 0, sizeof *resolution);
        std::snprintf(resolution->description, sizeof resolution->description, "%dx%d", c->width, c->height);
        resolution->fovWidth = resolution->width = c->width;
        resolution->fovHeight = resolution->height = c->height;
    }
    return MV_STATUS_OK;
}

CameraSdkStatus CameraSetImageResolution(CameraHandle handle, MvResolution* resolution)
{
    WITH_CAMERA(handle)
    REACHABLE()
    if (!resolution)
        return MV_STATUS_INVALID_ARGUMENT;
    logCall(s, "CameraSetImageResolution", c, "index=%d offset=%d,%d fov=%dx%d out=%dx%d", resolution->index,
            resolution->hOffset, resolution->vOffset, resolution->fovWidth, resolution->fovHeight, resolution->width,
            resolution->height);
    // Only the full sensor is served; a different window is refused.
    if (resolution->width != c->width || resolution->height != c->height || resolution->hOffset || resolution->vOffset)
        return MV_STATUS_INVALID_ARGUMENT;
    c->resolution = *resolution;
    c->resolutionSet = true;
    return MV_STATUS_OK;
}

CameraSdkStatus CameraSetIspOutFormat(CameraHandle handle, unsigned int format)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, "CameraSetIspOutFormat", c, "0x%08x", format);
    if (format != MV_ISP_MONO8 && format != MV_ISP_BGR8 && (format != MV_ISP_RGB8 || !c->redFirst))
        return MV_STATUS_INVALID_ARGUMENT;
    c->ispFormat = format;
    return MV_STATUS_OK;
}

CameraSdkStatus CameraSetMonochrome(CameraHandle handle, int enable)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, "CameraSetMonochrome", c, "%d", enable);
    return MV_STATUS_OK;
}

CameraSdkStatus CameraSetMediaType(CameraHandle handle, int index)
{
    return setChecked(handle, "CameraSetMediaType", index, &VirtualCamera::mediaType, 0, 1);
}

CameraSdkStatus CameraSetConnectionStatusCallback(CameraHandle handle, CameraConnectionStatusCallback callback, void* context)
{
    WITH_CAMERA(handle)
    logCall(s, "CameraSetConnectionStatusCallback", c);
    c->callback = callback;
    c->callbackContext = context;
    c->reportedPresent = c->present(faultSeconds(s));
    if (!s.monitorRunning) {
        s.monitorRunning = true;
        std::thread(monitorLoop).detach();
    }
    return MV_STATUS_OK;
}

CameraSdkStatus CameraCommonCall(CameraHandle handle, const char* command, char* result, unsigned int resultSize)
{
    WITH_CAMERA(handle)
    REACHABLE()
    if (!command)
        return MV_STATUS_INVALID_ARGUMENT;
    logCall(s, "CameraCommonCall", c, "%s", command);
    const std::string cmd = command;
    if (cmd == "set_awdr_enable(true)")
        c->wdr = 1;
    else if (cmd == "set_awdr_enable(false)")
        c->wdr = 0;
    else if (cmd.rfind("set_online_detect_interval(", 0) != 0)
        return MV_STATUS_INVALID_ARGUMENT;
    if (result && resultSize)
        result[0] = '\0';
    return MV_STATUS_OK;
}

CameraSdkStatus CameraPlay(CameraHandle handle)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, "CameraPlay", c);
    c->playing = true;
    c->lastFrameAt = -1;
    c->changed.notify_all();
    return MV_STATUS_OK;
}

CameraSdkStatus CameraStop(CameraHandle handle)
{
    WITH_CAMERA(handle)
    logCall(s, "CameraStop", c);
    c->playing = false;
    c->changed.notify_all();
    return MV_STATUS_OK;
}

CameraSdkStatus CameraGetImageBuffer(CameraHandle handle, MvFrameHead* head, unsigned char** raw, unsigned int timeoutMs)
{
    WITH_CAMERA(handle)
    if (!head || !raw)
        return MV_STATUS_INVALID_ARGUMENT;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        c = byHandle(s, handle);
        if (!c)
            return MV_STATUS_INVALID_HANDLE;
        const double t = s.clock.seconds();
        const double period = 1.0 / c->fps;
        // Frames flow while playing, cabled and not stalled; a software
        // trigger never comes (the driver does not use it); a hardware
        // trigger is taken to come from the machine at the camera's rate.
        const double ft = scheduleSeconds(s, t);
        const bool flowing = c->playing && c->present(ft) && !c->stalled(ft) && c->trigger != MV_TRIGGER_SOFTWARE && !c->rawOut;
        auto wakeAt = deadline;
        if (flowing) {
            const double due = c->lastFrameAt < 0 ? t : c->lastFrameAt + period;
            if (t >= due) {
                // After a gap the clock starts again instead of catching up.
                c->lastFrameAt = (t - due > period) ? t : due;
                const long n = c->framesServed++;
                const int channels = c->rawChannels();
                const int fw = c->frameWidth > 0 ? c->frameWidth : c->width;
                const int fh = c->frameHeight > 0 ? c->frameHeight : c->height;
                // The scene is drawn at the opened size whatever the head says.
                const size_t rawBytes = std::max(size_t(fw) * fh, size_t(c->width) * c->height) * 3;
                if (c->raw.size() != rawBytes) {
                    c->raw.resize(rawBytes);
                    c->rawHolds = nullptr;
                }
                c->rawOut = true;
                std::memset(head, 0, sizeof *head);
                head->mediaType = channels == 1 ? MV_ISP_MONO8 : MV_ISP_BGR8;
                head->bytes = unsigned(fw * fh * channels);
                head->width = fw;
                head->height = fh;
                head->frameNumber = unsigned(n);
                head->timestampMs = unsigned(t * 1000);
                *raw = c->raw.data();
                ++c->rawBusy;
                g.unlock();
                // A still picture without noise is copied once, not for
                // every frame: the buffer is read, never written, by its taker.
                const unsigned char* ready = c->source.prepared(t, ft, channels);
                if (!ready)
                    c->source.render(n, t, ft, channels, *raw);
                else if (ready != c->rawHolds)
                    std::memcpy(*raw, ready, size_t(c->width) * c->height * channels);
                g.lock();
                c->rawHolds = ready;
                --c->rawBusy;
                c->changed.notify_all();
                return MV_STATUS_OK;
            }
            wakeAt = std::min(deadline, std::chrono::steady_clock::now()
                                            + std::chrono::microseconds(long((due - t) * 1e6) + 1));
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return MV_STATUS_TIMEOUT;
        // Schedules change with time alone, so look again at least every 10 ms.
        wakeAt = std::min(wakeAt, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
        c->changed.wait_until(g, wakeAt);
    }
}

CameraSdkStatus CameraReleaseImageBuffer(CameraHandle handle, unsigned char* raw)
{
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g = locked(s);
    VirtualCamera* c = nullptr;
    const CameraSdkStatus held = heldBuffer(s, handle, raw, "CameraReleaseImageBuffer", c);
    if (held != MV_STATUS_OK)
        return held;
    c->rawOut = false;
    c->changed.notify_all();
    return MV_STATUS_OK;
}

CameraSdkStatus CameraImageProcess(CameraHandle handle, unsigned char* raw, unsigned char* out, MvFrameHead* head)
{
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g = locked(s);
    VirtualCamera* c = nullptr;
    const CameraSdkStatus held = heldBuffer(s, handle, raw, "CameraImageProcess", c);
    if (held != MV_STATUS_OK)
        return held;
    if (!out || !head)
        return MV_STATUS_INVALID_ARGUMENT;
    if (c->processFailures > 0) {
        --c->processFailures;
        return MV_STATUS_FAILED;
    }
    const int inChannels = head->mediaType == MV_ISP_MONO8 ? 1 : 3;
    const int outChannels = c->outChannels();
    const double scheduled = scheduleSeconds(s, head->timestampMs / 1000.0);
    // A prepared colour frame is handed over as prepared, in the order asked for.
    const bool whole = inChannels == 3 && c->rawChannels() == 3 && int(head->width) == c->width
                       && int(head->height) == c->height;
    const unsigned char* ready = whole ? c->rawHolds : nullptr;
    ++c->rawBusy;
    g.unlock();
    if (c->processMs > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(c->processMs));
    const size_t pixels = size_t(head->width) * head->height;
    if (ready && outChannels == 3) {
        handOver(out, c->ispFormat == MV_ISP_RGB8 ? c->source.redFirst(ready) : ready, pixels * 3);
    } else if (inChannels == 3 && outChannels == 3 && c->ispFormat == MV_ISP_RGB8) {
        const cv::Mat bgr(int(head->height), int(head->width), CV_8UC3, raw);
        cv::Mat rgb(bgr.size(), CV_8UC3, out);
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    } else if (inChannels == outChannels) {
        std::memcpy(out, raw, pixels * outChannels);
    } else if (inChannels == 1) {
        // A grey sensor asked for 3-byte pixels gives grey in all three.
        for (size_t i = pixels; i-- > 0;)
            out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = raw[i];
    } else {
        // The colour picture taken apart into grey by the source itself, so
        // that test patterns stay exact.
        c->source.render(long(head->frameNumber), head->timestampMs / 1000.0, scheduled, 1, out);
    }
    g.lock();
    --c->rawBusy;
    c->changed.notify_all();
    return MV_STATUS_OK;
}

CameraSdkStatus CameraSetTriggerMode(CameraHandle handle, int mode)
{
    const CameraSdkStatus rc = setChecked(handle, "CameraSetTriggerMode", mode, &VirtualCamera::trigger, 0, 2);
    if (rc == MV_STATUS_OK) {
        // A grab waiting for a frame looks again.
        Sdk& s = sdk();
        std::unique_lock<std::mutex> g = locked(s);
        if (VirtualCamera* c = byHandle(s, handle))
            c->changed.notify_all();
    }
    return rc;
}

CameraSdkStatus CameraSetFrameSpeed(CameraHandle handle, int speed)
{
    return setChecked(handle, "CameraSetFrameSpeed", speed, &VirtualCamera::speed, 0, 3);
}

CameraSdkStatus CameraSetAeState(CameraHandle handle, int automatic)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, "CameraSetAeState", c, "%d", automatic);
    // Leaving automatic exposure keeps what it settled on: the time that
    // brings the scene to the target brightness, and the lowest gain.
    if (c->aeState && !automatic) {
        c->exposureUs = std::clamp(c->aeTarget * 100.0, c->aeMinUs, c->aeMaxUs);
        c->gain = c->gainRange.min;
    }
    c->aeState = automatic ? 1 : 0;
    return MV_STATUS_OK;
}

CameraSdkStatus CameraSetAeTarget(CameraHandle handle, int target)
{
    return setChecked(handle, "CameraSetAeTarget", target, &VirtualCamera::aeTarget, INT_MIN, INT_MAX);
}

CameraSdkStatus CameraSetAeExposureRange(CameraHandle handle, double minUs, double maxUs)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, "CameraSetAeExposureRange", c, "%.1f %.1f", minUs, maxUs);
    if (maxUs < minUs)
        return MV_STATUS_INVALID_ARGUMENT;
    c->aeMinUs = minUs;
    c->aeMaxUs = maxUs;
    return MV_STATUS_OK;
}

CameraSdkStatus CameraSetAntiFlick(CameraHandle handle, int enable)
{
    return setSwitch(handle, "CameraSetAntiFlick", enable, &VirtualCamera::antiFlick);
}

CameraSdkStatus CameraSetExposureTime(CameraHandle handle, double us)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, "CameraSetExposureTime", c, "%.1f", us);
    c->exposureUs = std::max(1.0, us);
    return MV_STATUS_OK;
}

CameraSdkStatus CameraGetExposureTime(CameraHandle handle, double* us)
{
    return getValue(handle, "CameraGetExposureTime", us, &VirtualCamera::exposureUs);
}

CameraSdkStatus CameraGetAeAnalogGainRange(CameraHandle handle, int* min, int* max)
{
    WITH_CAMERA(handle)
    REACHABLE()
    if (!min || !max)
        return MV_STATUS_INVALID_ARGUMENT;
    logCall(s, "CameraGetAeAnalogGainRange", c);
    *min = c->gainRange.min;
    *max = c->gainRange.max;
    return MV_STATUS_OK;
}

// Gain and the image settings: a pair of calls each, clamped into the camera's range.
#define RANGED_SETTING(SetName, GetName, field, range)                                                        \
    CameraSdkStatus SetName(CameraHandle handle, int value)                                                   \
    {                                                                                                         \
        return setRanged(handle, #SetName, value, &VirtualCamera::field, &VirtualCamera::range);              \
    }                                                                                                         \
    CameraSdkStatus GetName(CameraHandle handle, int* value)                                                  \
    {                                                                                                         \
        return getValue(handle, #GetName, value, &VirtualCamera::field);                                      \
    }

RANGED_SETTING(CameraSetAnalogGain, CameraGetAnalogGain, gain, gainRange)
RANGED_SETTING(CameraSetSharpness, CameraGetSharpness, sharpness, sharpRange)
RANGED_SETTING(CameraSetContrast, CameraGetContrast, contrast, contrastRange)
RANGED_SETTING(CameraSetGamma, CameraGetGamma, gamma, gammaRange)

CameraSdkStatus CameraSetOnceWB(CameraHandle handle)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, "CameraSetOnceWB", c);
    return MV_STATUS_OK;
}

CameraSdkStatus CameraSetWbMode(CameraHandle handle, int automatic)
{
    return setSwitch(handle, "CameraSetWbMode", automatic, &VirtualCamera::wbMode);
}

CameraSdkStatus CameraSetMirror(CameraHandle handle, int direction, int enable)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, "CameraSetMirror", c, "%d %d", direction, enable);
    if (direction < 0 || direction > 1)
        return MV_STATUS_INVALID_ARGUMENT;
    c->mirror[direction] = enable ? 1 : 0;
    return MV_STATUS_OK;
}

CameraSdkStatus CameraLoadParameter(CameraHandle handle, int team)
{
    WITH_CAMERA(handle)
    REACHABLE()
    logCall(s, "CameraLoadParameter", c, "%d", team);
    if (team != MV_PARAMETER_DEFAULTS && (team < 0 || team > 3))
        return MV_STATUS_INVALID_ARGUMENT;
    c->loadDefaults();
    return MV_STATUS_OK;
}

// ---- Controls for tests and tools.

void MvSim_Configure(void)
{
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g(s.lock);
    configureLocked(s);
}

#define SIM_CAMERA(serial)                              \
    Sdk& s = sdk();                                     \
    std::unique_lock<std::mutex> g = locked(s);         \
    VirtualCamera* c = bySerial(s, serial);             \
    if (!c)                                             \
        return -1;

int MvSim_SetPresent(const char* serial, int present)
{
    SIM_CAMERA(serial)
    c->overridePresent(present);
    c->changed.notify_all();
    return 0;
}

int MvSim_SetStalled(const char* serial, int stalled)
{
    SIM_CAMERA(serial)
    c->overrideStalled(stalled);
    c->changed.notify_all();
    return 0;
}

int MvSim_FailProcessing(const char* serial, int count)
{
    SIM_CAMERA(serial)
    c->processFailures = count > 0 ? count : 0;
    return 0;
}

int MvSim_SetFrameSize(const char* serial, int width, int height)
{
    SIM_CAMERA(serial)
    const bool reset = width <= 0 || height <= 0;
    c->frameWidth = reset ? 0 : width;
    c->frameHeight = reset ? 0 : height;
    return 0;
}

int MvSim_SetDefect(const char* serial, int mode)
{
    SIM_CAMERA(serial)
    c->source.forceDefect(sim::overrideValue(mode));
    return 0;
}

int MvSim_FireConnection(const char* serial, unsigned int message)
{
    SIM_CAMERA(serial)
    if (!c->handle || !c->callback)
        return -1;
    s.pending.push_back({c->callback, c->handle, message, c->callbackContext});
    if (!s.monitorRunning) {
        s.monitorRunning = true;
        std::thread(monitorLoop).detach();
    }
    return 0;
}

int MvSim_CallLog(char* buf, int size)
{
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g = locked(s);
    return s.log.copyTo(buf, size);
}

void MvSim_ClearCallLog(void)
{
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g = locked(s);
    s.log.clear();
}

int MvSim_LastResolution(const char* serial, MvResolution* out)
{
    SIM_CAMERA(serial)
    if (!c->resolutionSet || !out)
        return -1;
    *out = c->resolution;
    return 0;
}

int MvSim_GetValue(const char* serial, const char* name, double* value)
{
    SIM_CAMERA(serial)
    if (!name || !value)
        return -1;
    const std::string n = name;
    const std::pair<const char*, double> values[] = {
        {"exposure", c->exposureUs}, {"gain", c->gain}, {"sharpness", c->sharpness}, {"contrast", c->contrast},
        {"gamma", c->gamma}, {"trigger", c->trigger}, {"speed", c->speed}, {"ispFormat", c->ispFormat},
        {"mediaType", c->mediaType}, {"aeState", c->aeState}, {"wdr", c->wdr}, {"open", c->handle ? 1 : 0},
        {"playing", c->playing ? 1 : 0}, {"frames", double(c->framesServed)}, {"bufferOut", c->rawOut ? 1 : 0},
        {"staleBufferUses", double(c->staleBufferUses)},
    };
    for (const auto& v : values) {
        if (n == v.first) {
            *value = v.second;
            return 0;
        }
    }
    return -1;
}

} // extern "C"
