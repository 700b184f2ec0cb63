// An image button whose touch area reaches past its picture, to the right and upwards.
#include "ui/RegionButton.h"

// Makes an image button whose touch test covers the picture plus an extra region to its right and
// above it.
RegionButton* RegionButton::create(const std::string& normalImage, const std::string& selectedImage,
                                   const std::string& disabledImage, hop::TextureSource textureType) {
    return hop::createAutoreleased(new RegionButton(), [&](RegionButton* button) {
        return button->init() && button->initWithPictures(normalImage, selectedImage, disabledImage, textureType);
    });
}

bool RegionButton::hitTest(const hop::Vec2& worldPoint) const {
    // Node space undoes the button's position and scale, so sizes compare unscaled: a 40 x 40
    // picture with a (130, 55) region reaches (170, 95).
    hop::Vec2 local = convertToNodeSpace(worldPoint);
    const hop::Size& size = getContentSize();
    const float width = size.width + m_touchRegionSize.width;
    const float height = size.height + m_touchRegionSize.height;
    return local.x >= 0.0f && local.y >= 0.0f && local.x <= width && local.y <= height;
}
