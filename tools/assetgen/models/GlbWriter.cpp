// glTF binary encoding of voxel meshes (attributes POSITION, NORMAL, TEXCOORD_0, COLOR_0; uint16/uint32 indices).
#include "tools/assetgen/models/GlbWriter.h"

#include <cstring>
#include <sstream>

#include <tiny_gltf.h>  // Debian's libtinygltf holds the implementation

namespace hop::assetgen {

namespace {

// Packs a mesh into one glTF binary held in memory. Each attribute array and the index list pass
// through appendView, which lays their bytes in the single shared buffer, and then appendAccessor,
// which records how to type and count them. The returned positions tie view to accessor to
// primitive, so encodeGlb has to create the buffer before the first append. It then adds the
// material, mesh, node and scene that refer to one another by index, and serialises the whole
// model.
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// Copies the items' raw bytes to the end of buffer 0 and returns the index of the new view. T must
// be tightly packed plain data, because no stride is recorded.
template <typename T>
int appendView(tinygltf::Model& gltf, const std::vector<T>& items, int target) {
    std::vector<unsigned char>& data = gltf.buffers[0].data;
    // Padding comes before the offset is taken, so each view starts on a 4-byte boundary as float
    // and 32-bit data need. A buffer of 18 bytes grows to 20 and the view starts at 20.
    while (data.size() % 4 != 0) {
        data.push_back(0);
    }
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = items.size() * sizeof(T);
    view.target = target;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(items.data());
    data.insert(data.end(), bytes, bytes + view.byteLength);
    gltf.bufferViews.push_back(view);
    return static_cast<int>(gltf.bufferViews.size()) - 1;
}

// Count is in elements, not bytes or components: 24 positions give 24 although they hold 72
// floats.
int appendAccessor(tinygltf::Model& gltf, int view, int componentType, int type, size_t count) {
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.byteOffset = 0;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    gltf.accessors.push_back(accessor);
    return static_cast<int>(gltf.accessors.size()) - 1;
}

}  // namespace

std::string encodeGlb(const Mesh& mesh, const std::string& name) {
    tinygltf::Model gltf;
    gltf.asset.version = "2.0";
    gltf.asset.generator = "Hopstone assetgen models";  // fixed text: no version or date in the output
    gltf.buffers.resize(1);

    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    // Refers to the material pushed further down; it must stay the first one in the list.
    prim.material = 0;

    int posView = appendView(gltf, mesh.positions, kArrayBuffer);
    int pos = appendAccessor(gltf, posView, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, mesh.positions.size());
    // glTF requires minimum and maximum on the POSITION accessor, so the mesh's bounds have to
    // match its positions.
    gltf.accessors[pos].minValues = {mesh.boundsMin[0], mesh.boundsMin[1], mesh.boundsMin[2]};
    gltf.accessors[pos].maxValues = {mesh.boundsMax[0], mesh.boundsMax[1], mesh.boundsMax[2]};
    prim.attributes["POSITION"] = pos;
    prim.attributes["NORMAL"] = appendAccessor(gltf, appendView(gltf, mesh.normals, kArrayBuffer),
                                               TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, mesh.normals.size());
    prim.attributes["TEXCOORD_0"] = appendAccessor(gltf, appendView(gltf, mesh.uvs, kArrayBuffer),
                                                   TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, mesh.uvs.size());
    prim.attributes["COLOR_0"] = appendAccessor(gltf, appendView(gltf, mesh.colors, kArrayBuffer),
                                                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, mesh.colors.size());
    // At 65535 vertices the largest index is 65534, which keeps 65535 unused; glTF reserves that
    // value as the primitive restart mark. One vertex more switches to 32-bit indices.
    if (mesh.positions.size() <= 65535) {
        std::vector<uint16_t> small(mesh.indices.begin(), mesh.indices.end());
        prim.indices = appendAccessor(gltf, appendView(gltf, small, kElementArrayBuffer),
                                      TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, small.size());
    } else {
        prim.indices = appendAccessor(gltf, appendView(gltf, mesh.indices, kElementArrayBuffer),
                                      TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, mesh.indices.size());
    }
    // An odd number of 16-bit indices leaves the buffer off a 4-byte boundary: 9 indices take 18
    // bytes and get 2 of padding. The view's length does not include them.
    while (gltf.buffers[0].data.size() % 4 != 0) {
        gltf.buffers[0].data.push_back(0);
    }

    // One vertex with alpha below 1 makes the whole mesh blend, as there is a single material for
    // all triangles.
    bool translucent = false;
    for (const auto& c : mesh.colors) {
        translucent = translucent || c[3] < 1.0f;
    }
    tinygltf::Material material;
    material.name = name;
    // White leaves the vertex colours unchanged, since glTF multiplies the two.
    material.pbrMetallicRoughness.baseColorFactor = {1.0, 1.0, 1.0, 1.0};
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 1.0;
    material.alphaMode = translucent ? "BLEND" : "OPAQUE";
    material.doubleSided = false;
    gltf.materials.push_back(material);

    tinygltf::Mesh gmesh;
    gmesh.name = name;
    gmesh.primitives.push_back(prim);
    gltf.meshes.push_back(gmesh);

    tinygltf::Node node;
    node.name = name;
    node.mesh = 0;
    gltf.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.name = name;
    scene.nodes.push_back(0);
    gltf.scenes.push_back(scene);
    gltf.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    // The flags turn pretty printing off and binary output on.
    if (!writer.WriteGltfSceneToStream(&gltf, out, false, true)) {
        return std::string();
    }
    return out.str();
}

}  // namespace hop::assetgen
