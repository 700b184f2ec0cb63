// What the popups of both modes share: content built each time the popup becomes active, laid out
// in fractions of the visible screen and scaled by the layout unit, from sprite frames.
#pragma once

#include "ui/BasePopUpUI.h"

#include <functional>
#include <string>

namespace hop {
class BitmapLabel;
class ImageButton;
class Sprite;
}  // namespace hop

class LayoutPopUpUI : public BasePopUpUI {
public:
    /// Empties the content root and builds it again.
    void onEnter() override;

protected:
    /// name: the class name the layout's log lines begin with.
    explicit LayoutPopUpUI(const char* name) : m_name(name) {}
    /// Fills the content root; called each time the popup becomes active, on an empty root.
    virtual void buildContent() = 0;

    /// A sprite frame with an anchor at a fraction of the screen; null (and a log line) when the
    /// frame is missing.
    hop::Sprite* addPicture(const std::string& frame, const hop::Vec2& anchor, float fx, float fy);
    /// The localised panel picture of a key at the screen centre; it becomes the content panel.
    hop::Sprite* addPanel(const char* key);
    /// A button of a normal and a pressed frame (pressed may be empty) centred at a point, its
    /// handler guarded so that it does nothing once the popup has begun to close.
    hop::ImageButton* addButton(const std::string& normal, const std::string& pressed, const hop::Vec2& position,
                                std::function<void()> handler);
    /// A number in the number font with an anchor at a fraction of the screen.
    hop::BitmapLabel* addNumber(int value, const hop::Vec2& anchor, float fx, float fy);
    /// A point at a fraction of the visible screen.
    static hop::Vec2 screenPoint(float fx, float fy);

private:
    const char* m_name;
};
