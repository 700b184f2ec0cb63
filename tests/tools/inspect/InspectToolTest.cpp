// The hopstone-inspect program as designers run it: one JSON object for each kind of built
// resource, node transforms in the model box, and one stderr line with exit status 1 for a file
// it cannot read.
#include "tests/engine/scene3d/TestModelFiles.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>  // WEXITSTATUS

namespace {

namespace fs = std::filesystem;

// Tests append sub-paths that start with a slash, and the lookup test expects this exact text back
// inside an error line, so the value goes to the tool unchanged.
const std::string kResources = HOP_RESOURCE_DIR;

// A status still at -1 means the shell did not exit normally. It can't be mistaken for the 0, 1 or
// 2 that the tests expect from the tool.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Binary mode keeps the bytes as they are, which matters because bird.glb is also read through
// here and then cut by byte count. A file that can't be opened gives an empty string, so callers
// check the content and not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// getline drops the newline, so "a" and "a\n" both give one line; a test that cares about the
// final newline has to look at the raw text as well. Empty text gives no lines at all.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// GoogleTest builds a new fixture object for each test, so the scratch member is constructed anew
// every time. Runs inside one test share out.txt and err.txt: the shell truncates both at each
// start, and inspect() copies their text into the ToolRun before another run can replace it.
class InspectToolTest : public ::testing::Test {
protected:
    // Runs the tool with these arguments (single-quoted for the shell) and collects its output.
    ToolRun inspect(const std::vector<std::string>& args) {
        std::string command = HOP_INSPECT_PATH;
        for (const std::string& arg : args) command += " '" + arg + "'";
        // The two streams go to separate files so that a test can require one of them to be empty
        // while it reads the other.
        command += " >" + (m_dir / "out.txt").string() + " 2>" + (m_dir / "err.txt").string();
        ToolRun run;
        const int status = std::system(command.c_str());
        // std::system returns a wait status and not the exit code: on Linux an exit with 1 comes
        // back as 256. The macros unpack it, and WEXITSTATUS means something only when WIFEXITED
        // is true.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readFile(m_dir / "out.txt");
        run.err = readFile(m_dir / "err.txt");
        return run;
    }

    // Runs the tool on one file and parses its output, which must be one JSON object on one line.
    rapidjson::Document inspectJson(const std::vector<std::string>& args) {
        ToolRun run = inspect(args);
        rapidjson::Document json;
        // These checks are EXPECT and not ASSERT because a fatal GoogleTest assertion returns
        // without a value, which does not compile in a function that returns a Document.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(splitLines(run.out).size(), 1u) << run.out;
        // Parse copies the strings into the document's own memory, so the returned Document stays
        // valid after run.out is gone.
        json.Parse(run.out.c_str());
        EXPECT_FALSE(json.HasParseError()) << run.out;
        // RapidJSON's lookup by name needs an object, so a failed parse or a root of another type
        // is replaced by an empty object before callers index it.
        if (json.HasParseError() || !json.IsObject()) json.SetObject();
        return json;
    }

    // The stream is a temporary, so it is flushed and closed at the end of its statement, before
    // the tool is started on the file. The whole string is written, zero bytes included, which the
    // GLB contents need; an existing file of the same name is replaced.
    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return m_dir / name;
    }

    // Must stay declared before m_dir: members are initialised in declaration order, and m_dir
    // takes its value from m_scratch.path().
    hop::test::ScratchFolder m_scratch;
    const fs::path m_dir{m_scratch.path()};  // the scratch folder
};

// Anything but an array gives an empty vector. An element that is not a number becomes NAN, which
// equals nothing, so a comparison with expected values fails while the length still shows how many
// elements there were.
std::vector<float> floats(const rapidjson::Value& array) {
    std::vector<float> out;
    if (!array.IsArray()) return out;
    for (const rapidjson::Value& v : array.GetArray()) out.push_back(v.IsNumber() ? v.GetFloat() : NAN);
    return out;
}

