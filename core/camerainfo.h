#pragma once
// Camera registry records, shared by the registry, the camera views and the
// smart-camera adapter. Passed by value.
#include <QString>
#include <cstdint>

struct cameraInfo {
    int32_t index = 0;      // position within the family's enumeration, 0 upward
    QString iid;            // family identifier, e.g. "mindCamera_IID"
    char serialNB[96] = {}; // serial number (or device identifier), NUL-terminated, rest zero
    int32_t reserved = 0;   // zero; travels with the serial number into the stored identity
    char ip[32] = {};       // network address, NUL-terminated (thermal cameras; zero otherwise)
};

struct cameraTypeInfo {
    QString iid;   // family identifier
    int count = 0; // cameras found
};
