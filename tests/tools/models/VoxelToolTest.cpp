// Tests of the voxel source reader, the greedy mesher and the glTF binary encoding.
#include <gtest/gtest.h>

#include <set>

#include <tiny_gltf.h>

#include "tools/assetgen/models/GlbWriter.h"
#include "tools/assetgen/models/VoxelMesher.h"
#include "tools/assetgen/models/VoxelModel.h"

using namespace hop::assetgen;

namespace {

// Takes short voxel sources through the tool chain and checks each stage: palette and text into a
// VoxelModel, the model into a Mesh, the mesh into GLB bytes that tinygltf reads back. The palette
// has to be parsed first, because the model parser and the mesher both take it. Parser tests look
// at error text or single cells, mesh tests at quad counts, bounds, closed edges, winding and
// vertex colours. The tests share no state, since each one builds its own palette.
Palette testPalette() {
    Palette p;
    std::string error;
    // EXPECT_TRUE rather than ASSERT_TRUE: a failing ASSERT returns without a value, which does
    // not compile in a function that returns a Palette.
    EXPECT_TRUE(p.parse("R FF0000 red\nB 0000FF blue\n", &error)) << error;
    return p;
}

}  // namespace

TEST(VoxelModelTest, RejectsBrokenSourcesNamingTheLine) {
    struct Case {
        const char* source;
        const char* expected;  // part of the error text
    } cases[] = {
        {"box 0 0 0 1 1 1 R\n", "line 1: 'box' before 'size'"},
        {"size 2 2 2\nbox 0 0 0 1 1 1 Q\n", "line 2: unknown colour 'Q'"},
        {"size 2 2 2\nlayer 0\nRR\nR\n", "line 4: row has 1 cells"},
        {"size 2 2 2\nlayer 1\nRR\n", "layer 1 ends early"},
        {"size 2 2 2\nlayer 5\nRR\nRR\n", "line 2: expected 'layer Y'"},
        {"size 999 2 2\n", "grid sizes must lie in 1..256"},
        {"size 2 2 2\nvoxel 0\n", "voxel sizes must be positive"},
        {"size 2 2 2\nwobble 1\n", "unknown command 'wobble'"},
        {"size 2 2 2\n", "holds no voxel"},
        {"size 2 2 2\nsize 2 2 2\n", "line 2: expected one 'size X Y Z'"},
        {"size 2 2 2\nbox 0 0 0 1 x 1 R\n", "expected 'box X0 Y0 Z0 X1 Y1 Z1 C'"},
        {"voxel 1\n", "no 'size' line"},
    };
    Palette palette = testPalette();
    for (const Case& c : cases) {
        // A new model and error string for each case, so text left by an earlier case cannot
        // satisfy the search below.
        VoxelModel model;
        std::string error;
        EXPECT_FALSE(model.parse(c.source, palette, &error)) << c.source;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "source:\n" << c.source << "error: " << error;
    }
}

