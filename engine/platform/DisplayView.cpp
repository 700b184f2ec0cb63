// The window's drawable area mapped onto the design resolution (show-all: letterboxed, nothing cut).
#include "engine/platform/DisplayView.h"

#include <algorithm>

namespace hop {

// Running update() here makes the scale and viewport valid from construction; no listener can be
// set yet, so none is called.
DisplayView::DisplayView(const std::string& title, Size frameSize, Size designSize)
    : m_title(title), m_frameSize(frameSize), m_designSize(designSize) {
    update();
}

void DisplayView::setFrameSize(Size pixels) {
    m_frameSize = pixels;
    // The geometry is recomputed first, so the listener already reads the new scale and viewport.
    update();
    if (m_listener) m_listener();
}

void DisplayView::setDesignResolution(Size designSize, Policy policy) {
    m_designSize = designSize;
    m_policy = policy;
    update();
    if (m_listener) m_listener();
}

void DisplayView::update() {
    // An empty frame or design gets scale 1, which keeps the divisions here and in
    // windowToDesign() away from zero.
    if (m_designSize.width <= 0 || m_designSize.height <= 0 || m_frameSize.width <= 0 || m_frameSize.height <= 0) {
        m_scale = 1.0f;
        m_viewport = Rect(Vec2(0.0f, 0.0f), m_frameSize);
        return;
    }
    // The smaller ratio fits both axes: a 1920x1080 frame over a 960x640 design gives min(2,
    // 1.6875), so a 1620x1080 viewport starting at x = 150.
    m_scale = std::min(m_frameSize.width / m_designSize.width, m_frameSize.height / m_designSize.height);
    float width = m_designSize.width * m_scale;
    float height = m_designSize.height * m_scale;
    m_viewport = Rect((m_frameSize.width - width) * 0.5f, (m_frameSize.height - height) * 0.5f, width, height);
}

Vec2 DisplayView::windowToDesign(Vec2 windowPoint) const {
    // The viewport's top edge, measured from the window's top.
    float top = m_frameSize.height - m_viewport.getMaxY();
    // Nothing is clamped: a point on a border maps outside the design area, below 0 or beyond its
    // size.
    float x = (windowPoint.x - m_viewport.origin.x) / m_scale;
    float yFromTop = (windowPoint.y - top) / m_scale;
    return Vec2(x, m_designSize.height - yFromTop);
}

// Inverse of windowToDesign(), up to float rounding; both flip y through the design height.
Vec2 DisplayView::designToWindow(Vec2 designPoint) const {
    float top = m_frameSize.height - m_viewport.getMaxY();
    return Vec2(m_viewport.origin.x + designPoint.x * m_scale,
                top + (m_designSize.height - designPoint.y) * m_scale);
}

}  // namespace hop
