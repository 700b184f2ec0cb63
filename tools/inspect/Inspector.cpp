// Reads one file through the engine's own readers and describes what they saw as a JSON object.
#include "tools/inspect/Inspector.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/PropertyList.h"
#include "engine/data/TileMap.h"
#include "engine/scene2d/BitmapFont.h"
#include "engine/scene3d/ModelData.h"
#include "engine/scene3d/ParticleScript.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <vector>

namespace inspect {
namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The folders the game searches, in its order, so a bare name finds what the game would find.
const std::vector<std::string> kResourceFolders = {"Particle3D", "maps",      "lang",      "fonts",    "music",
                                                   "sounds",     "shaders",   "particles", "textures", "models"};

enum class Kind { Unknown, Map, Model, PropertyList, Font, Particles3D };

Kind kindOf(const std::string& file) {
    std::string extension = std::filesystem::path(file).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".tmx") return Kind::Map;
    if (extension == ".glb" || extension == ".gltf" || extension == ".c3b") return Kind::Model;
    if (extension == ".plist") return Kind::PropertyList;
    if (extension == ".fnt") return Kind::Font;
    if (extension == ".pu") return Kind::Particles3D;
    return Kind::Unknown;
}

// Keeps the engine's log lines off stderr while a reader runs and collects them as one line, so
// a refused file is reported once, in the reader's own words.
class LogCapture {
public:
    LogCapture() {
        hop::setLogToStderr(false);
        m_sink = hop::addLogSink([this](const std::string& line) { m_lines.push_back(line); });
    }
    ~LogCapture() {
        hop::removeLogSink(m_sink);
        hop::setLogToStderr(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every captured line joined with "; " (tinygltf's messages may hold newlines of their own).
    std::string joined() const {
        std::string out;
        for (const std::string& line : m_lines) {
            if (!out.empty()) out += "; ";
            out += line;
        }
        std::replace(out.begin(), out.end(), '\n', ' ');
        std::replace(out.begin(), out.end(), '\r', ' ');
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

private:
    int m_sink = 0;
    std::vector<std::string> m_lines;
};

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The path to read: the file itself (for a game model name, the .glb beside it), else a bare
// name through the resource folders. Empty with a reason when there is no such file.
std::string resolvePath(const std::string& file, Kind kind, const InspectOptions& options, std::string& reason) {
    const std::string name = kind == Kind::Model ? hop::ModelCache::getModelFileName(file) : file;
    if (isRegularFile(name)) return name;
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) {
        reason = "not a regular file";
        return {};
    }
    if (name.find('/') == std::string::npos && !options.resourceDir.empty()) {
        hop::FileUtils files;
        files.setResourceRoot(options.resourceDir);
        files.setSearchPaths(kResourceFolders);
        if (files.isFileExist(name)) return files.fullPathForName(name);
        reason = "no file [" + name + "] here or in the resource folders of [" + options.resourceDir + "]";
        return {};
    }
    reason = name == file ? "no such file" : "no model file [" + name + "] beside it";
    return {};
}

// A float in its shortest form that reads back to the same value; null when not finite.
void writeFloat(JsonWriter& writer, float value) {
    if (!std::isfinite(value)) {
        writer.Null();
        return;
    }
    char text[32];
    auto end = std::to_chars(text, text + sizeof(text), value).ptr;
    writer.RawValue(text, size_t(end - text), rapidjson::kNumberType);
}

void writeVector(JsonWriter& writer, const hop::Vec3& v) {
    writer.StartArray();
    for (int axis = 0; axis < 3; ++axis) writeFloat(writer, v[axis]);
    writer.EndArray();
}

// Each describer reads one kind and writes its fields after "kind"; false when the reader refused.

bool describeMap(const std::string& path, JsonWriter& writer) {
    hop::TileMap map;
    if (!map.loadFile(path)) return false;
    writer.Key("width"); writer.Int(map.getWidth());
    writer.Key("height"); writer.Int(map.getHeight());
    writer.Key("tileWidth"); writer.Int(map.getTileWidth());
    writer.Key("tileHeight"); writer.Int(map.getTileHeight());
    writer.Key("layers");
    writer.StartArray();
    for (const hop::TileMapLayer& layer : map.getLayers()) {
        // A cell is empty when its tile id is 0, whatever flip flags it carries.
        auto tiles = std::count_if(layer.gids.begin(), layer.gids.end(),
                                   [](uint32_t gid) { return (gid & hop::kTileIdMask) != 0; });
        writer.StartObject();
        writer.Key("name"); writer.String(layer.name.c_str(), rapidjson::SizeType(layer.name.size()));
        writer.Key("tiles"); writer.Uint64(uint64_t(tiles));
        writer.EndObject();
    }
    writer.EndArray();
    writer.Key("objectGroups");
    writer.StartArray();
    for (const hop::TileMapObjectGroup& group : map.getObjectGroups()) {
        writer.StartObject();
        writer.Key("name"); writer.String(group.name.c_str(), rapidjson::SizeType(group.name.size()));
        writer.Key("objects"); writer.Uint64(group.objects.size());
        writer.EndObject();
    }
    writer.EndArray();
    return true;
}

bool describeModel(const std::string& path, JsonWriter& writer) {
    hop::RefPtr<hop::ModelData> data(hop::ModelData::loadFile(path));
    hop::AutoreleasePool::getInstance().drain();
    if (!data) return false;
    uint64_t vertices = 0, indices = 0;
    for (const hop::RefPtr<hop::Mesh>& mesh : data->getMeshes()) {
        vertices += uint64_t(mesh->getVertexCount());
        indices += mesh->getIndexCount();
    }
    writer.Key("meshes"); writer.Uint64(data->getMeshes().size());
    writer.Key("vertices"); writer.Uint64(vertices);
    writer.Key("indices"); writer.Uint64(indices);
    // The loader bakes node transforms into the vertices, so its box is in model space.
    const hop::AABB& box = data->getBoundingBox();
    writer.Key("min");
    if (box.isEmpty()) writer.Null(); else writeVector(writer, box.getMin());
    writer.Key("max");
    if (box.isEmpty()) writer.Null(); else writeVector(writer, box.getMax());
    return true;
}

bool describePropertyList(const std::string& path, JsonWriter& writer, std::string& reason) {
    hop::Value root = hop::readPropertyListFile(path);
    if (root.isNull()) return false;
    size_t count = 0;
    const char* type = nullptr;
    if (root.getType() == hop::Value::Type::Map) {
        type = "dict";
        count = root.asValueMap().size();
    } else if (root.getType() == hop::Value::Type::Vector) {
        type = "array";
        count = root.asValueVector().size();
    } else {
        reason = "the root is a single value, not a dict or an array";
        return false;
    }
    writer.Key("root"); writer.String(type);
    writer.Key("count"); writer.Uint64(count);
    return true;
}

bool describeFont(const std::string& path, JsonWriter& writer) {
    std::shared_ptr<hop::BitmapFont> font = hop::BitmapFont::load(path);
    if (!font) return false;
    writer.Key("glyphs"); writer.Uint64(font->getGlyphCount());
    writer.Key("lineHeight"); writer.Int(font->getLineHeight());
    return true;
}

bool describeParticles3D(const std::string& path, JsonWriter& writer, std::string& reason) {
    hop::FileUtils files;
    std::string text;
    if (!files.readText(path, text)) return false;
    hop::ParticleScript script;
    if (!hop::parseParticleScript(text, script, reason)) return false;
    writer.Key("emitters"); writer.Uint64(script.emitters.size());
    return true;
}

}  // namespace

InspectResult inspectFile(const std::string& file, const InspectOptions& options) {
    InspectResult result;
    Kind kind = kindOf(file);
    if (kind == Kind::Unknown) {
        result.reason = "unknown kind of file (extensions read: .tmx, .glb, .gltf, .c3b, .plist, .fnt, .pu)";
        return result;
    }
    std::string path = resolvePath(file, kind, options, result.reason);
    if (path.empty()) return result;

    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("kind");
    bool ok = false;
    std::string reason;
    LogCapture capture;
    switch (kind) {
    case Kind::Map: writer.String("map"); ok = describeMap(path, writer); break;
    case Kind::Model: writer.String("model"); ok = describeModel(path, writer); break;
    case Kind::PropertyList: writer.String("plist"); ok = describePropertyList(path, writer, reason); break;
    case Kind::Font: writer.String("font"); ok = describeFont(path, writer); break;
    case Kind::Particles3D: writer.String("particles3d"); ok = describeParticles3D(path, writer, reason); break;
    case Kind::Unknown: break;
    }
    if (!ok) {
        result.reason = !reason.empty() ? reason : capture.joined();
        if (result.reason.empty()) result.reason = "the reader refused it";
        return result;
    }
    writer.EndObject();
    result.ok = true;
    result.notes = capture.joined();
    result.json = buffer.GetString();
    return result;
}

}  // namespace inspect
