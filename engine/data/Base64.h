// Base64 text to bytes and back (property-list data, map layers).
#pragma once

#include <string>

namespace hop {

/// Encodes bytes as standard base64 with padding and no line breaks.
std::string encodeBase64(const std::string& bytes);

/// Decodes standard base64, ignoring white space; padding is optional. Returns false on any other
/// character or a dangling single character, leaving out unspecified.
bool decodeBase64(const std::string& text, std::string& out);

}  // namespace hop
