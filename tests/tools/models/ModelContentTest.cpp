// Content tests: every built model loads, has the documented bounds and meets the game's placement rules;
// roles.json and the role pictures are complete; a second run of the tool gives the same bytes.
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <rapidjson/document.h>
#include <stb_image.h>  // picture sizes (implementation in libstb)
#include <tiny_gltf.h>

namespace fs = std::filesystem;

namespace {

const fs::path kResources = HOP_RESOURCE_DIR;
const fs::path kSources = fs::path(HOP_SOURCE_DIR) / "assets" / "models";

// Binary mode leaves the bytes as they are, which the rebuild comparison needs. A file that cannot
// be opened reads as an empty string: a missing README then yields no rows, and a missing
// roles.json fails to parse.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Axis-aligned bounds in model units, before any game scale; index 0 is x, 1 is y (up) and 2 is z.
struct Box {
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
    float size(int axis) const { return max[axis] - min[axis]; }
};

// The model table of assets/models/README.md: name -> documented bounding box.
std::map<std::string, Box> documentedBoxes() {
    std::map<std::string, Box> boxes;
    // The regex iterators below point into this string, so it has to be a named local that
    // outlives the loop.
    std::string readme = readFile(kSources / "README.md");
    // One signed decimal with optional blanks around it; the parentheses make each use a capture
    // group of its own.
    const std::string num = R"(\s*(-?[0-9.]+)\s*)";
    // Group 1 is the name, groups 2 to 4 the minimum corner and 5 to 7 the maximum. A row in
    // another form is skipped without notice here and shows up later as a model that has no README
    // row.
    std::regex row("\\| `([a-z0-9_]+)` \\| \\(" + num + "," + num + "," + num + "\\) \\| \\(" + num + "," + num + "," +
                   num + "\\) \\|");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row); it != std::sregex_iterator(); ++it) {
        Box b;
        for (int k = 0; k < 3; ++k) {
            b.min[k] = std::stof((*it)[2 + k]);
            b.max[k] = std::stof((*it)[5 + k]);
        }
        boxes[(*it)[1]] = b;
    }
    return boxes;
}

