// The thermal network camera SDK stand-in: simulated cameras configured by
// environment variables, reached through the calls of hcnetsdkapi.h. Nothing
// here opens a socket.
#include "hcnetsdkapi.h"
#include "hcnetsdksim.h"
#include "hksimdevice.h"
#include "simcalllog.h"
#include "simstream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using hksim::VirtualDevice;

namespace {

// A frame goes to the callback in consecutive pieces of at most this many bytes, the last one
// shorter. A 640x480 picture alone is 460800 bytes, so it takes at least eight callbacks.
constexpr size_t kPieceBytes = 64 * 1024; // stream data comes in pieces of this size
// A login succeeds only when the record's 16-bit port equals this.
constexpr unsigned kLoginPort = 8000;

// Each thread keeps its own error. Only fail() and the failed checks set it, and a successful call
// leaves the previous value in place.
thread_local unsigned int lastError = HK_ERR_NONE;

// Shared through shared_ptr by the views map and the view's own streaming thread, so the thread
// keeps it alive after the map lets it go. callback and userData are changed and read only under
// the SDK's lock.
struct LiveView {
    int handle = -1;
    int user = -1;
    VirtualDevice* device = nullptr;
    HkRealDataCallback callback = nullptr;
    void* userData = nullptr;
    // Read by streamLoop on every turn without the lock, so stopping needs no lock.
    std::atomic<bool> stop {false};
    std::thread thread;
};

// All SDK state. Every field except the views' stop flags is read or written only with `lock`
// held.
struct Sdk {
    std::mutex lock;
    sim::Clock clock;
    bool initialised = false;
    bool configured = false;
    std::vector<std::string> localAddresses;
    std::vector<VirtualDevice*> devices; // never freed: live views may still use them
    // User handle to the device it logged in to. The same device may sit under several handles.
    std::map<int, VirtualDevice*> users;
    std::map<int, std::shared_ptr<LiveView>> views;
    // Handles only count up and are not reused: neither logout, cleanup nor reconfiguring resets
    // these counters.
    int nextUser = 0;
    int nextView = 0;
    // Milliseconds a live view waits before resuming after the camera is back.
    // NET_DVR_SetReconnect sets it to the largest unsigned value to turn resuming off.
    unsigned int reconnectMs = 10000;
    sim::CallLog log;
};

Sdk& sdk()
{
    // Allocated once and never deleted, so it stays valid for stream threads that are still
    // running when static objects are destroyed.
    static Sdk* s = new Sdk;
    return *s;
}

// Stops every live view; their threads are joined after the lock is released.
std::vector<std::shared_ptr<LiveView>> takeViewsLocked(Sdk& s)
{
    // Sets each view's stop flag under the lock and hands the views out so the caller can join
    // them after unlocking. streamLoop takes the lock on every turn, so joining while holding it
    // would never return.
    std::vector<std::shared_ptr<LiveView>> all;
    for (auto& v : s.views) {
        v.second->stop = true;
        all.push_back(v.second);
    }
    s.views.clear();
    return all;
}

void joinViews(const std::vector<std::shared_ptr<LiveView>>& views)
{
    // Skips the calling thread's own view: a callback that stops its view from the stream thread
    // would otherwise join itself, which std::thread refuses by throwing.
    for (const auto& v : views)
        if (v->thread.joinable() && v->thread.get_id() != std::this_thread::get_id())
            v->thread.join();
}

void configureLocked(Sdk& s)
{
    // At most 16 addresses, each cut to 15 characters, so each one fits a 16-byte slot of
    // NET_DVR_GetLocalIP with its terminating NUL.
    s.localAddresses.clear();
    for (const std::string& a : sim::split(sim::envText("MOULDPANEL_HKSIM_LOCALIP"), ','))
        if (s.localAddresses.size() < 16)
            s.localAddresses.push_back(a.substr(0, 15));
    // Only drops the pointers. Callers must stop live views first: HkSim_Configure takes them, and
    // on the first call from locked() none exist yet.
    s.devices.clear();
    for (const sim::Entry& e : sim::parseEntries(sim::envText("MOULDPANEL_HKSIM_CAMERAS")))
        s.devices.push_back(new VirtualDevice(e));
    s.users.clear();
    s.log.clear();
    s.initialised = false;
    s.reconnectMs = 10000;
    // Device presence and stalls are asked with seconds from this clock, so reconfiguring starts
    // them from zero again.
    s.clock.restart();
    s.configured = true;
}

// Every SDK call comes through here. The environment is therefore read at the first call under the
// lock, not when the library loads.
std::unique_lock<std::mutex> locked(Sdk& s)
{
    std::unique_lock<std::mutex> g(s.lock);
    if (!s.configured)
        configureLocked(s);
    return g;
}

// Exact text match. With two entries of the same address, the first one listed wins.
VirtualDevice* byAddress(Sdk& s, const char* address)
{
    if (!address)
        return nullptr;
    for (VirtualDevice* d : s.devices)
        if (d->address == address)
            return d;
    return nullptr;
}

// Opens an SDK call: the SDK's lock, held for the rest of the scope, and the
// call's line in the call log.
#define SDK_CALL(...)                                   \
    Sdk& s = sdk();                                     \
    std::unique_lock<std::mutex> g = locked(s);         \
    s.log.addf(__VA_ARGS__);

// Returns 0 so that bool-style calls can `return fail(...)`. Calls returning a handle set the
// error through it and then return -1 themselves.
int fail(unsigned int error)
{
    lastError = error;
    return 0;
}

// memcpy lets values sit at any offset of a record, such as the 16-bit port at 130, without
// alignment requirements.
template <typename T>
void put(void* block, size_t offset, T v)
{
    std::memcpy(static_cast<unsigned char*>(block) + offset, &v, sizeof v);
}

template <typename T>
T get(const void* block, size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(block) + offset, sizeof v);
    return v;
}

