// A widget showing one picture, from an image file or a sprite-sheet frame.
#include "engine/ui/ImageView.h"

#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrame.h"

namespace hop {

// Wraps one child sprite in a widget that takes its size from the picture. init() creates the
// sprite and must succeed before loadTexture() uses it, which the && in the named create()
// ensures.
ImageView* ImageView::create() {
    return createAutoreleased(new ImageView(), [](ImageView* v) { return v->init(); });
}

ImageView* ImageView::create(const std::string& name, TextureSource source) {
    return createAutoreleased(new ImageView(),
                              [&](ImageView* v) { return v->init() && v->loadTexture(name, source); });
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    m_renderer = Sprite::create();
    if (!m_renderer) return false;
    addChild(m_renderer, -1);
    return true;
}

bool ImageView::loadTexture(const std::string& name, TextureSource source) {
    SpriteFrame* frame = findPicture(name, source);
    if (!frame) return false;
    m_renderer->setSpriteFrame(frame);
    // Read after the frame is set, so the widget's size and the sprite's position follow the new
    // picture.
    Size size = m_renderer->getContentSize();
    setContentSize(size);
    m_renderer->setPosition(size.width * 0.5f, size.height * 0.5f);
    return true;
}

}  // namespace hop
