// Draws a scene or a node tree into an offscreen picture and saves it as PNG or JPG.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"

#include <functional>
#include <string>

namespace hop {

class GLDevice;
class Node;

/// With GL the drawing is real; headless nothing is drawn and the picture is the clear colour of
/// the right size, so code that saves pictures runs the same way in tests.
class RenderTexture : public RefCounted {
public:
    /// A picture of width × height pixels; null (logged) for a size outside 1 ... 4096.
    static RenderTexture* create(int width, int height);

    /// Clears to `clear`, then runs `drawing` with the target bound (its viewport set, the device
    /// given, null headless). A whole scene with its cameras is drawn by handing it the frame
    /// drawer: drawWith([&](GLDevice* d) { RenderQueue q; renderScene(scene, q, d, clear); }).
    void drawWith(const std::function<void(GLDevice*)>& drawing,
                  const Color4F& clear = Color4F(0.0f, 0.0f, 0.0f, 0.0f));
    /// Draws one node tree through an orthographic camera over the design area.
    void drawNode(Node& node, const Color4F& clear = Color4F(0.0f, 0.0f, 0.0f, 0.0f));

    /// The picture, rows from the top.
    Image getImage() const { return m_target->readPixels(); }
    /// The colour texture (null headless).
    Texture2D* getTexture() const { return m_target->getTexture(); }
    int getWidth() const { return m_target->getWidth(); }
    int getHeight() const { return m_target->getHeight(); }

    /// Saves the picture by the file's extension, ".png" or ".jpg" (the text after the last '.');
    /// a relative name is put in the writable directory. Returns the full path, or empty text
    /// (logged) for another extension or when the file cannot be written.
    std::string saveToFile(const std::string& fileName) const;

private:
    RenderTexture() = default;
    RefPtr<RenderTarget> m_target;
};

}  // namespace hop
