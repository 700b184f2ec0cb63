// A text label drawn from a bitmap font (BMFont .fnt + page images): one batched quad per glyph.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/RenderCommands.h"
#include "engine/scene2d/BitmapFont.h"

#include <memory>
#include <string>
#include <vector>

namespace hop {

class ProgramState;

enum class TextAlignment { Left, Center, Right };

class BitmapLabel : public Node {
public:
    /// A label in the font file (found through the search paths); null (logged) when the font
    /// or its page images cannot be read.
    static BitmapLabel* create(const std::string& fontFile, const std::string& text,
                               TextAlignment alignment = TextAlignment::Left);

    /// Changes the text (UTF-8; '\n' starts a line); glyphs the font lacks are skipped.
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    /// How lines of different widths line up.
    void setAlignment(TextAlignment alignment);
    TextAlignment getAlignment() const { return m_alignment; }
    const std::shared_ptr<BitmapFont>& getFont() const { return m_font; }
    /// The glyph quads in node space (for tests and effects).
    const std::vector<Quad>& getQuads() const { return m_quads; }

    void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags) override;

protected:
    BitmapLabel();
    bool initWithFont(const std::string& fontFile, const std::string& text, TextAlignment alignment);
    void onDisplayedColorChanged() override;

private:
    void layout();

    std::shared_ptr<BitmapFont> m_font;
    std::vector<RefPtr<Texture2D>> m_pages;
    RefPtr<ProgramState> m_programState;
    std::string m_text;
    TextAlignment m_alignment = TextAlignment::Left;
    std::vector<Quad> m_quads;
    std::vector<int> m_quadPages;  // page of each quad
    std::vector<QuadCommand> m_commands;
};

}  // namespace hop
