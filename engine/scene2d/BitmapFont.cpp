// A bitmap font in the BMFont text format (.fnt): glyph rectangles on page images, kerning, line height.
#include "engine/scene2d/BitmapFont.h"

#include "engine/core/Log.h"
#include "engine/data/FileIo.h"

#include <cstdlib>
#include <sstream>

namespace hop {
namespace {

// Reads a text font description into glyph, kerning and page tables, and decodes UTF-8 into the
// code points used to look glyphs up. load() checks the path cache, reads the file and passes the
// text to parse(), which works line by line and checks the whole once all lines are in. A font is
// returned complete or not at all, apart from a logged warning when fewer glyphs arrive than
// declared. Cached fonts are shared pointers, so purging the cache leaves fonts in use alive.
constexpr size_t kMaxGlyphs = 65536;
// Page ids index a vector that grows to fit them, so this limit keeps one large id in a file from
// causing a huge allocation.
constexpr int kMaxPages = 64;

// The key=value pairs of one line after its tag; quoted values may hold spaces.
std::unordered_map<std::string, std::string> readPairs(const std::string& line, size_t from) {
    std::unordered_map<std::string, std::string> pairs;
    size_t i = from;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        // A word without an equals sign is dropped, and the next round skips the blank that ended
        // it.
        if (i >= line.size() || line[i] != '=') continue;
        std::string key = line.substr(keyStart, i - keyStart);
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            size_t end = line.find('"', i + 1);
            // A missing closing quote lets the value run to the end of the line; i then passes the
            // end and the loop stops.
            if (end == std::string::npos) end = line.size();
            value = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(start, i - start);
        }
        pairs[key] = value;
    }
    return pairs;
}

// The fallback applies only when the key is absent. Text that does not start with a number reads
// as 0, so an id of "abc" becomes 0 and not −1.
int toInt(const std::unordered_map<std::string, std::string>& pairs, const char* key, int fallback = 0) {
    auto found = pairs.find(key);
    if (found == pairs.end()) return fallback;
    return static_cast<int>(std::strtol(found->second.c_str(), nullptr, 10));
}

