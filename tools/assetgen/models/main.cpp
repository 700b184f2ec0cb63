// assetgen_models: builds every model (.glb), the character list pictures and roles.json from assets/models.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>  // roles.json

#include "tools/assetgen/models/GlbWriter.h"
#include "tools/assetgen/models/PreviewRenderer.h"
#include "tools/assetgen/models/VoxelMesher.h"
#include "tools/assetgen/models/VoxelModel.h"

namespace fs = std::filesystem;
using namespace hop::assetgen;

namespace {

bool readText(const fs::path& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

// Writes only when the bytes differ, so a rebuild leaves files (and their times) alone.
bool writeIfChanged(const fs::path& path, const std::string& bytes) {
    std::string old;
    if (readText(path, &old) && old == bytes) {
        return true;
    }
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string stemOfModelFile(const std::string& file) {
    std::string stem = file;
    for (const char* ext : {".c3b", ".glb"}) {
        size_t n = std::char_traits<char>::length(ext);
        if (stem.size() > n && stem.compare(stem.size() - n, n, ext) == 0) {
            stem.resize(stem.size() - n);
        }
    }
    return stem;
}

struct BuiltModel {
    std::string name;
    Mesh mesh;
};

// Montage: every model from three sides (the menu's three-quarter view from the front, the left side, and
// from behind and above as the runner camera sees it) and from below (what a flipped maze cell shows),
// labelled with its size.
Image buildMontage(const std::vector<BuiltModel>& models) {
    const int cell = 150;
    const int label = 26;
    const int perRow = 3;  // models per montage row
    const int views = 4;
    const int blockW = cell * views + 12;
    int rows = static_cast<int>((models.size() + perRow - 1) / perRow);
    Image sheet(blockW * perRow + 12, rows * (cell + label + 8) + 12, {{236, 241, 247, 255}});
    const ViewDirection directions[views] = {
        menuThreeQuarterView(), {-1.0f, 0.25f, 0.0f}, {0.0f, 0.866f, 0.5f}, {0.35f, -1.0f, 0.5f}};
    for (size_t i = 0; i < models.size(); ++i) {
        int bx = 12 + static_cast<int>(i % perRow) * blockW;
        int by = 12 + static_cast<int>(i / perRow) * (cell + label + 8);
        for (int v = 0; v < views; ++v) {
            Image back(cell - 4, cell - 4, {{255, 255, 255, 255}});
            sheet.blendOver(back, bx + v * cell, by);
            // Each view is lit from above its own camera, so that no side shows only in shadow.
            const ViewDirection& d = directions[v];
            ViewDirection light = {d.x + 0.3f, d.y + (d.y < 0 ? -1.0f : 1.0f), d.z + 0.2f};
            sheet.blendOver(renderMesh(models[i].mesh, d, cell - 4, cell - 4, 0.08f, light), bx + v * cell, by);
        }
        const Mesh& m = models[i].mesh;
        char text[160];
        std::snprintf(text, sizeof(text), "%s  %.2f x %.2f x %.2f", models[i].name.c_str(),
                      m.boundsMax[0] - m.boundsMin[0], m.boundsMax[1] - m.boundsMin[1],
                      m.boundsMax[2] - m.boundsMin[2]);
        drawText(sheet, bx + 2, by + cell + 4, text, {{40, 44, 60, 255}}, 2);
    }
    return sheet;
}

const Mesh* findMesh(const std::vector<BuiltModel>& models, const std::string& name) {
    for (const BuiltModel& b : models) {
        if (b.name == name) {
            return &b.mesh;
        }
    }
    return nullptr;
}

// The models placed as the game places them, seen through each mode's camera: a check that feet, tops,
// pick-ups, arrows and the menu sea meet. Returns false when a model the scenes need is missing.
bool buildScenePreview(const std::vector<BuiltModel>& models, const std::string& character, Image* out) {
    const char* needed[] = {"terrain1",  "terrain2",   "terrain3",   "terrain4",    "sidebar",     "goldbig",
                            "heart",     "bird",       "fakeshadow", "stone1",      "stone2",      "arrow",
                            "platform2", "platform4",  "platform5",  "stone1_wall", "stone2_wall", "platform_stand",
                            "8x8x8",     "3x3x3",      "cloud",      "sea",         "sea1",        "sea2",
                            "sea3",      "startpoint", "plane"};
    for (const char* n : needed) {
        if (!findMesh(models, n)) {
            return false;
        }
    }
    const Mesh* role = findMesh(models, character);
    if (!role) {
        return false;
    }
    auto m = [&](const char* n) -> const Mesh& { return *findMesh(models, n); };
    const float cell = 0.985f;
    const std::array<float, 3> none = {{0, 0, 0}};
    const std::array<float, 3> one = {{1, 1, 1}};
    const float half = (role->boundsMax[0] - role->boundsMin[0]) * 0.5f;

    // Runner: the start rows and two patterns ahead, the runner at (0, 4.8, 0) with scale 0.375, pick-ups at
    // y 5 on cells, a bird at 2R, clouds at y -80 with scale 2.5, rails at PosX +-21.
    Mesh runner;
    // The run's colours as the game draws them (the middle of each colour helper's range): red, orange, yellow,
    // green, cyan, blue, purple. The game shows the same tops, so the preview is what a player sees.
    auto rgb = [](int r, int g, int b) { return std::array<float, 3>{{r / 255.0f, g / 255.0f, b / 255.0f}}; };
    const std::array<float, 3> runColors[7] = {rgb(254, 166, 166), rgb(254, 219, 174), rgb(254, 254, 153),
                                               rgb(217, 245, 172), rgb(199, 244, 254), rgb(163, 208, 254),
                                               rgb(225, 180, 254)};
    const char* rows[] = {"SSSSS", "SSSSS", "SSSSS", "11211", "2.1.2", "13.31", ".444.",
                          "1.2.1", "22122", "1...1", "3.1.3", "12121", "..4..", "21112"};
    for (int r = 0; r < 14; ++r) {
        for (int c = 0; c < 5; ++c) {
            char k = rows[r][c];
            if (k == '.') {
                continue;
            }
            const char* name = k == 'S'   ? "startpoint"
                               : k == '1' ? "terrain1"
                               : k == '2' ? "terrain2"
                               : k == '3' ? "terrain3"
                                          : "terrain4";
            // Rising cells take the run's colour of their column (PosX -16 orange ... 16 blue); the start does not.
            std::array<float, 3> tint = k == 'S' ? one : runColors[c + 1];
            appendPlaced(runner, m(name), {{8.0f * (c - 2), 0, 24.0f - 8.0f * r}}, none, {{cell, cell, cell}}, tint);
        }
    }
    for (int p = 0; p < 3; ++p) {
        appendPlaced(runner, m("sidebar"), {{21, 0, -16.0f - 40.0f * p}}, none, {{cell, cell, cell}}, runColors[6]);
        appendPlaced(runner, m("sidebar"), {{-21, 0, -16.0f - 40.0f * p}}, none, {{cell, cell, cell}}, runColors[0]);
    }
    appendPlaced(runner, *role, {{0, 4.8f, 0}}, none, {{0.375f, 0.375f, 0.375f}});
    appendPlaced(runner, m("fakeshadow"), {{0, 4.8f - half * 0.375f, 0}}, none, one);
    appendPlaced(runner, m("goldbig"), {{8, 5 * cell, -8}}, {{0, 30, 0}}, {{0.4f * cell, 0.4f * cell, 0.4f * cell}});
    appendPlaced(runner, m("goldbig"), {{-8, 5 * cell, -16}}, {{0, 60, 0}}, {{0.4f * cell, 0.4f * cell, 0.4f * cell}});
    appendPlaced(runner, m("heart"), {{16, 5 * cell, -56}}, {{0, 20, 0}}, {{0.5f * cell, 0.5f * cell, 0.5f * cell}});
    appendPlaced(runner, m("bird"), {{0, 8 * cell, -40}}, {{0, 90, 0}}, {{0.5f * cell, 0.5f * cell, 0.5f * cell}});
    appendPlaced(runner, m("plane"), {{12, 10, -70}}, none, {{0.8f, 0.8f, 0.8f}});
    appendPlaced(runner, m("cloud"), {{10, -80, -200}}, none, {{2.5f, 2.5f, 2.5f}});
    appendPlaced(runner, m("cloud"), {{-40, -80, -20}}, {{0, 180, 0}}, {{2.5f, 2.5f, 2.5f}});

    // Maze: a 5 x 5 board of stones 2 rho apart at scale 0.9, a flipped stone showing its underside and its
    // coin, special cells, two walls (solid cells), the player at y 4.8 turned 180 and two arrows 2 above their cells.
    Mesh maze;
    const char* board[] = {"1151w", "1f121", "14p21", "12W11", "11171"};
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            std::array<float, 3> at = {{10.0f * r, 0, 10.0f * c}};
            char k = board[r][c];
            const char* name = k == '5'   ? "platform5"
                               : k == '4' ? "platform4"
                               : k == '7' ? "platform2"
                               : k == '2' ? "stone2"
                               : k == 'w' ? "stone1_wall"
                               : k == 'W' ? "stone2_wall"
                                          : "stone1";
            if (k == 'f' || k == 'p') {
                appendPlaced(maze, m("stone1"), at, {{180, 0, 0}}, {{0.9f, 0.9f, 0.9f}});
                if (k == 'f') {
                    appendPlaced(maze, m("goldbig"), {{at[0], 3.6f, at[2]}}, {{0, 30, 0}}, {{0.36f, 0.36f, 0.36f}});
                }
            } else {
                appendPlaced(maze, m(name), at, none, {{0.9f, 0.9f, 0.9f}});
            }
        }
    }
    appendPlaced(maze, *role, {{20, 4.8f, 20}}, {{0, 180, 0}}, {{0.375f, 0.375f, 0.375f}});
    appendPlaced(maze, m("arrow"), {{30, 2, 20}}, none, {{0.9f, 0.9f, 0.9f}});
    appendPlaced(maze, m("arrow"), {{20, 2, 30}}, {{0, -90, 0}}, {{0.9f, 0.9f, 0.9f}});

    // Menu: the sea (its three children placed in its space), the floating stand with the character.
    Mesh sea = m("sea");
    appendPlaced(sea, m("sea1"), {{-123, -29, 0}}, none, one);
    appendPlaced(sea, m("sea2"), {{-123, -35.5f, -123}}, none, one);
    appendPlaced(sea, m("sea3"), {{0, -31.5f, -123}}, none, one);
    Mesh stand = m("platform_stand");
    appendPlaced(stand, *role, {{1, 4.6f, 2}}, {{0, -90, 0}}, {{0.1875f, 0.1875f, 0.1875f}});
    Mesh menu;
    appendPlaced(menu, sea, {{-580, 0, -390}}, {{0, 10, 0}}, {{8, 8, 8}});
    appendPlaced(menu, stand, {{180, 30, 95}}, none, one);

    // Checkpoint: the frame at y 10 turned (0, 45, 55) with scale 0.8, its inner cube inside, over a cell.
    Mesh checkpoint;
    appendPlaced(checkpoint, m("8x8x8"), {{0, 10, 0}}, {{0, 45, 55}}, {{0.8f, 0.8f, 0.8f}});
    appendPlaced(checkpoint, m("3x3x3"), {{0, 10, 0}}, {{20, 30, 0}}, {{0.8f, 0.8f, 0.8f}});
    appendPlaced(checkpoint, m("terrain1"), none, none, {{cell, cell, cell}});

    const int w = 360, h = 640;
    *out = Image(w * 4 + h / 2 + 60, h + 40, {{236, 241, 247, 255}});
    const ViewDirection worldLight = {3, 4, 2};
    struct Panel {
        const Mesh* mesh;
        std::array<float, 3> eye, target;
        float fov;
        const char* label;
    } panels[4] = {{&runner, {{0, 69.28203f, 40}}, {{0, 0, -30}}, 60, "runner (game camera)"},
                   {&maze, {{20, 62.5f, 64.19417f}}, {{20, 0, 20}}, 90, "maze (board camera)"},
                   {&maze, {{22, 26, 52}}, {{20, 0, 18}}, 60, "maze, closer"},
                   {&menu, {{200, 43.30127f, 105}}, {{-50, 0, -50}}, 60, "menu (stand camera)"}};
    for (int i = 0; i < 4; ++i) {
        // A plain sky gradient stands in for the sky box, which is a texture of the UI art.
        Image sky(w, h, {{0, 0, 0, 255}});
        for (int y = 0; y < h; ++y) {
            float t = static_cast<float>(y) / h;
            for (int x = 0; x < w; ++x) {
                sky.set(x, y, {{static_cast<uint8_t>(150 + 90 * t), static_cast<uint8_t>(205 + 40 * t), 255, 255}});
            }
        }
        int x0 = 10 + i * (w + 10);
        out->blendOver(sky, x0, 10);
        out->blendOver(
            renderPerspective(*panels[i].mesh, panels[i].eye, panels[i].target, panels[i].fov, w, h, worldLight), x0,
            10);
        drawText(*out, x0 + 4, h + 16, panels[i].label, {{40, 44, 60, 255}}, 2);
    }
    Image back(h / 2, h / 2, {{255, 255, 255, 255}});
    out->blendOver(back, 10 + 4 * (w + 10), 10);
    out->blendOver(renderMesh(checkpoint, {0, 0.866f, 0.5f}, h / 2, h / 2, 0.05f, worldLight), 10 + 4 * (w + 10), 10);
    drawText(*out, 14 + 4 * (w + 10), h / 2 + 16, "checkpoint", {{40, 44, 60, 255}}, 2);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: assetgen_models --source DIR --roles FILE --out RESOURCE_DIR [--preview DIR]\n"
                 "  builds RESOURCE_DIR/models/*.glb, RESOURCE_DIR/models/roles.json and the role pictures in\n"
                 "  RESOURCE_DIR/textures; --preview writes models.png and roles.png for review\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) {
        args[argv[i]] = argv[i + 1];
    }
    if (argc % 2 == 0 || !args.count("--source") || !args.count("--roles") || !args.count("--out")) {
        return usage();
    }
    fs::path source = args["--source"];
    fs::path out = args["--out"];

