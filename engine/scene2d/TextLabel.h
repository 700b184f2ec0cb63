// A label of free text rasterised from TrueType fonts (Latin and Chinese), drawn as one quad.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "engine/render/RenderCommands.h"
#include "engine/scene2d/BitmapLabel.h"

#include <string>
#include <vector>

namespace hop {

class ProgramState;

/// The text is drawn in the first font of the list that has each character: by default DejaVu
/// Sans, then Noto Sans CJK (simplified Chinese face), so toasts in either language read well.
class TextLabel : public Node {
public:
    /// A label of `text` at `fontSize` pixels (design units) in the default fonts; `maxWidth` > 0
    /// wraps lines at that width. Null (logged) when no font file can be read.
    static TextLabel* create(const std::string& text, float fontSize, float maxWidth = 0.0f,
                             TextAlignment alignment = TextAlignment::Center);
    /// The same with an explicit font file list (.ttf or .ttc; found through the search paths).
    static TextLabel* createWithFonts(const std::string& text, const std::vector<std::string>& fontFiles,
                                      float fontSize, float maxWidth = 0.0f,
                                      TextAlignment alignment = TextAlignment::Center);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    float getFontSize() const { return m_fontSize; }
    /// The rasterised text (white, alpha coverage); empty for empty text.
    const Image& getImage() const { return m_image; }

    void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags) override;

protected:
    TextLabel();
    bool initWithFonts(const std::string& text, const std::vector<std::string>& fontFiles, float fontSize,
                       float maxWidth, TextAlignment alignment);
    void onDisplayedColorChanged() override;

private:
    void rasterise();

    std::vector<int> m_fonts;  // indexes into the process-wide font list
    std::string m_text;
    float m_fontSize = 24.0f;
    float m_maxWidth = 0.0f;
    TextAlignment m_alignment = TextAlignment::Center;
    Image m_image;
    RefPtr<Texture2D> m_texture;
    RefPtr<ProgramState> m_programState;
    Quad m_quad;
    QuadCommand m_command;
};

/// The default font files for free text, in fallback order.
const std::vector<std::string>& getDefaultTextFonts();

}  // namespace hop