// The device of a logged-in user that can be reached now, or null with the
// error set. Takes the command's injected failure into account.
VirtualDevice* reachable(Sdk& s, int user, unsigned int command)
{
    // Checks run in this order: initialised, known user, device present, injected failure. An
    // injected error therefore shows only for a present device. Calls without a command pass 0, so
    // a failure injected for command 0 hits all of them.
    if (!s.initialised) {
        lastError = HK_ERR_NOT_INIT;
        return nullptr;
    }
    const auto it = s.users.find(user);
    if (it == s.users.end()) {
        lastError = HK_ERR_USER_ID;
        return nullptr;
    }
    VirtualDevice* d = it->second;
    if (!d->present(s.clock.seconds())) {
        lastError = HK_ERR_CONNECT;
        return nullptr;
    }
    const auto f = d->failures.find(command);
    if (f != d->failures.end()) {
        lastError = f->second;
        return nullptr;
    }
    return d;
}

// Copies a get command's block into the caller's buffer; false when it does not fit.
bool copyBlock(const std::vector<uint8_t>& block, void* output, unsigned int outputSize)
{
    // For example, the 8168-byte preset block needs outputSize of at least 8168. A larger buffer
    // keeps its bytes past the block unchanged.
    if (outputSize < block.size())
        return false;
    std::memcpy(output, block.data(), block.size());
    return true;
}

// Keeps a set command's block, which must be `size` bytes and say so in its
// first four; false otherwise.
bool storeBlock(VirtualDevice* d, unsigned int command, const void* input, unsigned int inputSize, unsigned int size)
{
    // For example, HK_CMD_SET_THERMOMETRY_MODE needs inputSize 68 and 68 in bytes 0..3. The block
    // is kept under the set command, which is where currentBlock looks.
    if (!input || inputSize != size || get<uint32_t>(input, 0) != size)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(input);
    d->stored[command].assign(bytes, bytes + size);
    return true;
}

// A standard-configuration call that succeeded: status 0 where there is room for it.
int succeeded(HkStdConfig* config)
{
    // The status is written only when the caller gave at least 4 bytes for it. Otherwise success
    // is reported through the return value alone.
    if (config->status && config->statusSize >= 4)
        put<uint32_t>(config->status, 0, 0);
    return 1;
}