    std::string text, error;
    Palette palette;
    if (!readText(source / "palette.txt", &text) || !palette.parse(text, &error)) {
        std::fprintf(stderr, "assetgen_models: palette %s: %s\n", (source / "palette.txt").c_str(),
                     error.empty() ? "cannot read" : error.c_str());
        return 1;
    }

    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(source, ec)) {
        if (entry.path().extension() == ".vxt") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "assetgen_models: no .vxt sources in %s\n", source.c_str());
        return 1;
    }

    std::vector<BuiltModel> built;
    for (const fs::path& file : files) {
        VoxelModel model;
        if (!readText(file, &text) || !model.parse(text, palette, &error)) {
            std::fprintf(stderr, "assetgen_models: %s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
        BuiltModel b{file.stem().string(), buildVoxelMesh(model, palette)};
        std::string glb = encodeGlb(b.mesh, b.name);
        if (glb.empty() || !writeIfChanged(out / "models" / (b.name + ".glb"), glb)) {
            std::fprintf(stderr, "assetgen_models: cannot write %s.glb\n", b.name.c_str());
            return 1;
        }
        built.push_back(std::move(b));
    }

    // Character catalogue: every role's model must exist; its list picture is rendered from that model.
    fs::path rolesPath = args["--roles"];
    std::string rolesText;
    rapidjson::Document doc;
    if (!readText(rolesPath, &rolesText) || doc.Parse(rolesText.c_str()).HasParseError() || !doc.IsObject() ||
        !doc.HasMember("roles") || !doc["roles"].IsArray()) {
        std::fprintf(stderr, "assetgen_models: %s is missing or not a {\"roles\": [...]} document\n",
                     rolesPath.c_str());
        return 1;
    }
    std::vector<Image> rolePictures;
    for (const auto& role : doc["roles"].GetArray()) {
        if (!role.IsObject() || !role.HasMember("RoleModel") || !role["RoleModel"].IsString() ||
            !role.HasMember("RoleImg") || !role["RoleImg"].IsString()) {
            std::fprintf(stderr, "assetgen_models: %s: a role lacks RoleModel or RoleImg\n", rolesPath.c_str());
            return 1;
        }
        std::string stem = stemOfModelFile(role["RoleModel"].GetString());
        auto it = std::find_if(built.begin(), built.end(), [&](const BuiltModel& b) { return b.name == stem; });
        std::string img = role["RoleImg"].GetString();
        if (it == built.end()) {
            std::fprintf(stderr, "assetgen_models: role model %s has no source\n", stem.c_str());
            return 1;
        }
        // The picture name becomes a path: only a plain file name inside textures/ is accepted.
        if (img.empty() || img.find('/') != std::string::npos || img.find('\\') != std::string::npos ||
            img.find("..") != std::string::npos) {
            std::fprintf(stderr, "assetgen_models: RoleImg %s is not a plain name\n", img.c_str());
            return 1;
        }
        Image picture = renderRolePicture(it->mesh, 160);
        if (!writeIfChanged(out / "textures" / img, encodePng(picture))) {
            std::fprintf(stderr, "assetgen_models: cannot write %s\n", img.c_str());
            return 1;
        }
        rolePictures.push_back(renderRolePicture(it->mesh, 300));  // larger copy for review
    }
    if (!writeIfChanged(out / "models" / "roles.json", rolesText)) {
        std::fprintf(stderr, "assetgen_models: cannot write roles.json\n");
        return 1;
    }

    if (args.count("--preview")) {
        fs::path preview = args["--preview"];
        const int perRow = 5;
        int rows = static_cast<int>((rolePictures.size() + perRow - 1) / perRow);
        Image roles(perRow * 310 + 10, rows * 310 + 10, {{236, 241, 247, 255}});
        for (size_t i = 0; i < rolePictures.size(); ++i) {
            roles.blendOver(rolePictures[i], 10 + static_cast<int>(i % perRow) * 310,
                            10 + static_cast<int>(i / perRow) * 310);
        }
        if (!writeIfChanged(preview / "models.png", encodePng(buildMontage(built))) ||
            !writeIfChanged(preview / "roles.png", encodePng(roles))) {
            std::fprintf(stderr, "assetgen_models: cannot write the previews in %s\n", preview.c_str());
            return 1;
        }
        Image scenes;
        if (!buildScenePreview(built, "role_girl1", &scenes) ||
            !writeIfChanged(preview / "scenes.png", encodePng(scenes))) {
            std::fprintf(stderr, "assetgen_models: cannot write the previews in %s\n", preview.c_str());
            return 1;
        }
    }
    std::printf("assetgen_models: %zu models, %zu role pictures\n", built.size(), rolePictures.size());
    return 0;
}
