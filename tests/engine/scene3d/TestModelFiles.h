// Writes small glTF binary models for tests: an axis-aligned box with normals, colours and UVs.
#pragma once

#include <tiny_gltf.h>

#include <cstring>
#include <string>
#include <vector>

namespace hop::test {

// Builds a box as a tinygltf model in memory and writes it out as one binary file, so a test can
// load a real model. writeBoxModel collects flat vertex lists face by face, then sends each list
// through appendView, which packs its bytes into the shared buffer 0, and appendAccessor, which
// says how to read them. Both return an index that the next structure stores, so a view has to
// exist before its accessor and an accessor before the primitive uses it. makeGlbBytes stands
// apart: it joins the chunks by hand and checks nothing in them.
struct BoxModelSpec {
    // Half extents around the origin: the defaults give a box from -1 to 1 on each axis.
    float halfX = 1.0f, halfY = 1.0f, halfZ = 1.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};  ///< COLOR_0 on every vertex
    // When false, COLOR_0 is left out altogether, and `color` and `colorsAsBytes` have no effect.
    bool withColors = true;
    bool withTexture = false;                   ///< embeds a 2×2 texture of `texel`
    unsigned char texel[4] = {255, 255, 255, 255};
    bool colorsAsBytes = false;                 ///< COLOR_0 as normalised unsigned bytes
};

template <typename T>
inline int appendView(tinygltf::Model& model, const std::vector<T>& values, int target) {
    // Buffer 0 must already exist. It is padded before the offset is taken, so each view starts on
    // a multiple of four, as float data needs: after 70 bytes, two zeros are added and the view
    // starts at 72.
    tinygltf::Buffer& buffer = model.buffers[0];
    while (buffer.data.size() % 4) buffer.data.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.data.size();
    // Counts the values alone; padding added by a later call belongs to no view.
    view.byteLength = values.size() * sizeof(T);
    view.target = target;
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    buffer.data.insert(buffer.data.end(), bytes, bytes + view.byteLength);
    model.bufferViews.push_back(view);
    return int(model.bufferViews.size() - 1);
}

