// Base of every engine object: an intrusive reference count and hand-off to the autorelease pool.
#include "engine/core/RefCounted.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"

#include <algorithm>

namespace hop {

RefCounted::~RefCounted() = default;

void* RefCounted::operator new(std::size_t size) { return ObjectPool::getInstance().allocate(size); }

void RefCounted::operator delete(void* block, std::size_t size) noexcept {
    ObjectPool::getInstance().deallocate(block, size);
}

void RefCounted::reportReleasedUse(const char* what) { HOP_ASSERT(false, what); }

RefCounted* RefCounted::autorelease() {
    AutoreleasePool::getInstance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(RefCounted* object) {
    if (object) m_objects.push_back(object);
}

void AutoreleasePool::drain() {
    // Swap into a reused buffer so draining does not allocate in steady frames.
    m_draining.swap(m_objects);
    for (RefCounted* object : m_draining) object->release();
    m_draining.clear();
}

bool AutoreleasePool::contains(const RefCounted* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace hop
