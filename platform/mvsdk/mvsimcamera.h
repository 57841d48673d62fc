#pragma once
// One simulated GigE camera of the SDK stand-in: what it is (from its
// configuration entry) and what the driver has set on it.
#include "mvsdkapi.h"
#include "simoptions.h"
#include "simpresence.h"
#include "simscene.h"

#include <condition_variable>
#include <functional>
#include <string>
#include <vector>

namespace mvsim {

struct Range {
    int min, max;
};

class VirtualCamera : public sim::Presence {
public:
    // From an entry of MOULDPANEL_MVSIM_CAMERAS; defaultSource when the entry
    // names none.
    VirtualCamera(const sim::Entry& entry, const std::string& defaultSource);

    // Factory settings (CameraLoadParameter with the default set, and opening).
    void loadDefaults();
    // Bytes per pixel of the raw frames the SDK hands out.
    int rawChannels() const { return (mono || mediaType == 1) ? 1 : 3; }
    int outChannels() const { return ispFormat == MV_ISP_MONO8 ? 1 : 3; }
    // The sensor size of a camera opened at time t of the schedules: the
    // configured one, or the resize option's from its time on. Called when
    // the camera is opened, so that an open handle keeps its size.
    void takeSize(double t);
    void fillDevice(MvDeviceRecord& record, unsigned int instance) const;
    void fillCapability(MvCapability& cap) const;

    // What it is.
    std::string serial;
    int width = 1280, height = 1024;
    bool mono = false;
    double fps = 30;
    double processMs = 0; // how long CameraImageProcess takes per frame
    bool redFirst = true; // the processing offers MV_ISP_RGB8 too
    Range gainRange {16, 256}, sharpRange {0, 100}, contrastRange {0, 200}, gammaRange {0, 250};
    sim::ImageSource source;
    // The configured size and picture, and the resize option (resizeAt < 0:
    // none).
    int configuredWidth = 1280, configuredHeight = 1024;
    std::string sourceText;
    double holdSeconds = 1.0;
    double resizeAt = -1;
    int resizedWidth = 0, resizedHeight = 0;

    // What the driver set.
    CameraHandle handle = 0;
    bool playing = false;
    unsigned int ispFormat = MV_ISP_BGR8;
    int mediaType = 0, trigger = 0, speed = 0, aeState = 0, aeTarget = 120, wbMode = 0, antiFlick = 0, wdr = 0;
    int mirror[2] = {0, 0};
    double exposureUs = 10000, aeMinUs = 0, aeMaxUs = 100000;
    int gain = 16, sharpness = 50, contrast = 100, gamma = 125;
    bool resolutionSet = false;
    MvResolution resolution {};
    CameraConnectionStatusCallback callback = nullptr;
    void* callbackContext = nullptr;
    bool reportedPresent = true;

    // Frames.
    long framesServed = 0;
    // Frames sent at this size instead of the open handle's (0: none), as a
    // camera that changed its format behind the driver's back.
    int frameWidth = 0, frameHeight = 0;
    // The next frames whose processing fails, as a library can refuse one.
    int processFailures = 0;
    double lastFrameAt = -1;
    // The buffer handed out with a frame belongs to the open handle: closing
    // the handle takes it back, and the reopened camera serves frames again.
    std::vector<unsigned char> raw;
    // The source's prepared frame that raw holds a copy of (null: a frame
    // drawn for its number): the next frame of the same picture is not
    // copied again.
    const unsigned char* rawHolds = nullptr;
    bool rawOut = false;      // handed out and not yet released
    int rawBusy = 0;          // the stand-in itself is filling or reading it
    // Wakes the calls waiting on this camera (under the SDK's lock) when
    // anything they wait for changes: a camera's grab is woken by its own
    // frames, buffer and state, as a driver's per-device event is, not by
    // every other camera's. With one signal for all, each frame woke all
    // the cameras' grabs, which then queued for the lock, and a camera
    // opening at the same time queued behind them.
    std::condition_variable changed;
    const unsigned char* reclaimed = nullptr; // a buffer that a close took back
    long staleBufferUses = 0; // calls that passed such a buffer afterwards
};

} // namespace mvsim
