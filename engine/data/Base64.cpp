// Base64 text to bytes and back (property-list data, map layers).
#include "engine/data/Base64.h"

#include <cstdint>

namespace hop {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Valid results fill 0 to 63, which leaves -1 free to mark a character outside the alphabet.
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string encodeBase64(const std::string& bytes) {
    std::string out;
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 is unsigned and would wrap round for inputs
    // shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The uint8_t casts come before widening: where char is signed, a byte of 0x80 or more
        // would otherwise spread ones over its neighbours' bits.
        uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing ones count as zero bits. "M" (0x4D) gives the
        // sextets 19 and 16, so "TQ==".
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool decodeBase64(const std::string& text, std::string& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    int pending = 0;  // characters of the current group of four
    bool padded = false;
    for (unsigned char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        int v = sextet(c);
        if (v < 0 || padded) return false;  // a character after padding is not base64 either
        // Old bits fall off the top harmlessly: at most 12 of the low bits are still unread here.
        accumulator = (accumulator << 6) | uint32_t(v);
        bits += 6;
        pending = (pending + 1) % 4;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((accumulator >> bits) & 0xFF);
        }
    }
    // A lone last character holds 6 bits, too few for a byte; two or three give one or two bytes,
    // and their spare low bits are dropped.
    return pending != 1;
}

}  // namespace hop