inline int appendAccessor(tinygltf::Model& model, int view, int componentType, int type, size_t count,
                          bool normalized = false) {
    // The accessor's own byte offset stays 0, so it reads from the start of its view. `count` is
    // in elements, not bytes or components: 24 for 24 VEC3 positions.
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    // For integer components, true makes readers map the range to 0..1, so byte 255 reads as 1.0.
    accessor.normalized = normalized;
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

/// A glTF binary from its JSON text and binary chunk, each padded to four bytes, for files no
/// writer would make (lengths that lie, views past their buffer).
inline std::string makeGlbBytes(std::string json, std::string bin) {
    while (json.size() % 4) json += ' ';
    while (bin.size() % 4) bin += '\0';
    // Copies the number in the machine's own byte order; glTF binaries are little-endian, so this
    // relies on a little-endian host.
    auto word = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // Each chunk is length, four-byte type, data, with the length taken after padding. The zero of
    // the BIN type is added as a char because a string literal would end at it.
    std::string body = word(uint32_t(json.size())) + "JSON" + json + word(uint32_t(bin.size())) + "BIN" + '\0' + bin;
    // The total includes the 12-byte header itself: 4 bytes of JSON and no binary data give a body
    // of 20 and a total of 32.
    return "glTF" + word(2) + word(uint32_t(12 + body.size())) + body;
}

/// Writes a box model as a .glb; returns false when the writer fails.
inline bool writeBoxModel(const std::string& path, const BoxModelSpec& spec = BoxModelSpec()) {
    std::vector<float> positions, normals, uvs, colors;
    // Both colour lists are filled whatever the spec says; the choice between them is made when
    // the accessors are written.
    std::vector<unsigned char> colorBytes;
    std::vector<uint16_t> indices;
    const float h[3] = {spec.halfX, spec.halfY, spec.halfZ};
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            // Taking the axes in cyclic order keeps u × v pointing along +axis: for axis 1, u is 2
            // and v is 0.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Index of this face's first vertex, read before its corners are added: 0, 4, 8 and so
            // on. Faces share no vertices because each needs its own normal.
            uint16_t base = uint16_t(positions.size() / 3);
            for (int corner = 0; corner < 4; ++corner) {
                float p[3];
                p[axis] = float(sign) * h[axis];
                // Bit 0 of the corner picks the side along u and bit 1 the side along v, so
                // corners 0 to 3 are (-,-), (+,-), (-,+), (+,+).
                p[u] = (corner & 1 ? 1.0f : -1.0f) * h[u];
                p[v] = (corner & 2 ? 1.0f : -1.0f) * h[v];
                positions.insert(positions.end(), p, p + 3);
                float n[3] = {0, 0, 0};
                n[axis] = float(sign);
                normals.insert(normals.end(), n, n + 3);
                uvs.push_back(corner & 1 ? 1.0f : 0.0f);
                uvs.push_back(corner & 2 ? 1.0f : 0.0f);
                colors.insert(colors.end(), spec.color, spec.color + 4);
                // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128. Components must lie in
                // 0..1 to fit.
                for (float c : spec.color) colorBytes.push_back((unsigned char)(c * 255.0f + 0.5f));
            }
            // Counter-clockwise seen from outside: u × v = axis for the positive face.
            if (sign > 0) {
                indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 3), base, uint16_t(base + 3), uint16_t(base + 2)});
            } else {
                // The last two indices of each triangle are swapped against the positive face,
                // which turns the winding round.
                indices.insert(indices.end(), {base, uint16_t(base + 3), uint16_t(base + 1), base, uint16_t(base + 2), uint16_t(base + 3)});
            }
        }
    }
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.buffers.resize(1);
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    size_t count = positions.size() / 3;
    primitive.attributes["POSITION"] = appendAccessor(model, appendView(model, positions, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                      TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count);
    // glTF requires bounds on POSITION. back() is that accessor only until the next one is
    // appended, so these two lines must stay here.
    model.accessors.back().minValues = {-h[0], -h[1], -h[2]};
    model.accessors.back().maxValues = {h[0], h[1], h[2]};
    primitive.attributes["NORMAL"] = appendAccessor(model, appendView(model, normals, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count);
    primitive.attributes["TEXCOORD_0"] = appendAccessor(model, appendView(model, uvs, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, count);
    if (spec.withColors) {
        primitive.attributes["COLOR_0"] =
            spec.colorsAsBytes
                ? appendAccessor(model, appendView(model, colorBytes, TINYGLTF_TARGET_ARRAY_BUFFER),
                                 TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, count, true)
                : appendAccessor(model, appendView(model, colors, TINYGLTF_TARGET_ARRAY_BUFFER),
                                 TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, count);
    }
    primitive.indices = appendAccessor(model, appendView(model, indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                       TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, indices.size());
    if (spec.withTexture) {
        tinygltf::Image image;
        image.width = 2;
        image.height = 2;
        image.component = 4;
        image.bits = 8;
        image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        // Four texels of four bytes: the 16 bytes that 2 × 2 RGBA at 8 bits takes.
        for (int i = 0; i < 4; ++i) image.image.insert(image.image.end(), spec.texel, spec.texel + 4);
        image.mimeType = "image/png";
        model.images.push_back(image);
        tinygltf::Texture texture;
        // Indices chain the parts: primitive to material 0, to texture 0, to image 0.
        texture.source = 0;
        model.textures.push_back(texture);
        tinygltf::Material material;
        material.pbrMetallicRoughness.baseColorTexture.index = 0;
        model.materials.push_back(material);
        primitive.material = 0;
    }
    tinygltf::Mesh mesh;
    mesh.name = "box";
    mesh.primitives.push_back(primitive);
    model.meshes.push_back(mesh);
    tinygltf::Node node;
    node.mesh = 0;
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    tinygltf::TinyGLTF writer;
    // The flags in order: embed images, embed buffers, no pretty printing, write binary.
    return writer.WriteGltfSceneToFile(&model, path, true, true, false, true);
}

}  // namespace hop::test
