// Checks the built UI art: sheets, language tables, number fonts and textures hold everything the
// game names, decode, and rebuild to the same bytes.
#include "engine/data/PropertyList.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_truetype.h>  // the text fonts' glyphs

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Cross-checks the built UI resources against a text list of the names the game uses. The list
// gives the expected names, the sheets' property lists give frames with their rectangles, and the
// language tables lead from a key to a frame name; the tests join these by name and then look at
// the decoded pixels and fonts. Each test reads its files afresh, so none depends on another
// having run. The last one runs the asset tool into a scratch folder and compares its output with
// the resources byte for byte.
const std::string kResources = HOP_RESOURCE_DIR;
const std::vector<std::string> kSheets = {"common_ui", "main_ui", "game_ui", "ground_ui"};
const std::vector<std::string> kTables = {"english.plist", "chinese.plist"};
// Frames listed here skip only the faded-edge check; the bounds, overlap and blank checks still
// apply to them. An entry must equal the frame's full name, extension included.
const std::set<std::string> kTouchesEdge = {"btn_skill_normal.png", "btn_skill_mask.png"};

// In both pair lists the sheet comes first, so the tests look up the second part and compare the
// answer with the first.
struct NamedAssets {
    std::vector<std::pair<std::string, std::string>> frames;  // sheet, frame
    std::vector<std::pair<std::string, std::string>> keys;    // sheet, key
    std::vector<std::string> textures;
};

// Splits each line at whitespace into a kind and up to two words, so no name may contain a space.
// A list that cannot be opened gives empty vectors, which is why the tests assert on the contents
// before looping.
NamedAssets readNamedAssets() {
    NamedAssets out;
    std::ifstream in(std::string(HOP_SOURCE_DIR) + "/tests/tools/ui/named_assets.txt");
    std::string line;
    while (std::getline(in, line)) {
        // Only a '#' in the first column marks a comment. A line of nothing but spaces is not
        // empty, so it ends up reported as a bad line.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind, a, b;
        words >> kind >> a >> b;
        if (kind == "frame") out.frames.emplace_back(a, b);
        else if (kind == "key") out.keys.emplace_back(a, b);
        else if (kind == "texture") out.textures.push_back(a);
        else ADD_FAILURE() << "named_assets.txt: bad line [" << line << "]";
    }
    return out;
}