// Refused in turn: a key that layer rows use for themselves, a key given twice, digits that are
// not hexadecimal, four digits in place of six, and a text that defines no colour at all. Each
// refusal must also fill the error string.
TEST(VoxelModelTest, PaletteRejectsReservedAndRepeatedKeys) {
    const char* bad[] = {". 000000 dot\n", "R FF0000\nR 00FF00\n", "R GG0000\n", "R FF00\n", "# nothing\n"};
    for (const char* text : bad) {
        Palette p;
        std::string error;
        EXPECT_FALSE(p.parse(text, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

// The order of the source lines decides the result: the box paints x 0..1 and z 0..2 on layer 0,
// set then clears one of those cells, and mirror comes last so that it copies the finished low
// half. In a grid 4 wide, x goes to 3 - x, so column 0 lands on 3 and column 1 on 2.
TEST(VoxelModelTest, CommandsPaintInOrderAndMirrorCopiesTheLowHalf) {
    Palette palette = testPalette();
    VoxelModel model;
    std::string error;
    ASSERT_TRUE(
        model.parse("size 4 2 3\n"
                    "box 0 0 0 1 0 2 R\n"
                    "set 1 0 1 _\n"
                    "layer 1\n"
                    "B...\n"
                    "....\n"
                    "_...\n"
                    "mirror x\n",
                    palette, &error))
        << error;
    int red = palette.indexOf('R'), blue = palette.indexOf('B');
    EXPECT_EQ(model.get(0, 0, 0), red);
    EXPECT_EQ(model.get(3, 0, 0), red);  // mirrored
    EXPECT_EQ(model.get(1, 0, 1), 0);    // cleared by set
    EXPECT_EQ(model.get(2, 0, 1), 0);    // its mirror is empty too
    // Letters of a layer row run along x and the rows along z, so the B that opens the first row
    // of layer 1 is cell (0, 1, 0).
    EXPECT_EQ(model.get(0, 1, 0), blue);
    EXPECT_EQ(model.get(3, 1, 0), blue);
    EXPECT_EQ(model.get(9, 9, 9), 0);  // outside the grid reads empty
    // The box fills 2 * 3 = 6 cells, set removes one, and the mirror doubles the remaining 5; the
    // B and its copy add 2, which makes 12.
    EXPECT_EQ(model.countFilled(), 2 * 5 + 2);
}

TEST(VoxelMesherTest, MergesFacesAndCullsHiddenOnes) {
    struct Case {
        const char* source;
        size_t quads;
        float min[3], max[3];
    } cases[] = {
        // A solid 3x3x3 block is six quads: hidden faces culled, each side merged into one rectangle.
        {"size 3 3 3\nbox 0 0 0 2 2 2 R\n", 6, {0, 0, 0}, {3, 3, 3}},
        // Two colours side by side cannot merge: 4 long sides split in two, plus 2 ends.
        {"size 2 1 1\nset 0 0 0 R\nset 1 0 0 B\n", 10, {0, 0, 0}, {2, 1, 1}},
        // Scale and origin move the bounds: soles of a 12-wide frame at y = -6.
        {"size 12 1 1\nvoxel 1\norigin 6 6 0.5\nbox 0 0 0 11 0 0 R\n", 6, {-6, -6, -0.5f}, {6, -5, 0.5f}},
        {"size 2 2 2\nvoxel 0.5 2 1\nbox 0 0 0 1 1 1 B\n", 6, {0, 0, 0}, {1, 4, 2}},
    };
    Palette palette = testPalette();
    for (const Case& c : cases) {
        VoxelModel model;
        std::string error;
        // A failing ASSERT leaves the whole test, so the cases after a source that does not parse
        // are not run.
        ASSERT_TRUE(model.parse(c.source, palette, &error)) << error;
        Mesh mesh = buildVoxelMesh(model, palette);
        // Quads share no vertices: each brings four positions and, as two triangles, six indices.
        // Six quads therefore give 24 and 36.
        EXPECT_EQ(mesh.positions.size(), c.quads * 4) << c.source;
        EXPECT_EQ(mesh.indices.size(), c.quads * 6) << c.source;
        for (int k = 0; k < 3; ++k) {
            // Bounds are in scaled units with the origin subtracted: 12 cells with origin 6 span
            // -6 to 6, and 2 cells of height 2 reach y = 4.
            EXPECT_FLOAT_EQ(mesh.boundsMin[k], c.min[k]) << c.source;
            EXPECT_FLOAT_EQ(mesh.boundsMax[k], c.max[k]) << c.source;
        }
    }
}

// In the first source the red bottom row is 2 wide, while the red and blue cells above it meet at
// x = 1. The long face needs a corner there too; otherwise its top edge from 0 to 2 finds only the
// two halves on the other side and no reverse.
TEST(VoxelMesherTest, SurfacesAreClosedWithoutTJunctions) {
    // Every directed edge of a closed surface has its reverse in a neighbouring triangle; an edge that ends
    // in a T-junction does not, and the renderer can show a crack there.
    const char* sources[] = {
        "size 2 2 1\nbox 0 0 0 1 0 0 R\nset 0 1 0 R\nset 1 1 0 B\n",  // a long red face under two colours
        "size 4 3 4\nbox 0 0 0 3 1 3 R\nset 1 2 1 B\nset 2 2 2 R\nset 0 1 3 B\n",
        "size 5 5 5\nellipsoid 2.5 2.5 2.5 2.5 2.5 2.5 R\nbox 0 2 0 4 2 4 B\n",
    };
    Palette palette = testPalette();
    for (const char* source : sources) {
        VoxelModel model;
        std::string error;
        ASSERT_TRUE(model.parse(source, palette, &error)) << error;
        Mesh mesh = buildVoxelMesh(model, palette);
        // Edges are keyed by position and not by index, because neighbouring quads keep separate
        // vertices at the same corner. The comparison is exact, so the mesher must produce equal
        // floats for equal corners. The set holds an edge once however many triangles use it.
        std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> edges;
        for (size_t t = 0; t < mesh.indices.size(); t += 3) {
            for (int k = 0; k < 3; ++k) {
                // The modulo closes the triangle: the pairs are 0-1, 1-2 and 2-0.
                edges.insert({mesh.positions[mesh.indices[t + k]], mesh.positions[mesh.indices[t + (k + 1) % 3]]});
            }
        }
        for (const auto& [a, b] : edges) {
            EXPECT_TRUE(edges.count({b, a})) << source << "edge (" << a[0] << "," << a[1] << "," << a[2] << ") -> ("
                                             << b[0] << "," << b[1] << "," << b[2] << ") has no twin";
        }
    }
}

TEST(VoxelMesherTest, TrianglesFaceOutwardsAlongTheirNormals) {
    Palette palette = testPalette();
    VoxelModel model;
    std::string error;
    // Clearing (1, 1, 1) cuts a notch, so faces that look into the model's own hollow are tested
    // along with the outer ones.
    ASSERT_TRUE(model.parse("size 3 2 2\nbox 0 0 0 2 1 1 R\nset 1 1 1 _\nset 0 0 0 B\n", palette, &error)) << error;
    Mesh mesh = buildVoxelMesh(model, palette);
    // An empty mesh would skip the loop and pass without testing anything.
    ASSERT_FALSE(mesh.indices.empty());
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const auto& a = mesh.positions[mesh.indices[t]];
        const auto& b = mesh.positions[mesh.indices[t + 1]];
        const auto& c = mesh.positions[mesh.indices[t + 2]];
        float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product u x v points to the side from which a, b, c run counter-clockwise: u =
        // (1, 0, 0) and v = (0, 1, 0) give (0, 0, 1).
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const auto& normal = mesh.normals[mesh.indices[t]];
        // A triangle wound the wrong way gives a negative product and one without area gives zero,
        // so both fail.
        EXPECT_GT(n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2], 0.0f) << "triangle " << t / 3;
    }
}

TEST(GlbWriterTest, EncodesWhatTinygltfReadsBackAndIsStable) {
    Palette palette = testPalette();
    VoxelModel model;
    std::string error;
    ASSERT_TRUE(model.parse("size 2 2 2\nshade top 0.5\nalpha 0.5\nbox 0 0 0 1 1 1 R\n", palette, &error)) << error;
    Mesh mesh = buildVoxelMesh(model, palette);
    std::string bytes = encodeGlb(mesh, "cube");
    ASSERT_FALSE(bytes.empty());
    // Encoding the same mesh again must give identical bytes, so nothing that varies between calls
    // may enter the output.
    EXPECT_EQ(bytes, encodeGlb(mesh, "cube"));

    tinygltf::TinyGLTF loader;
    tinygltf::Model gltf;
    std::string err, warn;
    ASSERT_TRUE(loader.LoadBinaryFromMemory(&gltf, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<unsigned int>(bytes.size())))
        << err;
    ASSERT_EQ(gltf.meshes.size(), 1u);
    const auto& prim = gltf.meshes[0].primitives[0];
    for (const char* name : {"POSITION", "NORMAL", "TEXCOORD_0", "COLOR_0"}) {
        ASSERT_TRUE(prim.attributes.count(name)) << name;
    }
    const auto& pos = gltf.accessors[prim.attributes.at("POSITION")];
    EXPECT_EQ(pos.count, mesh.positions.size());
    EXPECT_EQ(pos.maxValues, (std::vector<double>{2, 2, 2}));
    // The cube has 24 vertices, which 16-bit indices can address.
    EXPECT_EQ(gltf.accessors[prim.indices].componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    // Follows from the alpha line in the source; the same alpha is why COLOR_0 needs four
    // components.
    EXPECT_EQ(gltf.materials[0].alphaMode, "BLEND");
    EXPECT_EQ(gltf.asset.generator, "Hopstone assetgen models");
    EXPECT_EQ(gltf.accessors[prim.attributes.at("COLOR_0")].type, TINYGLTF_TYPE_VEC4);
}

TEST(VoxelMesherTest, ShadingBrightensTopsAndDarkensUndersides) {
    Palette palette;
    std::string error;
    ASSERT_TRUE(palette.parse("M 808080 mid\n", &error)) << error;
    VoxelModel model;
    ASSERT_TRUE(model.parse("size 1 1 1\nshade top 0.5\nshade bottom -0.5\nset 0 0 0 M\n", palette, &error)) << error;
    Mesh mesh = buildVoxelMesh(model, palette);
    const float mid = 128.0f / 255.0f;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        // Hex 80 is 128, so mid is about 0.502; a top vertex expects 0.753, an underside 0.251,
        // and a side keeps mid. The brightened grey stays below 1, so the result does not depend
        // on clamping.
        float expected = mesh.normals[i][1] > 0 ? mid * 1.5f : mesh.normals[i][1] < 0 ? mid * 0.5f : mid;
        EXPECT_FLOAT_EQ(mesh.colors[i][0], expected) << "vertex " << i;
        EXPECT_FLOAT_EQ(mesh.colors[i][3], 1.0f);
    }
}