// What tinygltf itself reads from a built model whose nodes carry no transform: vertex and index
// counts and the union of the POSITION accessors' min and max.
struct GltfSummary {
    uint64_t meshes = 0, vertices = 0, indices = 0;
    // The box starts inside out, so the first accessor replaces both ends on every axis. A model
    // without primitives would keep these values.
    std::vector<float> min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
};

// Walks the mesh list and not the node tree, so transforms play no part and a mesh used by two
// nodes is counted once. The result is a fair reference only for models whose nodes carry no
// transform and use each mesh once.
GltfSummary summariseGlb(const std::string& path) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    GltfSummary summary;
    EXPECT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, path)) << error;
    for (const tinygltf::Mesh& mesh : model.meshes) {
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            // Counts primitives, not glTF meshes: a mesh with two primitives adds 2, and the
            // tool's "meshes" number is held to the same count.
            ++summary.meshes;
            // at() throws when a primitive has no POSITION, as the minValues and maxValues lookups
            // below do when an axis is absent. By default GoogleTest reports such an exception as
            // a failure of the test.
            const tinygltf::Accessor& position = model.accessors[size_t(primitive.attributes.at("POSITION"))];
            summary.vertices += position.count;
            // tinygltf gives a primitive without an index accessor the value -1. Its vertices are
            // then drawn once each in order, so the vertex count stands in for the index count.
            summary.indices += primitive.indices >= 0 ? model.accessors[size_t(primitive.indices)].count : position.count;
            for (size_t axis = 0; axis < 3; ++axis) {
                summary.min[axis] = std::min(summary.min[axis], float(position.minValues.at(axis)));
                summary.max[axis] = std::max(summary.max[axis], float(position.maxValues.at(axis)));
            }
        }
    }
    return summary;
}

// The expected numbers come from a regular expression over the raw file, so they do not depend on
// the tool's own map reading.
TEST_F(InspectToolTest, MapsGiveTheirSizesAndTheirObjectCounts) {
    // The maze maps: one object per cell, no tile layer; sizes as the map element states them.
    for (const char* name : {"maze00.tmx", "maze20.tmx", "maze33.tmx"}) {
        SCOPED_TRACE(name);
        const std::string path = kResources + "/maps/" + name;
        std::smatch match;
        const std::string text = readFile(path);
        // The four attributes have to stand next to each other in this order. A match holds
        // iterators into the searched string, so text must outlive it. ASSERT stops here because
        // std::stoi throws on the empty groups of a failed match.
        ASSERT_TRUE(std::regex_search(text, match, std::regex(
            "<map [^>]*width=\"(\\d+)\" height=\"(\\d+)\" tilewidth=\"(\\d+)\" tileheight=\"(\\d+)\"")));
        rapidjson::Document json = inspectJson({path});
        EXPECT_STREQ(json["kind"].GetString(), "map");
        EXPECT_EQ(json["width"].GetInt(), std::stoi(match[1]));
        EXPECT_EQ(json["height"].GetInt(), std::stoi(match[2]));
        EXPECT_EQ(json["tileWidth"].GetInt(), std::stoi(match[3]));
        EXPECT_EQ(json["tileHeight"].GetInt(), std::stoi(match[4]));
        EXPECT_EQ(json["layers"].GetArray().Size(), 0u);
        ASSERT_EQ(json["objectGroups"].GetArray().Size(), 1u);
        EXPECT_EQ(json["objectGroups"][0]["objects"].GetInt(), std::stoi(match[1]) * std::stoi(match[2]));
    }
}

