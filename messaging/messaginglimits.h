#pragma once
#include <QtGlobal>

// Bounds of the TCP transport. A peer, or a corrupted stream, must never make a
// session hold unbounded memory or build an image from nonsense dimensions.
namespace MessagingLimits {
// The largest body a message may announce: well above an 8-bit three-channel
// frame of the largest camera, with several parts beside it.
constexpr qint64 kMaxContentLength = 64ll * 1024 * 1024;
// The largest header block; a peer that never ends its header is cut off here.
constexpr int kMaxHeaderBlock = 64 * 1024;
// The largest width or height of a received image.
constexpr int kMaxImageSide = 32768;
// A file body leaves in chunks of this size, each after the previous one was written.
constexpr qint64 kChunk = 65536;
constexpr int kFileTimeoutMs = 30000;
constexpr int kFixLandTimeoutMs = 1000;
} // namespace MessagingLimits
