#pragma once
// Little-endian values at byte offsets of the thermal SDK's records (see
// hcnetsdkapi.h for the offsets).
#include <cstring>

template <typename T>
inline void hkPut(void* record, int offset, T value)
{
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

template <typename T>
inline T hkGet(const void* record, int offset)
{
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}
