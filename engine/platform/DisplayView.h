// The window's drawable area mapped onto the design resolution (show-all: letterboxed, nothing cut).
#pragma once

#include "engine/core/Types.h"

#include <functional>
#include <string>

namespace hop {

/// Pure geometry, no SDL: the frame (pixels) and the design size give a scale and a viewport.
class DisplayView {
public:
    enum class Policy {
        ShowAll,  ///< the whole design area is visible, borders where the aspect ratios differ
    };

    DisplayView(const std::string& title, Size frameSize, Size designSize);

    const std::string& getTitle() const { return m_title; }
    /// The drawable size in pixels (the window may change it).
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return m_frameSize; }
    /// The design resolution and its policy.
    void setDesignResolution(Size designSize, Policy policy);
    Size getDesignSize() const { return m_designSize; }
    Policy getPolicy() const { return m_policy; }

    /// Pixels per design unit.
    float getScale() const { return m_scale; }
    /// Where the design area lies in the frame, in pixels from the frame's bottom-left corner.
    Rect getViewport() const { return m_viewport; }
    /// The part of the design area that is visible: all of it under show-all.
    Rect getVisibleRect() const { return Rect(Vec2(0.0f, 0.0f), m_designSize); }

    /// Called after every change of the frame size or the design resolution (the application
    /// passes the new geometry to the director and the GL viewport with it).
    void setChangeListener(std::function<void()> listener) { m_listener = std::move(listener); }

    /// A window point (pixels, origin top-left) in design coordinates (origin bottom-left).
    Vec2 windowToDesign(Vec2 windowPoint) const;
    /// A design point in view coordinates: design units with the origin at the top-left.
    Vec2 designToView(Vec2 designPoint) const { return Vec2(designPoint.x, m_designSize.height - designPoint.y); }
    /// A design point in window pixels (origin top-left).
    Vec2 designToWindow(Vec2 designPoint) const;

private:
    void update();

    std::string m_title;
    Size m_frameSize;
    Size m_designSize;
    Policy m_policy = Policy::ShowAll;
    float m_scale = 1.0f;
    Rect m_viewport;
    std::function<void()> m_listener;
};

}  // namespace hop
