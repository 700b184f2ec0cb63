// Packs painted frames into atlases and writes them with their property lists.
#include "SheetWriter.h"

#include "engine/core/Log.h"
#include "engine/data/PropertyList.h"

#include <stb_rect_pack.h>  // atlas packing

#include <algorithm>
#include <cstring>

namespace uigen {

namespace {

// Places frames in one atlas and writes the image with a property list that says where each frame
// lies. packSheet chooses the atlas size and fills a PackedSheet, which writeSheet then turns into
// pixels and entries. The PackedSheet points at the caller's frames without copying them, so they
// must stay alive and unchanged until writeSheet returns.
const int kPadding = 2;

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string sizeText(int w, int h) { return "{" + std::to_string(w) + "," + std::to_string(h) + "}"; }

}  // namespace

bool packSheet(const std::string& name, const std::vector<const Frame*>& input, PackedSheet& out) {
    // Sorting a copy of the pointers gives the packer the same sequence for any input order,
    // provided the names are unique, and leaves the caller's list alone.
    std::vector<const Frame*> frames = input;
    std::sort(frames.begin(), frames.end(), [](const Frame* a, const Frame* b) { return a->name < b->name; });
    // Clears earlier results, so after a failure out holds the name, zero sizes and no frames.
    out = PackedSheet{};
    out.name = name;
    // Try square and 2:1 atlases of growing size; the first that holds every frame wins.
    const int sizes[][2] = {{256, 256}, {512, 256}, {512, 512}, {1024, 512}, {1024, 1024},
                            {2048, 1024}, {1024, 2048}, {2048, 2048}, {4096, 2048}, {4096, 4096}};
    for (const auto& size : sizes) {
        int w = size[0], h = size[1];
        std::vector<stbrp_node> nodes(w);
        stbrp_context ctx;
        stbrp_init_target(&ctx, w, h, nodes.data(), static_cast<int>(nodes.size()));
        // This has to follow stbrp_init_target, which resets the heuristic to its default.
        stbrp_setup_heuristic(&ctx, STBRP_HEURISTIC_Skyline_BF_sortHeight);
        std::vector<stbrp_rect> rects(frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            rects[i].id = static_cast<int>(i);
            // The padding is added once per frame and split when the place is stored. A frame 30
            // wide asks for 32 and lands at x = 1, ending at 31; a neighbour packed at 32 lands at
            // 33, which leaves the gap of 2.
            rects[i].w = frames[i]->image.getWidth() + kPadding;
            rects[i].h = frames[i]->image.getHeight() + kPadding;
        }
        // A size that cannot take every frame is dropped whole; out is filled after a full
        // success. An empty list fits the first size.
        if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) continue;
        out.width = w;
        out.height = h;
        for (const stbrp_rect& r : rects)
            out.frames.push_back(PackedFrame{frames[r.id], r.x + kPadding / 2, r.y + kPadding / 2});
        // Restores name order whatever order the packer leaves the rectangles in.
        std::sort(out.frames.begin(), out.frames.end(),
                  [](const PackedFrame& a, const PackedFrame& b) { return a.frame->name < b.frame->name; });
        return true;
    }
    hop::log("assetgen_ui: the %zu frames of sheet [%s] do not fit a 4096 x 4096 atlas", frames.size(), name.c_str());
    return false;
}

bool writeSheet(const PackedSheet& sheet, const std::string& dir) {
    // Four bytes per pixel, starting at zero, so the gaps between frames stay transparent.
    std::vector<uint8_t> atlas(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    hop::ValueMap frames;
    for (const PackedFrame& pf : sheet.frames) {
        const Surface& img = pf.frame->image;
        int w = img.getWidth(), h = img.getHeight();
        std::vector<uint8_t> rgba = img.toRgba();
        // Rows are copied one at a time because the atlas row is longer than the image row. In an
        // atlas 256 wide, a frame at (1, 1) starts at byte (256 + 1) * 4 = 1028.
        for (int y = 0; y < h; ++y)
            std::memcpy(&atlas[(static_cast<size_t>(pf.y + y) * sheet.width + pf.x) * 4], &rgba[static_cast<size_t>(y) * w * 4],
                        static_cast<size_t>(w) * 4);
        hop::ValueMap f;
        f["frame"] = rectText(pf.x, pf.y, w, h);
        // Frames are packed untrimmed and unrotated, so the offset is zero and the source size
        // equals the frame size.
        f["offset"] = "{0,0}";
        f["rotated"] = false;
        f["sourceSize"] = sizeText(w, h);
        f["sourceColorRect"] = rectText(0, 0, w, h);
        // Entries are keyed by frame name, so names must be unique within a sheet.
        frames[pf.frame->name] = hop::Value(std::move(f));
    }
    hop::ValueMap metadata;
    metadata["format"] = 2;
    metadata["textureFileName"] = sheet.name + ".png";
    metadata["realTextureFileName"] = sheet.name + ".png";
    metadata["size"] = sizeText(sheet.width, sheet.height);
    hop::ValueMap root;
    root["frames"] = hop::Value(std::move(frames));
    root["metadata"] = hop::Value(std::move(metadata));
    // The image goes first: if it fails, no property list is written that would name a missing
    // atlas.
    if (!writePng(dir + "/" + sheet.name + ".png", sheet.width, sheet.height, atlas)) return false;
    return hop::writePropertyListFile(hop::Value(std::move(root)), dir + "/" + sheet.name + ".plist");
}

}  // namespace uigen
