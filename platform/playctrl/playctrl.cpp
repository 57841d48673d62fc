// The playback library stand-in: takes the stand-in network SDK's stream (see
// simstream.h), puts its frames together and hands them to the display
// callback from a decoding thread of its own, one per playing port.
#include "playm4api.h"
#include "simstream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Ports are numbered 0 to 31, and validPort rejects any port outside that range.
constexpr int kPorts = 32;
// However large a pool the caller asks for, the stand-in holds at most this much.
constexpr size_t kMaxBuffer = 64u * 1024 * 1024;

// One port's state, read and written only under Library::lock, by the API calls and by the port's
// decoder thread alike.
struct Port {
    bool used = false;
    bool open = false;
    bool playing = false;
    unsigned int error = PLAYM4_NOERROR;
    size_t capacity = 0;
    std::vector<unsigned char> input; // bytes not yet decoded
    PlayM4DisplayCallbackEx callback = nullptr;
    void* user = nullptr;
    std::chrono::steady_clock::time_point started;
    std::thread decoder;
    bool stopDecoder = false;
};

// One mutex and one condition variable serve all ports: new input or a stop wakes every port's
// decoder, and each one then checks its own state.
struct Library {
    std::mutex lock;
    std::condition_variable dataCame;
    Port ports[kPorts];
};

Library& lib()
{
    // Allocated once and never deleted, so no destructor runs at exit while a port's decoder
    // thread may still be joinable.
    static Library* l = new Library;
    return *l;
}

bool validPort(int port)
{
    return port >= 0 && port < kPorts && lib().ports[port].used;
}

// Records the reason for PlayM4_GetLastError and returns 0, so callers can end with return
// fail(...).
int fail(Port& p, unsigned int error)
{
    p.error = error;
    return 0;
}

// Takes whole frames out of the port's input and shows them.
void decodeLoop(int index)
{
    Library& l = lib();
    Port& p = l.ports[index];
    std::vector<unsigned char> frame;
    std::unique_lock<std::mutex> g(l.lock);
    while (!p.stopDecoder) {
        // Find the next frame header; bytes before it are not a frame.
        auto at = std::search(p.input.begin(), p.input.end(), sim::kFrameMagic, sim::kFrameMagic + 8);
        // Example: 100 bytes with no magic in them keep only their last 7, which may be the start
        // of a header whose rest has not yet arrived.
        if (at == p.input.end() && p.input.size() > 7)
            at = p.input.end() - 7; // a header may be cut after its first bytes
        // at is begin when the input already starts at a header, and end only when no magic was
        // found in 7 bytes or fewer, which are then kept.
        if (at != p.input.begin() && at != p.input.end())
            p.input.erase(p.input.begin(), at);
        sim::FrameHeader fh {};
        // A frame is taken only once every payload byte after its header has arrived; until then
        // the loop waits for more input.
        if (p.input.size() >= sizeof fh) {
            std::memcpy(&fh, p.input.data(), sizeof fh);
            const size_t total = sizeof fh + fh.payload;
            if (p.input.size() >= total) {
                frame.assign(p.input.begin() + sizeof fh, p.input.begin() + total);
                p.input.erase(p.input.begin(), p.input.begin() + total);
                PlayM4DisplayCallbackEx cb = p.callback;
                DISPLAY_INFO info {};
                info.port = index;
                info.buffer = reinterpret_cast<char*>(frame.data());
                info.length = int(frame.size());
                info.width = int(fh.width);
                info.height = int(fh.height);
                info.stamp = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - p.started).count());
                info.type = PLAYM4_FRAME_YV12;
                info.user = p.user;
                // The lock is released around the callback, so that the callback can feed data or
                // call other port functions without deadlocking; cb was copied while the lock was
                // still held.
                g.unlock();
                if (cb)
                    cb(&info);
                g.lock();
                continue;
            }
        }
        // Woken by PlayM4_InputData or stopDecoder; the 20 ms timeout rechecks the state even
        // without a notify.
        l.dataCame.wait_for(g, std::chrono::milliseconds(20));
    }
}

using Lock = std::unique_lock<std::mutex>;

// Must be called with g holding the library lock, and returns with the lock held again; does
// nothing when no decoder runs.
void stopDecoder(int port, Lock& g)
{
    Port& p = lib().ports[port];
    if (!p.decoder.joinable())
        return;
    p.stopDecoder = true;
    lib().dataCame.notify_all();
    std::thread t = std::move(p.decoder);
    // Unlocked because the decoder needs the lock to see stopDecoder and leave its loop.
    g.unlock();
    // A display callback that calls Stop, CloseStream or FreePort runs on the decoder thread
    // itself, which cannot join itself, so that thread is detached instead.
    if (t.get_id() != std::this_thread::get_id())
        t.join();
    else
        t.detach();
    g.lock();
    p.stopDecoder = false;
}