// Loads a built model and measures its positions; fails the test on any structural fault.
bool loadModel(const std::string& name, Box* box) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model gltf;
    std::string err, warn;
    fs::path path = kResources / "models" / (name + ".glb");
    if (!loader.LoadBinaryFromFile(&gltf, &err, &warn, path.string())) {
        ADD_FAILURE() << path << ": " << err;
        return false;
    }
    // Everything below reads meshes[0].primitives[0], so a second mesh or primitive would go
    // unmeasured. Faults that make further reading pointless return false; the EXPECT checks
    // record a failure and let the function go on to return true.
    if (gltf.meshes.size() != 1 || gltf.meshes[0].primitives.size() != 1) {
        ADD_FAILURE() << name << ": expected one mesh with one primitive";
        return false;
    }
    const tinygltf::Primitive& prim = gltf.meshes[0].primitives[0];
    // Checked first because the at() lookups below throw on a missing attribute.
    for (const char* attr : {"POSITION", "NORMAL", "TEXCOORD_0", "COLOR_0"}) {
        if (!prim.attributes.count(attr)) {
            ADD_FAILURE() << name << ": no " << attr;
            return false;
        }
    }
    // Start address of an accessor's data: buffer start, plus view offset, plus accessor offset.
    // The view's stride is not used, so the readers below rely on tightly packed elements.
    auto data = [&](int accessorIndex) {
        const tinygltf::Accessor& a = gltf.accessors[accessorIndex];
        const tinygltf::BufferView& v = gltf.bufferViews[a.bufferView];
        return gltf.buffers[v.buffer].data.data() + v.byteOffset + a.byteOffset;
    };
    const tinygltf::Accessor& pos = gltf.accessors[prim.attributes.at("POSITION")];
    size_t count = pos.count;
    // One index addresses all attributes of a vertex, so their counts must agree with the
    // positions.
    for (const char* attr : {"NORMAL", "TEXCOORD_0", "COLOR_0"}) {
        EXPECT_EQ(gltf.accessors[prim.attributes.at(attr)].count, count) << name << " " << attr;
    }
    const float* p = reinterpret_cast<const float*>(data(prim.attributes.at("POSITION")));
    const float* n = reinterpret_cast<const float*>(data(prim.attributes.at("NORMAL")));
    for (int k = 0; k < 3; ++k) {
        // Seeded from the first vertex rather than from zero: a model spanning y 2 to 5 would
        // otherwise measure as 0 to 5.
        box->min[k] = box->max[k] = p[k];
    }
    for (size_t i = 0; i < count; ++i) {
        float len = 0;
        for (int k = 0; k < 3; ++k) {
            box->min[k] = std::min(box->min[k], p[i * 3 + k]);
            box->max[k] = std::max(box->max[k], p[i * 3 + k]);
            len += n[i * 3 + k] * n[i * 3 + k];
        }
        // len is the squared length, which is 1 exactly when the length is 1, so no square root is
        // needed.
        EXPECT_NEAR(len, 1.0f, 1e-4f) << name << " normal " << i;
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(static_cast<float>(pos.minValues[k]), box->min[k]) << name << " accessor min";
        EXPECT_FLOAT_EQ(static_cast<float>(pos.maxValues[k]), box->max[k]) << name << " accessor max";
    }
    const tinygltf::Accessor& idx = gltf.accessors[prim.indices];
    EXPECT_EQ(idx.count % 3, 0u) << name;
    EXPECT_GT(idx.count, 0u) << name;
    std::vector<size_t> indices(idx.count);
    for (size_t i = 0; i < idx.count; ++i) {
        // Indices are stored as 16 or 32 bits; both are widened to size_t so that the checks below
        // handle one type.
        indices[i] = idx.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                         ? reinterpret_cast<const uint16_t*>(data(prim.indices))[i]
                         : reinterpret_cast<const uint32_t*>(data(prim.indices))[i];
        // Returns at once, because point() below uses these indices to read the position array
        // without a check of its own.
        if (indices[i] >= count) {
            ADD_FAILURE() << name << ": index " << indices[i] << " past " << count << " vertices";
            return false;
        }
    }
    // A closed surface: every directed edge has its reverse (no holes, no T-junction cracks).
    using Point = std::array<float, 3>;
    // Edges are compared by position, not by index: faces that differ in normal or colour keep
    // separate vertices at the same corner, and by index every such seam would look open.
    auto point = [&](size_t v) { return Point{{p[v * 3], p[v * 3 + 1], p[v * 3 + 2]}}; };
    std::set<std::pair<Point, Point>> edges;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            // Triangle a b c adds ab, bc and ca. A neighbour wound the same way, c b d, adds cb
            // and so closes bc. A long edge ac lying against ab and bc finds no ca and counts as
            // open, as does a neighbour with flipped winding.
            edges.insert({point(indices[t + k]), point(indices[t + (k + 1) % 3])});
        }
    }
    size_t open = 0;
    for (const auto& [a, b] : edges) {
        open += edges.count({b, a}) ? 0 : 1;
    }
    EXPECT_EQ(open, 0u) << name << ": edges without a neighbour";
    return true;
}

// If loading fails early the box stays all zeros. The test has then already failed, so further
// failures about that model's size are only a consequence.
Box modelBox(const std::string& name) {
    Box b;
    EXPECT_TRUE(loadModel(name, &b)) << name;
    return b;
}

// Placement numbers of the game: runner and maze player at y 4.8, scale 0.375; cells at 0.985 (runner) and
// 0.9 (maze); the menu puts the character at y 4.6 on the stand with scale 0.1875.
constexpr float kStandHeight = 4.8f;
// With soles at model y -6 the character's feet stand at 4.8 - 0.375 * 6 = 2.55, the height the
// cell tops of both game modes are measured against.
constexpr float kCharacterScale = 0.375f;
constexpr float kRunnerCellScale = 0.985f;
constexpr float kMazeCellScale = 0.9f;

