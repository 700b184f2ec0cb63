// A container widget: holds other widgets, optionally in a row or column, over an optional colour.
#include "engine/ui/Layout.h"

#include "engine/scene2d/LayerColor.h"

#include <cmath>

namespace hop {

Layout* Layout::create() {
    return createAutoreleased(new Layout(), [](Layout* l) { return l->init(); });
}

// Opacity 0 means no background: the layer is taken out of the children and the pointer cleared,
// so a later non-zero opacity builds a new one.
void Layout::setBackGroundColor(const Color3B& color, uint8_t opacity) {
    if (opacity == 0) {
        if (m_background) removeChild(m_background);
        m_background = nullptr;
        return;
    }
    if (!m_background) {
        m_background = LayerColor::create(Color4B(color, opacity), getContentSize().width, getContentSize().height);
        if (!m_background) return;
        // The negative z-order keeps the colour beneath children added at 0 or above.
        addChild(m_background, -2);
    }
    m_background->setColor(color);
    m_background->setOpacity(opacity);
}

void Layout::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (m_background) m_background->setContentSize(size);
}

void Layout::doLayout() {
    if (m_type == Type::Absolute) return;
    const Size box = getContentSize();
    // Node y grows upward, so a column starts at the top edge and counts down, while a row starts
    // at 0 and counts up.
    float cursor = m_type == Type::Horizontal ? 0.0f : box.height;
    for (Node* child : getChildren()) {
        // The background is itself a child, so it must be left out of the line. Hidden children
        // take neither room nor spacing.
        if (child == m_background || !child->isVisible()) continue;
        const float w = child->getContentSize().width * std::fabs(child->getScaleX());
        const float h = child->getContentSize().height * std::fabs(child->getScaleY());
        const Vec2 a = child->isPositionIgnoringAnchor() ? Vec2(0.0f) : child->getAnchorPoint();
        if (m_type == Type::Horizontal) {
            // The anchor shifts the position so that the child's box begins at the cursor. With a
            // box 100 high, spacing 5 and a 40x20 child anchored at (0.5, 0.5), the first child
            // goes to (20, 50) and the cursor moves to 45.
            child->setPosition(cursor + w * a.x, (box.height - h) * 0.5f + h * a.y);
            cursor += w + m_spacing;
        } else {
            child->setPosition((box.width - w) * 0.5f + w * a.x, cursor - h + h * a.y);
            cursor -= h + m_spacing;
        }
    }
}

void Layout::visit(RenderQueue& queue, uint16_t cameraFlag, const Mat4& parentTransform, uint32_t parentFlags) {
    // Runs before the base visit, so that children are drawn at positions that match their current
    // sizes.
    doLayout();
    Widget::visit(queue, cameraFlag, parentTransform, parentFlags);
}

}  // namespace hop