// The block a get command answers: what was last set, or the camera's own.
std::vector<uint8_t> currentBlock(VirtualDevice* d, unsigned int getCommand)
{
    // Get command to its set command and block size. Any get command not listed yields an empty
    // block, which callers turn into HK_ERR_NOT_SUPPORTED.
    static const std::map<unsigned int, std::pair<unsigned int, unsigned int>> setOf = {
        {HK_CMD_GET_THERMOMETRY_MODE, {HK_CMD_SET_THERMOMETRY_MODE, HK_MODE_SIZE}},
        {HK_CMD_GET_THERMOMETRY_BASIC, {HK_CMD_SET_THERMOMETRY_BASIC, HK_BASIC_SIZE}},
        {HK_CMD_GET_PRESET, {HK_CMD_SET_PRESET, HK_PRESET_SIZE}},
        {HK_CMD_GET_FOCUS_MODE, {HK_CMD_SET_FOCUS_MODE, HK_FOCUS_SIZE}},
        {HK_CMD_GET_IMAGE, {HK_CMD_SET_IMAGE, HK_IMAGE_SIZE}},
    };
    const auto it = setOf.find(getCommand);
    if (it == setOf.end())
        return {};
    // A stored block is returned as it was set. storeBlock has already checked its size, so it
    // matches what a fresh block would be.
    const auto st = d->stored.find(it->second.first);
    if (st != d->stored.end())
        return st->second;
    // A fresh block is zeros with its size in the first four bytes. For the mode block that is 68
    // bytes with 68 at the start, plus preset 1 or contrast and sharpness 50 where the command
    // calls for them.
    std::vector<uint8_t> block(it->second.second, 0);
    put<uint32_t>(block.data(), 0, it->second.second);
    if (getCommand == HK_CMD_GET_PRESET)
        put<uint16_t>(block.data(), HK_PRESET_PRESET, 1);
    if (getCommand == HK_CMD_GET_IMAGE) {
        block[HK_IMAGE_CONTRAST] = 50;
        block[HK_IMAGE_SHARPNESS] = 50;
    }
    return block;
}

