// A text label drawn from a bitmap font (BMFont .fnt + page images): one batched quad per glyph.
#include "engine/scene2d/BitmapLabel.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene2d/QuadColor.h"

#include <algorithm>

namespace hop {

// Turns a string and a bitmap font into textured quads and queues them for drawing. Loading
// resolves the font and fetches its page textures, after which layout() splits the text into
// lines, measures them, sets the node's size and builds the quads with their page numbers. A
// change of text or alignment runs layout() again, while a change of colour or opacity only
// recolours the quads already built. Drawing reads that stored result and measures nothing.
BitmapLabel::BitmapLabel() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

BitmapLabel* BitmapLabel::create(const std::string& fontFile, const std::string& text, TextAlignment alignment) {
    return createAutoreleased(new BitmapLabel(), [&](BitmapLabel* label) {
        return label->initWithFont(fontFile, text, alignment);
    });
}

bool BitmapLabel::initWithFont(const std::string& fontFile, const std::string& text, TextAlignment alignment) {
    if (!Node::init()) return false;
    std::string path = FileUtils::getInstance().fullPathForName(fontFile);
    if (path.empty()) return false;  // FileUtils logged the name
    m_font = BitmapFont::load(path);
    if (!m_font) return false;
    // Pages are added in the font's own order, because layout() and draw() use a glyph's page
    // number directly as an index into m_pages. One missing page fails the whole label.
    for (const std::string& page : m_font->getPages()) {
        Texture2D* texture = page.empty() ? nullptr : TextureCache::getInstance().addImage(page);
        if (!texture) {
            logWarning("BitmapLabel: font [%s] lacks its page [%s]", path.c_str(), page.c_str());
            return false;
        }
        m_pages.emplace_back(texture);
    }
    m_programState = ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite));
    m_alignment = alignment;
    m_text = text;
    // Runs last, since it reads the font, the pages, the text and the alignment set above.
    layout();
    return true;
}

void BitmapLabel::setString(const std::string& text) {
    // Equal text returns early and keeps the quads as they are.
    if (text == m_text) return;
    m_text = text;
    layout();
}

void BitmapLabel::setAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    layout();
}

