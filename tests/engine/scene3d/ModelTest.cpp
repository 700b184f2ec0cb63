// Tests model loading from glTF binaries: names, attributes, colours, textures, bounds and caching.
#include "engine/scene3d/Model.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/RenderQueue.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/engine/scene3d/TestModelFiles.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace hop {
namespace {

// The model cache is global and keyed by path, so it is emptied before and after each test;
// otherwise a model loaded by one test could be handed to the next.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is needed by the search path test, which writes its model there.
        std::filesystem::create_directories(m_dir + "models");
        ModelCache::getInstance().removeAll();
    }
    void TearDown() override {
        // The cache gives up its references first, then the pool releases what is still waiting in
        // it.
        ModelCache::getInstance().removeAll();
        AutoreleasePool::getInstance().drain();
    }
    // Must stay above m_dir, whose initialiser reads this folder's path.
    test::ScratchFolder m_scratch;
    const std::string m_dir{m_scratch.path() + "/"};  // the scratch folder, ending with '/'
    test::LogCapture m_log;
};

// The box has 6 sides with 4 corners each, 24 vertices, as the sides do not share corners. Two
// triangles a side give 6 x 2 x 3 = 36 indices, which fit 16-bit values.
TEST_F(ModelTest, LoadsMeshAttributesInOrderWithStrideAndIndices) {
    ASSERT_TRUE(test::writeBoxModel(m_dir + "box.glb"));
    Model* model = Model::create(m_dir + "box.glb");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getMeshCount(), 1u);
    Mesh* mesh = model->getMesh();
    ASSERT_NE(mesh, nullptr);
    // An index past the last mesh gives null.
    EXPECT_EQ(model->getMesh(1), nullptr);
    const auto& attributes = mesh->getVertexAttributes();
    ASSERT_EQ(attributes.size(), 4u);
    EXPECT_EQ(attributes[0].kind, VertexAttrib::Position);
    EXPECT_EQ(attributes[0].size, 3);
    EXPECT_EQ(attributes[1].kind, VertexAttrib::Normal);
    EXPECT_EQ(attributes[2].kind, VertexAttrib::TexCoord);
    EXPECT_EQ(attributes[2].size, 2);
    EXPECT_EQ(attributes[3].kind, VertexAttrib::Color);
    EXPECT_EQ(attributes[3].size, 4);
    for (const auto& a : attributes) EXPECT_EQ(a.type, vertexType::Float);
    // Position 3, normal 3, texture coordinate 2 and colour 4 make 12 floats, 48 bytes a vertex
    // with no padding.
    EXPECT_EQ(mesh->getVertexSizeInBytes(), (3 + 3 + 2 + 4) * 4);
    EXPECT_EQ(mesh->getVertexCount(), 24);
    EXPECT_EQ(mesh->getIndexCount(), 36u);
    EXPECT_EQ(mesh->getIndexFormat(), vertexType::UnsignedShort);
    EXPECT_EQ(std::string(getStandardAttributeName(attributes[1].kind)), "a_normal");
}

TEST_F(ModelTest, ReadsVertexColoursAsFloatsOrNormalisedBytes) {
    for (bool bytes : {false, true}) {
        test::BoxModelSpec spec;
        spec.color[0] = 1.0f;
        spec.color[1] = 0.0f;
        spec.color[2] = 0.2f;
        spec.colorsAsBytes = bytes;
        // Each encoding gets its own file name, because a second load from the same path would
        // return the cached model of the first.
        std::string path = m_dir + (bytes ? "bytes.glb" : "floats.glb");
        ASSERT_TRUE(test::writeBoxModel(path, spec));
        Model* model = Model::create(path);
        ASSERT_NE(model, nullptr);
        float value[4];
        ASSERT_TRUE(model->getMesh()->getAttributeValue(VertexAttrib::Color, 5, value));
        EXPECT_NEAR(value[0], 1.0f, 1e-6);
        EXPECT_NEAR(value[1], 0.0f, 1e-6);
        // 0.2 is 51/255. The tolerance is wider than for the other channels but still below one
        // byte step, about 0.0039, so a neighbouring byte value would fail.
        EXPECT_NEAR(value[2], 0.2f, 0.003);
        EXPECT_NEAR(value[3], 1.0f, 1e-6);
    }
}

