#pragma once
// Controls of the camera-control library stand-in, for tests. The repair
// never calls these; the vendor's library has none of them. The stand-in
// starts with no device; it opens no socket and sends nothing.
#include "mvcameracontrolapi.h"

#ifdef __cplusplus
extern "C" {
#endif

// Forgets every device, handle, failure and the call log. Handles given out
// before are invalid afterwards.
MVCC_API void MvCcSim_Reset(void);
// Adds a device (its record copied) and whether exclusive access is granted.
// Returns its index, -1 when the list is full.
MVCC_API int MvCcSim_AddDevice(const MV_CC_DEVICE_INFO* info, int accessible);
// Makes a function ("MV_CC_EnumDevices", "MV_CC_CreateHandle",
// "MV_GIGE_ForceIpEx", "MV_CC_DestroyHandle") return code from now on; MV_OK
// makes it work again. -1 for an unknown name.
MVCC_API int MvCcSim_SetResult(const char* function, unsigned int code);
// The number of handles created and not yet destroyed.
MVCC_API int MvCcSim_OpenHandles(void);
// The current record of a device (a forced address shows here); -1 for an
// unknown index.
MVCC_API int MvCcSim_Device(int index, MV_CC_DEVICE_INFO* out);
// The call log, one line per call ("MV_GIGE_ForceIpEx 0 c0a8010c ffffff00
// c0a801fe"), NUL-terminated into buf; returns the length of the whole log.
MVCC_API int MvCcSim_CallLog(char* buf, int size);

#ifdef __cplusplus
}
#endif
