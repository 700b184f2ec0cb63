// A bitmap font in the BMFont text format (.fnt): glyph rectangles on page images, kerning, line height.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hop {

struct BitmapGlyph {
    uint32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;  ///< rectangle on the page, pixels, origin top-left
    int xOffset = 0, yOffset = 0;             ///< from the pen position to the glyph's top-left
    int xAdvance = 0;
    int page = 0;
};

class BitmapFont {
public:
    /// Parses .fnt text; `directory` is where the page images are (it prefixes their names).
    /// Returns null and logs `source` and the line when the text is not a usable BMFont file.
    static std::shared_ptr<BitmapFont> parse(const std::string& text, const std::string& directory,
                                             const std::string& source);
    /// Loads and caches a font by resolved path; returns null (and logs) when it cannot.
    static std::shared_ptr<BitmapFont> load(const std::string& path);
    /// Forgets every cached font (labels keep the fonts they use).
    static void purgeCache();

    /// The glyph of a code point, or null when the font has none.
    const BitmapGlyph* findGlyph(uint32_t codePoint) const;
    /// The kerning between two code points (0 when none is given).
    int getKerning(uint32_t first, uint32_t second) const;
    int getLineHeight() const { return m_lineHeight; }
    int getBase() const { return m_base; }
    /// Full paths of the page images, by page index.
    const std::vector<std::string>& getPages() const { return m_pages; }
    size_t getGlyphCount() const { return m_glyphs.size(); }

private:
    int m_lineHeight = 0;
    int m_base = 0;
    std::vector<std::string> m_pages;
    std::unordered_map<uint32_t, BitmapGlyph> m_glyphs;
    std::map<std::pair<uint32_t, uint32_t>, int> m_kernings;
};

/// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace hop
