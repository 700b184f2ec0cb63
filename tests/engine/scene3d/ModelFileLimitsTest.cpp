// Hostile model files: JSON nested deep enough to overflow a recursive reader, pictures that
// promise more pixels than any texture may have, and uris that point out of the model's folder.
#include "engine/scene3d/GltfFileCheck.h"
#include "engine/scene3d/ModelData.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/data/JsonDepth.h"
#include "engine/render/Image.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/engine/scene3d/TestModelFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hop {
namespace {

class ModelFileLimitsTest : public ::testing::Test {
protected:
    void TearDown() override {
        AutoreleasePool::getInstance().drain();
    }
    void write(const std::string& relative, const std::string& bytes) { m_scratch.write(relative, bytes); }

    test::ScratchFolder m_scratch;
    const std::string m_dir{m_scratch.path() + "/"};  // the scratch folder, ending with '/'
    test::LogCapture m_log;
};

// One triangle's positions: 36 bytes.
std::string trianglePositions() {
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    return std::string(reinterpret_cast<const char*>(positions), sizeof(positions));
}

// A triangle model whose buffer is `bufferUri` (empty: the .glb's own chunk), with optional
// extras and an image of its own.
std::string triangleJson(const std::string& bufferUri, size_t bufferLength, const std::string& extras = "",
                         const std::string& image = "") {
    std::string json = R"({"asset":{"version":"2.0"},"buffers":[{)";
    if (!bufferUri.empty()) json += R"("uri":")" + bufferUri + R"(",)";
    json += R"("byteLength":)" + std::to_string(bufferLength) + "}],";
    json += R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36})";
    if (!image.empty() && bufferUri.empty()) {
        json += R"(,{"buffer":0,"byteOffset":36,"byteLength":)" + std::to_string(bufferLength - 36) + "}";
    }
    json += R"(],"accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":3}],)";
    if (!image.empty()) {
        json += R"("images":[)" + image + R"(],"textures":[{"source":0}],)"
                R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
                R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":0}]}],)";
    } else {
        json += R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)";
    }
    if (!extras.empty()) json += R"("extras":)" + extras + ",";
    json += R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})";
    return json;
}

std::string nested(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

// The first bytes of a PNG: signature and header chunk for a picture of width x height (the
// header alone says the size; the pixels never come).
std::string pngHeader(uint32_t width, uint32_t height) {
    auto big = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) + big(13) + "IHDR" + big(width) + big(height) +
           std::string("\x08\x02\x00\x00\x00", 5) + big(0) + big(0) + "IEND" + big(0);
}