// These names serve twice: as model files in the frame test and as RoleId values in the catalogue
// test. A name added here needs both a model and a catalogue entry.
const char* const kCharacters[] = {"role_girl1",   "role_boy1",  "role_cat",   "role_frog",   "role_bunny",
                                   "role_penguin", "role_robot", "role_ghost", "role_knight", "role_dragon"};

}  // namespace

// The checks chain together: names used by the game and .vxt sources must have a README row, and
// each row must load and match its box. A game name is thus tested for being built through its
// row, not directly.
TEST(ModelContentTest, EveryModelTheGameNamesIsBuiltWithItsDocumentedBounds) {
    std::map<std::string, Box> documented = documentedBoxes();
    const char* gameNames[] = {"fakeshadow", "1x1",       "1x1x1",          "3x3x3",    "8x8x8",   "bird",
                               "plane",      "goldbig",   "heart",          "cloud",    "sidebar", "startpoint",
                               "platform2",  "platform4", "platform5",      "arrow",    "sea",     "sea1",
                               "sea2",       "sea3",      "platform_stand", "stone1",   "stone2",  "stone3",
                               "stone4",     "terrain1",  "terrain2",       "terrain3", "terrain4"};
    for (const char* name : gameNames) {
        EXPECT_TRUE(documented.count(name)) << name << " is not in the README model table";
    }
    // Every source is documented and every documented model is built with exactly that box.
    std::set<std::string> sources;
    for (const auto& entry : fs::directory_iterator(kSources)) {
        // The folder also holds the README, so entries are picked by extension; the stem is the
        // model name.
        if (entry.path().extension() == ".vxt") {
            sources.insert(entry.path().stem().string());
        }
    }
    for (const std::string& s : sources) {
        EXPECT_TRUE(documented.count(s)) << s << ".vxt has no README row";
    }
    for (const auto& [name, doc] : documented) {
        Box built;
        // loadModel has already reported the fault; going on lets one run show the broken models
        // together.
        if (!loadModel(name, &built)) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(built.size(k), 0.0f) << name;
            EXPECT_NEAR(built.min[k], doc.min[k], 1e-3f) << name << " min axis " << k;
            EXPECT_NEAR(built.max[k], doc.max[k], 1e-3f) << name << " max axis " << k;
        }
    }
}

// Since the soles are at -6 and the height is 12 to 16, the top of a character lies between y 6
// and 10. Sharing this frame lets one set of placement numbers fit all of them.
TEST(ModelContentTest, CharactersShareOneFrameThatMeetsEveryPlace) {
    Box stand = modelBox("platform_stand");
    Box stone = modelBox("stone1");
    for (const char* name : kCharacters) {
        Box b = modelBox(name);
        EXPECT_FLOAT_EQ(b.size(0), 12.0f) << name << ": the shadow assumes half width 6";
        EXPECT_FLOAT_EQ(b.min[1], -6.0f) << name << ": soles";
        EXPECT_GE(b.size(1), 12.0f) << name;
        EXPECT_LE(b.size(1), 16.0f) << name;
        EXPECT_FLOAT_EQ(b.min[0] + b.max[0], 0.0f) << name << ": centred on x";
        // Runner and maze: soles just above the cell tops.
        float soles = kStandHeight + kCharacterScale * b.min[1];
        // The shadow is placed half the scaled width below the player: 4.8 - 6 * 0.375 = 2.55.
        // That equals the sole height only while the half width matches the depth of the soles, so
        // a wider character would lift or sink its shadow.
        float shadow = kStandHeight - b.size(0) * 0.5f * kCharacterScale;
        EXPECT_NEAR(shadow, soles, 1e-4f) << name;
        float mazeTop = stone.max[1] * kMazeCellScale;
        // With soles at 2.55 the scaled stone top may lie above 2.35 and up to 2.55, which puts
        // the unscaled top between about 2.61 and 2.83.
        EXPECT_GE(soles, mazeTop) << name;
        EXPECT_LT(soles - mazeTop, 0.2f) << name;
        // Menu: soles just above the stand's grass.
        float menuSoles = 4.6f + 0.1875f * b.min[1];
        // Menu soles come to 4.6 - 0.1875 * 6 = 3.475, so the stand's top has to lie above 3.275
        // and no higher than 3.475.
        EXPECT_GE(menuSoles, stand.max[1]) << name;
        EXPECT_LT(menuSoles - stand.max[1], 0.2f) << name;
    }
}

