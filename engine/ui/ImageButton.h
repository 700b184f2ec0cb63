// A button of pictures: normal, pressed and disabled images from files or sprite-sheet frames.
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace hop {

class Sprite;

/// Touch enabled from the start. The content size is the normal picture's size. Pressed, it shows
/// the pressed picture, or the normal one grown by the zoom scale when it has none; disabled, the
/// disabled picture, or the normal one greyed. Pictures can be changed at any time.
class ImageButton : public Widget {
public:
    /// A button of up to three pictures (empty names: none); null (logged) when the normal picture
    /// cannot be found. Missing pressed or disabled pictures are logged and left out.
    static ImageButton* create(const std::string& normal, const std::string& pressed = std::string(),
                               const std::string& disabled = std::string(),
                               TextureSource source = TextureSource::File);
    /// The initialiser of create(), for derived buttons.
    virtual bool initWithPictures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureSource source);

    // ---- Pictures (each returns false, logged, when the picture cannot be found) --------------
    bool loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureSource source = TextureSource::File);
    /// Changes the normal picture; the content size follows it.
    bool loadTextureNormal(const std::string& name, TextureSource source = TextureSource::File);
    /// Changes the pressed picture; an empty name removes it.
    bool loadTexturePressed(const std::string& name, TextureSource source = TextureSource::File);
    /// Changes the disabled picture; an empty name removes it.
    bool loadTextureDisabled(const std::string& name, TextureSource source = TextureSource::File);
    bool hasPressedPicture() const { return m_hasPressed; }
    bool hasDisabledPicture() const { return m_hasDisabled; }

    /// How much the normal picture grows while pressed when there is no pressed picture (0.1: 110 %).
    void setZoomScale(float scale);
    float getZoomScale() const { return m_zoomScale; }

    Sprite* getNormalRenderer() const { return m_normal; }
    Sprite* getPressedRenderer() const { return m_pressed; }
    Sprite* getDisabledRenderer() const { return m_disabled; }
    /// The sprite on screen in the current state.
    Sprite* getShownRenderer() const;

protected:
    ImageButton() = default;
    bool init() override;
    void onPressStateChanged() override;

private:
    bool loadInto(Sprite* renderer, const std::string& name, TextureSource source);
    /// A pressed or disabled picture: an empty name removes it.
    bool loadOptional(Sprite* renderer, bool& has, const std::string& name, TextureSource source);
    void centre(Sprite* renderer);

    Sprite* m_normal = nullptr;    // children of this widget
    Sprite* m_pressed = nullptr;
    Sprite* m_disabled = nullptr;
    bool m_hasPressed = false;
    bool m_hasDisabled = false;
    float m_zoomScale = 0.1f;
};

}  // namespace hop