// Runs f(port record, lock) under the library's lock; 0 for a port not in use.
template <typename F>
int onPort(int port, F f)
{
    Library& l = lib();
    Lock g(l.lock);
    if (!validPort(port))
        return 0;
    return f(l.ports[port], g);
}

// Likewise for the calls that need an open stream, which fail in order otherwise.
template <typename F>
int onOpenStream(int port, F f)
{
    // A port that is in use but has no open stream gets PLAYM4_ORDER_ERROR and returns 0.
    return onPort(port, [&](Port& p, Lock& g) { return p.open ? f(p, g) : fail(p, PLAYM4_ORDER_ERROR); });
}

} // namespace

extern "C" {

int PlayM4_GetPort(int* port)
{
    Library& l = lib();
    Lock g(l.lock);
    // A null pointer returns 0 without taking a port and records no error, because there is no
    // port to record it on.
    if (!port)
        return 0;
    for (int i = 0; i < kPorts; ++i) {
        if (!l.ports[i].used) {
            l.ports[i].used = true;
            l.ports[i].error = PLAYM4_NOERROR;
            *port = i;
            return 1;
        }
    }
    return 0;
}

int PlayM4_FreePort(int port)
{
    return onPort(port, [port](Port& p, Lock& g) {
        // The decoder is stopped first; error, capacity and user are left as they were.
        stopDecoder(port, g);
        p.used = p.open = p.playing = false;
        p.input.clear();
        p.callback = nullptr;
        return 1;
    });
}

int PlayM4_SetStreamOpenMode(int port, unsigned int mode)
{
    return onPort(port, [mode](Port& p, Lock&) { return mode <= 1 ? 1 : fail(p, PLAYM4_PARA_OVER); });
}

int PlayM4_OpenStream(int port, unsigned char* header, unsigned int size, unsigned int bufferPoolSize)
{
    return onPort(port, [&](Port& p, Lock&) {
        if (p.open)
            return fail(p, PLAYM4_ORDER_ERROR);
        if (!header || !sim::isStreamHeader(header, size))
            return fail(p, PLAYM4_OPEN_FILE_ERROR);
        p.open = true;
        // Clamped between 1 MiB and kMaxBuffer: asking for 256 KiB gives 1 MiB, and asking for 100
        // MiB gives 64 MiB.
        p.capacity = std::min<size_t>(std::max<size_t>(bufferPoolSize, 1024 * 1024), kMaxBuffer);
        p.input.clear();
        return 1;
    });
}

int PlayM4_CloseStream(int port)
{
    return onOpenStream(port, [port](Port& p, Lock& g) {
        stopDecoder(port, g);
        p.open = p.playing = false;
        p.input.clear();
        return 1;
    });
}

int PlayM4_SetDisplayCallBackEx(int port, PlayM4DisplayCallbackEx callback, void* user)
{
    return onPort(port, [&](Port& p, Lock&) {
        p.callback = callback;
        p.user = user;
        return 1;
    });
}

int PlayM4_SetDisplayBuf(int port, unsigned int frames)
{
    return onPort(port, [frames](Port& p, Lock&) { return frames >= 1 && frames <= 50 ? 1 : fail(p, PLAYM4_PARA_OVER); });
}

int PlayM4_Play(int port, void* window)
{
    (void)window;
    return onOpenStream(port, [port](Port& p, Lock&) {
        // A second Play while the port is playing returns 1 without starting another decoder.
        if (!p.playing) {
            p.playing = true;
            p.started = std::chrono::steady_clock::now();
            p.decoder = std::thread(decodeLoop, port);
        }
        return 1;
    });
}

int PlayM4_Stop(int port)
{
    // Unlike CloseStream, works on a port whose stream is not open, and leaves queued input for a
    // later Play.
    return onPort(port, [port](Port& p, Lock& g) {
        stopDecoder(port, g);
        p.playing = false;
        return 1;
    });
}

int PlayM4_InputData(int port, unsigned char* buffer, unsigned int size)
{
    return onOpenStream(port, [&](Port& p, Lock&) {
        if (!buffer)
            return fail(p, PLAYM4_PARA_OVER);
        // All or nothing: with a 1,048,576-byte capacity and 1,000,000 bytes already queued, a
        // 100,000-byte chunk is rejected whole with PLAYM4_BUF_OVER and nothing is appended.
        if (p.input.size() + size > p.capacity)
            return fail(p, PLAYM4_BUF_OVER);
        p.input.insert(p.input.end(), buffer, buffer + size);
        lib().dataCame.notify_all();
        return 1;
    });
}

unsigned int PlayM4_GetLastError(int port)
{
    Library& l = lib();
    Lock g(l.lock);
    // An unused or out-of-range port has no record, so PLAYM4_NO_PORT is returned.
    return validPort(port) ? l.ports[port].error : PLAYM4_NO_PORT;
}

} // extern "C"
