// Fuzz entry for the BMFont text reader: any bytes, never a crash or a runaway allocation.
#include "engine/scene2d/BitmapFont.h"

#include "FuzzEntry.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<hop::BitmapFont> font = hop::BitmapFont::parse(text, "pages", "fuzz");
    if (!font) return 0;
    // A font that was read has a page and a glyph, and each glyph lies on a declared page.
    if (font->getPages().empty() || font->getGlyphCount() == 0 || font->getGlyphCount() > 65536) std::abort();
    for (uint32_t codePoint : hop::decodeUtf8(text.substr(0, 256))) {
        const hop::BitmapGlyph* glyph = font->findGlyph(codePoint);
        if (glyph && (glyph->page < 0 || size_t(glyph->page) >= font->getPages().size() ||
                      font->getPages()[size_t(glyph->page)].empty()))
            std::abort();
    }
    return 0;
}
