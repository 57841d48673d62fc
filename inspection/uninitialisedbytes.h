#pragma once

// A byte vector whose resize leaves the new bytes as they come from the
// allocator: for buffers that are written whole before they are read, where
// zeroing megabytes first only costs time. assign(n, value) still fills.
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;

    template <typename U>
    void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U))
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using UninitialisedBytes = std::vector<unsigned char, DefaultInitAllocator<unsigned char>>;
