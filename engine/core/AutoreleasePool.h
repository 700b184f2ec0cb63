// Holds the references handed off by autorelease() until the end of the frame.
#pragma once

#include <cstddef>
#include <vector>

namespace hop {

class RefCounted;

class AutoreleasePool {
public:
    /// The process-wide pool the director drains at the end of every frame.
    static AutoreleasePool& getInstance();

    /// Takes over one reference of the object.
    void add(RefCounted* object);
    /// Drops every reference taken over; objects autoreleased while draining wait for the next drain.
    void drain();
    /// Whether the object currently has a reference in the pool.
    bool contains(const RefCounted* object) const;
    size_t size() const { return m_objects.size(); }

private:
    std::vector<RefCounted*> m_objects;
    std::vector<RefCounted*> m_draining;
};

}  // namespace hop