TEST(ModelContentTest, RunnerCellsMeetTheRunnersModifiedBox) {
    Box runner = modelBox("role_girl1");
    float soles = kStandHeight + kCharacterScale * runner.min[1];
    float halfWidth = runner.size(0) * 0.5f * kCharacterScale;
    for (const char* name : {"terrain1", "terrain2", "terrain3", "terrain4", "1x1", "1x1x1", "startpoint"}) {
        Box b = modelBox(name);
        // A top of 2.5 scales to 2.4625, which is 0.0875 under the soles at 2.55 and well inside
        // the one unit the lowered box reaches down.
        float top = b.max[1] * kRunnerCellScale;
        EXPECT_FLOAT_EQ(b.max[1], 2.5f) << name << ": all terrain tops are equal";
        EXPECT_LE(top, soles) << name << ": the runner would stand inside the cell";
        EXPECT_GE(top, soles - 1.0f) << name << ": the modified box (1 unit down) would miss the cell";
        for (int axis : {0, 2}) {
            EXPECT_GE(b.min[axis], -4.0f) << name;
            EXPECT_LE(b.max[axis], 4.0f) << name;
            EXPECT_LT(b.min[axis] * kRunnerCellScale, halfWidth) << name << ": covers the runner at the column centre";
        }
    }
    // terrain3 and terrain4 are left out because they may be narrower than a full cell; terrain3
    // is held to full length along z only, below.
    for (const char* name : {"terrain1", "terrain2", "1x1", "1x1x1", "startpoint"}) {
        Box b = modelBox(name);
        EXPECT_FLOAT_EQ(b.size(0), 8.0f) << name << ": a row of cells meets";
        EXPECT_FLOAT_EQ(b.size(2), 8.0f) << name;
    }
    EXPECT_FLOAT_EQ(modelBox("terrain3").size(2), 8.0f) << "the plank runs the whole row";
    Box rail = modelBox("sidebar");
    // A cell centred at 16 reaches 4 further, to 20. The rail stands at 21, so its near face must
    // be at model x -1.
    EXPECT_FLOAT_EQ(21.0f + rail.min[0], 20.0f) << "the rail at PosX 21 is flush with cells at 16";
}

