// A picture stretched to any size in nine parts: corners kept, edges stretched one way, centre both.
#include "engine/ui/NineSliceImage.h"

#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene2d/SpriteFrame.h"

#include <algorithm>

namespace hop {

NineSliceImage* NineSliceImage::create() {
    return createAutoreleased(new NineSliceImage(), [](NineSliceImage* n) { return n->init(); });
}

bool NineSliceImage::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_programState = ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite));
    return true;
}

void NineSliceImage::setPicture(SpriteFrame* frame) {
    if (!frame) return;
    m_frame = RefPtr<SpriteFrame>(frame);
    if (getContentSize().width <= 0.0f || getContentSize().height <= 0.0f) {
        // Calls the Node version because the override would rebuild, and a rebuild follows anyway.
        Node::setContentSize(frame->getRect().size);
    }
    rebuild();
}

void NineSliceImage::setCapInsets(const Rect& insets) {
    m_capInsets = insets;
    rebuild();
}

void NineSliceImage::setSlicingEnabled(bool enabled) {
    m_slicing = enabled;
    rebuild();
}

void NineSliceImage::setContentSize(const Size& size) {
    Node::setContentSize(size);
    rebuild();
}

// Turns the picture, insets, size and displayed colour into quads. It has to run again whenever
// one of them changes, since draw uses the stored quads as they are.
void NineSliceImage::rebuild() {
    // Cleared before the checks, so a missing picture or an empty size draws nothing instead of
    // stale quads.
    m_quads.clear();
    if (!m_frame || !m_frame->getTexture()) return;
    const Texture2D* texture = m_frame->getTexture();
    const float tw = float(texture->getWidth()), th = float(texture->getHeight());
    const Rect& r = m_frame->getRect();
    const float pw = r.size.width, ph = r.size.height;
    if (tw <= 0 || th <= 0 || pw <= 0 || ph <= 0) return;

    // Picture point (x right, y down from the picture's top-left) to texture coordinates.
    const bool rotated = m_frame->isRotated();
    auto texCoord = [&](float x, float y) {
        // A rotated frame lies on its side in the texture: the picture's x runs down the texture
        // and its y runs leftward. The picture's top-left corner is thus found at the right end of
        // the stored area, at (origin.x + ph, origin.y).
        if (rotated) return glm::vec2((r.origin.x + ph - y) / tw, (r.origin.y + x) / th);
        return glm::vec2((r.origin.x + x) / tw, (r.origin.y + y) / th);
    };

    // Cuts along each axis in picture pixels (from the left and from the top) and in node points
    // (from the left and from the bottom).
    Rect insets = m_capInsets;
    // Without usable insets, a 90x60 picture gets the middle rectangle (30, 20, 30, 20).
    if (insets.size.width <= 0 || insets.size.height <= 0) insets = Rect(pw / 3, ph / 3, pw / 3, ph / 3);
    const float w = getContentSize().width, h = getContentSize().height;
    float px[4] = {0, insets.getMinX(), insets.getMaxX(), pw};
    float py[4] = {0, insets.getMinY(), insets.getMaxY(), ph};
    float left = px[1], right = pw - px[2], top = py[1], bottom = ph - py[2];
    // Opposite corners share the room in proportion when it is too small. Corners of 30 and 30 in
    // a width of 40 are scaled by 2/3 to 20 each, leaving the middle column no width.
    float kx = left + right > w ? w / (left + right) : 1.0f;
    float ky = top + bottom > h ? h / (top + bottom) : 1.0f;
    float nx[4] = {0, left * kx, w - right * kx, w};
    float ny[4] = {h, h - top * ky, bottom * ky, 0};  // node y of picture rows 0..3
    int cuts = 3;
    // The first cell is widened to the whole picture and the whole node, so the loop below makes a
    // single quad.
    if (!m_slicing) {
        px[1] = pw;
        py[1] = ph;
        nx[1] = w;
        ny[1] = 0;
        cuts = 1;
    }

    const uint8_t a = getDisplayedOpacity();
    const Color3B c = getDisplayedColor();
    const bool pre = texture->hasPremultipliedAlpha();
    // Premultiplied textures need the tint multiplied by alpha too: red 200 at opacity 128 becomes
    // 100. The blend mode chosen in draw must agree with this.
    const glm::u8vec4 colour = pre ? glm::u8vec4(c.r * a / 255, c.g * a / 255, c.b * a / 255, a)
                                   : glm::u8vec4(c.r, c.g, c.b, a);
    for (int j = 0; j < cuts; ++j) {
        for (int i = 0; i < cuts; ++i) {
            // Skips cells without area, such as the middle column when the corners have used up
            // the width.
            if (nx[i + 1] - nx[i] <= 0 || ny[j] - ny[j + 1] <= 0) continue;
            Quad q;
            q.topLeft.position = glm::vec3(nx[i], ny[j], 0);
            q.topRight.position = glm::vec3(nx[i + 1], ny[j], 0);
            q.bottomLeft.position = glm::vec3(nx[i], ny[j + 1], 0);
            q.bottomRight.position = glm::vec3(nx[i + 1], ny[j + 1], 0);
            q.topLeft.texCoord = texCoord(px[i], py[j]);
            q.topRight.texCoord = texCoord(px[i + 1], py[j]);
            q.bottomLeft.texCoord = texCoord(px[i], py[j + 1]);
            q.bottomRight.texCoord = texCoord(px[i + 1], py[j + 1]);
            q.topLeft.color = q.topRight.color = q.bottomLeft.color = q.bottomRight.color = colour;
            m_quads.push_back(q);
        }
    }
}

void NineSliceImage::draw(RenderQueue& queue, const Mat4& transform, uint32_t /*flags*/) {
    // Quads exist only if rebuild found a frame with a texture, so both can be used below without
    // another check.
    if (m_quads.empty() || !m_programState) return;
    RenderState state;
    state.blendFunc = m_frame->getTexture()->hasPremultipliedAlpha() ? BlendFunc::AlphaPremultiplied
                                                                     : BlendFunc::AlphaStraight;
    m_command.init(getGlobalZOrder(), m_frame->getTexture(), m_programState.get(), state, m_quads.data(),
                   m_quads.size(), transform);
    queue.addCommand(m_command);
}

}  // namespace hop
