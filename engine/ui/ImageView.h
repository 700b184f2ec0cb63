// A widget showing one picture, from an image file or a sprite-sheet frame.
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace hop {

class Sprite;

/// The content size is the picture's size; the picture is centred in it. Not touch enabled unless
/// asked (setTouchEnabled), and then it clicks like any widget.
class ImageView : public Widget {
public:
    /// An autoreleased image view with no picture; never null.
    static ImageView* create();
    /// An image view of the named picture; null (logged) when the picture cannot be found.
    static ImageView* create(const std::string& name, TextureSource source = TextureSource::File);

    /// Shows the named picture; returns false (logged, picture unchanged) when it cannot be found.
    bool loadTexture(const std::string& name, TextureSource source = TextureSource::File);
    /// The sprite drawing the picture (a child of this widget).
    Sprite* getRenderer() const { return m_renderer; }

protected:
    ImageView() = default;
    bool init() override;

private:
    Sprite* m_renderer = nullptr;  // child of this widget
};

}  // namespace hop