TEST_F(ModelTest, GameNamesResolveToTheGlbThroughTheSearchPaths) {
    EXPECT_EQ(ModelCache::getModelFileName("bird.c3b"), "bird.glb");
    // The dot belongs to the folder, not to an extension, so .glb is appended and "v2/bird" is
    // left whole.
    EXPECT_EQ(ModelCache::getModelFileName("dir.v2/bird"), "dir.v2/bird.glb");
    EXPECT_EQ(ModelCache::getModelFileName("bird.glb"), "bird.glb");
    ASSERT_TRUE(test::writeBoxModel(m_dir + "models/bird.glb"));
    FileUtils& files = FileUtils::getInstance();
    // FileUtils is shared by the whole test program, so its paths are saved here and put back
    // right after the load.
    std::vector<std::string> saved = files.getSearchPaths();
    std::string savedRoot = files.getResourceRoot();
    files.setResourceRoot(m_dir);
    files.setSearchPaths({"models"});
    Model* model = Model::create("bird.c3b");
    // Restored before the assertions: a failing ASSERT returns at once and would leave the changed
    // paths to later tests.
    files.setSearchPaths(saved);
    files.setResourceRoot(savedRoot);
    ASSERT_NE(model, nullptr);
    // The model remembers the name it was asked for, not the .glb file that was found.
    EXPECT_EQ(model->getModelPath(), "bird.c3b");
}

TEST_F(ModelTest, BrokenOrMissingFilesGiveNullAndALogLine) {
    {
        // The inner block closes the stream, so the file is complete on disk before the loader
        // opens it.
        std::ofstream out(m_dir + "broken.glb", std::ios::binary);
        out << "glTF\x02\x00\x00\x00 not really";
    }
    EXPECT_EQ(Model::create(m_dir + "broken.glb"), nullptr);
    EXPECT_TRUE(m_log.contains("broken.glb"));
    EXPECT_EQ(Model::create(m_dir + "missing.c3b"), nullptr);
    // The log names the .glb although .c3b was asked for, since the name is converted before the
    // file is looked up.
    EXPECT_TRUE(m_log.contains("missing.glb"));
    // A failed load leaves no entry under the requested name.
    EXPECT_FALSE(ModelCache::getInstance().contains(m_dir + "missing.c3b"));
}

