// The fonts of the game's free text, as subsets of the pinned faces.
#include "TextFont.h"

#include "engine/core/Log.h"
#include "engine/data/FileIo.h"

#include <hb-subset.h>  // font subsetting
#include <hb.h>
#include <iconv.h>  // the GB 2312 table, from the C library

#include <set>
#include <vector>

namespace uigen {
namespace {

// The faces assets/ui/README.md pins (Debian's fonts-dejavu-core and fonts-noto-cjk); the Noto
// collection's third face is Simplified Chinese.
constexpr const char* kLatinFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kChineseFace = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr unsigned kChineseFaceIndex = 2;

// The lead byte gives the number of continuation bytes, and 0x3F >> extra masks off its length
// bits. For example 0xC3 0xA9 has extra 1, so (0xC3 & 0x1F) << 6 | 0x29 gives 0xE9. The input must
// be valid UTF-8; the bounds check just stops reading at the end of the text.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + size_t(k) < text.size(); ++k) cp = cp << 6 | (text[i + size_t(k)] & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// GB 2312 level 1: rows 16 to 55, the 3,755 characters of everyday Chinese (row 55 ends at 89).
bool addGb2312LevelOne(std::set<uint32_t>& out) {
    // Naming the byte order gives four plain bytes per character with no byte order mark in front.
    iconv_t convert = iconv_open("UTF-32LE", "GB2312");
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        hop::log("assetgen_ui: the C library cannot convert GB2312");
        return false;
    }
    // A GB 2312 row or cell number is stored plus 0xA0, so row 16 is 0xB0 and row 55 is 0xD7. That
    // makes 39 rows of 94 cells and one of 89, 3,755 in total.
    for (int row = 0xB0; row <= 0xD7; ++row) {
        for (int cell = 0xA1; cell <= (row == 0xD7 ? 0xF9 : 0xFE); ++cell) {
            char in[2] = {static_cast<char>(row), static_cast<char>(cell)};
            unsigned char outBytes[8] = {};
            // iconv advances the pointers and lowers the counts it is given, so they are set up
            // afresh for each character.
            char* inPtr = in;
            char* outPtr = reinterpret_cast<char*>(outBytes);
            size_t inLeft = 2, outLeft = sizeof(outBytes);
            if (iconv(convert, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) continue;
            // Joining the bytes by shifts gives the same code point whatever the byte order of the
            // host.
            out.insert(uint32_t(outBytes[0]) | uint32_t(outBytes[1]) << 8 | uint32_t(outBytes[2]) << 16 |
                       uint32_t(outBytes[3]) << 24);
        }
    }
    iconv_close(convert);
    return true;
}

// Owns the file's blob and the face made from it, and releases both at the end of its scope. Pass
// it by reference: a copy would release the same handles a second time. The HarfBuzz destroy calls
// accept null, so a Face whose open failed can still be destroyed.
struct Face {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    ~Face() {
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    bool open(const char* path, unsigned index) {
        blob = hb_blob_create_from_file_or_fail(path);
        if (!blob) {
            hop::log("assetgen_ui: cannot read the font [%s] (scripts/deps.sh installs it)", path);
            return false;
        }
        face = hb_face_create(blob, index);
        return true;
    }
    // Looks the character up in the face's character map; open must have succeeded first.
    bool has(uint32_t cp) const {
        hb_font_t* font = hb_font_create(face);
        hb_codepoint_t glyph = 0;
        const bool found = hb_font_get_nominal_glyph(font, cp, &glyph);
        hb_font_destroy(font);
        return found;
    }
};

bool writeSubset(const Face& face, const std::set<uint32_t>& wanted, const std::string& path) {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) return false;
    // This set belongs to the input, so it is filled here but not destroyed separately.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    // Characters the face lacks are simply left out of the subset, so the fixed ranges can be
    // requested without checking each one.
    for (uint32_t cp : wanted) hb_set_add(unicodes, cp);
    hb_face_t* subset = hb_subset_or_fail(face.face, input);
    hb_subset_input_destroy(input);
    if (!subset) {
        hop::log("assetgen_ui: cannot subset the font for [%s]", path.c_str());
        return false;
    }
    // Referencing the blob of the subset face yields the finished font file's bytes.
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string reason;
    // The bytes belong to the blob, so they are copied into a string before the blob is destroyed.
    const bool written = hop::writeFileAtomically(path, std::string(data, length), reason);
    if (!written) hop::log("assetgen_ui: cannot write [%s]: %s", path.c_str(), reason.c_str());
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return written;
}

}  // namespace

// Gathers one character set per face, from fixed ranges plus the characters the texts use, then
// writes both subsets. The sets are complete before the first write, so a character that neither
// face has stops the run with no font file touched.
bool writeTextFonts(const UiSource& source, const std::string& dir) {
    Face latin, chinese;
    if (!latin.open(kLatinFace, 0) || !chinese.open(kChineseFace, kChineseFaceIndex)) return false;
    std::set<uint32_t> latinSet, chineseSet;
    for (uint32_t cp = 0x20; cp <= 0x7E; ++cp) latinSet.insert(cp);
    for (uint32_t cp = 0xA0; cp <= 0xFF; ++cp) latinSet.insert(cp);
    for (uint32_t cp = 0x2010; cp <= 0x2027; ++cp) latinSet.insert(cp);  // dashes, quotes, the ellipsis
    if (!addGb2312LevelOne(chineseSet)) return false;
    for (uint32_t cp = 0x3000; cp <= 0x303F; ++cp) chineseSet.insert(cp);  // CJK punctuation
    for (uint32_t cp = 0xFF01; cp <= 0xFF5E; ++cp) chineseSet.insert(cp);  // full-width forms
    // Every character of the texts goes into the first face that has it, as the game looks them up.
    for (const Spec& text : Spec(&source.texts).list("texts")) {
        for (const Language& lang : languages()) {
            for (uint32_t cp : decodeUtf8(text.text("text", lang.code))) {
                // The Latin face is asked first, so a character found in both faces is added here
                // to the Latin set alone.
                if (latin.has(cp)) {
                    latinSet.insert(cp);
                } else if (chinese.has(cp)) {
                    chineseSet.insert(cp);
                } else {
                    hop::log("assetgen_ui: texts.json: [%s] has U+%04X, which neither text font has",
                             text.str("key").c_str(), cp);
                    return false;
                }
            }
        }
    }
    // The Chinese font is attempted after the Latin one succeeds; if it then fails, the new Latin
    // file stays in place.
    return writeSubset(latin, latinSet, dir + "/" + kLatinTextFont) &&
           writeSubset(chinese, chineseSet, dir + "/" + kChineseTextFont);
}

}  // namespace uigen
