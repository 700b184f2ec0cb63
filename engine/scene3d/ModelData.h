// The meshes, textures and bounds of one model file, loaded from glTF 2.0 and cached by name.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/scene3d/AABB.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace hop {

class ModelData : public RefCounted {
public:
    /// Reads a glTF 2.0 file (.glb binary or .gltf text) from a full path; null and a log line
    /// naming the file and the reason when it cannot. Node transforms are baked into the meshes;
    /// a material's base colour factor is baked into the vertex colours.
    static ModelData* loadFile(const std::string& path);

    /// One mesh per glTF primitive, in file order.
    const std::vector<RefPtr<Mesh>>& getMeshes() const { return m_meshes; }
    /// The base-colour texture of each mesh (null entries for untextured meshes).
    const std::vector<RefPtr<Texture2D>>& getTextures() const { return m_textures; }
    /// The box around every mesh, in model space.
    const AABB& getBoundingBox() const { return m_bounds; }
    const std::string& getPath() const { return m_path; }

private:
    ModelData() = default;

    std::string m_path;
    std::vector<RefPtr<Mesh>> m_meshes;
    std::vector<RefPtr<Texture2D>> m_textures;
    AABB m_bounds;
};

/// Model data by file name; data stay cached after the last node using them is gone.
class ModelCache {
public:
    static ModelCache& getInstance();

    /// The data of a model name: "bird.c3b" (or any other extension but .gltf) is read as
    /// "bird.glb", found through the resource search paths. Null when it cannot be loaded
    /// (the failure is logged, and retried on the next request).
    ModelData* getModelData(const std::string& name);
    /// The file a model name stands for ("bird.c3b" -> "bird.glb").
    static std::string getModelFileName(const std::string& name);
    bool contains(const std::string& name) const;
    void removeAll() { m_models.clear(); }
    size_t getCount() const { return m_models.size(); }

private:
    std::unordered_map<std::string, RefPtr<ModelData>> m_models;
};

}  // namespace hop
