#pragma once
// Controls of the thermal network camera SDK stand-in, for tests and tools.
// The driver never calls these; the vendor's library has none of them.
// Cameras are named by their address ("192.168.1.64").
#include "hcnetsdkapi.h"

#ifdef __cplusplus
extern "C" {
#endif

// Logs every user out, stops every live view, forgets the call log, the
// stored configurations and the overrides, leaves the SDK uninitialised and
// reads the environment again.
HKSDK_API void HkSim_Configure(void);
// Cable pulled (0) or put back (1), overriding the drop schedule; -1 returns
// to the schedule. 0 on success, -1 for an unknown camera.
HKSDK_API int HkSim_SetPresent(const char* address, int present);
// Connected, but the stream stops (1) or resumes (0); -1: by schedule.
HKSDK_API int HkSim_SetStalled(const char* address, int stalled);
// Makes every call of this command on the camera fail with the error (0
// removes the failure).
HKSDK_API int HkSim_SetFailure(const char* address, unsigned int command, unsigned int error);
// The block last written with a set command (e.g. HK_CMD_SET_PRESET), up to
// size bytes; the number of bytes stored, or -1 when none was written.
HKSDK_API int HkSim_StoredConfig(const char* address, unsigned int command, void* out, unsigned int size);
// One line per SDK call except the stream data ("NET_DVR_Login_V40
// 192.168.1.64:8000 admin"); NUL-terminated into buf; returns the length of
// the whole log.
HKSDK_API int HkSim_CallLog(char* buf, int size);
HKSDK_API void HkSim_ClearCallLog(void);
// 1 while the SDK is initialised.
HKSDK_API int HkSim_Initialised(void);
// Frames sent on the camera's live views since configuration.
HKSDK_API long HkSim_FramesSent(const char* address);

#ifdef __cplusplus
}
#endif
