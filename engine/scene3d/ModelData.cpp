// The meshes, textures and bounds of one model file, loaded from glTF 2.0 and cached by name.
#include "engine/scene3d/ModelData.h"

#include "engine/core/Log.h"
#include "engine/data/FileIo.h"
#include "engine/render/Image.h"
#include "engine/render/ResourcePath.h"
#include "engine/scene3d/GltfFileCheck.h"

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>

namespace hop {

namespace {

// Bounds what one model may ask us to allocate, so a broken file cannot exhaust memory.
constexpr size_t kMaxVertices = 4u << 20;
constexpr size_t kMaxModelFileBytes = 64u << 20;  // the model, and each buffer or image it names

// Reads one number of an accessor as a float. The multi-byte cases copy with memcpy because a
// file's offsets need not be aligned for the type. A component type not listed reads as 0.
float readComponent(const unsigned char* p, int componentType, bool normalized) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? *p / 255.0f : float(*p);
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        float v = float(*reinterpret_cast<const int8_t*>(p));
        // Signed bytes reach -128, and -128 / 127 is about -1.008, so the result is held at -1;
        // the 16-bit case below does the same for -32768.
        return normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? v / 65535.0f : float(v);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? std::max(v / 32767.0f, -1.0f) : float(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return float(v);
    }
    default: return 0.0f;
    }
}

// Where an accessor's elements lie in its buffer; false when the file's numbers do not fit.
bool locateAccessor(const tinygltf::Model& model, int index, const unsigned char*& data, size_t& stride,
                    const tinygltf::Accessor*& accessorOut) {
    // Every index in the file is checked before it is used, from accessor to view to buffer.
    // Sparse accessors and those without a view are refused, as their values do not lie plainly in
    // one buffer. The count may reach three times kMaxVertices because index lists come through
    // here too; addPrimitive applies the tighter limit to vertices.
    if (index < 0 || size_t(index) >= model.accessors.size()) return false;
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    if (accessor.sparse.isSparse || accessor.bufferView < 0 ||
        size_t(accessor.bufferView) >= model.bufferViews.size() || accessor.count > kMaxVertices * 3)
        return false;
    const tinygltf::BufferView& view = model.bufferViews[size_t(accessor.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) return false;
    const tinygltf::Buffer& buffer = model.buffers[size_t(view.buffer)];
    // The view's stride when it states one, otherwise the packed element size; tinygltf gives -1
    // when the two do not fit together.
    int byteStride = accessor.ByteStride(view);
    int elementSize = tinygltf::GetComponentSizeInBytes(uint32_t(accessor.componentType)) *
                      tinygltf::GetNumComponentsInType(uint32_t(accessor.type));
    if (byteStride <= 0 || elementSize <= 0) return false;
    size_t start = view.byteOffset + accessor.byteOffset;
    // The last element needs only its own size, not a full stride, since interleaved data may end
    // right after it. With start 112, 3 elements, stride 24 and size 12, the end is 112 + 2 * 24 +
    // 12 = 172.
    size_t end = accessor.count == 0 ? start : start + (accessor.count - 1) * size_t(byteStride) + size_t(elementSize);
    if (end > view.byteOffset + view.byteLength || end > buffer.data.size()) return false;
    // The pointer leads into the model's buffer and is valid only while the model lives and its
    // buffers are unchanged.
    data = buffer.data.data() + start;
    stride = size_t(byteStride);
    accessorOut = &accessor;
    return true;
}

// Reads an accessor as `components` floats per element (missing components take `fill`).
bool readFloats(const tinygltf::Model& model, int index, int components, float fill, std::vector<float>& out) {
    const unsigned char* data = nullptr;
    size_t stride = 0;
    const tinygltf::Accessor* accessor = nullptr;
    if (!locateAccessor(model, index, data, stride, accessor)) return false;
    int have = tinygltf::GetNumComponentsInType(uint32_t(accessor->type));
    int size = tinygltf::GetComponentSizeInBytes(uint32_t(accessor->componentType));
    out.resize(accessor->count * size_t(components));
    for (size_t i = 0; i < accessor->count; ++i) {
        for (int c = 0; c < components; ++c) {
            // Output is packed whatever the stride in the file. A colour of three components read
            // as four takes `fill` for the last, so with fill 1 it becomes opaque; components
            // beyond those asked for are ignored.
            out[i * size_t(components) + size_t(c)] =
                c < have ? readComponent(data + i * stride + size_t(c * size), accessor->componentType, accessor->normalized)
                         : fill;
        }
    }
    return true;
}

// Widens 8-, 16- and 32-bit indices to 32 bits. Signed and float types are refused; `out` has then
// already been resized, so the caller must drop it on false.
bool readIndices(const tinygltf::Model& model, int index, std::vector<uint32_t>& out) {
    const unsigned char* data = nullptr;
    size_t stride = 0;
    const tinygltf::Accessor* accessor = nullptr;
    if (!locateAccessor(model, index, data, stride, accessor)) return false;
    out.resize(accessor->count);
    for (size_t i = 0; i < accessor->count; ++i) {
        const unsigned char* p = data + i * stride;
        switch (accessor->componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *p; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            out[i] = v;
            break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, 4); break;
        default: return false;
        }
    }
    return true;
}