TEST(JsonDepthTest, CountsNestingOutsideStringsAndStopsPastTheLimit) {
    struct Case {
        std::string text;
        int depth;
    } cases[] = {
        {"3", 0},
        {"{}", 1},
        {R"({"a":[1,{"b":[]}]})", 4},
        {R"(["[[[[", "\"[[[", {"k]":"}}}}"}])", 2},  // brackets in strings, escaped quotes
        {"[[[", 3},                                  // unclosed: measured as far as it goes
        {"]]][[", 2},                                // stray closers do not go below zero
        {nested(100), 11},                           // stopped at limit + 1
    };
    for (const Case& c : cases) EXPECT_EQ(measureJsonDepth(c.text.data(), c.text.size(), 10), c.depth) << c.text;
}

TEST_F(ModelFileLimitsTest, JsonNestedTooDeepIsRefusedBeforeTheGltfReaderSeesIt) {
    const std::string bin = trianglePositions();
    // Deep enough to overflow the reader's stack (this test crashed before the check).
    write("deep.glb", test::makeGlbBytes(triangleJson("", 36, nested(200000)), bin));
    write("deep.gltf", triangleJson("tri.bin", 36, nested(200000)));
    write("shallow.gltf", triangleJson("tri.bin", 36, nested(kMaxGltfJsonDepth - 4)));
    write("tri.bin", bin);
    for (const char* name : {"deep.glb", "deep.gltf"}) {
        EXPECT_EQ(ModelData::loadFile(m_dir + name), nullptr) << name;
        EXPECT_TRUE(m_log.contains("ModelData: cannot load [" + m_dir + name + "]: its JSON nests deeper than 64 levels")) << m_log.joined();
    }
    EXPECT_NE(ModelData::loadFile(m_dir + "shallow.gltf"), nullptr) << "extras a little nested still load\n" << m_log.joined();
}

TEST_F(ModelFileLimitsTest, PicturesOverTheSideLimitAreRefusedBeforeDecoding) {
    const std::string bin = trianglePositions();
    struct Case {
        uint32_t width, height;
        bool refused;
    } sizes[] = {{16384, 16384, true}, {8193, 1, true}, {1, 8193, true}, {8192, 8, false}};
    for (const Case& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const std::string png = pngHeader(size.width, size.height);
        m_log.clear();
        // In the binary chunk, behind a buffer view; as a file beside a .gltf; as a data: uri.
        write("embedded.glb", test::makeGlbBytes(triangleJson("", 36 + png.size(), "", R"({"bufferView":1,"mimeType":"image/png"})"),
                                                 bin + png));
        write("pic.png", png);
        write("tri.bin", bin);
        write("referenced.gltf", triangleJson("tri.bin", 36, "", R"({"uri":"pic.png"})"));
        for (const char* name : {"embedded.glb", "referenced.gltf"}) {
            ModelData::loadFile(m_dir + name);
            const std::string limit = "image 0 is " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                                      " pixels, over the limit of 8192";
            EXPECT_EQ(m_log.contains(limit), size.refused) << name << "\n" << m_log.joined();
        }
    }
}

TEST_F(ModelFileLimitsTest, UrisStayInsideTheModelsFolder) {
    const std::string bin = trianglePositions();
    write("outside.bin", bin);
    write("models/tri.bin", bin);
    write("models/sub/tri.bin", bin);
    write("models/pic.png", std::string());
    struct Case {
        const char* uri;
        const char* why;  // null: loads
    } cases[] = {
        {"tri.bin", nullptr},
        {"sub/tri.bin", nullptr},
        {"../outside.bin", "climbs out of the model's folder"},
        {"sub/../../outside.bin", "climbs out of the model's folder"},
        {"%2e%2e/outside.bin", "climbs out of the model's folder"},  // decoded by the reader first
        {"file:///etc/hostname", "names a scheme"},
        {"http://example.invalid/tri.bin", "names a scheme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        m_log.clear();
        write("models/model.gltf", triangleJson(c.uri, 36));
        ModelData* model = ModelData::loadFile(m_dir + "models/model.gltf");
        if (!c.why) {
            EXPECT_NE(model, nullptr) << m_log.joined();
        } else {
            EXPECT_EQ(model, nullptr);
            EXPECT_TRUE(m_log.contains(c.why)) << m_log.joined();
        }
    }
    // An absolute path, to a file that is there and would load.
    m_log.clear();
    write("models/model.gltf", triangleJson(m_dir + "outside.bin", 36));
    EXPECT_EQ(ModelData::loadFile(m_dir + "models/model.gltf"), nullptr);
    EXPECT_TRUE(m_log.contains("is absolute")) << m_log.joined();
    // A picture's uri is held to the same folder.
    m_log.clear();
    write("models/model.gltf", triangleJson("tri.bin", 36, "", R"({"uri":"../outside.bin"})"));
    EXPECT_EQ(ModelData::loadFile(m_dir + "models/model.gltf"), nullptr);
    EXPECT_TRUE(m_log.contains("climbs out of the model's folder")) << m_log.joined();
}

TEST(GltfFileCheckTest, APathIsInsideOnlyWithARelativeUriWithoutClimbingOrScheme) {
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"/m/a.bin", true},         {"/m/sub/a.bin", true},   {"/m/a..b.bin", true},     {"/m/sub/x:y.bin", true},
        {"/m/../a.bin", false},     {"/m//etc/passwd", false}, {"/m/data:x", false},     {"/other/a.bin", false},
        {"/m", false},              {"/m/", false},            {"/m/sub/..", false},     {"./a.bin", false},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(isInsideModelFolder("/m", c.path, reason), c.inside) << c.path << " " << reason;
    }
}

}  // namespace
}  // namespace hop
