// A label of free text rasterised from TrueType fonts (Latin and Chinese), drawn as one quad.
#include "engine/scene2d/TextLabel.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene2d/QuadColor.h"

#include <stb_truetype.h>  // glyph outlines and rasterising (implementation in libstb)

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>

namespace hop {
namespace {

constexpr float kMaxFontSize = 512.0f;
// Bounds the memory of one label: at most 4096 x 4096 coverage bytes, and four times that for the
// RGBA copy. Text beyond the limit is cut off at the image edge.
constexpr int kMaxImageSide = 4096;

// `info` keeps a pointer into `bytes`, so the bytes must not be changed or reallocated once the
// font is initialised. Entries are held by unique_ptr so that they stay put when the list grows.
struct LoadedFont {
    std::string path;
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

// Fonts are read once per process and kept: labels come and go, the files do not change.
std::vector<std::unique_ptr<LoadedFont>>& loadedFonts() {
    // Labels store indexes into this list, so entries must not be removed or reordered.
    static std::vector<std::unique_ptr<LoadedFont>> fonts;
    return fonts;
}

// Joins `size` bytes, at most 4, with the highest first: 0x01 0x02 gives 258. There is no bounds
// check here; the caller must first make sure that the range lies inside `bytes`.
uint32_t bigEndian(const std::vector<unsigned char>& bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) v = v << 8 | bytes[at + size_t(i)];
    return v;
}

// stb_truetype trusts the file: a table that runs past the end (a font cut short) would be read
// past the buffer. Every face's table directory and tables must lie inside the bytes.
bool fontTablesFit(const std::vector<unsigned char>& bytes, std::string& reason) {
    const size_t size = bytes.size();
    std::vector<size_t> faces;
    // A collection starts with a 12-byte header, whose count is at byte 8, followed by one 4-byte
    // offset per face. Three faces therefore need at least 24 bytes, which is checked before any
    // offset is read.
    if (size >= 12 && bytes[0] == 't' && bytes[1] == 't' && bytes[2] == 'c' && bytes[3] == 'f') {
        const uint32_t count = bigEndian(bytes, 8, 4);
        if (count == 0 || 12 + size_t(count) * 4 > size) {
            reason = "its collection header runs past the end";
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) faces.push_back(bigEndian(bytes, 12 + size_t(i) * 4, 4));
    } else {
        // A plain font file is one face at the start. A file shorter than 12 bytes also comes here
        // and is refused by the first check in the loop.
        faces.push_back(0);
    }
    for (size_t face : faces) {
        if (face + 12 > size) {
            reason = "a face starts past the end";
            return false;
        }
        // The face header is 12 bytes with the table count at byte 4, and each directory record
        // takes 16. Ten tables at face 0 need 172 bytes.
        const size_t tables = bigEndian(bytes, face + 4, 2);
        if (face + 12 + tables * 16 > size) {
            reason = "its table directory runs past the end";
            return false;
        }
        for (size_t t = 0; t < tables; ++t) {
            const size_t record = face + 12 + t * 16;
            // Table offsets count from the start of the file, in a collection too, so `face` is
            // not added. Both values are 64-bit because the sum of two 32-bit numbers could wrap
            // and pass the check.
            const uint64_t start = bigEndian(bytes, record + 8, 4);
            const uint64_t length = bigEndian(bytes, record + 12, 4);
            if (start + length > size) {
                reason = "table " + std::string(reinterpret_cast<const char*>(&bytes[record]), 4) +
                         " runs past the end, at " + std::to_string(start + length) + " of " + std::to_string(size) +
                         " bytes";
                return false;
            }
        }
    }
    return true;
}

// The index of a loaded font file, loading it first; -1 (logged) when it cannot be read.
int loadFont(const std::string& file) {
    std::string path = FileUtils::isAbsolutePath(file) ? file : FileUtils::getInstance().fullPathForName(file);
    if (path.empty()) return -1;
    auto& fonts = loadedFonts();
    // Fonts are matched by resolved path, so labels that name the same file share one copy of its
    // bytes.
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i]->path == path) return static_cast<int>(i);
    }
    // A file that failed once is not read again: a fallback list names fonts a target may lack
    // (the browser has no system fonts), and every label would try them and say so again.
    static std::set<std::string> unusable;
    if (unusable.count(path)) return -1;
    auto font = std::make_unique<LoadedFont>();
    font->path = path;
    font->bytes = FileUtils::getInstance().readBytes(path);
    if (font->bytes.empty()) {
        log("TextLabel: [%s] is empty or unreadable; the next font is used", path.c_str());
        unusable.insert(path);
        return -1;
    }
    std::string damage;
    if (!fontTablesFit(font->bytes, damage)) {
        log("TextLabel: [%s] is damaged (%s); the next font is used", path.c_str(), damage.c_str());
        unusable.insert(path);
        return -1;
    }
    // A collection holds several faces; the simplified Chinese face of Noto CJK is the third.
    int faces = stbtt_GetNumberOfFonts(font->bytes.data());
    // With three or more faces the third is taken, otherwise the first. Data that is not
    // recognised as a font gives a negative offset, which the next check refuses.
    int face = faces >= 3 ? 2 : 0;
    int offset = stbtt_GetFontOffsetForIndex(font->bytes.data(), face);
    if (offset < 0 || !stbtt_InitFont(&font->info, font->bytes.data(), offset)) {
        logWarning("TextLabel: [%s] is not a TrueType font", path.c_str());
        return -1;
    }
    // Moving the unique_ptr leaves the LoadedFont where it is, so the data pointer inside `info`
    // remains valid.
    fonts.push_back(std::move(font));
    return static_cast<int>(fonts.size()) - 1;
}