// Sends the camera's picture as a live stream, as the SDK's receiving thread
// does: the stream header, then the frames in pieces. After the cable comes
// back the stream resumes at the next reconnection attempt.
void streamLoop(std::shared_ptr<LiveView> view)
{
    // Each turn copies what it needs under the lock and then calls back without it. A callback can
    // therefore call the SDK, for example NET_DVR_StopRealPlay, without waiting on a lock its own
    // thread holds.
    Sdk& s = sdk();
    bool connected = false, everConnected = false;
    double backAt = -1, nextFrame = 0;
    std::vector<unsigned char> frame;
    unsigned int sequence = 0;
    while (!view->stop) {
        HkRealDataCallback cb;
        void* ud;
        bool present, stalled;
        double t, reconnect, period;
        int w, h;
        {
            std::unique_lock<std::mutex> g(s.lock);
            cb = view->callback;
            ud = view->userData;
            t = s.clock.seconds();
            present = view->device->present(t);
            stalled = view->device->stalled(t);
            // The environment cap is read again on every turn and only shortens the wait. With
            // reconnectMs 10000 and a cap of 500, the wait is 0.5 s. With resuming off, the wait
            // is about 4294967 s unless a cap is set.
            const long cap = sim::envLong("MOULDPANEL_HKSIM_RECONNECT_MS", -1);
            reconnect = (cap >= 0 ? std::min<double>(cap, s.reconnectMs) : s.reconnectMs) / 1000.0;
            period = 1.0 / view->device->fps;
            w = view->device->streamWidth;
            h = view->device->streamHeight;
        }
        // Without a callback the connection is kept and the loop just waits. A missing device
        // drops the connection and clears backAt, so the reconnection wait counts from when the
        // device is seen again.
        if (!cb || !present) {
            if (!present) {
                connected = false;
                backAt = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The first connection starts at once. Later ones wait `reconnect` seconds after the
        // device is back. Each connection sends a new stream header and schedules its first frame
        // for now.
        if (!connected) {
            if (everConnected) {
                if (backAt < 0)
                    backAt = t;
                if (t - backAt < reconnect) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    continue;
                }
            }
            sim::StreamHeader header {};
            std::memcpy(header.magic, sim::kStreamMagic, 8);
            header.width = uint32_t(w);
            header.height = uint32_t(h);
            // Rounded to whole frames a second: fps 25 gives a period of 0.04 and 25.5, which
            // truncates to 25; fps 7.5 gives 8.
            header.fps = uint32_t(1.0 / period + 0.5);
            cb(view->handle, HK_STREAM_HEADER, reinterpret_cast<unsigned char*>(&header), sizeof header, ud);
            connected = everConnected = true;
            nextFrame = t;
        }
        // A stalled device stays connected but sends nothing. Sleeps are capped at 10 ms so a stop
        // or a change in the device is noticed within about that time.
        if (stalled || t < nextFrame) {
            const double wait = stalled ? 0.01 : std::min(0.01, nextFrame - t);
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            continue;
        }
        // When more than a period late, the schedule restarts from now instead of sending a burst.
        // With period 0.04, nextFrame 1.00 and t 1.10, the next frame is due at 1.14, not 1.04.
        nextFrame = (t - nextFrame > period) ? t + period : nextFrame + period;
        // YV12 holds a full-size luma plane and two quarter-size chroma planes, 1.5 bytes a pixel:
        // 640x480 gives 460800 bytes.
        const size_t payload = size_t(w) * h * 3 / 2;
        frame.resize(sizeof(sim::FrameHeader) + payload);
        sim::FrameHeader fh {};
        std::memcpy(fh.magic, sim::kFrameMagic, 8);
        fh.width = uint32_t(w);
        fh.height = uint32_t(h);
        fh.sequence = sequence++;
        fh.payload = uint32_t(payload);
        std::memcpy(frame.data(), &fh, sizeof fh);
        view->device->field.renderYV12(w, h, frame.data() + sizeof fh);
        // A receiver must join the pieces back together using the frame header's payload size. A
        // stop ends the frame part way through.
        for (size_t off = 0; off < frame.size() && !view->stop; off += kPieceBytes)
            cb(view->handle, HK_STREAM_DATA, frame.data() + off, unsigned(std::min(kPieceBytes, frame.size() - off)), ud);
        // Counted under the lock because HkSim_FramesSent reads it from another thread.
        std::unique_lock<std::mutex> g(s.lock);
        ++view->device->framesSent;
    }
}

} // namespace