// Damaged copies of a good file (cut short, or with bytes changed in the JSON and the binary
// chunk) load or are refused with a log line, never crash, and any mesh they give is sound.
TEST_F(ModelTest, DamagedFilesNeverCrashTheLoader) {
    ASSERT_TRUE(test::writeBoxModel(m_dir + "good.glb"));
    std::ifstream in(m_dir + "good.glb", std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With more than 100 bytes, the hundred cut lengths below all differ.
    ASSERT_GT(good.size(), 100u);
    int refused = 0, loaded = 0;
    for (size_t variant = 0; variant < 400; ++variant) {
        std::string bytes = good;
        if (variant < 100) {
            // Variant 0 leaves an empty file, variant 50 half of it and variant 99 just under the
            // whole.
            bytes.resize(good.size() * variant / 100);
        } else {
            // Deterministic scattered changes: a few bytes set to digits, quotes or high values.
            for (size_t k = 0; k < 1 + variant % 4; ++k) {
                size_t at = (variant * 7919 + k * 104729) % good.size();
                const char replacements[] = {'9', '"', '\xff', '-', '0', '{'};
                bytes[at] = replacements[(variant + k) % 6];
            }
        }
        std::string path = m_dir + "damaged.glb";
        {
            // Truncation matters because the same path is reused: a shorter variant would
            // otherwise keep the tail of the one before. The block closes the file before loading.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        // The file is loaded directly, not through Model::create, whose cache would answer for a
        // path it has already seen.
        ModelData* data = ModelData::loadFile(path);
        if (!data) {
            ++refused;
            continue;
        }
        ++loaded;
        for (const RefPtr<Mesh>& mesh : data->getMeshes()) {
            // An index equal to or above the vertex count would make a draw read past the vertex
            // data, so a mesh from a damaged file must still keep this bound.
            for (size_t i = 0; i < mesh->getIndexCount(); ++i)
                ASSERT_LT(mesh->getIndex(i), uint32_t(mesh->getVertexCount()));
        }
    }
    // Only 100 variants are cut short, so more than 100 refusals means that some with changed
    // bytes were refused as well.
    EXPECT_GT(refused, 100);
    // At least one variant has to load, or the index check above would never be reached.
    EXPECT_GT(loaded, 0);
}

void writeGlb(const std::string& path, const std::string& json, const std::string& bin) {
    // The temporary stream is destroyed at the end of this statement, so the file is closed when
    // the function returns.
    std::ofstream(path, std::ios::binary) << test::makeGlbBytes(json, bin);
}

// A binary buffer of length 0 (the glTF reader throws on it, found by the model fuzzer) is refused.
TEST_F(ModelTest, AnEmptyBinaryBufferIsRefused) {
    // The binary chunk does hold four bytes; it is the JSON that states a length of 0.
    writeGlb(m_dir + "empty-buffer.glb",
             R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":0}],"meshes":[],"nodes":[],"scenes":[]})",
             std::string(4, '\0'));
    EXPECT_EQ(ModelData::loadFile(m_dir + "empty-buffer.glb"), nullptr);
    EXPECT_TRUE(m_log.contains("ModelData: cannot load [" + m_dir + "empty-buffer.glb]")) << m_log.joined();
}

// A binary chunk whose stated length runs past the end of the file (the glTF reader bounds it
// without its 8-byte header and read past the end, found by the model fuzzer) is refused.
TEST_F(ModelTest, ABinaryChunkPastTheEndOfTheFileIsRefused) {
    // The buffer claims 44 bytes to agree with the altered chunk length below, while the view
    // needs just the 36 that are there.
    const std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":44}],)"
                             R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],)"
                             R"("accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":3}],)"
                             R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}]})";
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    writeGlb(m_dir + "whole.glb", json, std::string(reinterpret_cast<const char*>(positions), sizeof(positions)));
    std::ifstream in(m_dir + "whole.glb", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The chunk length (after the 20-byte header and the JSON chunk) says 8 bytes more than follow.
    size_t chunkStart = bytes.size() - 8 - 36;
    // Checks that the offset, counted back over 36 data bytes and the 8-byte chunk header, lands
    // on the length. Lengths are little-endian, so its low byte comes first and holds 36.
    ASSERT_EQ(uint8_t(bytes[chunkStart]), 36u);
    // Changing the low byte alone turns 36 into 44, as the higher bytes are zero.
    bytes[chunkStart] = char(44);
    std::ofstream(m_dir + "overrun.glb", std::ios::binary) << bytes;
    EXPECT_EQ(ModelData::loadFile(m_dir + "overrun.glb"), nullptr);
    EXPECT_TRUE(m_log.contains("[" + m_dir + "overrun.glb]: its binary chunk runs past the end of the file"))
        << m_log.joined();
}

