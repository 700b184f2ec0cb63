// An image button whose touch area reaches past its picture, to the right and upwards.
#pragma once

#include "engine/ui/ImageButton.h"

#include <string>

/// The small plus buttons beside the wallet are hard to hit on a phone: the area grows from the
/// button's lower-left corner by the touch-region size (it is not centred on the picture).
class RegionButton : public hop::ImageButton {
public:
    /// Built like an image button from three pictures (the disabled one may be empty); null when
    /// the normal picture cannot be found.
    static RegionButton* create(const std::string& normalImage, const std::string& selectedImage,
                                const std::string& disabledImage,
                                hop::TextureSource textureType = hop::TextureSource::File);

    /// The extra width and height of the touch area (zero after construction).
    void setTouchRegionSize(const hop::Size& extra) { m_touchRegionSize = extra; }
    const hop::Size& getTouchRegionSize() const { return m_touchRegionSize; }

    /// Whether the point (world space) lies in (0, 0) .. content size + touch-region size of the
    /// button's own space, edges included.
    bool hitTest(const hop::Vec2& worldPoint) const override;

protected:
    RegionButton() = default;

private:
    hop::Size m_touchRegionSize{0.0f, 0.0f};
};
