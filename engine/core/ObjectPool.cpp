// The heap of engine objects: size classes of fixed blocks in aligned slabs, lowest address first.
#include "engine/core/ObjectPool.h"

#include <cstdlib>
#include <new>

namespace hop {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kWordBits = 64;

// Blocks of a cache line or more are whole lines, each starting on a line: a node's hot members
// (its first four lines) then take four lines, not five, and an action one. Smaller blocks stay
// in 16-byte steps.
constexpr size_t kCacheLine = 64;

size_t classIndexOf(size_t size, size_t granule) {
    if (size > kCacheLine) size = (size + kCacheLine - 1) / kCacheLine * kCacheLine;
    return size == 0 ? 0 : (size - 1) / granule;
}

}  // namespace

// A slab starts with this header; its blocks follow. The header's address is the slab's, so a
// block finds its slab by rounding its address down to kSlabSize.
struct ObjectPool::Slab {
    static constexpr size_t kMaxBlocks = kSlabSize / kGranule;
    static constexpr size_t kWords = kMaxBlocks / kWordBits;

    size_t index;       // in its size class's list
    size_t blockSize;
    size_t capacity;    // blocks
    size_t used;
    size_t firstFreeWord;  // no word before this one has a free block
    unsigned char* blocks;
    uint64_t taken[kWords];  // one bit per block, set while handed out
};

ObjectPool& ObjectPool::getInstance() {
    // Never destroyed: objects held by other statics are released after main returns.
    static ObjectPool* pool = new ObjectPool();
    return *pool;
}

bool ObjectPool::isPooling() { return kPooled; }

size_t ObjectPool::getSlabCount() const {
    size_t count = 0;
    for (const SizeClass& sizeClass : m_classes) count += sizeClass.slabs.size();
    return count;
}

ObjectPool::Slab* ObjectPool::addSlab(SizeClass& sizeClass, size_t classIndex) {
    void* memory = std::aligned_alloc(kSlabSize, kSlabSize);
    if (!memory) throw std::bad_alloc();
    auto* slab = new (memory) Slab();
    const size_t header = (sizeof(Slab) + kCacheLine - 1) / kCacheLine * kCacheLine;
    slab->index = sizeClass.slabs.size();
    slab->blockSize = (classIndex + 1) * kGranule;
    slab->capacity = (kSlabSize - header) / slab->blockSize;
    slab->used = 0;
    slab->firstFreeWord = 0;
    slab->blocks = static_cast<unsigned char*>(memory) + header;
    // Bits past the last block stay set, so a search never hands out the slab's tail.
    for (size_t block = 0; block < Slab::kMaxBlocks; ++block) {
        uint64_t bit = uint64_t(1) << (block % kWordBits);
        if (block < slab->capacity) {
            slab->taken[block / kWordBits] &= ~bit;
        } else {
            slab->taken[block / kWordBits] |= bit;
        }
    }
    sizeClass.slabs.push_back(slab);
    return slab;
}

void* ObjectPool::allocate(size_t size) {
    ++m_allocations;
    if (!kPooled || size > kMaxBlockSize) return ::operator new(size);
    const size_t classIndex = classIndexOf(size, kGranule);
    SizeClass& sizeClass = m_classes[classIndex];
    Slab* slab = nullptr;
    for (size_t i = sizeClass.firstWithRoom; i < sizeClass.slabs.size(); ++i) {
        if (sizeClass.slabs[i]->used < sizeClass.slabs[i]->capacity) {
            slab = sizeClass.slabs[i];
            break;
        }
    }
    if (!slab) slab = addSlab(sizeClass, classIndex);
    sizeClass.firstWithRoom = slab->index;
    // The slab has room, so the search ends on a free bit.
    for (size_t w = slab->firstFreeWord;; ++w) {
        const uint64_t freeBits = ~slab->taken[w];
        if (freeBits == 0) continue;
        const size_t bit = size_t(__builtin_ctzll(freeBits));
        const size_t block = w * kWordBits + bit;
        slab->taken[w] |= uint64_t(1) << bit;
        slab->firstFreeWord = w;
        ++slab->used;
        ++m_live;
        return slab->blocks + block * slab->blockSize;
    }
}

void ObjectPool::deallocate(void* block, size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size > kMaxBlockSize) {
        ::operator delete(block);
        return;
    }
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSlabSize - 1));
    const size_t index = size_t(static_cast<unsigned char*>(block) - slab->blocks) / slab->blockSize;
    const size_t w = index / kWordBits;
    slab->taken[w] &= ~(uint64_t(1) << (index % kWordBits));
    if (w < slab->firstFreeWord) slab->firstFreeWord = w;
    --slab->used;
    --m_live;
    SizeClass& sizeClass = m_classes[(slab->blockSize / kGranule) - 1];
    if (slab->index < sizeClass.firstWithRoom) sizeClass.firstWithRoom = slab->index;
}

}  // namespace hop