// The tileset file stones.tsx is not created, so the map has to load and be counted without it.
// Layers and object groups alternate in the file to show that each kind is reported in its own
// array, in file order.
TEST_F(InspectToolTest, TileLayersCountTheirNonEmptyCells) {
    // Cells with tile id 0 are empty; a flipped tile (flag bits set) still counts.
    const fs::path map = write("layers.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="3" height="2" tilewidth="16" tileheight="24" infinite="0">
 <tileset firstgid="1" source="stones.tsx"/>
 <layer id="1" name="ground" width="3" height="2"><data encoding="csv">1,0,2,
0,0,2147483649</data></layer>
 <objectgroup id="2" name="marks"><object id="1" x="0" y="0"/><object id="2" x="16" y="0"/></objectgroup>
 <layer id="3" name="empty" width="3" height="2"><data encoding="csv">0,0,0,0,0,0</data></layer>
 <objectgroup id="4" name="none"/>
</map>)");
    rapidjson::Document json = inspectJson({map.string()});
    EXPECT_EQ(json["width"].GetInt(), 3);
    EXPECT_EQ(json["tileHeight"].GetInt(), 24);
    ASSERT_EQ(json["layers"].GetArray().Size(), 2u);
    EXPECT_STREQ(json["layers"][0]["name"].GetString(), "ground");
    // The cells are 1, 0, 2, 0, 0 and 2147483649, so three are not zero. The last is 2^31 + 1,
    // tile 1 with the top bit set, which does not fit a signed 32-bit integer.
    EXPECT_EQ(json["layers"][0]["tiles"].GetInt(), 3);
    EXPECT_STREQ(json["layers"][1]["name"].GetString(), "empty");
    // A layer with nothing in it is still listed, with a count of 0, and so is the empty object
    // group below.
    EXPECT_EQ(json["layers"][1]["tiles"].GetInt(), 0);
    ASSERT_EQ(json["objectGroups"].GetArray().Size(), 2u);
    EXPECT_STREQ(json["objectGroups"][0]["name"].GetString(), "marks");
    EXPECT_EQ(json["objectGroups"][0]["objects"].GetInt(), 2);
    EXPECT_EQ(json["objectGroups"][1]["objects"].GetInt(), 0);
}

TEST_F(InspectToolTest, BuiltModelsGiveTheirCountsAndBox) {
    for (const char* name : {"stone1", "bird", "terrain3", "role_cat"}) {
        SCOPED_TRACE(name);
        const std::string path = kResources + "/models/" + name + ".glb";
        const GltfSummary expected = summariseGlb(path);
        rapidjson::Document json = inspectJson({path});
        EXPECT_STREQ(json["kind"].GetString(), "model");
        EXPECT_EQ(json["meshes"].GetUint64(), expected.meshes);
        EXPECT_EQ(json["vertices"].GetUint64(), expected.vertices);
        EXPECT_EQ(json["indices"].GetUint64(), expected.indices);
        // Exact comparison of floats: the decimals the tool prints must read back as the very
        // values that tinygltf gives.
        EXPECT_EQ(floats(json["min"]), expected.min);
        EXPECT_EQ(floats(json["max"]), expected.max);
    }
    // The maze stones are documented as 10 × 5.5 × 10 around the origin.
    rapidjson::Document stone = inspectJson({kResources + "/models/stone1.glb"});
    // Half of 10, 5.5 and 10 is 5, 2.75 and 5. These values are exact in binary, so plain equality
    // works here.
    EXPECT_EQ(floats(stone["min"]), (std::vector<float>{-5.0f, -2.75f, -5.0f}));
    EXPECT_EQ(floats(stone["max"]), (std::vector<float>{5.0f, 2.75f, 5.0f}));
}