std::unordered_map<std::string, std::shared_ptr<BitmapFont>>& fontCache() {
    static std::unordered_map<std::string, std::shared_ptr<BitmapFont>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& directory,
                                              const std::string& source) {
    auto font = std::make_shared<BitmapFont>();
    std::istringstream input(text);
    std::string line;
    bool sawCommon = false;
    int declaredGlyphs = -1;
    int lineNumber = 0;
    while (std::getline(input, line)) {
        ++lineNumber;
        size_t tagEnd = line.find_first_of(" \t\r");
        std::string tag = line.substr(0, tagEnd);
        // A line that is a bare tag has no separator; the end is moved to the line's length so
        // that readPairs() finds nothing to read.
        if (tagEnd == std::string::npos) tagEnd = line.size();
        if (tag == "common") {
            auto pairs = readPairs(line, tagEnd);
            font->m_lineHeight = toInt(pairs, "lineHeight");
            font->m_base = toInt(pairs, "base");
            sawCommon = true;
        } else if (tag == "page") {
            auto pairs = readPairs(line, tagEnd);
            int id = toInt(pairs, "id", -1);
            auto file = pairs.find("file");
            if (id < 0 || id >= kMaxPages || file == pairs.end() || file->second.empty()) {
                logWarning("BitmapFont: [%s] line %d: bad page", source.c_str(), lineNumber);
                return nullptr;
            }
            // Pages may come in any order. If id 2 comes first, the vector grows to three entries
            // and 0 and 1 stay empty until their own lines fill them.
            if (font->m_pages.size() <= static_cast<size_t>(id)) font->m_pages.resize(static_cast<size_t>(id) + 1);
            font->m_pages[static_cast<size_t>(id)] = directory.empty() ? file->second : directory + "/" + file->second;
        } else if (tag == "chars") {
            declaredGlyphs = toInt(readPairs(line, tagEnd), "count", -1);
        } else if (tag == "char") {
            // Checked before the insert, so the limit itself is allowed and the next char line
            // after it rejects the font.
            if (font->m_glyphs.size() >= kMaxGlyphs) {
                logWarning("BitmapFont: [%s] has more than %zu glyphs", source.c_str(), kMaxGlyphs);
                return nullptr;
            }
            auto pairs = readPairs(line, tagEnd);
            BitmapGlyph glyph;
            int id = toInt(pairs, "id", -1);
            glyph.x = toInt(pairs, "x");
            glyph.y = toInt(pairs, "y");
            glyph.width = toInt(pairs, "width");
            glyph.height = toInt(pairs, "height");
            glyph.xOffset = toInt(pairs, "xoffset");
            glyph.yOffset = toInt(pairs, "yoffset");
            glyph.xAdvance = toInt(pairs, "xadvance");
            glyph.page = toInt(pairs, "page");
            if (id < 0 || glyph.x < 0 || glyph.y < 0 || glyph.width < 0 || glyph.height < 0 || glyph.page < 0 ||
                glyph.page >= kMaxPages) {
                logWarning("BitmapFont: [%s] line %d: bad glyph", source.c_str(), lineNumber);
                return nullptr;
            }
            glyph.id = static_cast<uint32_t>(id);
            // A repeated id replaces the earlier glyph, so the table's size counts distinct ids.
            font->m_glyphs[glyph.id] = glyph;
        } else if (tag == "kerning") {
            auto pairs = readPairs(line, tagEnd);
            int first = toInt(pairs, "first", -1);
            int second = toInt(pairs, "second", -1);
            // A pair lacking either id is skipped without rejecting the font, since missing
            // kerning only affects spacing.
            if (first >= 0 && second >= 0) {
                font->m_kernings[{static_cast<uint32_t>(first), static_cast<uint32_t>(second)}] =
                    toInt(pairs, "amount");
            }
        }
    }
    if (!sawCommon || font->m_pages.empty() || font->m_glyphs.empty()) {
        logWarning("BitmapFont: [%s] is not a BMFont text file (no common line, page or glyph)", source.c_str());
        return nullptr;
    }
    // A file cut short still reads: say so, since the glyphs it lost draw as nothing.
    if (declaredGlyphs >= 0 && static_cast<size_t>(declaredGlyphs) > font->m_glyphs.size()) {
        log("BitmapFont: [%s] declares %d glyphs but holds %zu (cut short?); the missing ones are not drawn",
            source.c_str(), declaredGlyphs, font->m_glyphs.size());
    }
    // This has to wait until all lines are read, because a page line may follow the glyphs that
    // use it. An empty entry is a gap left by resizing, so it counts as undeclared. Pages that no
    // glyph uses may stay empty.
    for (const auto& glyph : font->m_glyphs) {
        if (static_cast<size_t>(glyph.second.page) >= font->m_pages.size() ||
            font->m_pages[static_cast<size_t>(glyph.second.page)].empty()) {
            logWarning("BitmapFont: [%s] glyph %u is on a page that is not declared", source.c_str(), glyph.first);
            return nullptr;
        }
    }
    return font;
}

std::shared_ptr<BitmapFont> BitmapFont::load(const std::string& path) {
    auto& cache = fontCache();
    auto found = cache.find(path);
    // The key is the path exactly as given, so two spellings of one file are parsed and stored
    // separately.
    if (found != cache.end()) return found->second;
    std::string text, reason;
    if (!readWholeFile(path, text, reason)) {
        logWarning("BitmapFont: cannot read [%s] (%s)", path.c_str(), reason.c_str());
        return nullptr;
    }
    size_t slash = path.find_last_of('/');
    // Page images are looked for beside the font: "fonts/a.fnt" gives "fonts", and a page file
    // "a.png" becomes "fonts/a.png".
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    auto font = parse(text, directory, path);
    // Only a successful parse is stored, so a file that failed is read again on the next call.
    if (font) cache[path] = font;
    return font;
}

void BitmapFont::purgeCache() { fontCache().clear(); }

const BitmapGlyph* BitmapFont::findGlyph(uint32_t codePoint) const {
    auto found = m_glyphs.find(codePoint);
    return found == m_glyphs.end() ? nullptr : &found->second;
}

// The order of the pair matters: the spacing for A then V is a separate entry from V then A, and a
// pair without one gives 0.
int BitmapFont::getKerning(uint32_t first, uint32_t second) const {
    auto found = m_kernings.find({first, second});
    return found == m_kernings.end() ? 0 : found->second;
}

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        // The lead byte's high bits tell how many bytes follow. The value 4 marks bytes that
        // cannot start a character, such as a stray continuation byte.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
        // Ensures the whole sequence lies inside the text before the loop reads it, so a character
        // cut off at the end is treated as malformed.
        bool ok = extra < 4 && i + extra < n;
        for (size_t k = 1; ok && k <= extra; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            // Each following byte adds six bits. For C3 A9 the lead leaves 3, and 3 × 64 + 0x29
            // gives 0xE9, which is é.
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Moves on by one byte instead of the expected length, so a valid character right
            // after a broken lead byte is still decoded. Each rejected byte yields one replacement
            // character.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace hop
