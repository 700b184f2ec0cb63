// Pictures carried inside data files: base64 text of a PNG or JPG, optionally gzip- or zlib-compressed.
#pragma once

#include <string>

namespace hop {

class Texture2D;

/// Largest picture, in bytes once inflated, that an embedded text may give (a bound against bombs).
constexpr size_t kMaxEmbeddedImageBytes = 16u << 20;

/// A premultiplied texture from base64 text of PNG or JPG bytes, compressed with gzip or zlib or
/// not at all (told by the first bytes). Null, with one log line naming `context`, when the text is
/// not base64, does not inflate within the bound, or is not a picture.
Texture2D* decodeEmbeddedTexture(const std::string& base64Text, const std::string& context);

}  // namespace hop