// `x` is relative to the line's own start, before alignment. Wrapping may still change `x` and
// `line`, so nothing is drawn until the whole text has been placed.
struct PlacedGlyph {
    int font;
    int glyph;
    float x;  // pen position on its line
    int line;
};

}  // namespace

const std::vector<std::string>& getDefaultTextFonts() {
    static const std::vector<std::string> fonts = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    };
    return fonts;
}

TextLabel::TextLabel() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

TextLabel* TextLabel::create(const std::string& text, float fontSize, float maxWidth, TextAlignment alignment) {
    return createWithFonts(text, getDefaultTextFonts(), fontSize, maxWidth, alignment);
}

TextLabel* TextLabel::createWithFonts(const std::string& text, const std::vector<std::string>& fontFiles,
                                      float fontSize, float maxWidth, TextAlignment alignment) {
    return createAutoreleased(new TextLabel(), [&](TextLabel* label) {
        return label->initWithFonts(text, fontFiles, fontSize, maxWidth, alignment);
    });
}

bool TextLabel::initWithFonts(const std::string& text, const std::vector<std::string>& fontFiles, float fontSize,
                              float maxWidth, TextAlignment alignment) {
    if (!Node::init()) return false;
    // m_fonts keeps the order of the list, which is the order of fallback. Files that cannot be
    // loaded drop out, so the first one that can becomes the primary font.
    for (const std::string& file : fontFiles) {
        int index = loadFont(file);
        if (index >= 0) m_fonts.push_back(index);
    }
    // rasterise reads m_fonts[0] without a check, so a label must not get past this point without
    // a font.
    if (m_fonts.empty()) {
        logWarning("TextLabel: none of the %zu font files can be read", fontFiles.size());
        return false;
    }
    m_programState = ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite));
    // A zero or negative size becomes 1 pixel. On the next line a negative width becomes 0, which
    // means no wrapping.
    m_fontSize = std::clamp(fontSize, 1.0f, kMaxFontSize);
    m_maxWidth = std::max(0.0f, maxWidth);
    m_alignment = alignment;
    m_text = text;
    rasterise();
    return true;
}

void TextLabel::setString(const std::string& text) {
    // Unchanged text skips the costly part, a new image and a new texture, so setting the same
    // string each frame is cheap.
    if (text == m_text) return;
    m_text = text;
    rasterise();
}

