#include "picturememory.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <sys/mman.h>
#include <vector>

namespace PictureMemory {

namespace {

struct Buffer {
    uchar* bits = nullptr;
    size_t bytes = 0;
};

// Enough for the next verdict's picture; a burst of verdicts maps the rest
// afresh and gives it back once written.
constexpr int kKeptFree = 1;

struct Pool {
    QMutex lock;
    std::vector<Buffer> free;
    QSet<const uchar*> live;  // every buffer mapped, in use or free
    qint64 bytes = 0;
};

Pool& pool()
{
    // Never destroyed: pictures held by other statics (the result slots)
    // give their buffers back while the program ends.
    static Pool* p = new Pool;
    return *p;
}

// Called with the pool locked.
void unmap(Pool& p, const Buffer& b)
{
    munmap(b.bits, b.bytes);
    p.live.remove(b.bits);
    p.bytes -= qint64(b.bytes);
}

// The last holder of a picture let go: its buffer is kept free, in place of
// an older one (the newest is likeliest the size of the next picture).
void release(void* info)
{
    Buffer* b = static_cast<Buffer*>(info);
    Pool& p = pool();
    QMutexLocker lock(&p.lock);
    if (int(p.free.size()) >= kKeptFree) {
        unmap(p, p.free.front());
        p.free.erase(p.free.begin());
    }
    p.free.push_back(*b);
    delete b;
}

// A free buffer of `bytes`, or a new mapping; null when none can be made.
Buffer* take(size_t bytes)
{
    Pool& p = pool();
    QMutexLocker lock(&p.lock);
    for (auto it = p.free.begin(); it != p.free.end(); ++it) {
        if (it->bytes == bytes) {
            Buffer* b = new Buffer(*it);
            p.free.erase(it);
            return b;
        }
    }
    // Populated at once: one call instead of a fault for every page.
    void* bits = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (bits == MAP_FAILED)
        return nullptr;
    Buffer* b = new Buffer{static_cast<uchar*>(bits), bytes};
    p.live.insert(b->bits);
    p.bytes += qint64(bytes);
    return b;
}

} // namespace

QImage picture(int width, int height)
{
    if (width <= 0 || height <= 0 || qint64(width) * height > (qint64(1) << 28))
        return {};
    const int bytesPerLine = 4 * width;
    Buffer* b = take(size_t(bytesPerLine) * size_t(height));
    if (!b)
        return QImage(width, height, QImage::Format_RGB32);
    return QImage(b->bits, width, height, bytesPerLine, QImage::Format_RGB32, release, b);
}

bool mapped(const QImage& image)
{
    Pool& p = pool();
    QMutexLocker lock(&p.lock);
    return !image.isNull() && p.live.contains(image.constBits());
}

qint64 mappedBytes()
{
    Pool& p = pool();
    QMutexLocker lock(&p.lock);
    return p.bytes;
}

int keptBuffers()
{
    Pool& p = pool();
    QMutexLocker lock(&p.lock);
    return int(p.free.size());
}

} // namespace PictureMemory
