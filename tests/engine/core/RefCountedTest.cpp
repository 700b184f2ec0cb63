// Reference counting, the autorelease pool and RefPtr.
#include "engine/core/AutoreleasePool.h"
#include "engine/core/RefCounted.h"

#include <gtest/gtest.h>

namespace {

// Checks when a counted object dies: at a pool drain, when the last RefPtr goes, or when its
// initialiser fails. The destructor of Tracked adds one to a counter owned by the test, which can
// therefore still be read after the object is gone.
struct Tracked : hop::RefCounted {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

TEST(RefCounted, AutoreleasedObjectLivesUntilDrainUnlessRetained) {
    int deaths = 0;
    auto* kept = new Tracked(&deaths);
    auto* dropped = new Tracked(&deaths);
    kept->autorelease();
    dropped->autorelease();
    kept->retain();
    EXPECT_EQ(deaths, 0);
    hop::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST(RefCounted, RefPtrHoldsAndReleases) {
    int deaths = 0;
    auto* object = new Tracked(&deaths);
    {
        hop::RefPtr<Tracked> a(object);
        hop::RefPtr<Tracked> b = a;
        // One reference from new and one from each RefPtr; the release below gives up the first,
        // so the two pointers end the object.
        EXPECT_EQ(object->getReferenceCount(), 3u);
        object->release();
    }
    EXPECT_EQ(deaths, 1);
}

TEST(RefCounted, CreateAutoreleasedDeletesWhenInitFails) {
    int deaths = 0;
    auto* failed = hop::createAutoreleased(new Tracked(&deaths), [](Tracked*) { return false; });
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(deaths, 1);
}

}  // namespace