void TextLabel::rasterise() {
    auto& fonts = loadedFonts();
    const stbtt_fontinfo& primary = fonts[static_cast<size_t>(m_fonts[0])]->info;
    const float primaryScale = stbtt_ScaleForPixelHeight(&primary, m_fontSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&primary, &ascent, &descent, &gap);
    // Line metrics come from the primary font alone, so lines stay evenly spaced when a fallback
    // font draws some characters. Descent is negative, so subtracting it adds height: ascent 1900,
    // descent -500 and no gap at size 24 give a scale of 0.01, a line height of 24 and a baseline
    // 19 pixels down.
    const float lineHeight = std::ceil((ascent - descent + gap) * primaryScale);
    const float baseline = std::ceil(ascent * primaryScale);

    // Place glyphs: the first font that has a character draws it; wrap at spaces or anywhere
    // between Chinese characters when a line would pass the width.
    std::vector<PlacedGlyph> placed;
    std::vector<float> lineWidths(1, 0.0f);
    int line = 0;
    float pen = 0.0f;
    size_t lastBreak = 0;  // index in placed after the last space of this line
    bool hasBreak = false;
    for (uint32_t code : decodeUtf8(m_text)) {
        if (code == '\n') {
            lineWidths[static_cast<size_t>(line)] = pen;
            ++line;
            lineWidths.push_back(0.0f);
            pen = 0.0f;
            // Without this reset, a wrap on the new line could pull down glyphs that belong to the
            // line before.
            hasBreak = false;
            continue;
        }
        int font = m_fonts[0], glyph = 0;
        // Glyph 0 means that the font lacks the character. If no font has it, the loop ends with
        // glyph 0 and the primary font, whose missing-glyph shape is then drawn.
        for (int candidate : m_fonts) {
            glyph = stbtt_FindGlyphIndex(&fonts[static_cast<size_t>(candidate)]->info, static_cast<int>(code));
            if (glyph != 0) {
                font = candidate;
                break;
            }
        }
        const stbtt_fontinfo& info = fonts[static_cast<size_t>(font)]->info;
        // Each font has its own units, so the scale is taken per font to bring them all to the
        // same pixel height.
        const float scale = stbtt_ScaleForPixelHeight(&info, m_fontSize);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
        const float width = advance * scale;
        // With a width of 100 and glyphs 10 wide, "aaaa bbbbbb" overflows at the sixth b. The
        // break index is 5 and that glyph's x is 50, so five b's move to x = 0 on the next line
        // and the sixth goes to 50. Requiring `pen > 0` lets a glyph wider than the limit stand
        // alone instead of leaving an empty line, and spaces may overhang.
        if (m_maxWidth > 0.0f && pen + width > m_maxWidth && pen > 0.0f && code != ' ') {
            // Move the words after the last space (or just this character) to a new line.
            size_t from = hasBreak ? lastBreak : placed.size();
            // When nothing follows the break, or there is no break, `from` is the end of the list
            // and the shift is the whole pen position, so the new line starts with the current
            // character.
            float shift = from < placed.size() ? placed[from].x : pen;
            lineWidths[static_cast<size_t>(line)] = shift;
            ++line;
            lineWidths.push_back(0.0f);
            for (size_t i = from; i < placed.size(); ++i) {
                placed[i].x -= shift;
                placed[i].line = line;
            }
            pen -= shift;
            hasBreak = false;
        }
        placed.push_back({font, glyph, pen, line});
        pen += width;
        if (code == ' ' || code >= 0x2E80) {  // a space or a CJK character: a line may break after it
            // The index points past this glyph, so a space stays at the end of the old line and
            // the new one starts with the next character.
            lastBreak = placed.size();
            hasBreak = true;
        }
    }
    // Newlines and wraps record the width of the line they close; the last line is closed here.
    lineWidths[static_cast<size_t>(line)] = pen;

    const float textWidth = *std::max_element(lineWidths.begin(), lineWidths.end());
    // The two extra pixels leave a margin of one on each side, matching the + 1 in `left` below,
    // for rounding and anti-aliased edges. At least one pixel each way keeps the image valid.
    const int imageW = std::min(kMaxImageSide, std::max(1, static_cast<int>(std::ceil(textWidth)) + 2));
    const int imageH = std::min(kMaxImageSide, std::max(1, static_cast<int>(lineHeight) * (line + 1)));
    std::vector<uint8_t> coverage(static_cast<size_t>(imageW) * static_cast<size_t>(imageH), 0);
    for (const PlacedGlyph& g : placed) {
        const stbtt_fontinfo& info = fonts[static_cast<size_t>(g.font)]->info;
        const float scale = stbtt_ScaleForPixelHeight(&info, m_fontSize);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, g.glyph, scale, scale, &x0, &y0, &x1, &y1);
        // With a text width of 100, a line of 60 is shifted by 20 when centred, 40 when
        // right-aligned and 0 otherwise.
        const float lineShift = m_alignment == TextAlignment::Center ? (textWidth - lineWidths[static_cast<size_t>(g.line)]) * 0.5f
                                : m_alignment == TextAlignment::Right ? textWidth - lineWidths[static_cast<size_t>(g.line)]
                                                                      : 0.0f;
        const int left = static_cast<int>(std::floor(g.x + lineShift)) + 1 + x0;
        // The glyph box is measured from the baseline with y down, so y0 is negative for parts
        // above it. With baseline 19, line height 24 and y0 = -17, a glyph on the second line
        // starts at row 26.
        const int top = static_cast<int>(baseline + lineHeight * static_cast<float>(g.line)) + y0;
        const int w = x1 - x0, h = y1 - y0;
        // Spaces have an advance but no pixels.
        if (w <= 0 || h <= 0) continue;
        std::vector<uint8_t> bitmap(static_cast<size_t>(w) * static_cast<size_t>(h));
        stbtt_MakeGlyphBitmap(&info, bitmap.data(), w, h, w, scale, scale, g.glyph);
        for (int y = 0; y < h; ++y) {
            const int ty = top + y;
            if (ty < 0 || ty >= imageH) continue;
            for (int x = 0; x < w; ++x) {
                const int tx = left + x;
                if (tx < 0 || tx >= imageW) continue;
                uint8_t& dst = coverage[static_cast<size_t>(ty) * static_cast<size_t>(imageW) + static_cast<size_t>(tx)];
                // Boxes of neighbouring glyphs can overlap. Taking the larger value keeps what is
                // already there, where a plain copy would erase it with the empty corners of the
                // next box.
                dst = std::max(dst, bitmap[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]);
            }
        }
    }
    // White text with coverage as alpha; the texture premultiplies it.
    std::vector<uint8_t> rgba(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = coverage[i];
    }
    m_image = Image();
    m_image.initWithPixels(imageW, imageH, 4, rgba.data());
    m_texture = Texture2D::createWithImage(m_image, true);

    const float w = static_cast<float>(imageW), h = static_cast<float>(imageH);
    setContentSize(Size(w, h));
    // Image row 0 is the top while node y points up, so the bottom corners take texture v = 1 and
    // the top corners v = 0. The quad is as large as the image, margin included, which maps one
    // texel to one unit.
    m_quad.bottomLeft.position = glm::vec3(0.0f, 0.0f, 0.0f);
    m_quad.bottomLeft.texCoord = glm::vec2(0.0f, 1.0f);
    m_quad.bottomRight.position = glm::vec3(w, 0.0f, 0.0f);
    m_quad.bottomRight.texCoord = glm::vec2(1.0f, 1.0f);
    m_quad.topLeft.position = glm::vec3(0.0f, h, 0.0f);
    m_quad.topLeft.texCoord = glm::vec2(0.0f, 0.0f);
    m_quad.topRight.position = glm::vec3(w, h, 0.0f);
    m_quad.topRight.texCoord = glm::vec2(1.0f, 0.0f);
    onDisplayedColorChanged();
}

void TextLabel::onDisplayedColorChanged() {
    // The colour lives in the quad's vertices and the text itself is white, so tinting or fading a
    // label needs no new raster or texture.
    setQuadColor(m_quad, makeQuadColor(getDisplayedColor(), getDisplayedOpacity()));
}

void TextLabel::draw(RenderQueue& queue, const Mat4& transform, uint32_t /*flags*/) {
    if (!m_texture || !m_programState || m_text.empty()) return;
    RenderState state;
    // Must match the premultiplied texture made in rasterise; ordinary alpha blending would apply
    // the coverage twice and darken the glyph edges.
    state.blendFunc = BlendFunc::AlphaPremultiplied;
    m_command.init(getGlobalZOrder(), m_texture.get(), m_programState.get(), state, &m_quad, 1, transform);
    queue.addCommand(m_command);
}

}  // namespace hop
