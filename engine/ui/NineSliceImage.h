// A picture stretched to any size in nine parts: corners kept, edges stretched one way, centre both.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/RenderCommands.h"

namespace hop {

class SpriteFrame;

/// The picture (a file's texture or a sheet frame, rotated frames too) is cut by its cap insets:
/// the rectangle of the picture (pixels, origin top-left of the picture) that stretches. A zero
/// rectangle cuts it in thirds. With slicing off the whole picture stretches to the size. When the
/// size is smaller than the two corners together, the corners shrink to fit. Anchor (0.5, 0.5).
class NineSliceImage : public Node {
public:
    /// An autoreleased image with no picture (draws nothing); never null.
    static NineSliceImage* create();

    /// Shows a picture; the content size becomes its size when the image had none. Null: nothing.
    void setPicture(SpriteFrame* frame);
    SpriteFrame* getPicture() const { return m_frame.get(); }
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return m_capInsets; }
    /// Whether the picture is cut in nine (true) or stretched whole.
    void setSlicingEnabled(bool enabled);
    bool isSlicingEnabled() const { return m_slicing; }
    void setContentSize(const Size& size) override;
    /// The quads drawn (nine, or one), in node space.
    const std::vector<Quad>& getQuads() const { return m_quads; }

    void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags) override;

protected:
    NineSliceImage() = default;
    bool init() override;
    void onDisplayedColorChanged() override { rebuild(); }

private:
    void rebuild();

    RefPtr<SpriteFrame> m_frame;
    RefPtr<ProgramState> m_programState;
    Rect m_capInsets;
    bool m_slicing = true;
    std::vector<Quad> m_quads;
    QuadCommand m_command;
};

}  // namespace hop
