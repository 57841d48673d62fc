#pragma once
// The live stream between the thermal network stand-in and the playback
// stand-in. The network side hands it out in pieces as a real stream comes;
// the playback side puts the pieces together again.
//
//   stream header (data type 1): StreamHeader
//   stream data   (data type 2): a run of bytes in which each frame is a
//                 FrameHeader followed by `payload` bytes of YV12 picture
//                 (Y plane, then V, then U), cut into pieces of any size
#include <cstdint>
#include <cstring>

namespace sim {

constexpr char kStreamMagic[8] = {'M', 'P', 'S', 'I', 'M', 'S', 'T', 'R'};
constexpr char kFrameMagic[8] = {'M', 'P', 'S', 'I', 'M', 'F', 'R', 'M'};

struct StreamHeader {
    char magic[8];
    uint32_t width;
    uint32_t height;
    uint32_t fps;
    uint32_t reserved[7];
};
static_assert(sizeof(StreamHeader) == 48, "stream header layout");

struct FrameHeader {
    char magic[8];
    uint32_t width;
    uint32_t height;
    uint32_t sequence;
    uint32_t payload;
};
static_assert(sizeof(FrameHeader) == 24, "frame header layout");

inline bool isStreamHeader(const void* data, size_t size)
{
    return size >= sizeof(StreamHeader) && std::memcmp(data, kStreamMagic, 8) == 0;
}

} // namespace sim