// The character test measures its soles against stone1 alone. Requiring the same box of the other
// floor cells extends that fit to them, so a change to stone1 has to be made to all of them.
TEST(ModelContentTest, MazeCellsShareRadiusAndTopAndArrowsFloatAboveThem) {
    Box first = modelBox("stone1");
    EXPECT_FLOAT_EQ(first.size(0) * 0.5f, 5.0f) << "cell radius";
    for (const char* name : {"stone2", "stone3", "stone4", "platform2", "platform4", "platform5"}) {
        Box b = modelBox(name);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(b.min[k], first.min[k]) << name;
            EXPECT_FLOAT_EQ(b.max[k], first.max[k]) << name;
        }
    }
    Box arrow = modelBox("arrow");
    // The arrow hangs at y 2 and is scaled like the cell, so its scaled underside is compared with
    // the scaled stone top.
    EXPECT_GT(2.0f + arrow.min[1] * kMazeCellScale, first.max[1] * kMazeCellScale);
    EXPECT_LT(std::max(arrow.size(0), arrow.size(2)), first.size(0)) << "an arrow fits on its cell";
    // The player rests on the cell it has just flipped: the underside stands as high as the top.
    EXPECT_FLOAT_EQ(-first.min[1], first.max[1]);
    // A maze pick-up hangs at (0, -4, 0) turned over: hidden below the stone, then clear above it once the
    // cell has flipped (gold at scale 0.4, hearts at 0.5).
    for (const auto& [name, scale] : {std::pair<const char*, float>{"goldbig", 0.4f}, {"heart", 0.5f}}) {
        Box pickup = modelBox(name);
        // Turned over, the model's lowest point becomes its highest, at -4 - scale * min y. For
        // example, gold with a min y of -2 would reach up to -4 + 0.8 = -3.2.
        EXPECT_LE(-4.0f - scale * pickup.min[1], first.min[1]) << name << " shows under an unflipped cell";
        // The flip mirrors the pick-up to y 4 and upright, so the same point is now its lowest:
        // 3.2 in that example. As the cell is symmetric in y, both conditions ask for the same
        // clearance.
        EXPECT_GE(4.0f + scale * pickup.min[1], first.max[1]) << name << " sinks into a flipped cell";
    }
}

TEST(ModelContentTest, MenuSeaTilesMeetAtOneWaterLevel) {
    // Child offsets of the menu: sea1 (-123, -29, 0), sea2 (-123, -35.5, -123), sea3 (0, -31.5, -123).
    const std::pair<const char*, float> tiles[] = {{"sea", 0.0f}, {"sea1", -29.0f}, {"sea2", -35.5f}, {"sea3", -31.5f}};
    // The offset here is the y part alone. It is cancelled by the models' own heights: for water
    // at -15 the min y must be -16 for sea, 13 for sea1, 19.5 for sea2 and 15.5 for sea3.
    for (const auto& [name, offset] : tiles) {
        Box b = modelBox(name);
        // Each tile covers at least its square of the 123 grid (x -20..103, z -30..93): no gap between tiles.
        EXPECT_LE(b.min[0], -20.0f) << name;
        // The high edges must be exact while the low edges may reach further out. Shifted by -123,
        // a neighbour's high edge lands on 103 - 123 = -20, just where this tile's square begins.
        EXPECT_NEAR(b.max[0], 103.0f, 1e-3f) << name;
        EXPECT_LE(b.min[2], -30.0f) << name;
        EXPECT_NEAR(b.max[2], 93.0f, 1e-3f) << name;
        // Scaled by 8 the water lies at y -120, under the intro ribbon, which dips to about -104.
        EXPECT_FLOAT_EQ(b.min[1] + 1.0f + offset, -15.0f) << name << ": water (1 unit thick) tops at y -15";
    }
}

