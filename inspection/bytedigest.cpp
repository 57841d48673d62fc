/*
 * Computes the 128-bit ByteDigest. Four 64-bit lanes each take one 8-byte word of every 32-byte
 * block. addData holds a partial block in pending, so the digest depends only on the byte
 * sequence. result() folds the lanes twice, with different rotations and constants, into two
 * 64-bit halves, and finishes each over the total length and the leftover bytes.
 */
#include "bytedigest.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t P1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t P2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t P3 = 0x165667B19E3779F9ULL;
constexpr uint64_t P4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t P5 = 0x27D4EB2F165667C5ULL;

// Callers pass r from 1 to 41; r of 0 would shift by 64.
inline uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

inline uint64_t load64(const unsigned char* p)
{
    uint64_t v;
    // Reads in the host's byte order, so equal digests need machines of equal byte order.
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint32_t load32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint64_t step(uint64_t acc, uint64_t word) { return rotl(acc + word * P2, 31) * P1; }

inline uint64_t merge(uint64_t h, uint64_t lane)
{
    h ^= step(0, lane);
    return h * P1 + P4;
}

inline uint64_t avalanche(uint64_t h)
{
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

// The bytes short of a whole step, then the final mix.
uint64_t finish(uint64_t h, const unsigned char* tail, size_t n)
{
    // Up to 31 leftover bytes: 31 goes as three 8-byte words, one 4-byte word and three single
    // bytes.
    for (; n >= 8; tail += 8, n -= 8)
        h = rotl(h ^ step(0, load64(tail)), 27) * P1 + P4;
    if (n >= 4) {
        h = rotl(h ^ (uint64_t(load32(tail)) * P1), 23) * P2 + P3;
        tail += 4;
        n -= 4;
    }
    for (; n > 0; ++tail, --n)
        h = rotl(h ^ (*tail * P5), 11) * P1;
    return avalanche(h);
}

} // namespace

// 0 - P1 wraps modulo 2^64.
ByteDigest::ByteDigest() : lane{P1 + P2, P2, 0, 0 - P1}
{
}

void ByteDigest::steps(const unsigned char* p, size_t blocks)
{
    uint64_t a = lane[0], b = lane[1], c = lane[2], d = lane[3];
    for (; blocks > 0; --blocks, p += 32) {
        a = step(a, load64(p));
        b = step(b, load64(p + 8));
        c = step(c, load64(p + 16));
        d = step(d, load64(p + 24));
    }
    lane[0] = a;
    lane[1] = b;
    lane[2] = c;
    lane[3] = d;
}

void ByteDigest::addData(const void* data, size_t bytes)
{
    // Null or empty input leaves both the lanes and the total unchanged.
    if (!data || bytes == 0)
        return;
    auto p = static_cast<const unsigned char*>(data);
    total += bytes;
    if (pendingBytes > 0) {
        // With 20 bytes pending and 50 new, 12 complete the block and the other 38 give one block,
        // leaving 6 pending.
        const size_t take = std::min(bytes, sizeof pending - pendingBytes);
        std::memcpy(pending + pendingBytes, p, take);
        pendingBytes += take;
        p += take;
        bytes -= take;
        if (pendingBytes < sizeof pending)
            return;
        steps(pending, 1);
        pendingBytes = 0;
    }
    steps(p, bytes / 32);
    pendingBytes = bytes % 32;
    std::memcpy(pending, p + bytes - pendingBytes, pendingBytes);
}

QByteArray ByteDigest::result() const
{
    // Two mixes of the same lanes, each over the length and the tail.
    uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18);
    uint64_t g = rotl(lane[3], 3) + rotl(lane[2], 17) + rotl(lane[1], 29) + rotl(lane[0], 41);
    for (int i = 0; i < 4; ++i) {
        h = merge(h, lane[i]);
        g = merge(g, lane[3 - i] ^ P3);
    }
    // result() reads the state but never changes it, so more data may be added after it.
    const uint64_t out[2] = {finish(h + total, pending, pendingBytes), finish(g + total + P5, pending, pendingBytes)};
    return QByteArray(reinterpret_cast<const char*>(out), int(sizeof out));
}

QByteArray ByteDigest::hash(const QByteArray& bytes)
{
    ByteDigest d;
    d.addData(bytes);
    return d.result();
}