// The node's placement relative to its parent. A full matrix wins over the separate parts, and
// parts the file leaves out count as no change.
Mat4 localTransform(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        Mat4 m;
        // glTF and glm both store matrices column by column, so the 16 numbers are copied in
        // order.
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = float(node.matrix[size_t(i)]);
        return m;
    }
    // Built as translation * rotation * scale, so a point is scaled first and moved last: with
    // scale 2 and translation (5, 0, 0), the point (1, 0, 0) goes to 2 and then to 7. Another
    // order would also scale or turn the translation.
    Mat4 m(1.0f);
    if (node.translation.size() == 3)
        m = glm::translate(m, Vec3(float(node.translation[0]), float(node.translation[1]), float(node.translation[2])));
    if (node.rotation.size() == 4) {
        // glTF stores a quaternion as x, y, z, w while this constructor takes w first.
        Quat q(float(node.rotation[3]), float(node.rotation[0]), float(node.rotation[1]), float(node.rotation[2]));
        m = m * glm::mat4_cast(q);
    }
    if (node.scale.size() == 3)
        m = glm::scale(m, Vec3(float(node.scale[0]), float(node.scale[1]), float(node.scale[2])));
    return m;
}

// Flattens the node tree of a file into a plain list of meshes: addNode walks down gathering
// transforms, and addPrimitive bakes them into the vertices, so the finished meshes need no node
// of their own. A mesh named by two nodes is built twice, once per placement. The model and the
// path are held by reference and must outlive the builder.
class Builder {
public:
    Builder(const tinygltf::Model& model, const std::string& path) : m_model(model), m_path(path) {}

    // Adds a node's meshes, then its children, depth first. False gives up the whole file, not
    // just this branch.
    bool addNode(int index, const Mat4& parent, int depth) {
        // The depth limit also ends a cycle: a node that lists itself as a child would otherwise
        // recurse without end. Roots start at 0, so depth 64 is still accepted and 65 is not.
        if (index < 0 || size_t(index) >= m_model.nodes.size() || depth > 64) {
            logWarning("ModelData: [%s] has a bad node reference", m_path.c_str());
            return false;
        }
        const tinygltf::Node& node = m_model.nodes[size_t(index)];
        // The parent stands on the left, so a vertex passes through its own node's transform first
        // and the root's last.
        Mat4 world = parent * localTransform(node);
        if (node.mesh >= 0) {
            if (size_t(node.mesh) >= m_model.meshes.size()) {
                logWarning("ModelData: [%s] node %d names a missing mesh", m_path.c_str(), index);
                return false;
            }
            const tinygltf::Mesh& mesh = m_model.meshes[size_t(node.mesh)];
            for (const tinygltf::Primitive& primitive : mesh.primitives)
                if (!addPrimitive(mesh.name, primitive, world)) return false;
        }
        for (int child : node.children)
            if (!addNode(child, world, depth + 1)) return false;
        return true;
    }