extern "C" {

// Calling it again is harmless and keeps the existing logins and views.
int NET_DVR_Init(void)
{
    SDK_CALL("NET_DVR_Init")
    s.initialised = true;
    return 1;
}

// Logins and live views end with the SDK, but each device keeps its stored configuration and
// injected failures.
int NET_DVR_Cleanup(void)
{
    std::vector<std::shared_ptr<LiveView>> stopped;
    {
        SDK_CALL("NET_DVR_Cleanup")
        if (!s.initialised)
            return fail(HK_ERR_NOT_INIT);
        // Everything the SDK held ends with it: live views and logins.
        stopped = takeViewsLocked(s);
        s.users.clear();
        s.initialised = false;
    }
    joinViews(stopped);
    return 1;
}

// No lock is needed, since the value belongs to the calling thread.
unsigned int NET_DVR_GetLastError(void)
{
    return lastError;
}

// Only checks initialisation and records the call; nothing is logged to a file.
int NET_DVR_SetLogToFile(unsigned int level, const char* directory, int autoDelete)
{
    SDK_CALL("NET_DVR_SetLogToFile %u %s %d", level, directory ? directory : "(null)", autoDelete)
    return s.initialised ? 1 : fail(HK_ERR_NOT_INIT);
}

int NET_DVR_SetLogPrint(int enable)
{
    SDK_CALL("NET_DVR_SetLogPrint %d", enable)
    return 1;
}

// The wait and tries change nothing; they appear only in the call log.
int NET_DVR_SetConnectTime(unsigned int waitMs, unsigned int tries)
{
    SDK_CALL("NET_DVR_SetConnectTime %u %u", waitMs, tries)
    return s.initialised ? 1 : fail(HK_ERR_NOT_INIT);
}

int NET_DVR_SetReconnect(unsigned int intervalMs, int enable)
{
    SDK_CALL("NET_DVR_SetReconnect %u %d", intervalMs, enable)
    if (!s.initialised)
        return fail(HK_ERR_NOT_INIT);
    // The largest unsigned value stands for never resuming; streamLoop turns it into a wait of
    // about 4294967 seconds.
    s.reconnectMs = enable ? intervalMs : 0xFFFFFFFFu;
    return 1;
}

int NET_DVR_GetLocalIP(char addresses[16][16], unsigned int* count, int* enableBind)
{
    SDK_CALL("NET_DVR_GetLocalIP")
    if (!s.initialised)
        return fail(HK_ERR_NOT_INIT);
    if (!addresses || !count)
        return fail(HK_ERR_PARAMETER);
    // configureLocked keeps at most 16 addresses, so the caller's 16 slots are enough, and
    // snprintf ends each one within its 16 bytes.
    for (size_t i = 0; i < s.localAddresses.size(); ++i)
        std::snprintf(addresses[i], 16, "%s", s.localAddresses[i].c_str());
    *count = unsigned(s.localAddresses.size());
    if (enableBind)
        *enableBind = 0;
    return 1;
}

int NET_DVR_SetValidIP(unsigned int index, int bind)
{
    SDK_CALL("NET_DVR_SetValidIP %u %d", index, bind)
    if (!s.initialised)
        return fail(HK_ERR_NOT_INIT);
    // Only the index is checked; which address is chosen changes nothing afterwards.
    return index < s.localAddresses.size() ? 1 : fail(HK_ERR_PARAMETER);
}

int NET_DVR_Login_V40(HkLoginRecord* login, HkDeviceRecord* device)
{
    // Locks by hand rather than with SDK_CALL because its log line needs the address, port and
    // user taken from the record first.
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g = locked(s);
    if (!login || !device) {
        fail(HK_ERR_PARAMETER);
        return -1;
    }
    // Each buffer is one byte larger than its field and zeroed, so a text that fills its whole
    // field still ends with a NUL.
    char address[HK_LOGIN_ADDRESS_SIZE + 1] = {}, user[HK_LOGIN_USER_SIZE + 1] = {}, password[HK_LOGIN_PASSWORD_SIZE + 1] = {};
    std::memcpy(address, login->bytes + HK_LOGIN_ADDRESS, HK_LOGIN_ADDRESS_SIZE);
    std::memcpy(user, login->bytes + HK_LOGIN_USER, HK_LOGIN_USER_SIZE);
    std::memcpy(password, login->bytes + HK_LOGIN_PASSWORD, HK_LOGIN_PASSWORD_SIZE);
    const unsigned port = get<uint16_t>(login->bytes, HK_LOGIN_PORT);
    s.log.addf("NET_DVR_Login_V40 %s:%u %s", address, port, user);
    if (!s.initialised) {
        fail(HK_ERR_NOT_INIT);
        return -1;
    }
    VirtualDevice* d = byAddress(s, address);
    if (!d || port != kLoginPort || !d->present(s.clock.seconds())) {
        fail(HK_ERR_CONNECT);
        return -1;
    }
    // The user must be admin. A device with an empty password accepts any password.
    if (std::strcmp(user, "admin") != 0 || (!d->password.empty() && d->password != password)) {
        fail(HK_ERR_PASSWORD);
        return -1;
    }
    std::memset(device->bytes, 0, sizeof device->bytes);
    // strncpy copies at most 48 bytes into the zeroed record, so a serial of 48 characters or more
    // is left without a terminating NUL.
    std::strncpy(reinterpret_cast<char*>(device->bytes) + HK_DEVICE_SERIAL, d->serial.c_str(), HK_DEVICE_SERIAL_SIZE);
    const int id = s.nextUser++;
    s.users[id] = d;
    return id;
}

// Live views opened under this handle keep streaming after the logout.
int NET_DVR_Logout(int user)
{
    SDK_CALL("NET_DVR_Logout %d", user)
    if (!s.initialised)
        return fail(HK_ERR_NOT_INIT);
    return s.users.erase(user) ? 1 : fail(HK_ERR_USER_ID);
}

int NET_DVR_GetDeviceAbility(int user, unsigned int type, char* input, unsigned int inputSize, char* output, unsigned int outputSize)
{
    (void)input;
    (void)inputSize;
    SDK_CALL("NET_DVR_GetDeviceAbility %d %u", user, type)
    VirtualDevice* d = reachable(s, user, 0);
    if (!d)
        return 0;
    if (!output || !outputSize)
        return fail(HK_ERR_PARAMETER);
    // snprintf cuts the text to outputSize and always ends it with a NUL.
    std::snprintf(output, outputSize, "<DeviceAbility><serial>%s</serial><thermometry>true</thermometry></DeviceAbility>",
                  d->serial.c_str());
    return 1;
}

int NET_DVR_GetDeviceConfig(int user, unsigned int command, unsigned int count, void* condition, unsigned int conditionSize,
                            void* status, void* output, unsigned int outputSize)
{
    SDK_CALL("NET_DVR_GetDeviceConfig %d %u %u", user, command, count)
    VirtualDevice* d = reachable(s, user, command);
    if (!d)
        return 0;
    if (command != HK_CMD_GET_STREAM_CONFIG)
        return fail(HK_ERR_NOT_SUPPORTED);
    // Only channel 1 is accepted, and the condition must be exactly 112 bytes long.
    if (!condition || conditionSize != HK_STREAM_COND_SIZE || !output || outputSize < HK_STREAM_RESULT_SIZE
        || get<int32_t>(condition, HK_STREAM_COND_CHANNEL) != 1)
        return fail(HK_ERR_PARAMETER);
    std::memset(output, 0, HK_STREAM_RESULT_SIZE);
    put<uint32_t>(output, 0, HK_STREAM_RESULT_SIZE);
    // Follows the header's layout: codes above 254 go in the int at 36, smaller ones in the byte
    // at 9. For example, 255 goes in the int and 19 in the byte.
    if (d->code > 254)
        put<int32_t>(output, HK_STREAM_RESULT_CODE_INT, d->code);
    else
        static_cast<unsigned char*>(output)[HK_STREAM_RESULT_CODE_BYTE] = static_cast<unsigned char>(d->code);
    if (status)
        put<uint32_t>(status, 0, 0);
    return 1;
}

int NET_DVR_GetSTDConfig(int user, unsigned int command, HkStdConfig* config)
{
    SDK_CALL("NET_DVR_GetSTDConfig %d %u", user, command)
    VirtualDevice* d = reachable(s, user, command);
    if (!d)
        return 0;
    if (!config || !config->output)
        return fail(HK_ERR_PARAMETER);
    // A preset read must name preset 1 in a 72-byte condition. Other commands ignore the
    // condition.
    if (command == HK_CMD_GET_PRESET
        && (!config->condition || config->conditionSize != HK_PRESET_COND_SIZE
            || get<uint16_t>(config->condition, HK_PRESET_COND_PRESET) != 1))
        return fail(HK_ERR_PARAMETER);
    const std::vector<uint8_t> block = currentBlock(d, command);
    if (block.empty())
        return fail(HK_ERR_NOT_SUPPORTED);
    if (!copyBlock(block, config->output, config->outputSize))
        return fail(HK_ERR_PARAMETER);
    return succeeded(config);
}

int NET_DVR_SetSTDConfig(int user, unsigned int command, HkStdConfig* config)
{
    SDK_CALL("NET_DVR_SetSTDConfig %d %u", user, command)
    VirtualDevice* d = reachable(s, user, command);
    if (!d)
        return 0;
    // Only these three commands can be set here; focus and image go through NET_DVR_SetDVRConfig.
    static const std::map<unsigned int, unsigned int> sizes = {
        {HK_CMD_SET_THERMOMETRY_MODE, HK_MODE_SIZE}, {HK_CMD_SET_THERMOMETRY_BASIC, HK_BASIC_SIZE}, {HK_CMD_SET_PRESET, HK_PRESET_SIZE}};
    const auto it = sizes.find(command);
    if (it == sizes.end())
        return fail(HK_ERR_NOT_SUPPORTED);
    if (!config || !storeBlock(d, command, config->input, config->inputSize, it->second))
        return fail(HK_ERR_PARAMETER);
    return succeeded(config);
}

int NET_DVR_GetDVRConfig(int user, unsigned int command, int channel, void* output, unsigned int outputSize, unsigned int* returned)
{
    SDK_CALL("NET_DVR_GetDVRConfig %d %u %d", user, command, channel)
    VirtualDevice* d = reachable(s, user, command);
    if (!d)
        return 0;
    if (!output)
        return fail(HK_ERR_PARAMETER);
    // For this command the channel is the rule number, and the device decides which rules exist.
    if (command == HK_CMD_GET_RULE_TEMPERATURE) {
        if (outputSize < HK_TEMPERATURE_SIZE)
            return fail(HK_ERR_PARAMETER);
        float mx, mn, av;
        if (!d->ruleTemperature(channel, mx, mn, av))
            return fail(HK_ERR_CHANNEL);
        std::memset(output, 0, HK_TEMPERATURE_SIZE);
        put<float>(output, HK_TEMPERATURE_MAX, mx);
        put<float>(output, HK_TEMPERATURE_MIN, mn);
        put<float>(output, HK_TEMPERATURE_AVERAGE, av);
        if (returned)
            *returned = HK_TEMPERATURE_SIZE;
        return 1;
    }
    // All other commands need channel 1, and only focus and image blocks are answered here.
    if (channel != 1)
        return fail(HK_ERR_CHANNEL);
    const std::vector<uint8_t> block = currentBlock(d, command);
    if (block.empty() || (command != HK_CMD_GET_FOCUS_MODE && command != HK_CMD_GET_IMAGE))
        return fail(HK_ERR_NOT_SUPPORTED);
    if (!copyBlock(block, output, outputSize))
        return fail(HK_ERR_PARAMETER);
    if (returned)
        *returned = unsigned(block.size());
    return 1;
}

int NET_DVR_SetDVRConfig(int user, unsigned int command, int channel, void* input, unsigned int inputSize)
{
    SDK_CALL("NET_DVR_SetDVRConfig %d %u %d", user, command, channel)
    VirtualDevice* d = reachable(s, user, command);
    if (!d)
        return 0;
    // The command is checked before the channel, so an unknown command reports
    // HK_ERR_NOT_SUPPORTED even when the channel is wrong.
    const unsigned int size = command == HK_CMD_SET_FOCUS_MODE ? HK_FOCUS_SIZE : command == HK_CMD_SET_IMAGE ? HK_IMAGE_SIZE : 0;
    if (!size)
        return fail(HK_ERR_NOT_SUPPORTED);
    if (channel != 1)
        return fail(HK_ERR_CHANNEL);
    return storeBlock(d, command, input, inputSize, size) ? 1 : fail(HK_ERR_PARAMETER);
}

int NET_DVR_FocusOnePush(int user, int channel)
{
    SDK_CALL("NET_DVR_FocusOnePush %d %d", user, channel)
    if (!reachable(s, user, 0))
        return 0;
    // Only the channel is checked; no device state changes.
    return channel == 1 ? 1 : fail(HK_ERR_CHANNEL);
}

int NET_DVR_RealPlay_V40(int user, HkPreviewRecord* preview, HkRealDataCallback callback, void* userData)
{
    SDK_CALL("NET_DVR_RealPlay_V40 %d", user)
    VirtualDevice* d = reachable(s, user, 0);
    if (!d)
        return -1;
    // Only the channel is checked; the stream type at offset 4 is not looked at.
    if (!preview || get<int32_t>(preview->bytes, HK_PREVIEW_CHANNEL) != 1) {
        fail(HK_ERR_CHANNEL);
        return -1;
    }
    // The callback may be null; the thread then waits until NET_DVR_SetRealDataCallBackEx supplies
    // one. The thread's first lock waits until this call has returned.
    auto view = std::make_shared<LiveView>();
    view->handle = s.nextView++;
    view->user = user;
    view->device = d;
    view->callback = callback;
    view->userData = userData;
    s.views[view->handle] = view;
    view->thread = std::thread(streamLoop, view);
    return view->handle;
}

// Does not check initialisation. The new callback is picked up on the stream loop's next turn,
// since it copies the callback under the lock each time.
int NET_DVR_SetRealDataCallBackEx(int realHandle, HkRealDataCallback callback, void* userData)
{
    SDK_CALL("NET_DVR_SetRealDataCallBackEx %d", realHandle)
    const auto it = s.views.find(realHandle);
    if (it == s.views.end())
        return fail(HK_ERR_PARAMETER);
    it->second->callback = callback;
    it->second->userData = userData;
    return 1;
}

// Removed under the lock, joined after unlocking, for the same reason as in takeViewsLocked.
int NET_DVR_StopRealPlay(int realHandle)
{
    std::shared_ptr<LiveView> view;
    {
        SDK_CALL("NET_DVR_StopRealPlay %d", realHandle)
        const auto it = s.views.find(realHandle);
        if (it == s.views.end())
            return fail(HK_ERR_PARAMETER);
        view = it->second;
        view->stop = true;
        s.views.erase(it);
    }
    joinViews({view});
    return 1;
}

// ---- Controls for tests and tools.

void HkSim_Configure(void)
{
    // Unlike locked(), this re-reads the environment even when already configured, after stopping
    // every live view that still uses the old devices.
    Sdk& s = sdk();
    std::vector<std::shared_ptr<LiveView>> stopped;
    {
        std::unique_lock<std::mutex> g(s.lock);
        stopped = takeViewsLocked(s);
        configureLocked(s);
    }
    joinViews(stopped);
}

// Returns -1 for an unknown address. Like every SDK call, it configures on first use.
#define SIM_DEVICE(address)                             \
    Sdk& s = sdk();                                     \
    std::unique_lock<std::mutex> g = locked(s);         \
    VirtualDevice* d = byAddress(s, address);           \
    if (!d)                                             \
        return -1;

int HkSim_SetPresent(const char* address, int present)
{
    SIM_DEVICE(address)
    d->overridePresent(present);
    return 0;
}

int HkSim_SetStalled(const char* address, int stalled)
{
    SIM_DEVICE(address)
    d->overrideStalled(stalled);
    return 0;
}

// An error of 0 removes the injection. Command 0 reaches the calls that pass no command: device
// ability, one-push focus and live view.
int HkSim_SetFailure(const char* address, unsigned int command, unsigned int error)
{
    SIM_DEVICE(address)
    if (error)
        d->failures[command] = error;
    else
        d->failures.erase(command);
    return 0;
}

// Returns the full stored size even when `size` is smaller and only part is copied. Passing a null
// `out` asks for the size alone.
int HkSim_StoredConfig(const char* address, unsigned int command, void* out, unsigned int size)
{
    SIM_DEVICE(address)
    const auto it = d->stored.find(command);
    if (it == d->stored.end())
        return -1;
    if (out)
        std::memcpy(out, it->second.data(), std::min<size_t>(size, it->second.size()));
    return int(it->second.size());
}

int HkSim_CallLog(char* buf, int size)
{
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g = locked(s);
    return s.log.copyTo(buf, size);
}

void HkSim_ClearCallLog(void)
{
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g = locked(s);
    s.log.clear();
}

int HkSim_Initialised(void)
{
    Sdk& s = sdk();
    std::unique_lock<std::mutex> g = locked(s);
    return s.initialised ? 1 : 0;
}

// Counts whole frames handed out by the device's live views.
long HkSim_FramesSent(const char* address)
{
    SIM_DEVICE(address)
    return d->framesSent;
}

} // extern "C"
