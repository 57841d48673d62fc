#pragma once
// The thermal network camera SDK (libhcnetsdk.so) as the thermal camera
// driver calls it: the functions, commands, records and byte offsets it relies
// on, nothing else. Written from what the driver needs; on the panel the
// vendor's library takes the place of our stand-in (this folder).
//
// Functions returning int give 1 (true) on success and 0 (false) on failure,
// except where a handle is returned (-1 on failure). NET_DVR_GetLastError
// tells why the last call of the calling process failed.
#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define HKSDK_API __attribute__((visibility("default")))
#else
#define HKSDK_API
#endif

// Error numbers of NET_DVR_GetLastError.
#define HK_ERR_NONE 0
#define HK_ERR_PASSWORD 1
#define HK_ERR_NOT_INIT 3
#define HK_ERR_CHANNEL 4
#define HK_ERR_CONNECT 7
#define HK_ERR_PARAMETER 17
#define HK_ERR_NOT_SUPPORTED 23
#define HK_ERR_USER_ID 47

// Commands.
#define HK_CMD_GET_STREAM_CONFIG 3216     // NET_DVR_GetDeviceConfig
#define HK_CMD_GET_FOCUS_MODE 3305        // NET_DVR_GetDVRConfig
#define HK_CMD_SET_FOCUS_MODE 3306        // NET_DVR_SetDVRConfig
#define HK_CMD_GET_IMAGE 3368             // NET_DVR_GetDVRConfig
#define HK_CMD_SET_IMAGE 3369             // NET_DVR_SetDVRConfig
#define HK_CMD_GET_THERMOMETRY_BASIC 3621 // NET_DVR_GetSTDConfig
#define HK_CMD_SET_THERMOMETRY_BASIC 3622 // NET_DVR_SetSTDConfig
#define HK_CMD_GET_PRESET 3624            // NET_DVR_GetSTDConfig
#define HK_CMD_SET_PRESET 3625            // NET_DVR_SetSTDConfig
#define HK_CMD_GET_THERMOMETRY_MODE 6765  // NET_DVR_GetSTDConfig
#define HK_CMD_SET_THERMOMETRY_MODE 6766  // NET_DVR_SetSTDConfig
#define HK_CMD_GET_RULE_TEMPERATURE 23001 // NET_DVR_GetDVRConfig, rule number as channel

// Records. Multi-byte values are little-endian; texts are NUL-terminated.
//
// Login (416 bytes, in): address text at 0, 16-bit port at 130, user name
// text at 132, password text at 196.
#define HK_LOGIN_SIZE 416
#define HK_LOGIN_ADDRESS 0
#define HK_LOGIN_ADDRESS_SIZE 129
#define HK_LOGIN_PORT 130
#define HK_LOGIN_USER 132
#define HK_LOGIN_USER_SIZE 64
#define HK_LOGIN_PASSWORD 196
#define HK_LOGIN_PASSWORD_SIZE 64
typedef struct { unsigned char bytes[HK_LOGIN_SIZE]; } HkLoginRecord;

// Device (344 bytes, out of a login): serial-number field in bytes 0..47.
#define HK_DEVICE_SIZE 344
#define HK_DEVICE_SERIAL 0
#define HK_DEVICE_SERIAL_SIZE 48
typedef struct { unsigned char bytes[HK_DEVICE_SIZE]; } HkDeviceRecord;

// Live view request: int channel at 0, int stream type at 4 (0 main stream).
#define HK_PREVIEW_SIZE 64
#define HK_PREVIEW_CHANNEL 0
#define HK_PREVIEW_STREAM 4
typedef struct { unsigned char bytes[HK_PREVIEW_SIZE]; } HkPreviewRecord;

// Stream configuration (3216): condition of 112 bytes (int size at 0, int 72
// at 4, int channel at 40); result of 116 bytes whose resolution code is the
// int at 36 when above 254, else the byte at 9.
#define HK_STREAM_COND_SIZE 112
#define HK_STREAM_COND_CHANNEL 40
#define HK_STREAM_RESULT_SIZE 116
#define HK_STREAM_RESULT_CODE_BYTE 9
#define HK_STREAM_RESULT_CODE_INT 36

// Thermometry mode (6765/6766): 68 bytes, int size at 0, mode byte at 4.
#define HK_MODE_SIZE 68
#define HK_MODE_MODE 4
// Thermometry basic parameters (3621/3622): 136 bytes.
#define HK_BASIC_SIZE 136
// Focus mode (3305/3306): 76 bytes, int size at 0, 16-bit mode at 4.
#define HK_FOCUS_SIZE 76
#define HK_FOCUS_MODE 4
// Image parameters (3368/3369): 492 bytes, int size at 0, contrast byte at 5,
// sharpness byte at 6.
#define HK_IMAGE_SIZE 492
#define HK_IMAGE_CONTRAST 5
#define HK_IMAGE_SHARPNESS 6
#define HK_IMAGE_APPLY 11

