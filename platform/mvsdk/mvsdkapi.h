#pragma once
// The GigE industrial camera SDK (libMVSDK.so) as the camera driver calls it:
// the functions, records and values the driver relies on, nothing else.
// Written from what the driver needs; on the panel the vendor's library takes
// the place of our stand-in (this folder), which implements the same calls.
//
// Every function returns MV_STATUS_OK (0) on success and a negative code
// otherwise, unless stated. Calls are plain C calls.
#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define MVSDK_API __attribute__((visibility("default")))
#else
#define MVSDK_API
#endif

typedef int CameraHandle;
typedef int CameraSdkStatus;

#define MV_STATUS_OK 0
#define MV_STATUS_FAILED (-1)
#define MV_STATUS_INVALID_HANDLE (-2)
#define MV_STATUS_INVALID_ARGUMENT (-3)
#define MV_STATUS_TIMEOUT (-12)
#define MV_STATUS_NO_DEVICE (-16)
#define MV_STATUS_DEVICE_IN_USE (-18)
#define MV_STATUS_DEVICE_LOST (-37)

// Output formats of the image processing (CameraSetIspOutFormat).
#define MV_ISP_MONO8 0x01080001u // 1 byte of grey per pixel
#define MV_ISP_BGR8 0x02180014u  // 3 bytes per pixel: blue, green, red
#define MV_ISP_RGB8 0x02180015u  // 3 bytes per pixel: red, green, blue

// Connection messages of the status callback.
#define MV_CONNECTION_LOST 0u
#define MV_CONNECTION_BACK 1u

// Trigger modes.
#define MV_TRIGGER_CONTINUOUS 0
#define MV_TRIGGER_SOFTWARE 1
#define MV_TRIGGER_HARDWARE 2

// Parameter set that holds the camera's factory defaults (CameraLoadParameter).
#define MV_PARAMETER_DEFAULTS 255

// One camera found on the network: 260 bytes, copied whole into CameraInit.
// The serial number is a NUL-terminated text in bytes 224..255.
#define MV_DEVICE_SERIAL_OFFSET 224
#define MV_DEVICE_SERIAL_SIZE 32
typedef struct {
    char series[32];
    char model[32];
    char friendlyName[32];
    char linkName[32];
    char driverVersion[32];
    char sensorType[32];
    char portType[32];
    char serial[32];       // bytes 224..255
    unsigned int instance; // bytes 256..259
} MvDeviceRecord;

// What the camera can do.
typedef struct {
    int maxWidth, maxHeight;
    int gammaMin, gammaMax;
    int contrastMin, contrastMax;
    int sharpnessMin, sharpnessMax;
    int analogGainMin, analogGainMax;
    int isMonochrome; // non-zero: the sensor has no colour filter
    int reserved[21];
} MvCapability;

// Image resolution: 92 bytes.
typedef struct {
    int index;               // 0:  255 = user-defined
    char description[32];    // 4
    unsigned int binSum;     // 36
    unsigned int binSkip;    // 40
    unsigned int resample;   // 44
    unsigned int mode;       // 48
    int hOffset;             // 52
    int vOffset;             // 56
    int fovWidth;            // 60
    int fovHeight;           // 64
    int width;               // 68
    int height;              // 72
    int zoom[4];             // 76..91
} MvResolution;

// What the SDK tells of a frame it hands out.
typedef struct {
    unsigned int mediaType; // MV_ISP_* of the raw buffer
    unsigned int bytes;     // size of the raw buffer
    int width, height;
    unsigned int frameNumber;
    unsigned int timestampMs;
    int reserved[10];
} MvFrameHead;

typedef void (*CameraConnectionStatusCallback)(CameraHandle handle, unsigned int message, unsigned int parameter, void* context);

