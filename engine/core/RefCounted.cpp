// Base of every engine object: an intrusive reference count and hand-off to the autorelease pool.
#include "engine/core/RefCounted.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace hop {

RefCounted::~RefCounted() = default;

void RefCounted::retain() {
    HOP_ASSERT(m_referenceCount > 0, "retain of a released object");
    ++m_referenceCount;
}

void RefCounted::release() {
    HOP_ASSERT(m_referenceCount > 0, "release of a released object");
    if (m_referenceCount == 0) return;
    if (--m_referenceCount == 0) delete this;
}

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