TEST_F(InspectToolTest, GameModelNamesResolveBesideTheFileOrThroughTheResourceFolders) {
    // This run is the reference for the ones below, so the test stops if it fails.
    ToolRun direct = inspect({kResources + "/models/bird.glb"});
    ASSERT_EQ(direct.status, 0) << direct.err;
    const std::vector<std::vector<std::string>> sameModel = {
        {kResources + "/models/bird.c3b"},            // the .glb beside the game name
        {"--resource-dir", kResources, "bird.c3b"},   // a bare name through the resource folders
        {"--resource-dir", kResources, "bird.glb"},
    };
    for (const std::vector<std::string>& args : sameModel) {
        SCOPED_TRACE(args.back());
        ToolRun run = inspect(args);
        EXPECT_EQ(run.status, 0) << run.err;
        // The whole output is compared, so the JSON can't contain the path or the spelling of the
        // name that was used to reach the model.
        EXPECT_EQ(run.out, direct.out);
        EXPECT_EQ(run.err, "");
    }
    // Other bare names are looked up the same way.
    rapidjson::Document map = inspectJson({"--resource-dir", kResources, "maze05.tmx"});
    EXPECT_STREQ(map["kind"].GetString(), "map");
}

TEST_F(InspectToolTest, ModelBoxesApplyTheNodeTransforms) {
    // A 2 × 4 × 6 box under a node moved by (10, 0, -3) whose child is scaled by 2 on x and
    // turned a quarter turn about y: x and z swap, so the box is 12 wide on x, 4 on z.
    const fs::path plain = m_dir / "box.glb";
    hop::test::BoxModelSpec spec;
    spec.halfX = 1.0f;
    spec.halfY = 2.0f;
    spec.halfZ = 3.0f;
    ASSERT_TRUE(hop::test::writeBoxModel(plain.string(), spec));
    tinygltf::TinyGLTF gltf;
    tinygltf::Model model;
    std::string error, warning;
    ASSERT_TRUE(gltf.LoadBinaryFromFile(&model, &error, &warning, plain.string())) << error;
    // The edits below address the box as node 0, which holds only while the helper writes a single
    // node.
    ASSERT_EQ(model.nodes.size(), 1u);
    model.nodes[0].scale = {2.0, 1.0, 1.0};
    const double half = std::sqrt(0.5);
    tinygltf::Node parent;
    parent.translation = {10.0, 0.0, -3.0};
    // glTF quaternions are ordered x, y, z, w. With y and w both sqrt(0.5), the sine and cosine of
    // 45 degrees, the turn is 90 degrees about y. It sits on the parent beside the move, while the
    // child carries only the scale.
    parent.rotation = {0.0, half, 0.0, half};
    parent.children = {0};
    // Appending keeps the box at index 0 and puts the parent at 1. The scene must then list only
    // node 1; with node 0 still among the roots, the box would also appear without its parent's
    // transform.
    model.nodes.push_back(parent);
    model.scenes[0].nodes = {1};
    const fs::path moved = m_dir / "moved.glb";
    const fs::path text = m_dir / "moved.gltf";
    // The flags are embed images, embed buffers, pretty print and write binary. The first call
    // therefore makes a GLB, and the second a JSON file that carries its buffer inside itself and
    // needs no .bin beside it.
    ASSERT_TRUE(gltf.WriteGltfSceneToFile(&model, moved.string(), true, true, false, true));
    ASSERT_TRUE(gltf.WriteGltfSceneToFile(&model, text.string(), true, true, true, false));

    // No moved.c3b is written: that name has to lead to the moved.glb beside it.
    for (const fs::path& file : {moved, text, m_dir / "moved.c3b"}) {
        SCOPED_TRACE(file.string());
        rapidjson::Document json = inspectJson({file.string()});
        EXPECT_EQ(json["meshes"].GetInt(), 1);
        // Four corners for each of the six faces make 24 vertices, and two triangles per face make
        // 36 indices.
        EXPECT_EQ(json["vertices"].GetInt(), 24);
        EXPECT_EQ(json["indices"].GetInt(), 36);
        const std::vector<float> min = floats(json["min"]), max = floats(json["max"]);
        // The half sizes 1, 2, 3 become 2, 2, 3 by the child's scale, then 3, 2, 2 by the parent's
        // turn. The move gives x 10 ± 3, y 0 ± 2 and z -3 ± 2. Turning before scaling would give a
        // half size of 6 on x, so these numbers also catch a wrong order.
        const float expectedMin[3] = {7.0f, -2.0f, -5.0f}, expectedMax[3] = {13.0f, 2.0f, -1.0f};
        // floats() returns an empty vector for a missing array, so the sizes are checked before
        // the loop indexes them.
        ASSERT_EQ(min.size(), 3u);
        ASSERT_EQ(max.size(), 3u);
        for (size_t axis = 0; axis < 3; ++axis) {
            // The square root of 0.5 is not exact in binary, so the turned corners carry rounding
            // errors and need a tolerance.
            EXPECT_NEAR(min[axis], expectedMin[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(max[axis], expectedMax[axis], 1e-5f) << "axis " << axis;
        }
    }
}

TEST_F(InspectToolTest, PropertyListsGiveTheirRootAndCount) {
    // The level catalogue lists one entry per shipped maze map; a sheet holds frames and metadata.
    size_t mazeMaps = 0;
    // The maps are counted at run time, so a new .tmx in this folder fails the test until the
    // catalogue has an entry for it.
    for (const fs::directory_entry& entry : fs::directory_iterator(kResources + "/maps"))
        if (entry.path().extension() == ".tmx") ++mazeMaps;
    rapidjson::Document levels = inspectJson({kResources + "/maps/levels.plist"});
    EXPECT_STREQ(levels["kind"].GetString(), "plist");
    EXPECT_STREQ(levels["root"].GetString(), "array");
    EXPECT_EQ(levels["count"].GetUint64(), mazeMaps);

    rapidjson::Document sheet = inspectJson({kResources + "/textures/common_ui.plist"});
    EXPECT_STREQ(sheet["root"].GetString(), "dict");
    // Only the entries at the top of the dictionary count, however many frames the sheet holds.
    EXPECT_EQ(sheet["count"].GetInt(), 2);

    const fs::path empty = write("empty.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    rapidjson::Document none = inspectJson({empty.string()});
    EXPECT_STREQ(none["root"].GetString(), "dict");
    EXPECT_EQ(none["count"].GetInt(), 0);
}

TEST_F(InspectToolTest, FontsGiveTheirGlyphsAndLineHeight) {
    for (const char* name : {"number_en.fnt", "number_zh.fnt"}) {
        SCOPED_TRACE(name);
        const std::string path = kResources + "/fonts/" + name;
        const std::string text = readFile(path);
        std::smatch lineHeight, count;
        // The leading newline ties the match to the start of a line, so the expected values come
        // from the lines that begin with these words. It also means that neither line may be the
        // first of the file.
        ASSERT_TRUE(std::regex_search(text, lineHeight, std::regex("\ncommon lineHeight=(\\d+)")));
        ASSERT_TRUE(std::regex_search(text, count, std::regex("\nchars count=(\\d+)")));
        rapidjson::Document json = inspectJson({path});
        EXPECT_STREQ(json["kind"].GetString(), "font");
        // Compared with the count that the font file states, so a glyph dropped or merged while
        // reading would show.
        EXPECT_EQ(json["glyphs"].GetInt(), std::stoi(count[1]));
        EXPECT_EQ(json["lineHeight"].GetInt(), std::stoi(lineHeight[1]));
    }
}

TEST_F(InspectToolTest, ParticleScriptsGiveTheirEmitterCount) {
    rapidjson::Document shipped = inspectJson({kResources + "/Particle3D/explosionSystem.pu"});
    EXPECT_STREQ(shipped["kind"].GetString(), "particles3d");
    EXPECT_EQ(shipped["emitters"].GetInt(), 3);
    // Two complete blocks with different keys inside, so the count has to follow the emitter lines
    // and not the lines within them.
    write("two.pu", "system two\nemitter a\nburst 3\nend\nemitter b\nrate 2\nduration -1\nend\n");
    rapidjson::Document two = inspectJson({(m_dir / "two.pu").string()});
    EXPECT_EQ(two["emitters"].GetInt(), 2);
    // The shipped script lies in Particle3D below the given root, so a bare name must be looked
    // for deeper than the root itself.
    rapidjson::Document bare = inspectJson({"--resource-dir", kResources, "explosionSystem.pu"});
    EXPECT_EQ(bare["emitters"].GetInt(), 3);
}

TEST_F(InspectToolTest, AFileItCannotReadGivesOneLineAndStatusOne) {
    const std::string bird = readFile(kResources + "/models/bird.glb");
    // Guards the cut below: with 400 bytes or fewer, substr(0, 400) would return the whole model
    // and "cut.glb" would be readable.
    ASSERT_GT(bird.size(), 400u);
    // A folder with a map's extension, so the name alone looks readable. Its case has empty
    // content, which keeps the loop from writing over it.
    fs::create_directories(m_dir / "folder.tmx");
    struct Case {
        std::string name, content;  // content empty: the file is not written
        std::string reason;         // a part of the line that names what was wrong
    };
    const std::vector<Case> cases = {
        {"cut.glb", bird.substr(0, 400), "ModelData"},
        {"text.glb", "not a model at all", "ModelData"},
        {"empty-buffer.glb",
         hop::test::makeGlbBytes(R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":0}]})", "bin"), "ModelData"},
        {"lost.gltf", R"({"asset":{"version":"2.0"},"buffers":[{"uri":"lost.bin","byteLength":8}]})", "lost.bin"},
        {"cut.tmx", "<map width=\"4\" height=", "TileMap"},
        {"huge.tmx", "<map orientation=\"orthogonal\" width=\"100000\" height=\"100000\" tilewidth=\"1\" "
                     "tileheight=\"1\"><layer name=\"a\" width=\"100000\" height=\"100000\"><data encoding=\"csv\">1"
                     "</data></layer></map>", "TileMap"},
        {"cut.plist", "<?xml version=\"1.0\"?><plist><dict><key>a</key>", "PropertyList"},
        {"single.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>x</string></plist>", "not a dict or an array"},
        {"empty.fnt", " ", "BitmapFont"},
        {"nopage.fnt", "common lineHeight=10 base=8\nchar id=65 x=0 y=0 width=4 height=4 page=3\n", "BitmapFont"},
        {"missing.fnt", "", "no such file"},
        {"folder.tmx", "", "not a regular file"},
        {"notes.txt", "hello", "unknown kind"},
        {"open.pu", "emitter a\nburst 3\n", "line 2: emitter 'a' has no 'end'"},
        {"typo.pu", "emitter a\nbrust 3\nend\n", "line 2: unknown key 'brust'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.content.empty()) write(c.name, c.content);
        const std::string path = (m_dir / c.name).string();
        ToolRun run = inspect({path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        const std::vector<std::string> lines = splitLines(run.err);
        // Fatal because the checks below use lines[0] and run.err.back(), which both need some
        // output to exist.
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
        // rfind with start position 0 tries only the beginning of the string, so a result of 0
        // means that the line starts with this prefix. The path must appear just as it was given.
        EXPECT_EQ(lines[0].rfind("hopstone-inspect: cannot read [" + path + "]: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
    // A bare name found nowhere says where it was looked for.
    ToolRun run = inspect({"--resource-dir", kResources, "nowhere.c3b"});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(splitLines(run.err).size(), 1u) << run.err;
    // The name asked for ends in .c3b, but the message gives the .glb name that was really
    // searched.
    EXPECT_NE(run.err.find("[nowhere.glb] here or in the resource folders of [" + kResources + "]"), std::string::npos)
        << run.err;
}

// Status 2 sets a wrong command line apart from an unreadable file, which gives 1. The named maps
// do not exist, so the arguments have to be judged before any file is opened.
TEST_F(InspectToolTest, WrongArgumentsPrintTheUsage) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"a.tmx", "b.tmx"}, {"--frobnicate", "a.tmx"}}) {
        ToolRun run = inspect(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("usage: hopstone-inspect", 0), 0u) << run.err;
    }
}

}  // namespace