// Enumeration and opening. *count is the capacity of list on entry and the
// number of records filled on return.
MVSDK_API CameraSdkStatus CameraEnumerateDevice(MvDeviceRecord* list, int* count);
// The resolution and pixel-format arguments take -1 for the camera's own.
MVSDK_API CameraSdkStatus CameraInit(MvDeviceRecord* device, int paramLoadMode, int paramTeam, CameraHandle* handle);
MVSDK_API CameraSdkStatus CameraUnInit(CameraHandle handle);
MVSDK_API CameraSdkStatus CameraGetCapability(CameraHandle handle, MvCapability* capability);
MVSDK_API CameraSdkStatus CameraGetImageResolution(CameraHandle handle, MvResolution* resolution);
MVSDK_API CameraSdkStatus CameraSetImageResolution(CameraHandle handle, MvResolution* resolution);
MVSDK_API CameraSdkStatus CameraSetIspOutFormat(CameraHandle handle, unsigned int format);
MVSDK_API CameraSdkStatus CameraSetMonochrome(CameraHandle handle, int enable);
// 0: colour (the ISP works on the colour filter), 1: monochrome raw output.
MVSDK_API CameraSdkStatus CameraSetMediaType(CameraHandle handle, int index);
MVSDK_API CameraSdkStatus CameraSetConnectionStatusCallback(CameraHandle handle, CameraConnectionStatusCallback callback, void* context);
// Text commands such as "set_online_detect_interval(500)" or
// "set_awdr_enable(true)"; result may be null.
MVSDK_API CameraSdkStatus CameraCommonCall(CameraHandle handle, const char* command, char* result, unsigned int resultSize);

// Streaming.
MVSDK_API CameraSdkStatus CameraPlay(CameraHandle handle);
MVSDK_API CameraSdkStatus CameraStop(CameraHandle handle);
// Waits up to timeoutMs for the next frame; the buffer stays the SDK's until
// CameraReleaseImageBuffer.
MVSDK_API CameraSdkStatus CameraGetImageBuffer(CameraHandle handle, MvFrameHead* head, unsigned char** raw, unsigned int timeoutMs);
MVSDK_API CameraSdkStatus CameraReleaseImageBuffer(CameraHandle handle, unsigned char* raw);
// Turns a raw frame into the output format set by CameraSetIspOutFormat;
// out must hold width * height * 3 bytes.
MVSDK_API CameraSdkStatus CameraImageProcess(CameraHandle handle, unsigned char* raw, unsigned char* out, MvFrameHead* head);
MVSDK_API CameraSdkStatus CameraSetTriggerMode(CameraHandle handle, int mode);
MVSDK_API CameraSdkStatus CameraSetFrameSpeed(CameraHandle handle, int speed);

// Exposure and gain.
MVSDK_API CameraSdkStatus CameraSetAeState(CameraHandle handle, int automatic);
MVSDK_API CameraSdkStatus CameraSetAeTarget(CameraHandle handle, int target);
MVSDK_API CameraSdkStatus CameraSetAeExposureRange(CameraHandle handle, double minUs, double maxUs);
MVSDK_API CameraSdkStatus CameraSetAntiFlick(CameraHandle handle, int enable);
MVSDK_API CameraSdkStatus CameraSetExposureTime(CameraHandle handle, double us);
MVSDK_API CameraSdkStatus CameraGetExposureTime(CameraHandle handle, double* us);
MVSDK_API CameraSdkStatus CameraGetAeAnalogGainRange(CameraHandle handle, int* min, int* max);
MVSDK_API CameraSdkStatus CameraSetAnalogGain(CameraHandle handle, int gain);
MVSDK_API CameraSdkStatus CameraGetAnalogGain(CameraHandle handle, int* gain);

// Image settings.
MVSDK_API CameraSdkStatus CameraSetSharpness(CameraHandle handle, int value);
MVSDK_API CameraSdkStatus CameraGetSharpness(CameraHandle handle, int* value);
MVSDK_API CameraSdkStatus CameraSetContrast(CameraHandle handle, int value);
MVSDK_API CameraSdkStatus CameraGetContrast(CameraHandle handle, int* value);
MVSDK_API CameraSdkStatus CameraSetGamma(CameraHandle handle, int value);
MVSDK_API CameraSdkStatus CameraGetGamma(CameraHandle handle, int* value);
MVSDK_API CameraSdkStatus CameraSetOnceWB(CameraHandle handle);
// 0: manual white balance, 1: automatic.
MVSDK_API CameraSdkStatus CameraSetWbMode(CameraHandle handle, int automatic);
// direction 0 horizontal, 1 vertical.
MVSDK_API CameraSdkStatus CameraSetMirror(CameraHandle handle, int direction, int enable);
MVSDK_API CameraSdkStatus CameraLoadParameter(CameraHandle handle, int team);

#ifdef __cplusplus
}

static_assert(sizeof(MvDeviceRecord) == 260, "device record is 260 bytes");
static_assert(sizeof(MvResolution) == 92, "resolution record is 92 bytes");
#endif