// "{{x,y},{w,h}}" or "{w,h}" into numbers.
std::vector<int> numbersIn(const std::string& text) {
    std::vector<int> out;
    std::string digits;
    // A number is stored when the first character after it arrives, so the added comma flushes one
    // that ends the text. "{{2,40},{64,32}}" gives 2, 40, 64, 32; empty text gives an empty
    // vector. A decimal point also separates: "1.5" would give 1 and 5.
    for (char c : text + ",") {
        if ((c >= '0' && c <= '9') || c == '-') digits += c;
        else if (!digits.empty()) {
            out.push_back(std::atoi(digits.c_str()));
            digits.clear();
        }
    }
    return out;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool ok() const { return width > 0; }
    // Four bytes per pixel, row by row, with alpha last. In an image 10 wide, (3, 2) is at (2 * 10
    // + 3) * 4 + 3 = 95. There is no range check, so callers must stay inside the picture.
    unsigned char alphaAt(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

Image loadImage(const std::string& path) {
    Image img;
    int n = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, which alphaAt() relies on;
    // n receives the file's own channel count and is not used.
    unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &n, 4);
    if (!data) {
        // Width 0 is what ok() takes as failure, so it is set explicitly here.
        img.width = 0;
        return img;
    }
    img.rgba.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
    stbi_image_free(data);
    return img;
}

struct SheetFrame {
    int x, y, w, h;
};

// Frames of a sheet by name, read from its property list; fails the test on a malformed entry.
std::map<std::string, SheetFrame> readSheet(const std::string& sheet, std::string* texture = nullptr,
                                            int* width = nullptr, int* height = nullptr) {
    std::map<std::string, SheetFrame> out;
    hop::Value root = hop::readPropertyListFile(kResources + "/textures/" + sheet + ".plist");
    EXPECT_EQ(root.getType(), hop::Value::Type::Map) << sheet;
    const hop::ValueMap& map = root.asValueMap();
    auto meta = map.find("metadata");
    auto frames = map.find("frames");
    if (meta == map.end() || frames == map.end()) {
        ADD_FAILURE() << sheet << ": no metadata or frames";
        return out;
    }
    const hop::ValueMap& m = meta->second.asValueMap();
    // A missing format counts as 0 and so fails the comparison too.
    EXPECT_EQ(m.count("format") ? m.at("format").asInt() : 0, 2) << sheet;
    if (texture) *texture = m.count("textureFileName") ? m.at("textureFileName").asString() : "";
    std::vector<int> size = numbersIn(m.count("size") ? m.at("size").asString() : "");
    // The size is handed out only when both pointers are given and exactly two numbers were read.
    // Otherwise the caller's own starting values stay.
    if (width && height && size.size() == 2) {
        *width = size[0];
        *height = size[1];
    }
    for (const auto& f : frames->second.asValueMap()) {
        const hop::ValueMap& d = f.second.asValueMap();
        std::vector<int> r = numbersIn(d.count("frame") ? d.at("frame").asString() : "");
        std::vector<int> src = numbersIn(d.count("sourceSize") ? d.at("sourceSize").asString() : "");
        // offset, rotated and sourceColorRect only have to be present; their values are not
        // examined. A bad entry is reported and left out, and the remaining frames are still
        // returned.
        if (r.size() != 4 || src.size() != 2 || !d.count("rotated") || !d.count("offset") || !d.count("sourceColorRect")) {
            ADD_FAILURE() << sheet << ": frame " << f.first << " lacks frame, offset, rotated, sourceSize or sourceColorRect";
            continue;
        }
        // The source size must equal the frame's width and height, so a frame trimmed of its empty
        // border fails here.
        EXPECT_EQ(src[0], r[2]) << f.first;
        EXPECT_EQ(src[1], r[3]) << f.first;
        out[f.first] = SheetFrame{r[0], r[1], r[2], r[3]};
    }
    return out;
}

// Turns the sheets inside out, from frame name to sheet. Names must be unique across all sheets;
// on a duplicate the test fails and the later sheet in kSheets wins.
std::map<std::string, std::string> frameToSheet() {
    std::map<std::string, std::string> out;
    for (const std::string& sheet : kSheets)
        for (const auto& f : readSheet(sheet)) {
            EXPECT_FALSE(out.count(f.first)) << "frame " << f.first << " is in two sheets";
            out[f.first] = sheet;
        }
    return out;
}

std::map<std::string, std::string> readTable(const std::string& file) {
    std::map<std::string, std::string> out;
    hop::Value root = hop::readPropertyListFile(kResources + "/lang/" + file);
    EXPECT_EQ(root.getType(), hop::Value::Type::Map) << file;
    for (const auto& e : root.asValueMap()) out[e.first] = e.second.asString();
    return out;
}

std::string readBytes(const fs::path& p) {
    // Binary mode keeps line endings untranslated, which the byte comparison needs. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Every frame the code names is in the sheet of the scene that shows it.
TEST(UiContentTest, NamedFramesAreInTheirSheets) {
    NamedAssets named = readNamedAssets();
    ASSERT_FALSE(named.frames.empty());
    std::map<std::string, std::string> sheets = frameToSheet();
    for (const auto& f : named.frames) {
        auto it = sheets.find(f.second);
        if (it == sheets.end()) ADD_FAILURE() << "frame " << f.second << " is in no sheet";
        else EXPECT_EQ(it->second, f.first) << "frame " << f.second;
    }
}

// Both tables hold every key, each mapped to its own language's frame in the expected sheet, and
// "FONT_NUMBER" to a font file in the fonts folder.
TEST(UiContentTest, LanguageTablesMapEveryKeyToAFrame) {
    NamedAssets named = readNamedAssets();
    // This count must change together with the key lines in named_assets.txt.
    ASSERT_EQ(named.keys.size(), 34u);
    std::map<std::string, std::string> sheets = frameToSheet();
    std::map<std::string, std::string> english = readTable("english.plist");
    std::map<std::string, std::string> chinese = readTable("chinese.plist");
    for (const auto* table : {&english, &chinese}) {
        for (const auto& k : named.keys) {
            auto it = table->find(k.second);
            if (it == table->end()) {
                ADD_FAILURE() << "key " << k.second << " missing";
                continue;
            }
            // Second step of the lookup: the table's value is a frame name, and the sheet holding
            // that frame must be the one listed beside the key.
            auto s = sheets.find(it->second);
            if (s == sheets.end()) ADD_FAILURE() << k.second << " -> " << it->second << " is in no sheet";
            else EXPECT_EQ(s->second, k.first) << k.second;
        }
        // Has to stop the test, because at() on the next line throws when the key is absent.
        ASSERT_TRUE(table->count("FONT_NUMBER"));
        EXPECT_TRUE(fs::exists(kResources + "/fonts/" + table->at("FONT_NUMBER"))) << table->at("FONT_NUMBER");
    }
    // The two languages show different pictures (a table that points at the other language fails).
    for (const auto& k : named.keys) EXPECT_NE(english[k.second], chinese[k.second]) << k.second;
}

// The atlases decode at the size their lists give; frames lie inside, do not overlap, and are
// not blank.
TEST(UiContentTest, SheetsDecodeAndFramesAreSound) {
    for (const std::string& sheet : kSheets) {
        std::string texture;
        int w = 0, h = 0;
        std::map<std::string, SheetFrame> frames = readSheet(sheet, &texture, &w, &h);
        ASSERT_FALSE(frames.empty()) << sheet;
        EXPECT_EQ(texture, sheet + ".png");
        Image img = loadImage(kResources + "/textures/" + texture);
        ASSERT_TRUE(img.ok()) << texture;
        EXPECT_EQ(img.width, w);
        EXPECT_EQ(img.height, h);
        std::vector<std::pair<std::string, SheetFrame>> list(frames.begin(), frames.end());
        for (size_t i = 0; i < list.size(); ++i) {
            const SheetFrame& a = list[i].second;
            // An assertion, not an expectation: the loops below read alpha at these coordinates
            // and must not start on a frame that leaves the listed size.
            ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.w > 0 && a.h > 0 && a.x + a.w <= w && a.y + a.h <= h)
                << sheet << ": " << list[i].first;
            for (size_t j = i + 1; j < list.size(); ++j) {
                const SheetFrame& b = list[j].second;
                // Right and bottom edges are exclusive, so neighbours may touch: a frame at x = 0
                // with width 10 is apart from one at x = 10.
                bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << list[i].first << " overlaps " << list[j].first;
            }
            int opaque = 0;
            for (int y = a.y; y < a.y + a.h; ++y)
                for (int x = a.x; x < a.x + a.w; ++x) opaque += img.alphaAt(x, y) > 128;
            // More than a tenth of the pixels must be over half opaque. For a 64 by 32 frame, 2048
            // / 10 is 204, so at least 205 are needed.
            EXPECT_GT(opaque, a.w * a.h / 10) << sheet << ": " << list[i].first << " is nearly blank";
            // A picture (shadow included) fades out inside its frame; a cut-off shadow shows as a
            // hard box edge on screen. The skill button's quarter disc sits on its corner by design.
            if (kTouchesEdge.count(list[i].first)) continue;
            // Collects the strongest alpha along the four border lines; up to 8 of 255 is let
            // through as faded out.
            int edge = 0;
            for (int x = a.x; x < a.x + a.w; ++x) edge = std::max({edge, int(img.alphaAt(x, a.y)), int(img.alphaAt(x, a.y + a.h - 1))});
            for (int y = a.y; y < a.y + a.h; ++y) edge = std::max({edge, int(img.alphaAt(a.x, y)), int(img.alphaAt(a.x + a.w - 1, y))});
            EXPECT_LE(edge, 8) << sheet << ": " << list[i].first << " is cut off at its frame's edge";
        }
    }
}

// The free text's fonts (toasts, the characters' names) are fonts, and between them have a glyph
// for every character of every text in either table: the browser has no other fonts.
TEST(UiContentTest, TheTextFontsHoldEveryCharacterOfTheTexts) {
    // stbtt_fontinfo keeps a pointer into the font data instead of a copy. These strings must
    // therefore outlive the lookups, and all of them are pushed before the first font is
    // initialised, since growing the vector later could move them.
    std::vector<std::string> bytes;
    std::vector<stbtt_fontinfo> fonts(2);
    for (const char* file : {"text_latin.ttf", "text_zh.otf"}) bytes.push_back(readBytes(kResources + "/fonts/" + file));
    for (size_t i = 0; i < fonts.size(); ++i) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes[i].data());
        ASSERT_FALSE(bytes[i].empty()) << i;
        ASSERT_TRUE(stbtt_InitFont(&fonts[i], data, stbtt_GetFontOffsetForIndex(data, 0))) << i;
    }
    int checked = 0;
    for (const std::string& table : kTables) {
        for (const auto& [key, text] : readTable(table)) {
            // Only keys that begin with TEXT_ carry free text; the others name frames or the
            // number font.
            if (key.rfind("TEXT_", 0) != 0) continue;
            for (size_t at = 0; at < text.size();) {
                const unsigned char c = static_cast<unsigned char>(text[at]);
                // Decodes UTF-8 by hand and counts on well-formed text. The lead byte gives the
                // number of bytes that follow, and each adds six bits. For E4 BD A0, extra is 2
                // and the mask 0x0F leaves 4; then 0x13D, then 0x4F60.
                const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
                int cp = extra == 0 ? c : c & (0x3F >> extra);
                for (int k = 1; k <= extra; ++k) cp = cp << 6 | (text[at + size_t(k)] & 0x3F);
                at += size_t(extra) + 1;
                // Glyph index 0 means the font lacks the character; one of the two fonts having it
                // is enough.
                const bool found = stbtt_FindGlyphIndex(&fonts[0], cp) != 0 || stbtt_FindGlyphIndex(&fonts[1], cp) != 0;
                EXPECT_TRUE(found) << table << " " << key << ": U+" << std::hex << cp;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0) << "the tables have texts";
}

// Each number font parses, names a page that decodes at its scale, and has every glyph the labels
// use, inside the page.
TEST(UiContentTest, NumberFontsParseAndNameTheirPages) {
    for (const std::string& table : kTables) {
        // A table without the key yields an empty name through operator[], which the next line
        // catches.
        std::string font = readTable(table)["FONT_NUMBER"];
        ASSERT_FALSE(font.empty()) << table;
        std::ifstream in(kResources + "/fonts/" + font);
        ASSERT_TRUE(in) << font;
        std::string line, page;
        int scaleW = 0, scaleH = 0, lineHeight = 0;
        std::map<int, std::vector<int>> chars;  // id -> x y width height
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string tag, word;
            words >> tag;
            std::map<std::string, std::string> fields;
            while (words >> word) {
                // Splits "x=12" into x and 12; words without '=' are dropped. Since the line was
                // cut at whitespace, a quoted value containing a space would not survive whole.
                size_t eq = word.find('=');
                if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
            }
            if (tag == "common") {
                // A missing field reads as an empty string and becomes 0, which the size checks
                // further down then reject.
                scaleW = std::atoi(fields["scaleW"].c_str());
                scaleH = std::atoi(fields["scaleH"].c_str());
                lineHeight = std::atoi(fields["lineHeight"].c_str());
            } else if (tag == "page") {
                page = fields["file"];
                if (page.size() >= 2 && page.front() == '"') page = page.substr(1, page.size() - 2);
            } else if (tag == "char") {
                // The fifth number, at index 4, is the advance to the next character.
                chars[std::atoi(fields["id"].c_str())] = {std::atoi(fields["x"].c_str()), std::atoi(fields["y"].c_str()),
                                                         std::atoi(fields["width"].c_str()),
                                                         std::atoi(fields["height"].c_str()),
                                                         std::atoi(fields["xadvance"].c_str())};
            }
        }
        EXPECT_GT(lineHeight, 20) << font;
        Image img = loadImage(kResources + "/fonts/" + page);
        ASSERT_TRUE(img.ok()) << font << " names the page [" << page << "]";
        EXPECT_EQ(img.width, scaleW);
        EXPECT_EQ(img.height, scaleH);
        // The character's own code serves as the glyph id, so '0' looks up 48.
        for (char c : std::string("0123456789+-")) {
            auto it = chars.find(c);
            ASSERT_NE(it, chars.end()) << font << " lacks [" << c << "]";
            const std::vector<int>& g = it->second;
            EXPECT_TRUE(g[2] > 0 && g[3] > 0 && g[0] + g[2] <= scaleW && g[1] + g[3] <= scaleH) << font << " " << c;
            EXPECT_GT(g[4], 0) << font << " " << c;
        }
    }
}

