#pragma once
// The device record of one smart camera, filled by enumeration and copied by
// value. Only the device id and the address text are defined; the rest stays
// zero in records filled into zeroed storage.
struct tZorCameraDevInfo {
    char reserved0[32];
    char devId[32]; // zero-terminated, at most 31 characters
    char ip[32];    // dotted IPv4 address, zero-terminated
    char reserved1[32];
};

// Opaque head of a frame; the client defines no content for it.
struct tZorFrameHead;
