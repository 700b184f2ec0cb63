// Base of every engine object: an intrusive reference count and hand-off to the autorelease pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace hop {

class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted();

    /// Adds one reference.
    void retain() {
        if (m_referenceCount == 0) reportReleasedUse("retain of a released object");
        ++m_referenceCount;
    }
    /// Drops one reference; the object is deleted when none is left.
    void release() {
        if (m_referenceCount == 0) {
            reportReleasedUse("release of a released object");
            return;
        }
        if (--m_referenceCount == 0) delete this;
    }
    /// Hands one reference to the autorelease pool, which drops it when it is drained (each frame).
    RefCounted* autorelease();
    /// The current number of references.
    uint32_t getReferenceCount() const { return m_referenceCount; }

    // Engine objects live in the object pool (see ObjectPool.h), which keeps rebuilt trees as
    // compact as new ones; the virtual destructor hands the dynamic type's size back.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

protected:
    RefCounted() = default;

private:
    // Out of line so that retain and release inline to an increment and a test: the frame loop
    // calls them for every node and action it steps.
    static void reportReleasedUse(const char* what);

    uint32_t m_referenceCount = 1;
};

/// Holds one reference to an engine object; copies retain, destruction releases.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : m_object(object) { if (m_object) m_object->retain(); }
    RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~RefPtr() { if (m_object) m_object->release(); }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const RefPtr& other) const { return m_object == other.m_object; }
    bool operator!=(const RefPtr& other) const { return m_object != other.m_object; }

private:
    T* m_object = nullptr;
};

/// Allocates T with its arguments, runs init(...) through the caller's lambda, and autoreleases;
/// returns null (and deletes the half-built object) when the initialiser returns false.
template <typename T, typename Init>
T* createAutoreleased(T* object, Init&& init) {
    if (object && init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace hop
