// One finger (or the mouse) on the screen: id and its start, previous and current locations.
#include "engine/core/Touch.h"

namespace hop {

Touch* Touch::create(int id) {
    Touch* touch = new Touch(id);
    touch->autorelease();
    return touch;
}

void Touch::begin(const Vec2& locationInView, const Vec2& location) {
    m_startInView = m_previousInView = m_locationInView = locationInView;
    m_start = m_previous = m_location = location;
}

void Touch::moveTo(const Vec2& locationInView, const Vec2& location) {
    m_previousInView = m_locationInView;
    m_previous = m_location;
    m_locationInView = locationInView;
    m_location = location;
}

}  // namespace hop
