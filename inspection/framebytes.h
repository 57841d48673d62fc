#pragma once

// The bytes of a camera frame and of the buffers judged from it. The drivers
// hand frames to the views by swapping buffers, so the driver's, the view's
// and the engine's buffers are all of this one type.
//
// A buffer sized from empty reads as zero, as a std::vector<unsigned char>
// would, without a pass that clears it: its storage comes from calloc, which
// takes fresh memory as the kernel's zero pages, faulted in where the buffer
// is first written, and clears only memory that it reuses. Megabytes of
// frame buffers sized at start are then not written twice, once with zeros
// and once with the first frame.
//
// resize() itself writes nothing: grown within its capacity, a buffer keeps
// whatever those bytes held. Where zeros are wanted, size it from empty or
// assign(n, 0).
#include "uninitialisedbytes.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

// Storage from calloc; elements default-initialised (DefaultInitAllocator),
// so that sizing writes nothing.
template <typename T>
struct ZeroedAllocator : DefaultInitAllocator<T> {
    template <typename U>
    struct rebind {
        using other = ZeroedAllocator<U>;
    };
    ZeroedAllocator() noexcept = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        void* p = std::calloc(n ? n : 1, sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
};

using FrameBytes = std::vector<unsigned char, ZeroedAllocator<unsigned char>>;
