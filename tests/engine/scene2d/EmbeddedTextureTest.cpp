// Pictures embedded in data files: plain, zlib and gzip base64 text, broken text, inflation bombs,
// and a particle list that carries its texture inside.
#include "engine/scene2d/EmbeddedTexture.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/data/Base64.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene2d/ParticleSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Makes small red PNG pictures, optionally deflates them, and sends them as base64 through the
// embedded texture decoder. The PNG takes a detour through a scratch file because the image is
// saved by path, and the bytes are then read back. Good input must give a texture of the original
// size in all three wrappings, and bad input must give null and a log line that fits the stage
// that failed. The last test goes in through a particle system's value map instead of calling the
// decoder directly.
std::string pngBytes(int w, int h) {
    hop::Image image;
    image.initFilled(w, h, 255, 0, 0, 255);
    hop::test::ScratchFolder scratch("png");
    const std::string path = scratch.file("picture.png");
    EXPECT_TRUE(image.saveToFile(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Deflates with a zlib (windowBits 15) or gzip (31) wrapper.
std::string deflateBytes(const std::string& in, int windowBits) {
    // Zeroed fields matter: null allocator pointers tell zlib to use its own malloc and free.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case size, so the single Z_FINISH call below can end the stream
    // without a loop that grows the buffer.
    std::string out(deflateBound(&z, uLong(in.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Cuts off the unused tail; otherwise the padding zeros would be encoded as part of the data.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(EmbeddedTextureTest, PlainZlibAndGzipPicturesDecode) {
    const std::string png = pngBytes(7, 5);
    for (const std::string& bytes : {png, deflateBytes(png, 15), deflateBytes(png, 31)}) {
        hop::RefPtr<hop::Texture2D> t(hop::decodeEmbeddedTexture(hop::encodeBase64(bytes), "test"));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->getWidth(), 7);
        EXPECT_EQ(t->getHeight(), 5);
    }
    hop::AutoreleasePool::getInstance().drain();
}

TEST(EmbeddedTextureTest, BrokenTextAndBombsAreRefusedWithALogLine) {
    const std::string png = pngBytes(4, 4);
    std::string truncatedGzip = deflateBytes(png, 31);
    // Half the stream keeps the gzip header but loses the end, so it is recognised as gzip and
    // fails only while inflating.
    truncatedGzip.resize(truncatedGzip.size() / 2);
    // One repeated letter deflates to a tiny fraction of its size, so the encoded text looks
    // harmless and only the inflated size, 1024 bytes over the limit, gives it away.
    const std::string bomb = deflateBytes(std::string(hop::kMaxEmbeddedImageBytes + 1024, 'A'), 31);
    struct Case {
        const char* name;
        std::string text;
        const char* log;
    };
    // The last case is valid base64 and not compressed, so it gets as far as picture decoding;
    // there only the name passed in, "test", is looked for in the log.
    const Case cases[] = {
        {"not base64", "@@@@", "not base64"},
        {"truncated gzip", hop::encodeBase64(truncatedGzip), "does not inflate"},
        {"bomb", hop::encodeBase64(bomb), "does not inflate"},
        {"not a picture", hop::encodeBase64("hello world, no picture"), "test"},
    };
    for (const Case& c : cases) {
        hop::test::LogCapture logs;
        EXPECT_EQ(hop::decodeEmbeddedTexture(c.text, "test"), nullptr) << c.name;
        EXPECT_TRUE(logs.contains(c.log)) << c.name;
    }
}

TEST(EmbeddedTextureTest, ParticleListCarriesItsTextureInside) {
    hop::ValueMap v;
    v["maxParticles"] = hop::Value(10);
    v["particleLifespan"] = hop::Value(1.0);
    // The named file does not exist, so the picture can come only from the embedded data. A
    // failure there would show as the "drawing dots" message checked below.
    v["textureFileName"] = hop::Value("not_there.png");
    v["textureImageData"] = hop::Value(hop::encodeBase64(deflateBytes(pngBytes(8, 8), 31)));
    hop::test::LogCapture logs;
    hop::ParticleSystem* system = hop::ParticleSystem::createWithValues(v, "");
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(logs.contains("drawing dots"));
    hop::AutoreleasePool::getInstance().drain();
}

}  // namespace