TEST(ModelContentTest, RoleCatalogueIsCompleteAndEveryPictureExists) {
    std::string text = readFile(kResources / "models" / "roles.json");
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(text.c_str()).HasParseError());
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("roles") && doc["roles"].IsArray());
    std::set<std::string> ids;
    int freeRoles = 0;
    bool defaultFree = false;
    for (const auto& role : doc["roles"].GetArray()) {
        ASSERT_TRUE(role.IsObject());
        for (const char* member : {"RoleId", "RoleModel", "RoleSound", "RoleImg"}) {
            // Presence and type are asserted, not expected, because the typed getters below must
            // not be called on a missing or differently typed member.
            ASSERT_TRUE(role.HasMember(member) && role[member].IsString()) << member;
        }
        ASSERT_TRUE(role.HasMember("RolePrice") && role["RolePrice"].IsInt());
        ASSERT_TRUE(role.HasMember("RoleLock") && role["RoleLock"].IsBool());
        std::string id = role["RoleId"].GetString();
        EXPECT_TRUE(ids.insert(id).second) << id << " appears twice";
        // A true RoleLock means the role is available from the start. Such a role must cost
        // nothing, while false requires a price from 100 to 10000.
        bool available = role["RoleLock"].GetBool();
        int price = role["RolePrice"].GetInt();
        freeRoles += available ? 1 : 0;
        if (available) {
            EXPECT_EQ(price, 0) << id;
        } else {
            EXPECT_GE(price, 100) << id;
            EXPECT_LE(price, 10000) << id;
        }
        defaultFree = defaultFree || (id == "role_girl1" && available);
        std::string model = role["RoleModel"].GetString();
        // Guards the subtraction in substr: size() is unsigned, so a name shorter than four
        // characters would wrap round. It also demands at least one character before the
        // extension.
        ASSERT_GT(model.size(), 4u);
        EXPECT_EQ(model.substr(model.size() - 4), ".c3b") << id;
        // The catalogue names .c3b files while the build writes .glb, so role_cat.c3b is looked up
        // as role_cat.glb.
        EXPECT_TRUE(fs::exists(kResources / "models" / (model.substr(0, model.size() - 4) + ".glb"))) << model;
        std::string sound = role["RoleSound"].GetString();
        EXPECT_EQ(sound, id + ".wav");
        std::string img = (kResources / "textures" / role["RoleImg"].GetString()).string();
        // The sizes start at zero, so a picture that cannot be read fails the size checks as well.
        int w = 0, h = 0, comp = 0;
        EXPECT_TRUE(stbi_info(img.c_str(), &w, &h, &comp)) << img;
        EXPECT_EQ(w, 160) << img;
        EXPECT_EQ(h, 160) << img;
    }
    EXPECT_GE(ids.size(), 8u);
    EXPECT_TRUE(defaultFree) << "role_girl1 must be in the catalogue and free";
    EXPECT_GE(freeRoles, 2);
    // Together with the line above: at least two roles are free and at least one has to be bought.
    EXPECT_LT(freeRoles, static_cast<int>(ids.size()));
    for (const char* name : kCharacters) {
        EXPECT_TRUE(ids.count(name)) << name;
    }
}

TEST(ModelContentTest, ASecondRunWritesTheSameBytes) {
    hop::test::ScratchFolder scratch;
    const fs::path out = scratch.path();
    // The paths are quoted because the command goes through a shell, where a blank in a path would
    // split the argument.
    std::string command = std::string("\"") + HOP_ASSETGEN_MODELS + "\" --source \"" + kSources.string() +
                          "\" --roles \"" + (fs::path(HOP_SOURCE_DIR) / "assets" / "roles.json").string() +
                          "\" --out \"" + out.string() + "\" --preview \"" + (out / "preview").string() +
                          "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    size_t compared = 0;
    for (const char* folder : {"models", "textures"}) {
        // The walk goes over the freshly written files, so each of them needs an equal twin in the
        // resources; extra files among the resources are not reported.
        for (const auto& entry : fs::directory_iterator(out / folder)) {
            fs::path built = kResources / folder / entry.path().filename();
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole binary files, as
            // EXPECT_EQ would.
            EXPECT_TRUE(readFile(entry.path()) == readFile(built)) << built << " differs on a rebuild";
            ++compared;
        }
    }
    // Without a minimum, a run that wrote almost nothing would pass the loop above.
    EXPECT_GT(compared, 40u);
    EXPECT_TRUE(readFile(out / "preview" / "models.png") ==
                readFile(fs::path(HOP_BINARY_DIR) / "preview" / "models" / "models.png"));
}

