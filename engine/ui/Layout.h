// A container widget: holds other widgets, optionally in a row or column, over an optional colour.
#pragma once

#include "engine/ui/Widget.h"

namespace hop {

class LayerColor;

/// Children stay where they are put (Absolute), or are lined up from the left (Horizontal) or from
/// the top (Vertical) with a spacing, centred across, each time the layout is drawn. Not touch
/// enabled unless asked; derived items (list tiles) are laid out by their own init.
class Layout : public Widget {
public:
    enum class Type { Absolute = 0, Horizontal = 1, Vertical = 2 };

    /// An empty autoreleased layout; never null.
    static Layout* create();

    void setLayoutType(Type type) { m_type = type; }
    Type getLayoutType() const { return m_type; }
    /// Space between lined-up children.
    void setSpacing(float spacing) { m_spacing = spacing; }
    float getSpacing() const { return m_spacing; }
    /// A solid background over the content size; opacity 0 removes it.
    void setBackGroundColor(const Color3B& color, uint8_t opacity = 255);
    LayerColor* getBackGroundLayer() const { return m_background; }
    void setContentSize(const Size& size) override;
    /// Lines the children up now (Horizontal, Vertical); nothing for Absolute.
    void doLayout();

    void visit(RenderQueue& queue, uint16_t cameraFlag, const Mat4& parentTransform,
               uint32_t parentFlags) override;

protected:
    Layout() = default;

private:
    Type m_type = Type::Absolute;
    float m_spacing = 0.0f;
    LayerColor* m_background = nullptr;  // child of this layout, or null
};

}  // namespace hop
