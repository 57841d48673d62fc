#pragma once
// Memory for the result pictures: frame-sized 32-bit images (8 MB at
// 1920x1080) that live from the verdict that composes one until the writer
// has written it, a few seconds, some every cycle.
//
// Each picture's pixels are a mapping of their own, given back to the
// system when the last holder lets go; one freed buffer of a size is kept
// for the next picture of that size. Taken from the heap instead, a picture
// came from whichever thread's malloc arena composed it and was freed by the
// writer's, and the arena kept the high-water mark of those frees for good.
#include <QImage>

namespace PictureMemory {

// A new RGB32 picture of width x height whose pixels are mapped for it
// (zeroed, or a freed picture's old pixels); a picture from the heap when
// no mapping can be made. Null for an empty size.
QImage picture(int width, int height);
// Whether `image`'s pixels are such a mapping (a copy that detached is not).
bool mapped(const QImage& image);
// Bytes mapped for pictures now: in use and kept free.
qint64 mappedBytes();
// Pictures' buffers kept free for the next picture.
int keptBuffers();

} // namespace PictureMemory