// Thermometry preset (3624/3625): condition of 72 bytes (int size at 0, int
// channel at 4, 16-bit preset at 8); block of 8168 bytes (int size at 0,
// 16-bit preset at 4, then 40 rules of 204 bytes from byte 8).
#define HK_PRESET_COND_SIZE 72
#define HK_PRESET_COND_CHANNEL 4
#define HK_PRESET_COND_PRESET 8
#define HK_PRESET_SIZE 8168
#define HK_PRESET_PRESET 4
#define HK_PRESET_RULES 8
#define HK_PRESET_RULE_COUNT 40
#define HK_RULE_SIZE 204
// Within a rule.
#define HK_RULE_ENABLED 0
#define HK_RULE_NUMBER 1
#define HK_RULE_DISTANCE 2       // 16-bit
#define HK_RULE_EMISSIVITY 4     // float
#define HK_RULE_DISTANCE_UNIT 8
#define HK_RULE_REFLECTIVE_ON 11
#define HK_RULE_REFLECTIVE 12    // float
#define HK_RULE_NAME 16
#define HK_RULE_NAME_SIZE 32
#define HK_RULE_KIND 111         // 0 point, 1 region
#define HK_RULE_POINT 112        // two floats, fractions of the frame
#define HK_RULE_REGION_COUNT 120 // int, then 10 points of two floats
#define HK_RULE_REGION_POINTS 124
#define HK_RULE_REGION_MAX 10

// Rule temperature (23001): 44 bytes, floats maximum at 0, minimum at 4,
// average at 8.
#define HK_TEMPERATURE_SIZE 44
#define HK_TEMPERATURE_MAX 0
#define HK_TEMPERATURE_MIN 4
#define HK_TEMPERATURE_AVERAGE 8

// Buffers of NET_DVR_GetSTDConfig / NET_DVR_SetSTDConfig; unused ones null.
typedef struct {
    void* condition;
    unsigned int conditionSize;
    void* input;
    unsigned int inputSize;
    void* output;
    unsigned int outputSize;
    void* status;
    unsigned int statusSize;
} HkStdConfig;

// Live stream data: type 1 the stream header, type 2 stream data.
#define HK_STREAM_HEADER 1
#define HK_STREAM_DATA 2
typedef void (*HkRealDataCallback)(int realHandle, unsigned int dataType, unsigned char* buffer, unsigned int size, void* user);

HKSDK_API int NET_DVR_Init(void);
HKSDK_API int NET_DVR_Cleanup(void);
HKSDK_API unsigned int NET_DVR_GetLastError(void);
HKSDK_API int NET_DVR_SetLogToFile(unsigned int level, const char* directory, int autoDelete);
HKSDK_API int NET_DVR_SetLogPrint(int enable);
HKSDK_API int NET_DVR_SetConnectTime(unsigned int waitMs, unsigned int tries);
HKSDK_API int NET_DVR_SetReconnect(unsigned int intervalMs, int enable);

// The local IPv4 addresses, at most 16 texts of 16 bytes; *count receives how
// many are valid.
HKSDK_API int NET_DVR_GetLocalIP(char addresses[16][16], unsigned int* count, int* enableBind);
// Uses local address `index` for the following connections.
HKSDK_API int NET_DVR_SetValidIP(unsigned int index, int bind);

// A user handle (0 or above), or -1.
HKSDK_API int NET_DVR_Login_V40(HkLoginRecord* login, HkDeviceRecord* device);
HKSDK_API int NET_DVR_Logout(int user);

HKSDK_API int NET_DVR_GetDeviceAbility(int user, unsigned int type, char* input, unsigned int inputSize, char* output, unsigned int outputSize);
HKSDK_API int NET_DVR_GetDeviceConfig(int user, unsigned int command, unsigned int count, void* condition, unsigned int conditionSize, void* status, void* output, unsigned int outputSize);
HKSDK_API int NET_DVR_GetSTDConfig(int user, unsigned int command, HkStdConfig* config);
HKSDK_API int NET_DVR_SetSTDConfig(int user, unsigned int command, HkStdConfig* config);
HKSDK_API int NET_DVR_GetDVRConfig(int user, unsigned int command, int channel, void* output, unsigned int outputSize, unsigned int* returned);
HKSDK_API int NET_DVR_SetDVRConfig(int user, unsigned int command, int channel, void* input, unsigned int inputSize);
HKSDK_API int NET_DVR_FocusOnePush(int user, int channel);

// A live-view handle (0 or above), or -1. Stream data goes to the callback
// given here or later with NET_DVR_SetRealDataCallBackEx, from a thread of
// the SDK.
HKSDK_API int NET_DVR_RealPlay_V40(int user, HkPreviewRecord* preview, HkRealDataCallback callback, void* userData);
HKSDK_API int NET_DVR_SetRealDataCallBackEx(int realHandle, HkRealDataCallback callback, void* userData);
HKSDK_API int NET_DVR_StopRealPlay(int realHandle);

#ifdef __cplusplus
}
#endif
