// The named sprite frames of the loaded sprite sheets (property-list atlases with a PNG beside them).
#include "engine/scene2d/SpriteFrameCache.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/PropertyList.h"
#include "engine/render/TextureCache.h"

#include <cstdio>
#include <cstdlib>

namespace hop {
namespace {

std::string directoryOf(const std::string& path) {
    // The slash stays on the result, so a file name can be appended directly: "ui/icons.plist"
    // gives "ui/". A path without a slash gives an empty string, and appending to that leaves a
    // bare file name.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Flattens the nested notation to a plain comma list, so that one parser serves both pairs and
// rectangles: "{{2,3},{40,20}}" becomes "2,3,40,20".
std::string stripBraces(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '{' && c != '}' && c != ' ' && c != '\t') out += c;
    }
    return out;
}

// Expects exactly `count` numbers with one comma between neighbours. strtof leaves `end` at `p`
// when it finds no number, which catches empty text and doubled commas, and the final check
// rejects anything left over. On failure `out` may be partly written, so callers parse into a
// local array.
bool parseNumbers(const std::string& text, float* out, int count) {
    std::string flat = stripBraces(text);
    const char* p = flat.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        out[i] = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    return *p == '\0';
}

}  // namespace

// `a` and `b` are written only on success, so a caller's defaults survive text that does not
// parse.
bool parseSheetPair(const std::string& text, float& a, float& b) {
    float v[2];
    if (!parseNumbers(text, v, 2)) return false;
    a = v[0];
    b = v[1];
    return true;
}

bool parseSheetRect(const std::string& text, Rect& rect) {
    float v[4];
    if (!parseNumbers(text, v, 4)) return false;
    rect = Rect{Vec2(v[0], v[1]), Size{v[2], v[3]}};
    return true;
}

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();  // frames may be released at exit in any order
    return *cache;
}

// Must give the same key that loadSheet stores, which is the resolved path. When nothing is found
// the name is used as it stands, so a sheet registered through loadSheetData under a name that is
// no file can still be queried and unloaded.
std::string SpriteFrameCache::sheetKey(const std::string& sheetFile) const {
    std::string path = FileUtils::getInstance().fullPathForName(sheetFile);
    return path.empty() ? sheetFile : path;
}

bool SpriteFrameCache::loadSheet(const std::string& sheetFile, const std::string& textureFile) {
    std::string path = FileUtils::getInstance().fullPathForName(sheetFile);
    if (path.empty()) {
        logWarning("SpriteFrameCache: cannot find sheet [%s]", sheetFile.c_str());
        return false;
    }
    // The key is the resolved path, so two spellings that resolve to the same path load once. A
    // different `textureFile` on a later call has no effect until the sheet is unloaded.
    if (m_sheets.count(path)) return true;
    Value sheet = readPropertyListFile(path);
    if (sheet.getType() != Value::Type::Map) {
        logWarning("SpriteFrameCache: [%s] is not a sprite sheet", path.c_str());
        return false;
    }
    // Stays empty when no usable texture name is found, which the check before addImage turns into
    // a failed load.
    std::string texturePath;
    if (!textureFile.empty()) {
        texturePath = FileUtils::getInstance().fullPathForName(textureFile);
    } else {
        const ValueMap& root = sheet.asValueMap();
        auto metadata = root.find("metadata");
        std::string named;
        if (metadata != root.end() && metadata->second.getType() == Value::Type::Map) {
            auto file = metadata->second.asValueMap().find("textureFileName");
            if (file != metadata->second.asValueMap().end()) named = file->second.asString();
        }
        // For "ui/icons.plist" the folder part is 3 long and the dot is at 8, so 5 characters,
        // "icons", are taken and ".png" is added. If the only dot is in a folder name, the
        // unsigned subtraction wraps to a huge count and substr keeps the whole file name.
        if (named.empty()) {
            size_t dot = path.find_last_of('.');
            named = path.substr(directoryOf(path).size(), dot == std::string::npos ? std::string::npos
                                                                                       : dot - directoryOf(path).size()) +
                    ".png";
        }
        // Only a plain file name beside the sheet: a sheet never reaches outside its folder.
        if (named.find('/') == std::string::npos && named.find("..") == std::string::npos) {
            texturePath = directoryOf(path) + named;
        }
    }
    Texture2D* texture = texturePath.empty() ? nullptr : TextureCache::getInstance().addImage(texturePath);
    if (!texture) {
        logWarning("SpriteFrameCache: no texture for sheet [%s] ([%s])", path.c_str(),
            textureFile.empty() ? texturePath.c_str() : textureFile.c_str());
        return false;
    }
    return loadSheetData(sheet, texture, path);
}

