#pragma once
// Fake smart cameras for the tests: a small grey camera at a loopback address
// of its own, and the device record that names it.
#include "smartcamsim.h"
#include "zorcameradevinfo.h"

#include <cstring>

inline SmartCamSim::Options smallCameraAt(const char* address, const char* id = "ZCAM-0001")
{
    SmartCamSim::Options o;
    o.address = QHostAddress(address);
    o.id = id;
    o.width = 64;
    o.height = 48;
    return o;
}

inline tZorCameraDevInfo deviceRecord(const char* id, const char* ip)
{
    tZorCameraDevInfo r;
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.devId, id, sizeof r.devId - 1);
    std::strncpy(r.ip, ip, sizeof r.ip - 1);
    return r;
}
