// One finger (or the mouse) on the screen: id and its start, previous and current locations.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

namespace hop {

/// Locations come in two spaces: design coordinates with the origin at the bottom-left (getLocation)
/// and view coordinates with the origin at the top-left (getLocationInView). The platform layer
/// converts window positions into both.
class Touch : public RefCounted {
public:
    /// A new autoreleased touch with this id, at the origin.
    static Touch* create(int id);

    /// Puts the touch down: start, previous and current locations all become these.
    void begin(const Vec2& locationInView, const Vec2& location);
    /// Moves the touch: the current locations become the previous ones.
    void moveTo(const Vec2& locationInView, const Vec2& location);

    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    /// Current minus previous location (design coordinates).
    Vec2 getDelta() const { return m_location - m_previous; }
    Vec2 getLocationInView() const { return m_locationInView; }
    Vec2 getPreviousLocationInView() const { return m_previousInView; }
    Vec2 getStartLocationInView() const { return m_startInView; }

private:
    explicit Touch(int id) : m_id(id) {}
    int m_id;
    Vec2 m_location{0.0f}, m_previous{0.0f}, m_start{0.0f};
    Vec2 m_locationInView{0.0f}, m_previousInView{0.0f}, m_startInView{0.0f};
};

}  // namespace hop