// Every plain texture the game names decodes; the sky-box faces are square powers of two.
TEST(UiContentTest, TexturesDecode) {
    NamedAssets named = readNamedAssets();
    ASSERT_FALSE(named.textures.empty());
    for (const std::string& t : named.textures) {
        Image img = loadImage(kResources + "/textures/" + t);
        ASSERT_TRUE(img.ok()) << t;
        if (t.rfind("sky", 0) == 0) {
            EXPECT_EQ(img.width, img.height) << t;
            // A power of two has a single bit set: 512 & 511 is 0, while 384 & 383 leaves 256.
            EXPECT_EQ(img.width & (img.width - 1), 0) << t;
            EXPECT_EQ(img.alphaAt(img.width / 2, img.height / 2), 255) << t << " must be opaque";
        }
    }
}

// Painting again from the same sources gives the same bytes as the build.
TEST(UiContentTest, RebuildIsByteIdentical) {
    hop::test::ScratchFolder scratch;
    const fs::path out = scratch.path();
    // The quotes keep paths with spaces together as single arguments.
    std::string cmd = std::string("\"") + ASSETGEN_UI + "\" --source \"" + HOP_SOURCE_DIR + "/assets/ui\" --out \"" +
                      out.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int compared = 0;
    // Walks the new output and looks up each file in the build, so a file that exists only in the
    // build goes unnoticed.
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = fs::relative(entry.path(), out);
        fs::path built = fs::path(kResources) / rel;
        ASSERT_TRUE(fs::exists(built)) << rel;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole binary files.
        EXPECT_TRUE(readBytes(entry.path()) == readBytes(built)) << rel << " differs from the build";
        ++compared;
    }
    // At least 26 files must have been compared, or a tool that wrote little or nothing would
    // pass.
    EXPECT_GE(compared, 4 * 2 + 2 + 4 + 12);
}
