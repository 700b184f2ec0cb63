// Render-to-texture without GL: pictures of the right size saved by extension into the writable
// directory; other extensions refused with a log line.
#include "engine/scene2d/RenderTexture.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Exercises a render texture with no graphics device: draw calls must still go through, and saving
// must still write a picture of the right size in the clear colour. The writable directory has to
// be set before saving, because saveToFile takes a bare name and returns the full path under that
// directory. Saved files are loaded again to check them, while refused names must return an empty
// path and log exactly one line.
TEST(RenderTexture, HeadlessPicturesAreTheClearColourSavedByExtension) {
    hop::test::ScratchFolder scratch;
    const std::string dir = scratch.path() + "/";
    hop::FileUtils::getInstance().setWritablePath(dir);
    hop::RenderTexture* texture = hop::RenderTexture::create(30, 20);
    ASSERT_NE(texture, nullptr);
    // The flag proves that the callback runs even without a device, so callers must be ready for a
    // null pointer.
    bool ran = false;
    texture->drawWith([&](hop::GLDevice* device) {
        ran = true;
        EXPECT_EQ(device, nullptr) << "no device headless";
    });
    EXPECT_TRUE(ran);
    hop::Scene* scene = hop::Scene::create();
    texture->drawNode(*scene);

    struct Case {
        const char* name;
        bool saved;
    };
    // Only the last extension counts: "a.b.png" is saved, while "shot.png.gif" is refused although
    // it contains ".png".
    const Case cases[] = {{"shot.png", true}, {"shot.jpg", true}, {"a.b.png", true},
                          {"shot.bmp", false}, {"noextension", false}, {"shot.png.gif", false}};
    for (const Case& c : cases) {
        hop::test::LogCapture log;
        std::string path = texture->saveToFile(c.name);
        const std::vector<std::string> lines = log.lines();
        if (!c.saved) {
            EXPECT_TRUE(path.empty()) << c.name;
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_NE(lines[0].find("can only be saved as JPG or PNG"), std::string::npos);
            continue;
        }
        EXPECT_EQ(path, dir + c.name);
        hop::Image image;
        ASSERT_TRUE(image.initWithFile(path)) << c.name;
        EXPECT_EQ(image.getWidth(), 30);
        EXPECT_EQ(image.getHeight(), 20);
    }
    hop::Image png;
    ASSERT_TRUE(png.initWithFile(dir + "shot.png"));
    EXPECT_EQ(png.getPixel(5, 5)[3], 0) << "cleared to transparent black";
    // Both sides are checked: a zero width and a height of 5000 are each refused with null.
    EXPECT_EQ(hop::RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(hop::RenderTexture::create(10, 5000), nullptr);
    hop::FileUtils::getInstance().setWritablePath("");
    hop::AutoreleasePool::getInstance().drain();
}

}  // namespace
