#pragma once
// Camera registry records, shared by the registry, the camera views and the
// smart-camera adapter.
#include <QString>

struct cameraInfo {
    int index = 0;          // position in the family's enumeration
    QString iid;            // family identifier, e.g. "mindCamera_IID"
    char serialNB[96] = {}; // serial number or device identifier, NUL-terminated
    int reserved = 0;
    QString address;        // network address where the family has one
};

struct cameraTypeInfo {
    QString iid;
    int count = 0;
};