    // The two lists run in step: textures[i] belongs to meshes[i] and is null when that mesh has
    // none.
    std::vector<RefPtr<Mesh>> meshes;
    std::vector<RefPtr<Texture2D>> textures;

private:
    // Turns one primitive into one interleaved mesh in model space. False means broken data and
    // ends the load; a primitive of points or lines returns true, so the rest of the model still
    // loads.
    bool addPrimitive(const std::string& name, const tinygltf::Primitive& primitive, const Mat4& world) {
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) {
            logWarning("ModelData: [%s] mesh [%s] is not made of triangles; skipped", m_path.c_str(), name.c_str());
            return true;
        }
        // -1 for an attribute the primitive lacks. locateAccessor refuses -1, so a missing
        // POSITION fails in the same way as an unreadable one.
        auto attribute = [&](const char* key) {
            auto it = primitive.attributes.find(key);
            return it == primitive.attributes.end() ? -1 : it->second;
        };
        std::vector<float> positions, normals, texCoords, colors;
        if (!readFloats(m_model, attribute("POSITION"), 3, 0.0f, positions)) {
            logWarning("ModelData: [%s] mesh [%s] has no readable POSITION", m_path.c_str(), name.c_str());
            return false;
        }
        // The number of vertices, which every other attribute must match.
        size_t count = positions.size() / 3;
        if (count > kMaxVertices) {
            logWarning("ModelData: [%s] mesh [%s] has too many vertices", m_path.c_str(), name.c_str());
            return false;
        }
        // An absent attribute is fine and leaves its vector empty, which later means "not in the
        // layout". A present one must have an entry for every vertex: 100 vertices need 200
        // texture coordinate floats. Without that check the loop that interleaves them could read
        // past the end.
        auto optional = [&](const char* key, int components, float fill, std::vector<float>& out) {
            int index = attribute(key);
            if (index < 0) return true;
            if (!readFloats(m_model, index, components, fill, out) || out.size() != count * size_t(components)) {
                logWarning("ModelData: [%s] mesh [%s] has a broken %s", m_path.c_str(), name.c_str(), key);
                return false;
            }
            return true;
        };
        if (!optional("NORMAL", 3, 0.0f, normals) || !optional("TEXCOORD_0", 2, 0.0f, texCoords) ||
            !optional("COLOR_0", 4, 1.0f, colors))
            return false;

        RefPtr<Texture2D> texture;
        // The material's base colour is multiplied into the vertex colours, which leaves the
        // u_color uniform free for the node's own tint and opacity.
        Vec4 factor(1.0f);
        if (primitive.material >= 0 && size_t(primitive.material) < m_model.materials.size()) {
            const tinygltf::PbrMetallicRoughness& pbr = m_model.materials[size_t(primitive.material)].pbrMetallicRoughness;
            if (pbr.baseColorFactor.size() == 4)
                factor = Vec4(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                              float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3]));
            texture = loadTexture(pbr.baseColorTexture.index);
        }
        // A factor of all ones changes nothing, so a mesh without colours stays without them.
        // Otherwise missing colours start as white: factor 0.5 gives 1 * 0.5 = 0.5, and an
        // existing 0.5 becomes 0.25.
        if (factor != Vec4(1.0f)) {
            if (colors.empty()) colors.assign(count * 4, 1.0f);
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < 4; ++c) colors[i * 4 + size_t(c)] *= factor[c];
        }

        std::vector<uint32_t> indices;
        if (primitive.indices >= 0) {
            if (!readIndices(m_model, primitive.indices, indices)) {
                logWarning("ModelData: [%s] mesh [%s] has broken indices", m_path.c_str(), name.c_str());
                return false;
            }
        } else {
            // Without an index list the vertices are used in file order, each three in a row
            // forming a triangle, so the indices are simply 0, 1, 2 and on.
            indices.resize(count);
            for (size_t i = 0; i < count; ++i) indices[i] = uint32_t(i);
        }

        // The order of these entries must match the order in which the loop below appends the
        // floats, and both test the same vectors for being empty; change one only together with
        // the other.
        std::vector<MeshVertexAttribute> layout = {{VertexAttrib::Position, 3, vertexType::Float}};
        if (!normals.empty()) layout.push_back({VertexAttrib::Normal, 3, vertexType::Float});
        if (!texCoords.empty()) layout.push_back({VertexAttrib::TexCoord, 2, vertexType::Float});
        if (!colors.empty()) layout.push_back({VertexAttrib::Color, 4, vertexType::Float});
        // Normals need the inverse transpose to stay at right angles to a surface scaled unevenly.
        // With scale (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised,
        // still square to the edge (1, -1, 0), which became (2, -1, 0).
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
        std::vector<float> vertices;
        // 12 floats is the fullest vertex (3 position, 3 normal, 2 texture coordinates, 4 colour),
        // so the vector does not grow inside the loop.
        vertices.reserve(count * 12);
        for (size_t i = 0; i < count; ++i) {
            Vec3 p = Vec3(world * Vec4(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2], 1.0f));
            vertices.insert(vertices.end(), {p.x, p.y, p.z});
            if (!normals.empty()) {
                Vec3 n = normalMatrix * Vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
                float length = glm::length(n);
                // A zero normal stays zero rather than being divided by zero.
                if (length > 0.0f) n /= length;
                vertices.insert(vertices.end(), {n.x, n.y, n.z});
            }
            if (!texCoords.empty()) vertices.insert(vertices.end(), {texCoords[i * 2], texCoords[i * 2 + 1]});
            if (!colors.empty())
                vertices.insert(vertices.end(), colors.begin() + std::ptrdiff_t(i * 4), colors.begin() + std::ptrdiff_t(i * 4 + 4));
        }
        // The vertex, layout and index vectors are moved away here and must not be used
        // afterwards.
        Mesh* mesh = Mesh::create(std::move(vertices), std::move(layout), std::move(indices), primitiveType::Triangles, name);
        if (!mesh) {
            logWarning("ModelData: [%s] mesh [%s] cannot be built", m_path.c_str(), name.c_str());
            return false;
        }
        meshes.emplace_back(mesh);
        // Pushed even when null, to keep the textures in step with the meshes; Model looks both up
        // with the same index.
        textures.push_back(texture);
        return true;
    }

    // Follows a material's texture index to its image. Unlike broken geometry, a missing or
    // unusable image does not fail the load: the mesh is left without a texture and Model draws it
    // with the white one.
    RefPtr<Texture2D> loadTexture(int index) {
        if (index < 0 || size_t(index) >= m_model.textures.size()) return {};
        int source = m_model.textures[size_t(index)].source;
        if (source < 0 || size_t(source) >= m_model.images.size()) return {};
        const tinygltf::Image& image = m_model.images[size_t(source)];
        Image pixels;
        if (image.bits != 8 || !pixels.initWithPixels(image.width, image.height, image.component, image.image.data()) ||
            image.image.size() < size_t(image.width) * size_t(image.height) * size_t(image.component)) {
            logWarning("ModelData: [%s] image %d is not usable 8-bit pixels", m_path.c_str(), source);
            return {};
        }
        return RefPtr<Texture2D>(Texture2D::createWithImage(pixels, true));
    }

    const tinygltf::Model& m_model;
    const std::string& m_path;
};