// Each case breaks one thing and keeps the rest valid, so the expected message can be tied to that
// fault. The first relies on the palette defining W but not Q.
TEST(ModelContentTest, TheToolStopsWithAClearMessageOnBrokenInput) {
    struct Case {
        const char* model;  // source of the one model "a"
        const char* roles;  // the catalogue
        const char* expected;
    } cases[] = {
        {"size 2 2 2\nbox 0 0 0 1 1 1 Q\n", R"({"roles": []})", "a.vxt: line 2: unknown colour 'Q'"},
        {"size 2 2 2\nbox 0 0 0 1 1 1 W\n", R"([1, 2])", "not a {\"roles\": [...]} document"},
        {"size 2 2 2\nbox 0 0 0 1 1 1 W\n", R"({"roles": [{"RoleModel": "a.c3b", "RoleImg": "../a.png"}]})",
         "RoleImg ../a.png is not a plain name"},
        {"size 2 2 2\nbox 0 0 0 1 1 1 W\n", R"({"roles": [{"RoleModel": "b.c3b", "RoleImg": "b.png"}]})",
         "role model b has no source"},
        {"size 2 2 2\nbox 0 0 0 1 1 1 W\n", R"({"roles": [{"RoleModel": "a.c3b"}]})",
         "a role lacks RoleModel or RoleImg"},
    };
    hop::test::ScratchFolder scratch;
    const fs::path dir = scratch.path();
    for (const Case& c : cases) {
        // Clears models, output and err.txt of the previous case, so an old message cannot satisfy
        // this one. This removes the scratch folder itself, and the next line creates it again
        // along with src.
        fs::remove_all(dir);
        fs::create_directories(dir / "src");
        // Each temporary stream closes at the end of its statement, so the files are complete on
        // disk before the tool starts.
        std::ofstream(dir / "src" / "palette.txt") << "W FFFFFF white\n";
        std::ofstream(dir / "src" / "a.vxt") << c.model;
        std::ofstream(dir / "roles.json") << c.roles;
        std::string command = std::string("\"") + HOP_ASSETGEN_MODELS + "\" --source \"" + (dir / "src").string() +
                              "\" --roles \"" + (dir / "roles.json").string() + "\" --out \"" + (dir / "out").string() +
                              "\" > /dev/null 2> \"" + (dir / "err.txt").string() + "\"";
        EXPECT_NE(std::system(command.c_str()), 0) << c.roles;
        std::string err = readFile(dir / "err.txt");
        // A substring search leaves the tool free to put a prefix or a path before the message.
        EXPECT_NE(err.find(c.expected), std::string::npos) << "expected [" << c.expected << "] in: " << err;
    }
}

namespace {

// One vertex of a built model as the shader sees it: its normal and its vertex colour.
struct LitVertex {
    std::array<float, 3> normal;
    std::array<float, 4> color;
};

// Reads the normals and colours side by side, with three and four floats per vertex. A model that
// does not load gives an empty list, which leaves the caller's brightest top at 0 and fails its
// lower bound too.
std::vector<LitVertex> litVertices(const std::string& name) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model gltf;
    std::string err, warn;
    std::vector<LitVertex> out;
    if (!loader.LoadBinaryFromFile(&gltf, &err, &warn, (kResources / "models" / (name + ".glb")).string())) {
        ADD_FAILURE() << name << ": " << err;
        return out;
    }
    const tinygltf::Primitive& prim = gltf.meshes.at(0).primitives.at(0);
    auto floats = [&](const char* attr) {
        const tinygltf::Accessor& a = gltf.accessors[prim.attributes.at(attr)];
        const tinygltf::BufferView& v = gltf.bufferViews[a.bufferView];
        return reinterpret_cast<const float*>(gltf.buffers[v.buffer].data.data() + v.byteOffset + a.byteOffset);
    };
    const float* n = floats("NORMAL");
    const float* c = floats("COLOR_0");
    size_t count = gltf.accessors[prim.attributes.at("NORMAL")].count;
    for (size_t i = 0; i < count; ++i) {
        out.push_back(
            {{{n[i * 3], n[i * 3 + 1], n[i * 3 + 2]}}, {{c[i * 4], c[i * 4 + 1], c[i * 4 + 2], c[i * 4 + 3]}}});
    }
    return out;
}