bool SpriteFrameCache::loadSheetData(const Value& sheet, Texture2D* texture, const std::string& name) {
    if (!texture || sheet.getType() != Value::Type::Map) return false;
    const ValueMap& root = sheet.asValueMap();
    auto framesEntry = root.find("frames");
    if (framesEntry == root.end() || framesEntry->second.getType() != Value::Type::Map) {
        logWarning("SpriteFrameCache: [%s] has no frames", name.c_str());
        return false;
    }
    // Creates the sheet's record before any frame is read, so the sheet counts as loaded even if
    // each entry is then skipped. The checks that return false must stay above this line, or a
    // failed load would block a retry.
    std::vector<std::string>& names = m_sheets[name];
    const float texWidth = static_cast<float>(texture->getWidth());
    const float texHeight = static_cast<float>(texture->getHeight());
    for (const auto& entry : framesEntry->second.asValueMap()) {
        const std::string& frameName = entry.first;
        if (entry.second.getType() != Value::Type::Map) {
            logWarning("SpriteFrameCache: [%s] frame [%s] is not a dictionary", name.c_str(), frameName.c_str());
            continue;
        }
        const ValueMap& fields = entry.second.asValueMap();
        // A missing key reads as empty text: that fails the required rectangle below, but just
        // means the default for the offset and source size.
        auto text = [&](const char* key) {
            auto found = fields.find(key);
            return found == fields.end() ? std::string() : found->second.asString();
        };
        Rect rect;
        if (!parseSheetRect(text("frame"), rect) || rect.size.width <= 0 || rect.size.height <= 0) {
            logWarning("SpriteFrameCache: [%s] frame [%s] has a bad rectangle", name.c_str(), frameName.c_str());
            continue;
        }
        auto rotatedEntry = fields.find("rotated");
        bool rotated = rotatedEntry != fields.end() && rotatedEntry->second.asBool();
        // A rotated picture lies turned in the atlas: its atlas extent swaps width and height.
        float extentW = rotated ? rect.size.height : rect.size.width;
        float extentH = rotated ? rect.size.width : rect.size.height;
        // A 40x20 frame rotated at (100,10) covers 20x40 texels, up to (120,50), and fits a 128x64
        // texture. Unrotated it would reach x = 140 and be skipped.
        if (rect.origin.x < 0 || rect.origin.y < 0 || rect.origin.x + extentW > texWidth ||
            rect.origin.y + extentH > texHeight) {
            logWarning("SpriteFrameCache: [%s] frame [%s] lies outside its %gx%g texture", name.c_str(), frameName.c_str(),
                texWidth, texHeight);
            continue;
        }
        Vec2 offset(0.0f, 0.0f);
        if (!text("offset").empty() && !parseSheetPair(text("offset"), offset.x, offset.y)) {
            logWarning("SpriteFrameCache: [%s] frame [%s] has a bad offset", name.c_str(), frameName.c_str());
            offset = Vec2(0.0f, 0.0f);
        }
        Size original = rect.size;
        if (!text("sourceSize").empty() && !parseSheetPair(text("sourceSize"), original.width, original.height)) {
            logWarning("SpriteFrameCache: [%s] frame [%s] has a bad source size", name.c_str(), frameName.c_str());
            original = rect.size;
        }
        // The full picture cannot be smaller than its trimmed part, so a source size that is too
        // small in either direction is replaced as a whole.
        if (original.width < rect.size.width || original.height < rect.size.height) original = rect.size;
        // Replaces a frame of the same name from elsewhere, and the next line passes ownership to
        // this sheet. Both maps must change together, because unloadSheet decides by the owner.
        m_frames[frameName] = SpriteFrame::create(texture, rect, rotated, offset, original);
        m_frameSheet[frameName] = name;
        names.push_back(frameName);
    }
    return true;
}

void SpriteFrameCache::unloadSheet(const std::string& sheetFile) {
    auto sheet = m_sheets.find(sheetKey(sheetFile));
    if (sheet == m_sheets.end()) return;
    for (const std::string& name : sheet->second) {
        // Only the frames this sheet put there: a later sheet or addFrame may have replaced a name.
        auto owner = m_frameSheet.find(name);
        // If sheets A and B both define "coin" and B loaded last, unloading A leaves B's frame
        // alone. A name listed twice is also harmless: its owner is gone by the second pass.
        if (owner == m_frameSheet.end() || owner->second != sheet->first) continue;
        m_frames.erase(name);
        m_frameSheet.erase(owner);
    }
    // Goes last, since the loop reads both the name list and the key from this entry.
    m_sheets.erase(sheet);
}

bool SpriteFrameCache::isSheetLoaded(const std::string& sheetFile) const {
    return m_sheets.count(sheetKey(sheetFile)) != 0;
}

// The pointer is borrowed: the cache's reference ends with an unload, removal, replacement or
// clear, so a caller that keeps the frame needs its own reference.
SpriteFrame* SpriteFrameCache::findFrame(const std::string& name) const {
    auto found = m_frames.find(name);
    return found == m_frames.end() ? nullptr : found->second.get();
}

// A null frame is ignored and leaves an existing one in place. Erasing the owner detaches the name
// from its sheet, so unloading that sheet will not remove the frame added here.
void SpriteFrameCache::addFrame(const std::string& name, SpriteFrame* frame) {
    if (!frame) return;
    m_frames[name] = frame;
    m_frameSheet.erase(name);
}

// The name stays in its sheet's list, which unloadSheet tolerates. The sheet still counts as
// loaded, so loadSheet does not bring the frame back until the sheet has been unloaded.
void SpriteFrameCache::removeFrame(const std::string& name) {
    m_frames.erase(name);
    m_frameSheet.erase(name);
}

void SpriteFrameCache::clear() {
    m_frames.clear();
    m_frameSheet.clear();
    // Forgetting the sheets as well lets loadSheet read them again; otherwise it would return
    // early with no frames in the cache.
    m_sheets.clear();
}

}  // namespace hop