// A picture kept in the binary chunk whose buffer view runs past the end of its buffer (found by
// the model fuzzer: the decoder read the bytes beyond it) is refused; an exact view loads.
TEST_F(ModelTest, PictureViewsPastTheirBufferAreRefused) {
    Image red;
    red.initFilled(2, 2, 255, 0, 0, 255);
    ASSERT_TRUE(red.saveToFile(m_dir + "red.png"));
    std::ifstream in(m_dir + "red.png", std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A PNG signature alone takes 8 bytes, so this catches a picture that was not written or read
    // back.
    ASSERT_GT(png.size(), 8u);
    // A triangle (36 bytes of positions) followed by the picture.
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Positions fill bytes 0 to 35, so the picture starts at 36, the offset of the second buffer
    // view.
    std::string bin(reinterpret_cast<const char*>(positions), sizeof(positions));
    bin += png;
    // Only the picture view's length varies. The buffer's own length stays true to the data, so
    // any difference between the two files comes from that view.
    auto writeModel = [&](const std::string& path, size_t pictureLength) {
        writeGlb(path, R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(bin.size()) +
                           R"(}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},)"
                           R"({"buffer":0,"byteOffset":36,"byteLength":)" + std::to_string(pictureLength) +
                           R"(}],"accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":3}],)"
                           R"("images":[{"bufferView":1,"mimeType":"image/png"}],"textures":[{"source":0}],)"
                           R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
                           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":0}]}],)"
                           R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})", bin);
    };
    // The view ends at 36 + png.size(), exactly the end of the buffer.
    writeModel(m_dir + "exact.glb", png.size());
    ModelData* exact = ModelData::loadFile(m_dir + "exact.glb");
    ASSERT_NE(exact, nullptr) << m_log.joined();
    ASSERT_NE(exact->getTextures()[0], nullptr);
    EXPECT_EQ(exact->getTextures()[0]->getImage().getPixel(1, 1)[0], 255);

    // bin.size() - 36 is the picture's true length, so this view ends 64 bytes past the buffer.
    writeModel(m_dir + "past.glb", bin.size() - 36 + 64);
    EXPECT_EQ(ModelData::loadFile(m_dir + "past.glb"), nullptr);
    EXPECT_TRUE(m_log.contains("past.glb"));
    EXPECT_TRUE(m_log.contains("image 0 lies outside its buffer")) << m_log.joined();
}

TEST_F(ModelTest, ModelDataStayCachedAfterTheLastNodeGoes) {
    ASSERT_TRUE(test::writeBoxModel(m_dir + "cached.glb"));
    Mesh* first = nullptr;
    {
        RefPtr<Model> model(Model::create(m_dir + "cached.glb"));
        ASSERT_TRUE(model);
        first = model->getMesh();
        // Draining drops the pool's claim on the model, which leaves the RefPtr to release the
        // node at the end of the block.
        AutoreleasePool::getInstance().drain();
    }
    EXPECT_TRUE(ModelCache::getInstance().contains(m_dir + "cached.glb"));
    // The file changes on disk; the cached data are what the next node gets.
    test::BoxModelSpec bigger;
    // The new file is 5 wide to each side instead of 1, so a reload would show in the bounds.
    bigger.halfX = 5.0f;
    ASSERT_TRUE(test::writeBoxModel(m_dir + "cached.glb", bigger));
    Model* again = Model::create(m_dir + "cached.glb");
    ASSERT_NE(again, nullptr);
    // The same mesh pointer proves that the data were shared, not read again; the box below still
    // reaches to 1, not 5.
    EXPECT_EQ(again->getMesh(), first);
    EXPECT_NEAR(again->getLocalBoundingBox().getMax().x, 1.0f, 1e-6);
}

TEST_F(ModelTest, TexturesComeFromTheFileOrAreSetLater) {
    test::BoxModelSpec spec;
    spec.withTexture = true;
    spec.texel[0] = 10;
    spec.texel[1] = 200;
    spec.texel[2] = 30;
    ASSERT_TRUE(test::writeBoxModel(m_dir + "textured.glb", spec));
    Model* model = Model::create(m_dir + "textured.glb");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->getTexture(), nullptr);
    // Index 1 is the green channel, set to 200 above.
    EXPECT_EQ(model->getTexture()->getImage().getPixel(0, 0)[1], 200);

    Image red;
    red.initFilled(4, 4, 255, 0, 0, 255);
    ASSERT_TRUE(red.saveToFile(m_dir + "red.png"));
    EXPECT_TRUE(model->setTexture(m_dir + "red.png"));
    EXPECT_EQ(model->getTexture()->getImage().getPixel(1, 1)[0], 255);
    // A failed setTexture returns false and leaves the current texture in place.
    Texture2D* kept = model->getTexture();
    EXPECT_FALSE(model->setTexture(m_dir + "nothing.png"));
    EXPECT_EQ(model->getTexture(), kept);

    // Made from the same file after the first model was given the red picture. It still shows
    // green 200, so setTexture changes one node and not the cached data.
    Model* plain = Model::create(m_dir + "textured.glb", "");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTexture()->getImage().getPixel(0, 0)[1], 200);
}

