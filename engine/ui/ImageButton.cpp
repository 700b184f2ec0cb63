// A button of pictures: normal, pressed and disabled images from files or sprite-sheet frames.
#include "engine/ui/ImageButton.h"

#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrame.h"

namespace hop {

namespace {
// Shows a button through three child sprites, of which one is visible at a time. The load methods
// put pictures into the sprites and record in two flags whether the pressed and disabled ones
// exist; onPressStateChanged() then derives visibility, scale and tint from those flags and the
// widget's state. Whatever changes a flag or the zoom must call it again, or the button keeps its
// old look.
const Color3B kGreyed(128, 128, 128);
}

ImageButton* ImageButton::create(const std::string& normal, const std::string& pressed,
                                 const std::string& disabled, TextureSource source) {
    return createAutoreleased(new ImageButton(), [&](ImageButton* b) {
        return b->init() && b->initWithPictures(normal, pressed, disabled, source);
    });
}

bool ImageButton::init() {
    if (!Widget::init()) return false;
    m_normal = Sprite::create();
    m_pressed = Sprite::create();
    m_disabled = Sprite::create();
    if (!m_normal || !m_pressed || !m_disabled) return false;
    // The negative order puts the sprites behind children added at order 0 or above, such as a
    // label.
    addChild(m_normal, -1);
    addChild(m_pressed, -1);
    addChild(m_disabled, -1);
    setTouchEnabled(true);
    onPressStateChanged();
    return true;
}

bool ImageButton::initWithPictures(const std::string& normal, const std::string& pressed,
                                   const std::string& disabled, TextureSource source) {
    // Only the normal picture is required. The button is still made when either of the others
    // fails to load.
    if (!loadTextureNormal(normal, source)) return false;
    loadTexturePressed(pressed, source);
    loadTextureDisabled(disabled, source);
    return true;
}

bool ImageButton::loadTextures(const std::string& normal, const std::string& pressed,
                               const std::string& disabled, TextureSource source) {
    bool ok = loadTextureNormal(normal, source);
    // The load stands before && ok so that it runs even after an earlier failure.
    ok = loadTexturePressed(pressed, source) && ok;
    return loadTextureDisabled(disabled, source) && ok;
}

bool ImageButton::loadInto(Sprite* renderer, const std::string& name, TextureSource source) {
    SpriteFrame* frame = findPicture(name, source);
    if (!frame) return false;
    renderer->setSpriteFrame(frame);
    return true;
}

bool ImageButton::loadTextureNormal(const std::string& name, TextureSource source) {
    if (!loadInto(m_normal, name, source)) return false;
    // The sprites are placed by the content size, so a new size means centring all three again.
    setContentSize(m_normal->getContentSize());
    centre(m_normal);
    centre(m_pressed);
    centre(m_disabled);
    onPressStateChanged();
    return true;
}

bool ImageButton::loadTexturePressed(const std::string& name, TextureSource source) {
    return loadOptional(m_pressed, m_hasPressed, name, source);
}

bool ImageButton::loadTextureDisabled(const std::string& name, TextureSource source) {
    return loadOptional(m_disabled, m_hasDisabled, name, source);
}

// When the picture is not found, the flag and the sprite stay as they were, so an earlier picture
// remains in use.
bool ImageButton::loadOptional(Sprite* renderer, bool& has, const std::string& name, TextureSource source) {
    if (name.empty()) {
        has = false;
    } else if (loadInto(renderer, name, source)) {
        has = true;
        centre(renderer);
    } else {
        return false;
    }
    onPressStateChanged();
    return true;
}

void ImageButton::centre(Sprite* renderer) {
    renderer->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
}

void ImageButton::setZoomScale(float scale) {
    m_zoomScale = scale;
    onPressStateChanged();
}

Sprite* ImageButton::getShownRenderer() const {
    // Pressed and disabled are never visible together, so the order of these checks does not
    // matter.
    if (m_pressed->isVisible()) return m_pressed;
    if (m_disabled->isVisible()) return m_disabled;
    return m_normal;
}

void ImageButton::onPressStateChanged() {
    if (!m_normal) return;  // before init
    bool disabled = !isEnabled();
    // Disabled wins over a highlight that is still set.
    bool pressed = !disabled && isHighlighted();
    m_normal->setVisible((!pressed || !m_hasPressed) && (!disabled || !m_hasDisabled));
    m_pressed->setVisible(pressed && m_hasPressed);
    m_disabled->setVisible(disabled && m_hasDisabled);
    // With the default zoom of 0.1 the normal picture is drawn at 1.1 times its size. In other
    // states the scale is put back to 1.
    m_normal->setScale(pressed && !m_hasPressed ? 1.0f + m_zoomScale : 1.0f);
    m_normal->setColor(disabled && !m_hasDisabled ? kGreyed : Color3B::WHITE);
}

}  // namespace hop