// The runner's lights on a face: ambient 150 and the sun (158) shining along (-2, -4, -3).
float runnerLight(const std::array<float, 3>& normal) {
    // The length of (2, 4, 3), as 4 + 16 + 9 = 29. The dot product below uses the reversed sun
    // direction, so faces turned to the sun come out positive and the rest get ambient light
    // alone.
    const float len = std::sqrt(29.0f);
    float facing = (2.0f * normal[0] + 4.0f * normal[1] + 3.0f * normal[2]) / len;
    // A flat top gets 0.588 + 0.620 * 4 / 5.385, about 1.048. A pure white top would therefore
    // clip; its brightest channel has to stay between about 0.906 and 0.954 to meet the limits in
    // the test below.
    return 150.0f / 255.0f + 158.0f / 255.0f * std::max(0.0f, facing);
}

}  // namespace

// The run tints every cell with its colour and the shader multiplies it by vertex colour and light:
// a top brighter than white once lit clips the colour (a pastel yellow became (255, 255, 155)).
TEST(ModelContentTest, RunnerTopsShowTheRunColourUnderTheRunnersLights) {
    for (const char* name : {"terrain1", "terrain2", "terrain3", "terrain4", "1x1", "1x1x1", "startpoint", "sidebar"}) {
        float brightestTop = 0.0f, brightestSide = 0.0f;
        for (const LitVertex& v : litVertices(name)) {
            float lit = runnerLight(v.normal);
            // The largest channel is the first to clip, so it alone decides whether the run colour
            // survives.
            float brightest = std::max({v.color[0], v.color[1], v.color[2]}) * lit;
            if (v.normal[1] > 0.5f) {
                brightestTop = std::max(brightestTop, brightest);
            } else if (std::fabs(v.normal[1]) < 0.5f && (v.normal[0] > 0.5f || v.normal[2] > 0.5f)) {
                brightestSide = std::max(brightestSide, brightest);  // the sides the runner's camera sees
            }
        }
        EXPECT_LE(brightestTop, 1.0f) << name << ": a lit top clips the run colour";
        EXPECT_GE(brightestTop, 0.95f) << name << ": the brightest top is more than 5 % under the run colour";
        // Light alone already separates the faces: in one colour, a side facing +z gets about
        // 0.933 against 1.048 on top, a ratio of 0.89. A side painted clearly lighter than the top
        // would break the limit.
        EXPECT_LT(brightestSide, 0.95f * brightestTop) << name << ": a side is not clearly darker than the top";
    }
}

// Solid maze cells wear a wall of their level's stone style: a swipe that stops in front of one must
// show why, so a wall stands a storey above the walkable stones on the same footprint.
TEST(ModelContentTest, EveryStoneStyleHasAWallThatStandsAboveItsFloorStone) {
    for (const std::string style : {"stone1", "stone2", "stone3", "stone4"}) {
        const std::string wall = style + "_wall";
        // Asserted so that a missing wall stops the test here with its name, before the box and
        // byte comparisons read the file.
        ASSERT_TRUE(fs::exists(kResources / "models" / (wall + ".glb"))) << wall;
        Box floor = modelBox(style);
        Box solid = modelBox(wall);
        for (int axis : {0, 2}) {
            EXPECT_FLOAT_EQ(solid.min[axis], floor.min[axis]) << wall << ": footprint";
            EXPECT_FLOAT_EQ(solid.max[axis], floor.max[axis]) << wall << ": footprint";
        }
        EXPECT_FLOAT_EQ(solid.min[1], floor.min[1]) << wall << ": stands on the board like its stone";
        // Three units are measured on the unscaled models; at the maze's cell scale of 0.9 they
        // leave a step of 2.7.
        EXPECT_GE(solid.max[1] - floor.max[1], 3.0f) << wall << ": not clearly higher than the floor stone";
        EXPECT_NE(readFile(kResources / "models" / (wall + ".glb")),
                  readFile(kResources / "models" / (style + ".glb")));
    }
}
