#pragma once
// The playback (decoding) library of the thermal network cameras
// (libPlayCtrl.so) as the thermal camera driver calls it. Written from what
// the driver needs; on the panel the vendor's library takes the place of our
// stand-in (this folder).
//
// Functions return 1 (true) on success and 0 on failure; PlayM4_GetLastError
// tells why a call on a port failed.
#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PLAYM4_API __attribute__((visibility("default")))
#else
#define PLAYM4_API
#endif

#define PLAYM4_NOERROR 0
#define PLAYM4_PARA_OVER 1
#define PLAYM4_ORDER_ERROR 2
#define PLAYM4_BUF_OVER 11       // the input buffer is full: feed more slowly
#define PLAYM4_OPEN_FILE_ERROR 13
#define PLAYM4_NO_PORT 30

#define PLAYM4_STREAM_REALTIME 0 // stream open mode of a live stream

#define PLAYM4_FRAME_YV12 3

// A decoded frame handed to the display callback, on the library's decoding
// thread. The buffer is the library's and valid only during the call.
typedef struct {
    int port;
    char* buffer;    // YV12: Y plane, then V, then U
    int length;      // bytes in buffer
    int width;
    int height;
    int stamp;       // milliseconds since the stream started
    int type;        // PLAYM4_FRAME_YV12
    void* user;      // the user value given with the callback
    int reserved[4];
} DISPLAY_INFO;

typedef void (*PlayM4DisplayCallbackEx)(DISPLAY_INFO* info);

PLAYM4_API int PlayM4_GetPort(int* port);
PLAYM4_API int PlayM4_FreePort(int port);
PLAYM4_API int PlayM4_SetStreamOpenMode(int port, unsigned int mode);
// Opens the stream from its header; bufferPoolSize bounds the input buffer.
PLAYM4_API int PlayM4_OpenStream(int port, unsigned char* header, unsigned int size, unsigned int bufferPoolSize);
PLAYM4_API int PlayM4_CloseStream(int port);
PLAYM4_API int PlayM4_SetDisplayCallBackEx(int port, PlayM4DisplayCallbackEx callback, void* user);
// Decoded frames kept for display.
PLAYM4_API int PlayM4_SetDisplayBuf(int port, unsigned int frames);
// Starts decoding; window may be null (no display).
PLAYM4_API int PlayM4_Play(int port, void* window);
PLAYM4_API int PlayM4_Stop(int port);
PLAYM4_API int PlayM4_InputData(int port, unsigned char* buffer, unsigned int size);
PLAYM4_API unsigned int PlayM4_GetLastError(int port);

#ifdef __cplusplus
}
#endif