// tinygltf 2.7 hands an image's buffer view to the decoder without checking that the view lies
// inside its buffer, so a broken file could make the decoder read past it; this check runs first.
bool loadImageInsideItsBuffer(tinygltf::Image* image, const int index, std::string* error, std::string* warning,
                              int width, int height, const unsigned char* bytes, int size, void* modelBeingRead) {
    const tinygltf::Model& model = *static_cast<const tinygltf::Model*>(modelBeingRead);
    // Only images stored in a buffer have a view to check; those from a uri skip this.
    if (image->bufferView >= 0) {
        const tinygltf::BufferView* view = size_t(image->bufferView) < model.bufferViews.size()
                                               ? &model.bufferViews[size_t(image->bufferView)] : nullptr;
        const tinygltf::Buffer* buffer = view && view->buffer >= 0 && size_t(view->buffer) < model.buffers.size()
                                             ? &model.buffers[size_t(view->buffer)] : nullptr;
        // The offset is tested first so that the subtraction cannot wrap. In a buffer of 1000
        // bytes, an image at 900 of length 200 is refused because 200 > 100.
        if (!buffer || view->byteOffset > buffer->data.size() ||
            view->byteLength > buffer->data.size() - view->byteOffset) {
            if (error) *error += "image " + std::to_string(index) + " lies outside its buffer";
            return false;
        }
    }
    // The size is read from the header first: a small file can promise a huge image, and
    // decoding it would allocate all of it.
    int decodedWidth = 0, decodedHeight = 0;
    // A negative size counts as 0 instead of becoming a huge unsigned number. When no size can be
    // read from the header, the decoder below is left to judge the bytes.
    if (Image::readEncodedSize(bytes, size_t(std::max(size, 0)), decodedWidth, decodedHeight) &&
        (decodedWidth > Image::kMaxSide || decodedHeight > Image::kMaxSide)) {
        if (error) {
            *error += "image " + std::to_string(index) + " is " + std::to_string(decodedWidth) + " x " +
                      std::to_string(decodedHeight) + " pixels, over the limit of " + std::to_string(Image::kMaxSide);
        }
        return false;
    }
    // The last argument is null because tinygltf's own loader expects its options there, not the
    // model this function was given.
    return tinygltf::LoadImageData(image, index, error, warning, width, height, bytes, size, nullptr);
}

