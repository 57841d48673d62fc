#pragma once
// Controls of the GigE camera SDK stand-in, for tests and tools. The driver
// never calls these; the vendor's library has none of them.
//
// The stand-in's cameras are configured by environment variables (see
// platform/README.md), read at the first SDK call and again by MvSim_Configure.
#include "mvsdkapi.h"

#ifdef __cplusplus
extern "C" {
#endif

// Forgets every camera, open handle, override and the call log, and reads the
// environment again. Handles given out before are invalid afterwards.
MVSDK_API void MvSim_Configure(void);
// Cable pulled (0) or put back (1), overriding the camera's drop schedule;
// -1 returns the camera to its schedule. 0 on success, -1 for an unknown serial.
MVSDK_API int MvSim_SetPresent(const char* serial, int present);
// The camera stays connected but stops (1) or resumes (0) sending frames;
// -1 returns it to its stall schedule.
MVSDK_API int MvSim_SetStalled(const char* serial, int stalled);
// The open handle's frames come at width x height instead of the size it was
// opened at; 0 x 0 ends that.
MVSDK_API int MvSim_SetFrameSize(const char* serial, int width, int height);
// The camera's next `count` calls of CameraImageProcess fail
// (MV_STATUS_FAILED) and write nothing; 0 ends that.
MVSDK_API int MvSim_FailProcessing(const char* serial, int count);
// The mould scene with a part left behind (1), clean (0), or by schedule (-1).
MVSDK_API int MvSim_SetDefect(const char* serial, int mode);
// Calls the connection callback of the camera's open handle with this message
// without changing anything else.
MVSDK_API int MvSim_FireConnection(const char* serial, unsigned int message);
// The call log, one line per SDK call except the per-frame ones
// ("CameraSetAnalogGain SN001 480"), NUL-terminated into buf; returns the
// length of the whole log (which may exceed size - 1).
MVSDK_API int MvSim_CallLog(char* buf, int size);
MVSDK_API void MvSim_ClearCallLog(void);
// The last resolution record set on the camera; -1 when none was set.
MVSDK_API int MvSim_LastResolution(const char* serial, MvResolution* out);
// A current setting of the camera: "exposure" (us), "gain", "sharpness",
// "contrast", "gamma", "trigger", "speed", "ispFormat", "mediaType",
// "aeState", "wdr", "open" (1 while a handle is open), "playing", "frames"
// (frames handed out since configuration), "bufferOut" (1 while a frame
// buffer is handed out and not released), "staleBufferUses" (calls that passed
// a buffer after the close of its handle had taken it back). -1 for an
// unknown camera or name.
MVSDK_API int MvSim_GetValue(const char* serial, const char* name, double* value);

#ifdef __cplusplus
}
#endif
