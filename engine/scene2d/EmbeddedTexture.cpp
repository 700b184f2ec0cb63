// Pictures carried inside data files: base64 text of a PNG or JPG, optionally gzip- or zlib-compressed.
#include "engine/scene2d/EmbeddedTexture.h"

#include "engine/core/Log.h"
#include "engine/data/Base64.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

#include <zlib.h>  // compressed embedded pictures

namespace hop {

namespace {

// Inflates gzip or zlib bytes, never past the bound; false when broken or too big.
bool inflateBounded(const std::string& in, bool gzip, std::string& out) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper; plain 15 expects a zlib one
    // and accepts the largest window.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    out.clear();
    char chunk[64 * 1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // Only the part of the chunk that inflate filled is appended. The size is tested right
        // after, so the output can pass the bound by at most one chunk before the loop gives up.
        out.append(chunk, sizeof(chunk) - stream.avail_out);
        if (out.size() > kMaxEmbeddedImageBytes) {
            rc = Z_MEM_ERROR;
            break;
        }
        // Input used up with room left in the chunk means the stream stopped before its end
        // marker. A full chunk proves nothing yet, as more output may be pending, so the loop goes
        // round again.
        if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) rc = Z_DATA_ERROR;  // truncated
    }
    // Every exit from the loop comes through here, so zlib's state is freed on failure too.
    inflateEnd(&stream);
    return rc == Z_STREAM_END;
}

}  // namespace

Texture2D* decodeEmbeddedTexture(const std::string& base64Text, const std::string& context) {
    std::string bytes;
    if (!decodeBase64(base64Text, bytes) || bytes.empty()) {
        logWarning("EmbeddedTexture: [%s] picture data is not base64", context.c_str());
        return nullptr;
    }
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0u;
    const bool gzip = b0 == 0x1f && b1 == 0x8b;
    // A zlib header read as a big-endian 16-bit number is a multiple of 31: 0x78 0x9c is 30876, or
    // 31 times 996. PNG starts with 0x89 and JPG with 0xff, so neither is mistaken for compressed
    // data.
    const bool zlib = b0 == 0x78 && ((b0 << 8) | b1) % 31 == 0;
    if (gzip || zlib) {
        std::string inflated;
        if (!inflateBounded(bytes, gzip, inflated)) {
            logWarning("EmbeddedTexture: [%s] picture data does not inflate (broken or over %zu bytes)", context.c_str(),
                kMaxEmbeddedImageBytes);
            return nullptr;
        }
        bytes.swap(inflated);
    }
    Image image;
    if (!image.initWithEncodedData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), context)) {
        return nullptr;
    }
    return Texture2D::createWithImage(image);
}

}  // namespace hop