TEST_F(ModelTest, WorldBoxFollowsRotatedAndScaledParents) {
    test::BoxModelSpec spec;
    spec.halfX = 2.0f;
    spec.halfY = 1.0f;
    spec.halfZ = 1.0f;
    ASSERT_TRUE(test::writeBoxModel(m_dir + "long.glb", spec));
    RefPtr<Node> parent(Node::create());
    parent->setPosition3D(Vec3(10, 0, 0));
    parent->setRotation3D(Vec3(0, 90, 0));
    parent->setScale(2.0f);
    Model* model = Model::create(m_dir + "long.glb");
    ASSERT_NE(model, nullptr);
    // The offset is in the parent's space, so the parent's scale doubles it: the centre ends up at
    // y = 6 in the world, and x = 10 comes from the parent.
    model->setPosition3D(Vec3(0, 3, 0));
    parent->addChild(model);
    AABB local = model->getLocalBoundingBox();
    EXPECT_NEAR(local.getMax().x, 2.0f, 1e-6);
    // The half sizes 2, 1, 1 become 1, 1, 2 after the turn and 2, 2, 4 after scaling. Around the
    // centre (10, 6, 0) that gives x 8 to 12, y 4 to 8 and z -4 to 4.
    AABB world = model->getWorldBoundingBox();
    // Turned a quarter about y: the long side now runs along z, doubled by the parent's scale.
    EXPECT_NEAR(world.getMin().x, 8.0f, 1e-4);
    EXPECT_NEAR(world.getMax().x, 12.0f, 1e-4);
    EXPECT_NEAR(world.getMin().z, -4.0f, 1e-4);
    EXPECT_NEAR(world.getMax().z, 4.0f, 1e-4);
    EXPECT_NEAR(world.getMin().y, 4.0f, 1e-4);
    EXPECT_NEAR(world.getMax().y, 8.0f, 1e-4);
    // The rectangle is the x and y extent of the world box, 4 by 4. Before the parent's transform
    // the model measures 4 by 2, so the height tells the two apart.
    Rect rect = model->getBoundingBox();
    EXPECT_NEAR(rect.size.width, 4.0f, 1e-4);
    EXPECT_NEAR(rect.size.height, 4.0f, 1e-4);
}

TEST_F(ModelTest, ModelsOutsideTheViewQueueNothingUnlessCullingIsOff) {
    ASSERT_TRUE(test::writeBoxModel(m_dir + "cull.glb"));
    Model* model = Model::create(m_dir + "cull.glb");
    ASSERT_NE(model, nullptr);
    // The angle is vertical and the view half as wide as it is high. At distance 10 it reaches
    // 5.77 up and 2.89 to the side, so a box centred at x = 3.8 still enters with its edge at 2.8.
    Mat4 projection = glm::perspective(glm::radians(60.0f), 0.5f, 1.0f, 100.0f);
    struct Case {
        Vec3 position;
        bool culling;
        size_t commands;
    } cases[] = {
        {Vec3(0, 0, -10), true, 1},    // ahead
        {Vec3(0, 0, 10), true, 0},     // behind the camera
        {Vec3(0, 0, -300), true, 0},   // beyond the far plane
        {Vec3(3.8f, 0, -10), true, 1}, // half out at the side
        {Vec3(30, 0, -10), true, 0},   // off to the side
        {Vec3(0, 0, 10), false, 1},    // behind, but culling is off
    };
    for (const Case& c : cases) {
        model->setFrustumCulling(c.culling);
        // A fresh queue for each case, so the count covers one draw only.
        RenderQueue queue;
        queue.beginPass(Mat4(1.0f), projection, 2);
        // The position comes in as the transform argument; the node itself is never moved. With an
        // identity view the camera sits at the origin looking along -z.
        model->draw(queue, glm::translate(Mat4(1.0f), c.position), 0);
        EXPECT_EQ(queue.getCommandCount(), c.commands) << c.position.x << "," << c.position.z;
    }
}

