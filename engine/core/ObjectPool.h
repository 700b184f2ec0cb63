// The heap of engine objects: size classes of fixed blocks in aligned slabs, lowest address first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hop {

/// Where every RefCounted object lives (nodes, actions, textures...). Blocks of one size class
/// sit side by side in 64 KiB slabs, and a new block is always the free one of lowest address in
/// the oldest slab with room, so a tree torn down and built again is laid out as tightly as the
/// first one: frames over the fifth build of a scene run as fast as over the first, which
/// malloc's free lists do not give. Sizes above kMaxBlockSize go to the global heap. One thread,
/// like the rest of the engine. Under AddressSanitizer every block comes from the global heap, so
/// use-after-free and leaks of engine objects are still reported.
class ObjectPool {
public:
    /// Largest size served from slabs; larger objects go to operator new.
    static constexpr size_t kMaxBlockSize = 1024;
    /// Bytes of one slab, which is also its alignment.
    static constexpr size_t kSlabSize = 64 * 1024;

    /// The process-wide pool (never destroyed, so objects released during exit still return).
    static ObjectPool& getInstance();

    /// A block of at least `size` bytes, 16-byte aligned (a block above 64 bytes is whole cache
    /// lines and starts on one); throws std::bad_alloc like operator new.
    void* allocate(size_t size);
    /// Returns a block; `size` must be the size it was allocated with.
    void deallocate(void* block, size_t size) noexcept;

    // Statistics
    /// Blocks handed out since start (allocations by benchmarks count these too).
    uint64_t getAllocationCount() const { return m_allocations; }
    /// Blocks in use now.
    size_t getLiveBlockCount() const { return m_live; }
    /// Slabs held now (each kSlabSize bytes).
    size_t getSlabCount() const;
    /// Whether blocks come from slabs (false under AddressSanitizer: all from the global heap).
    static bool isPooling();

private:
    struct Slab;
    struct SizeClass {
        std::vector<Slab*> slabs;  // in order of creation; owned
        size_t firstWithRoom = 0;  // no slab before this one has a free block
    };
    static constexpr size_t kGranule = 16;
    static constexpr size_t kClassCount = kMaxBlockSize / kGranule;

    ObjectPool() = default;
    Slab* addSlab(SizeClass& sizeClass, size_t classIndex);

    SizeClass m_classes[kClassCount];
    uint64_t m_allocations = 0;
    size_t m_live = 0;
};

/// A standard allocator over the object pool, for the small containers engine objects keep
/// (a sequence's steps, an action manager's slots), so they age no more than their owners.
template <typename T>
class PoolAllocator {
public:
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(ObjectPool::getInstance().allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { ObjectPool::getInstance().deallocate(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const PoolAllocator<U>&) const noexcept { return false; }
};

/// A vector whose storage comes from the object pool.
template <typename T>
using PoolVector = std::vector<T, PoolAllocator<T>>;

/// Base of small engine records that are not reference counted but live as long as an object
/// (an action manager's entry per node, a scheduler's timer): they come from the pool too.
struct PooledRecord {
    static void* operator new(size_t size) { return ObjectPool::getInstance().allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { ObjectPool::getInstance().deallocate(block, size); }
};

}  // namespace hop
