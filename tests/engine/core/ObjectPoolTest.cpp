// The object pool: blocks handed out lowest address first, so a rebuilt tree is laid out like
// the first one; sizes, alignment and the global heap past the largest block.
#include "engine/core/ObjectPool.h"
#include "engine/core/RefCounted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using hop::ObjectPool;

std::vector<void*> take(size_t count, size_t size) {
    std::vector<void*> blocks;
    for (size_t i = 0; i < count; ++i) blocks.push_back(ObjectPool::getInstance().allocate(size));
    return blocks;
}

void giveBack(const std::vector<void*>& blocks, size_t size) {
    for (void* block : blocks) ObjectPool::getInstance().deallocate(block, size);
}

TEST(ObjectPool, ATreeTornDownInAnyOrderIsBuiltAgainAtTheSameAddresses) {
    // Enough blocks to fill several slabs of this size class.
    const size_t size = 368, count = 600;
    const std::vector<void*> first = take(count, size);
    std::vector<void*> scrambled = first;
    std::shuffle(scrambled.begin(), scrambled.end(), std::mt19937(7));
    giveBack(scrambled, size);
    const std::vector<void*> second = take(count, size);
    if (ObjectPool::isPooling()) {
        EXPECT_EQ(second, first);
        // And in address order within each slab, as a fresh heap would lay them.
        for (size_t i = 1; i < count; ++i) {
            if (second[i] < second[i - 1]) {
                const auto slab = [](void* p) { return reinterpret_cast<uintptr_t>(p) / ObjectPool::kSlabSize; };
                EXPECT_NE(slab(second[i]), slab(second[i - 1])) << "block " << i << " out of order in its slab";
            }
        }
    }
    giveBack(second, size);
}

TEST(ObjectPool, BlocksOfEverySizeAreAlignedAndDoNotOverlap) {
    struct Taken {
        unsigned char* block;
        size_t size;
    };
    std::vector<Taken> taken;
    const size_t sizes[] = {1, 15, 16, 17, 40, 368, 1000, 1024, 1025, 5000};
    for (int round = 0; round < 50; ++round) {
        for (size_t size : sizes) {
            auto* block = static_cast<unsigned char*>(ObjectPool::getInstance().allocate(size));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
            std::memset(block, int(taken.size() & 0xFF), size);
            taken.push_back({block, size});
        }
    }
    // Every block still holds its own fill: no other block was laid over it.
    for (size_t i = 0; i < taken.size(); ++i) {
        for (size_t b = 0; b < taken[i].size; ++b) {
            if (taken[i].block[b] != static_cast<unsigned char>(i & 0xFF)) {
                ADD_FAILURE() << "block " << i << " of " << taken[i].size << " bytes overwritten at byte " << b;
                break;
            }
        }
    }
    for (const Taken& t : taken) ObjectPool::getInstance().deallocate(t.block, t.size);
}

// A block above a cache line is whole lines starting on one: a node's first four lines (what a
// frame touches) are then four lines, not five. Smaller blocks keep to 16 bytes.
TEST(ObjectPool, BlocksAboveACacheLineStartOnOne) {
    if (!ObjectPool::isPooling()) GTEST_SKIP() << "every block comes from the global heap here";
    for (size_t size : {65u, 100u, 200u, 368u, 1000u}) {
        std::vector<void*> blocks = take(9, size);
        for (void* block : blocks) EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u) << size;
        // Neighbours stand a whole number of lines apart, at least the size.
        for (size_t i = 1; i < blocks.size(); ++i) {
            const auto gap = static_cast<size_t>(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]));
            if (gap < ObjectPool::kSlabSize) {
                EXPECT_GE(gap, size);
            }
        }
        giveBack(blocks, size);
    }
}

TEST(ObjectPool, EngineObjectsComeFromItAndGoBack) {
    struct Object : hop::RefCounted {
        char payload[200];
    };
    const size_t live = ObjectPool::getInstance().getLiveBlockCount();
    const uint64_t handedOut = ObjectPool::getInstance().getAllocationCount();
    auto* object = new Object();
    EXPECT_EQ(ObjectPool::getInstance().getAllocationCount(), handedOut + 1);
    if (ObjectPool::isPooling()) {
        EXPECT_EQ(ObjectPool::getInstance().getLiveBlockCount(), live + 1);
    }
    object->release();
    EXPECT_EQ(ObjectPool::getInstance().getLiveBlockCount(), live);
}

}  // namespace