// Full opacity draws unblended and writes depth. Anything between 0 and 255 blends and stops
// writing depth unless that is forced, and opacity 0 queues nothing.
TEST_F(ModelTest, DrawQueuesOneMeshCommandWithColourAndBlendFromOpacity) {
    ASSERT_TRUE(test::writeBoxModel(m_dir + "draw.glb"));
    Model* model = Model::create(m_dir + "draw.glb");
    ASSERT_NE(model, nullptr);
    model->setColor(Color3B(255, 0, 0));
    struct Case {
        uint8_t opacity;
        bool forceDepth;
        size_t commands;
        bool blended;
        bool depthWrite;
    } cases[] = {
        {255, false, 1, false, true},
        {128, false, 1, true, false},
        {128, true, 1, true, true},
        {0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        model->setOpacity(c.opacity);
        model->setForceDepthWrite(c.forceDepth);
        RenderQueue queue;
        queue.beginPass(Mat4(1.0f), Mat4(1.0f), 2);
        model->draw(queue, Mat4(1.0f), 0);
        // Has to be fatal: with an empty queue there would be no command 0 to read below.
        ASSERT_EQ(queue.getCommandCount(), c.commands) << int(c.opacity);
        // The case with opacity 0 ends here, so its blend and depth values are placeholders that
        // are not compared.
        if (!c.commands) continue;
        const MeshCommand& command = queue.getMeshCommand(0);
        EXPECT_EQ(!command.getRenderState().blendFunc.isDisabled(), c.blended);
        EXPECT_EQ(command.getRenderState().depthWrite, c.depthWrite);
        EXPECT_TRUE(command.getRenderState().depthTest);
        const UniformValue* color = command.getProgramState()->getUniform("u_color");
        ASSERT_NE(color, nullptr);
        // Red stays 1.0 at opacity 128 too: opacity goes into the fourth float alone, about 0.502,
        // and the colour is not multiplied by it.
        EXPECT_FLOAT_EQ(color->floats[0], 1.0f);
        EXPECT_FLOAT_EQ(color->floats[1], 0.0f);
        EXPECT_NEAR(color->floats[3], c.opacity / 255.0f, 1e-6);
    }
}

}  // namespace
}  // namespace hop

namespace hop {
namespace {

// Every model the asset build ships loads, with meshes that carry positions and normals and a
// box; the names the board and the track use are among them.
TEST(ShippedModelsTest, EveryBuiltModelLoads) {
    // HOP_RESOURCE_DIR is a macro set at build time, so the test reads the built resources and not
    // a scratch folder.
    std::string dir = std::string(HOP_RESOURCE_DIR) + "/models/";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".glb") names.push_back(entry.path().stem().string());
    // These names are checked without stopping, so one run reports all that are absent and still
    // loads the rest.
    for (const char* needed : {"stone1", "stone2", "stone3", "stone4", "terrain1", "terrain2", "terrain3", "terrain4"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
    for (const std::string& name : names) {
        // Loaded under the .c3b name, so the mapping to .glb is tested along with the file.
        Model* model = Model::create(dir + name + ".c3b");
        ASSERT_NE(model, nullptr) << name;
        EXPECT_FALSE(model->getLocalBoundingBox().isEmpty()) << name;
        ASSERT_GE(model->getMeshCount(), 1u) << name;
        EXPECT_TRUE(model->getMesh()->hasAttribute(VertexAttrib::Position)) << name;
        EXPECT_TRUE(model->getMesh()->hasAttribute(VertexAttrib::Normal)) << name;
    }
    // This test has no fixture to clean up after it, so it empties the cache and then the pool
    // itself, in the order ModelTest uses.
    ModelCache::getInstance().removeAll();
    AutoreleasePool::getInstance().drain();
}

}  // namespace
}  // namespace hop