void BitmapLabel::layout() {
    // Both arrays are emptied before the font check and filled in step below, so entry i of each
    // describes the same quad.
    m_quads.clear();
    m_quadPages.clear();
    if (!m_font) return;
    const std::vector<uint32_t> codes = decodeUtf8(m_text);
    // Split into lines and measure each (advances plus kerning).
    std::vector<std::vector<uint32_t>> lines(1);
    // The list starts with one line, so empty text still measures one line high and "A\n" measures
    // two.
    for (uint32_t code : codes) {
        if (code == '\n') {
            lines.emplace_back();
        } else if (code != '\r') {
            lines.back().push_back(code);
        }
    }
    std::vector<float> widths;
    for (const auto& line : lines) {
        float width = 0.0f;
        // This loop must advance exactly as the placing loop below does, or centred and
        // right-aligned lines would be shifted. Advances of 10 and 12 with a kerning of -1 give a
        // width of 21. A code without a glyph adds neither advance nor kerning of its own.
        for (size_t i = 0; i < line.size(); ++i) {
            const BitmapGlyph* glyph = m_font->findGlyph(line[i]);
            if (!glyph) continue;
            width += static_cast<float>(glyph->xAdvance);
            if (i + 1 < line.size()) width += static_cast<float>(m_font->getKerning(line[i], line[i + 1]));
        }
        widths.push_back(width);
    }
    const float lineHeight = static_cast<float>(m_font->getLineHeight());
    const float contentWidth = widths.empty() ? 0.0f : *std::max_element(widths.begin(), widths.end());
    const float contentHeight = lineHeight * static_cast<float>(lines.size());
    setContentSize(Size(contentWidth, contentHeight));

    for (size_t l = 0; l < lines.size(); ++l) {
        const auto& line = lines[l];
        float pen = 0.0f;
        if (m_alignment == TextAlignment::Center) pen = (contentWidth - widths[l]) * 0.5f;
        if (m_alignment == TextAlignment::Right) pen = contentWidth - widths[l];
        // Node space has y going up, so the first line starts at the full height: two lines of 20
        // have their tops at 40 and 20.
        const float lineTop = contentHeight - lineHeight * static_cast<float>(l);
        for (size_t i = 0; i < line.size(); ++i) {
            const BitmapGlyph* glyph = m_font->findGlyph(line[i]);
            if (!glyph) continue;
            Texture2D* page = m_pages[static_cast<size_t>(glyph->page)].get();
            const float tw = static_cast<float>(page->getWidth()), th = static_cast<float>(page->getHeight());
            // A glyph with no area, such as a space, gets no quad but still moves the pen below.
            // The page size test also keeps the texture coordinate divisions from dividing by
            // zero.
            if (glyph->width > 0 && glyph->height > 0 && tw > 0 && th > 0) {
                const float x0 = pen + static_cast<float>(glyph->xOffset);
                // The font measures yOffset downwards, hence the subtraction: a line top of 40, an
                // offset of 3 and a height of 10 put the quad between y 37 and 27.
                const float y1 = lineTop - static_cast<float>(glyph->yOffset);
                const float x1 = x0 + static_cast<float>(glyph->width);
                const float y0 = y1 - static_cast<float>(glyph->height);
                const float u0 = static_cast<float>(glyph->x) / tw, u1 = static_cast<float>(glyph->x + glyph->width) / tw;
                const float v0 = static_cast<float>(glyph->y) / th, v1 = static_cast<float>(glyph->y + glyph->height) / th;
                Quad quad;
                quad.bottomLeft.position = glm::vec3(x0, y0, 0.0f);
                // The bottom corners take v1, the larger value, because page rows count down from
                // the top while y counts up.
                quad.bottomLeft.texCoord = glm::vec2(u0, v1);
                quad.bottomRight.position = glm::vec3(x1, y0, 0.0f);
                quad.bottomRight.texCoord = glm::vec2(u1, v1);
                quad.topLeft.position = glm::vec3(x0, y1, 0.0f);
                quad.topLeft.texCoord = glm::vec2(u0, v0);
                quad.topRight.position = glm::vec3(x1, y1, 0.0f);
                quad.topRight.texCoord = glm::vec2(u1, v0);
                m_quads.push_back(quad);
                m_quadPages.push_back(glyph->page);
            }
            pen += static_cast<float>(glyph->xAdvance);
            if (i + 1 < line.size()) pen += static_cast<float>(m_font->getKerning(line[i], line[i + 1]));
        }
    }
    // At most one draw command per quad (one per run of quads on a page).
    m_commands.reserve(m_quads.size());
    // Fresh quads have not been given the label's colour yet, so it is applied after every
    // rebuild.
    onDisplayedColorChanged();
}

void BitmapLabel::onDisplayedColorChanged() {
    const glm::u8vec4 color = makeQuadColor(getDisplayedColor(), getDisplayedOpacity());  // pages are premultiplied
    for (Quad& quad : m_quads) setQuadColor(quad, color);
}

void BitmapLabel::draw(RenderQueue& queue, const Mat4& transform, uint32_t /*flags*/) {
    if (m_quads.empty() || !m_programState) return;
    RenderState state;
    state.blendFunc = BlendFunc::AlphaPremultiplied;
    // One command per run of quads on the same page (usually the whole label).
    m_commands.clear();  // sized in layout(): drawing allocates nothing
    size_t start = 0;
    // Only neighbouring quads are merged, which keeps text order: pages 0, 0, 1, 0 give three
    // commands of 2, 1 and 1 quads.
    while (start < m_quads.size()) {
        size_t end = start + 1;
        while (end < m_quads.size() && m_quadPages[end] == m_quadPages[start]) ++end;
        // The reserve in layout() covers the worst case of one command per quad, so this never
        // reallocates and commands already passed to the queue stay where they are.
        m_commands.emplace_back();
        m_commands.back().init(getGlobalZOrder(), m_pages[static_cast<size_t>(m_quadPages[start])].get(),
                               m_programState.get(), state, &m_quads[start], end - start, transform);
        queue.addCommand(m_commands.back());
        start = end;
    }
}

}  // namespace hop
