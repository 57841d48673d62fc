#pragma once
// The GigE camera-control library (libMvCameraControl.so) as the older address
// repair calls it: the records, values and functions that routine relies on,
// nothing else. Written from what the routine needs; on the panel the
// vendor's library takes the place of our stand-in (this folder).
//
// Functions return MV_OK (0) on success and a non-zero code otherwise.
// Addresses are IPv4 in host byte order.
#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

#if defined(__GNUC__)
#define MVCC_API __attribute__((visibility("default")))
#else
#define MVCC_API
#endif

#define MV_OK 0
#define MV_E_HANDLE 0x80000000u
#define MV_E_PARAMETER 0x80000004u
#define MV_E_NODATA 0x80000007u
#define MV_E_ACCESS_DENIED 0x80000203u

#define MV_GIGE_DEVICE 0x00000001u
#define MV_ACCESS_Exclusive 1u
#define MV_MAX_DEVICE_NUM 256

typedef struct {
    unsigned int nCurrentIp;
    unsigned int nCurrentSubNetMask;
    unsigned int nDefultGateWay;
    char chManufacturerName[32];
    char chModelName[32];
    char chSerialNumber[16];
    unsigned int nNetExport; // local address through which the device was reached
} MV_GIGE_DEVICE_INFO;

typedef struct {
    unsigned int nTLayerType;
    unsigned int nMacAddrHigh;
    unsigned int nMacAddrLow;
    union {
        MV_GIGE_DEVICE_INFO stGigEInfo;
    } SpecialInfo;
} MV_CC_DEVICE_INFO;

typedef struct {
    unsigned int nDeviceNum;
    MV_CC_DEVICE_INFO* pDeviceInfo[MV_MAX_DEVICE_NUM];
} MV_CC_DEVICE_INFO_LIST;

// Lists the devices of the given transport layers; the records stay valid
// until the next enumeration.
MVCC_API int MV_CC_EnumDevices(unsigned int nTLayerType, MV_CC_DEVICE_INFO_LIST* pstDevList);
// Whether the device can be opened with the access mode.
MVCC_API bool MV_CC_IsDeviceAccessible(MV_CC_DEVICE_INFO* pstDevInfo, unsigned int nAccessMode);
MVCC_API int MV_CC_CreateHandle(void** handle, const MV_CC_DEVICE_INFO* pstDevInfo);
MVCC_API int MV_CC_DestroyHandle(void* handle);
// Moves the device of the handle to the given address, mask and gateway.
MVCC_API int MV_GIGE_ForceIpEx(void* handle, unsigned int nIP, unsigned int nSubNetMask, unsigned int nDefaultGateWay);

#ifdef __cplusplus
}
#endif