// Where a model may read its buffers and images from: its own folder. The refusal is kept so the
// log names it rather than tinygltf's "File not found".
struct ModelFolder {
    // Absolute, normalised and without a trailing slash, as isInsideModelFolder requires.
    std::string folder;
    // The first refusal of the load; empty while no path has been refused.
    std::string refusal;
};

// Answers tinygltf's question whether a file is there, and applies the folder rule on the way. A
// path outside the folder is reported as absent and its reason noted. The error_code form keeps a
// file system error from throwing; it reads as "not there", as a directory does.
bool modelFileExists(const std::string& path, void* user) {
    auto* place = static_cast<ModelFolder*>(user);
    std::string reason;
    if (!isInsideModelFolder(place->folder, path, reason)) {
        if (place->refusal.empty()) place->refusal = reason;
        return false;
    }
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Hands the path back unchanged, with no expansion of "~" or variables, so the path that was
// checked is the one that is opened.
std::string keepPath(const std::string& path, void*) { return path; }

// Repeats the existence check, so the folder rule holds for a read even if tinygltf did not ask
// first. The size limit applies to each file separately.
bool readModelFile(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user) {
    if (!modelFileExists(path, user)) {
        if (error) *error += "cannot read [" + path + "]";
        return false;
    }
    std::string bytes, reason;
    if (!readWholeFile(path, bytes, reason, kMaxModelFileBytes)) {
        if (error) *error += "cannot read [" + path + "]: " + reason;
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

// Loading only reads, so any request to write is answered with failure.
bool writeNoModelFile(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// tinygltf 2.7 bounds the binary chunk of a .glb without the chunk's 8-byte header, so a chunk
// whose stated length runs up to 8 bytes past the end of the file is read past the end of its
// copy of the file. True for such a file; anything else is left to tinygltf to judge.
bool binaryChunkOverruns(const std::string& bytes) {
    if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) return false;
    auto word = [&](size_t at) {
        auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
        return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
    };
    // The end is the smaller of the stated length and the real size. All sums are made in 64 bits,
    // so large lengths in the file cannot wrap.
    uint64_t end = std::min<uint64_t>(word(8), bytes.size());
    uint64_t chunkStart = 20 + uint64_t(word(12));
    // No room for a second chunk header means there is no binary chunk to judge.
    if (chunkStart + 8 > end) return false;
    // With an end of 200 and 100 bytes of JSON, the chunk starts at 120 and its data at 128: a
    // stated length of 72 ends exactly at 200 and passes, 76 ends at 204 and is refused.
    return chunkStart + 8 + word(size_t(chunkStart)) > end;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Reads a file in stages: the raw bytes are checked first, then tinygltf parses them, then Builder
// turns the nodes into meshes. The byte checks must come before the parser, as they keep it from
// input it would fail on by overrunning memory or the stack. Every failure logs a reason and gives
// null.
ModelData* ModelData::loadFile(const std::string& path) {
    // Only the ending ".gltf" is read as text; any other name is taken as binary.
    const bool text = endsWith(path, ".gltf");
    std::string bytes, reason;
    if (!readWholeFile(path, bytes, reason, kMaxModelFileBytes)) {
        logWarning("ModelData: cannot load [%s]: %s", path.c_str(), reason.c_str());
        return nullptr;
    }
    if (!text && binaryChunkOverruns(bytes)) {
        logWarning("ModelData: cannot load [%s]: its binary chunk runs past the end of the file", path.c_str());
        return nullptr;
    }
    const char* json = nullptr;
    size_t jsonSize = 0;
    // When no JSON can be found the depth check is skipped and tinygltf is left to refuse the
    // file.
    if (findGltfJson(bytes, !text, json, jsonSize, reason) && !checkJsonDepth(json, jsonSize, kMaxGltfJsonDepth, reason)) {
        logWarning("ModelData: cannot load [%s]: %s", path.c_str(), reason.c_str());
        return nullptr;
    }
    std::error_code ec;
    ModelFolder place{std::filesystem::absolute(path, ec).parent_path().lexically_normal().string(), {}};
    while (place.folder.size() > 1 && place.folder.back() == '/') place.folder.pop_back();
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    // The image loader receives the model while it is still being filled, to look up buffer views
    // in it.
    loader.SetImageLoader(&loadImageInsideItsBuffer, &model);
    tinygltf::FsCallbacks files{&modelFileExists, &keepPath, &readModelFile, &writeNoModelFile, &place};
    loader.SetFsCallbacks(files);
    bool ok = false;
    // tinygltf 2.7 throws on some broken files (a binary buffer of length 0 reads element 0 with
    // at()); such a file is refused like any other.
    try {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        ok = text ? loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(), unsigned(bytes.size()),
                                               place.folder)
                  : loader.LoadBinaryFromMemory(&model, &error, &warning, data, unsigned(bytes.size()), place.folder);
    } catch (const std::exception& thrown) {
        error = std::string("the glTF reader failed: ") + thrown.what();
        ok = false;
    }
    // Tested before `ok`, so the log gives this reason rather than the error tinygltf made of it.
    if (!place.refusal.empty()) {
        // A uri that points out of the folder is refused even where tinygltf would go on without it.
        logWarning("ModelData: cannot load [%s]: %s", path.c_str(), place.refusal.c_str());
        return nullptr;
    }
    if (!ok) {
        logWarning("ModelData: cannot load [%s]: %s", path.c_str(), error.empty() ? "not a glTF file" : error.c_str());
        return nullptr;
    }
    Builder builder(model, path);
    std::vector<int> roots;
    if (!model.scenes.empty()) {
        // A default scene that is missing or out of range falls back to the first: with
        // defaultScene -1, scene 0 is used.
        size_t scene = model.defaultScene >= 0 && size_t(model.defaultScene) < model.scenes.size()
                           ? size_t(model.defaultScene) : 0;
        roots = model.scenes[scene].nodes;
    } else {
        for (size_t i = 0; i < model.nodes.size(); ++i) roots.push_back(int(i));
    }
    for (int root : roots)
        if (!builder.addNode(root, Mat4(1.0f), 0)) return nullptr;
    // Reached when the nodes name no mesh or when every primitive was skipped for not being
    // triangles.
    if (builder.meshes.empty()) {
        logWarning("ModelData: [%s] holds no triangle mesh", path.c_str());
        return nullptr;
    }
    auto* data = new ModelData();
    data->m_path = path;
    data->m_meshes = std::move(builder.meshes);
    data->m_textures = std::move(builder.textures);
    // The vertices are already in model space, so the boxes merge without a transform. A mesh
    // without vertices has no corners to add and is left out.
    for (const RefPtr<Mesh>& mesh : data->m_meshes)
        if (mesh->getVertexCount() > 0) data->m_bounds.merge(AABB(mesh->getBoundsMin(), mesh->getBoundsMax()));
    // The caller gets no reference of its own: whoever keeps the data must hold it, as ModelCache
    // does with a RefPtr.
    data->autorelease();
    return data;
}

ModelCache& ModelCache::getInstance() {
    static ModelCache cache;
    return cache;
}

// Maps any other ending to ".glb": "bird.c3b" and "bird" both give "bird.glb". A dot before the
// last slash belongs to a folder, so "birds.v2/red" becomes "birds.v2/red.glb" and is not cut at
// the folder's dot.
std::string ModelCache::getModelFileName(const std::string& name) {
    if (endsWith(name, ".glb") || endsWith(name, ".gltf")) return name;
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".glb";
    return name.substr(0, dot) + ".glb";
}

// Entries are kept under the name asked for, not the file it leads to, so "bird.c3b" and
// "bird.glb" load the same file into two entries. Failures are not stored: asking again reads the
// file again.
ModelData* ModelCache::getModelData(const std::string& name) {
    auto it = m_models.find(name);
    if (it != m_models.end()) return it->second.get();
    std::string file = getModelFileName(name);
    ModelData* data = ModelData::loadFile(resolveResourcePath(file));
    if (!data) return nullptr;
    m_models.emplace(name, RefPtr<ModelData>(data));
    return data;
}

bool ModelCache::contains(const std::string& name) const { return m_models.count(name) != 0; }

}  // namespace hop
