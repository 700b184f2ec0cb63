// The named sprite frames of the loaded sprite sheets (property-list atlases with a PNG beside them).
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/data/Value.h"
#include "engine/scene2d/SpriteFrame.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace hop {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // ---- Sheets ----------------------------------------------------------------------------
    /// Loads the frames of a sheet (found through the search paths). The texture is `textureFile`
    /// when given, else the sheet's "textureFileName" beside it, else the sheet's name with .png.
    /// Loading a sheet again does nothing. Returns false and logs when the sheet or its texture
    /// cannot be read; frames of a sheet with some bad entries load without those (each logged).
    bool loadSheet(const std::string& sheetFile, const std::string& textureFile = std::string());
    /// Adds the frames of an already parsed sheet on a texture; `name` identifies it for unloading.
    bool loadSheetData(const Value& sheet, Texture2D* texture, const std::string& name);
    /// Removes the frames a sheet added (those replaced since by another sheet stay). Sprites made
    /// from them keep drawing: they hold their frame and texture by reference.
    void unloadSheet(const std::string& sheetFile);
    /// Whether the sheet is loaded.
    bool isSheetLoaded(const std::string& sheetFile) const;

    // ---- Frames ----------------------------------------------------------------------------
    /// The frame of that name, or null (no log: callers report a missing frame their own way).
    SpriteFrame* findFrame(const std::string& name) const;
    /// Adds or replaces one frame by name.
    void addFrame(const std::string& name, SpriteFrame* frame);
    void removeFrame(const std::string& name);
    /// Removes every frame and forgets every sheet.
    void clear();
    size_t getFrameCount() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    std::string sheetKey(const std::string& sheetFile) const;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::unordered_map<std::string, std::vector<std::string>> m_sheets;  // sheet -> its frame names
    std::unordered_map<std::string, std::string> m_frameSheet;          // frame name -> sheet that set it
};

/// Reads "{a,b}" into two numbers; false when the text is not of that form.
bool parseSheetPair(const std::string& text, float& a, float& b);
/// Reads "{{x,y},{w,h}}"; false when the text is not of that form.
bool parseSheetRect(const std::string& text, Rect& rect);

}  // namespace hop
