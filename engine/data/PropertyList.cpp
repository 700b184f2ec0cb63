// XML property lists (dict, array, string, integer, real, true, false, data) to Values and back.
#include "engine/data/PropertyList.h"

#include "engine/core/Log.h"
#include "engine/data/Base64.h"
#include "engine/data/FileIo.h"
#include "engine/data/TextParse.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace hop {
namespace {

// Deeper nesting is refused: the reader recurses once per level.
constexpr int kMaxDepth = 512;

// The text of an element: its character data and CDATA sections joined (comments are skipped).
std::string elementText(const pugi::xml_node& node) {
    // Joins only the direct text children: "ab" followed by a CDATA section holding "c" gives
    // "abc", while text inside a nested element is left out. An element without text gives an
    // empty string.
    std::string text;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

// Tries 64 bits first, then narrows, so the size of the number decides whether the Value holds an
// int or a double. On failure out is left as it was.
bool parseInteger(const std::string& text, Value& out) {
    long long v = 0;
    if (!parseWholeNumber(text, v)) {
        // Too long for 64 bits still names a number: keep it as a double.
        double d = 0;
        // The character check keeps the double fallback for plain digit runs:
        // "99999999999999999999" overflows long long and becomes 1e20, while "12.5" and "1e5" are
        // refused here because '.' and 'e' are not in the set.
        if (text.find_first_not_of("+-0123456789") != std::string::npos || !parseWholeNumber(text, d)) return false;
        out = Value(d);
        return true;
    }
    // 2147483647 stays an int and 2147483648 becomes a double. Such a value is later written as a
    // real, so 3000000000 goes out as 3e+09. Beyond 2^53 the conversion rounds: 9007199254740993
    // becomes 9007199254740992.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        out = Value(static_cast<double>(v));
    } else {
        out = Value(static_cast<int>(v));
    }
    return true;
}

bool parseReal(const std::string& text, Value& out) {
    double v = 0;
    if (!parseWholeNumber(text, v)) {
        // Out of range still names a number: keep the closest one a double can hold.
        const char* begin = text.c_str() + (!text.empty() && text[0] == '+' ? 1 : 0);
        // The second parse tells a number that is merely out of range from malformed text, since
        // both fail above. The end pointer must reach the end of the text, so "1e999" passes and
        // "1e999x" is refused. A leading '+' was stepped over because from_chars does not accept
        // one.
        auto result = std::from_chars(begin, text.c_str() + text.size(), v);
        if (result.ec != std::errc::result_out_of_range || result.ptr != text.c_str() + text.size()) return false;
        bool negative = *begin == '-';
        bool tiny = text.find("e-") != std::string::npos || text.find("E-") != std::string::npos;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative) v = -v;
    }
    out = Value(v);
    return true;
}

// Chooses the conversion by element name and calls itself for the values in a dict or array. The
// first failure anywhere sets reason and unwinds every level, and out is assigned only on success,
// so a half-read container never reaches the caller.
bool readElement(const pugi::xml_node& node, int depth, Value& out, std::string& reason) {
    // The outermost value has depth 0, so a value at depth 512 is still read and one inside it is
    // refused.
    if (depth > kMaxDepth) {
        reason = "nested deeper than 512 levels";
        return false;
    }
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) {
        ValueMap map;
        pugi::xml_node child = node.first_child();
        while (child) {
            // Text between the entries is skipped, including the lone blank in "<dict> </dict>"
            // that the parse flags keep; that dict reads as an empty map.
            if (child.type() != pugi::node_element) {
                child = child.next_sibling();
                continue;
            }
            if (std::strcmp(child.name(), "key") != 0) {
                reason = std::string("<") + child.name() + "> in a dict where a <key> belongs";
                return false;
            }
            std::string key = elementText(child);
            // The next element after the key is its value, whatever its name. Two keys in a row
            // therefore fail in the nested call, which meets the second <key> as an unknown
            // element.
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
            if (!valueNode) {
                reason = "key [" + key + "] has no value";
                return false;
            }
            Value v;
            if (!readElement(valueNode, depth + 1, v, reason)) return false;
            map[key] = std::move(v);  // a repeated key: the last one wins
            // Resumes after the value, not after the key; otherwise the value element would be
            // taken for the next key and refused.
            child = valueNode.next_sibling();
        }
        out = Value(std::move(map));
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        ValueVector list;
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            Value v;
            if (!readElement(child, depth + 1, v, reason)) return false;
            list.push_back(std::move(v));
        }
        out = Value(std::move(list));
        return true;
    }
    // String content keeps its surrounding blanks, unlike the numbers below, which are trimmed. A
    // date is kept as plain text, so writeElement later puts it out as a <string>.
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
        out = Value(elementText(node));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        std::string text = trimmed(elementText(node).c_str());
        if (!parseInteger(text, out)) {
            // At most 40 bytes of the bad text are quoted, which keeps the log line short when the
            // content is huge.
            reason = "integer [" + text.substr(0, 40) + "] is not a number";
            return false;
        }
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        std::string text = trimmed(elementText(node).c_str());
        if (!parseReal(text, out)) {
            reason = "real [" + text.substr(0, 40) + "] is not a number";
            return false;
        }
        return true;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out = Value(name[0] == 't');
        return true;
    }
    if (std::strcmp(name, "data") == 0) {
        std::string bytes;
        // Decoded bytes land in the same string type as <string> content, so the original element
        // kind is lost. On writing, isXmlText decides anew: <data>SGVsbG8=</data> reads as "Hello"
        // and goes out as <string>Hello</string>.
        if (!decodeBase64(elementText(node), bytes)) {
            reason = "data is not base64";
            return false;
        }
        out = Value(std::move(bytes));
        return true;
    }
    // Names are compared exactly, so <Dict> ends up here too.
    reason = std::string("unknown element <") + name + ">";
    return false;
}

// Writing ---------------------------------------------------------------------------------------

// True when the bytes are UTF-8 that XML 1.0 can carry as text and that read back unchanged
// (a carriage return would be folded into a line feed by the reader).
bool isXmlText(const std::string& s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n') return false;
            ++i;
            continue;
        }
        // The lead byte gives the sequence length and its top bits; each continuation byte adds
        // six more. For E2 82 AC: 0x2, then 0x82, then 0x20AC.
        int length = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) { length = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { length = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { length = 4; cp = c & 0x07; }
        else return false;
        // Must come before the loop below, which reads up to length bytes; a sequence cut off at
        // the end of the string is refused here.
        if (i + length > n) return false;
        for (int k = 1; k < length; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Indexed by sequence length, the smallest code point that needs that many bytes. C0 80
        // decodes to 0, below 0x80, and is refused.
        static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[length] || cp > 0x10FFFF) return false;          // overlong or too big
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
        i += length;
    }
    return true;
}

// A template so that a float is printed with its own shortest digits: 0.1f gives "0.1", whereas
// widened to double first it would give "0.10000000149011612". The shortest form of either type
// fits well inside the 64 bytes.
template <typename T>
std::string formatReal(T v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-infinity" : "+infinity";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), v);
    return std::string(buffer, result.ptr);
}

// XML text with &, <, > escaped; a carriage return becomes a reference so it is not folded into a
// line feed on reading, and other control characters likewise (keys cannot move to <data>).
void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
            // The cast matters: where char is signed, the bytes of multi-byte UTF-8 characters are
            // negative and would all count as control characters. For <string> content this branch
            // is not reached, as isXmlText has already turned such text away; it serves the keys.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
            } else {
                out += c;
            }
        }
    }
}

// Appends one complete element, indented by depth tabs and ended by a line feed, so containers can
// simply write their children one after another and then indent their own closing tag.
void writeElement(const Value& value, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth), '\t');
    switch (value.getType()) {
    case Value::Type::Map: {
        const ValueMap& map = value.asValueMap();
        if (map.empty()) {
            out += "<dict/>\n";
            break;
        }
        // Sorting pointers avoids copying the values and makes the output independent of the map's
        // iteration order, so equal maps give equal text. The order is by bytes: "B" comes before
        // "a".
        std::vector<const ValueMap::value_type*> entries;
        entries.reserve(map.size());
        for (const auto& entry : map) entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        out += "<dict>\n";
        for (const auto* entry : entries) {
            out.append(static_cast<size_t>(depth + 1), '\t');
            out += "<key>";
            appendEscaped(out, entry->first);
            out += "</key>\n";
            writeElement(entry->second, depth + 1, out);
        }
        out.append(static_cast<size_t>(depth), '\t');
        out += "</dict>\n";
        break;
    }
    case Value::Type::Vector: {
        const ValueVector& list = value.asValueVector();
        if (list.empty()) {
            out += "<array/>\n";
            break;
        }
        out += "<array>\n";
        for (const Value& item : list) writeElement(item, depth + 1, out);
        out.append(static_cast<size_t>(depth), '\t');
        out += "</array>\n";
        break;
    }
    case Value::Type::Int:
        out += "<integer>" + value.asString() + "</integer>\n";
        break;
    // Separate from Double only for the shorter digits; readElement turns every <real> into a
    // double, so the float type does not survive a round trip.
    case Value::Type::Float:
        out += "<real>" + formatReal(value.asFloat()) + "</real>\n";
        break;
    case Value::Type::Double:
        out += "<real>" + formatReal(value.asDouble()) + "</real>\n";
        break;
    case Value::Type::Bool:
        out += value.asBool() ? "<true/>\n" : "<false/>\n";
        break;
    case Value::Type::String: {
        const std::string text = value.asString();
        // "a\rb" fails this test and is stored as base64, which brings the carriage return back
        // unchanged.
        if (isXmlText(text)) {
            out += "<string>";
            appendEscaped(out, text);
            out += "</string>\n";
        } else {
            out += "<data>" + encodeBase64(text) + "</data>\n";
        }
        break;
    }
    // An empty value has no element of its own here; it reads back as an empty string.
    case Value::Type::None:
        out += "<string></string>\n";
        break;
    }
}

}  // namespace

// Each failure logs the source name and returns a default-constructed Value. The result holds its
// own copies of all text, so it outlives the parsed document, which is destroyed on return.
Value readPropertyListBuffer(const char* data, size_t size, const std::string& sourceName) {
    pugi::xml_document doc;
    // Whitespace-only text is kept when it is an element's whole content: <string> </string>.
    pugi::xml_parse_result parsed =
        doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!parsed) {
        logWarning("PropertyList: cannot read [%s]: %s at offset %lld", sourceName.c_str(), parsed.description(),
            static_cast<long long>(parsed.offset));
        return Value();
    }
    pugi::xml_node root = doc.child("plist");
    pugi::xml_node valueNode;
    if (root) {
        // Only the first element under plist is read; later siblings are ignored.
        for (pugi::xml_node child : root.children()) {
            if (child.type() == pugi::node_element) {
                valueNode = child;
                break;
            }
        }
    } else {
        valueNode = doc.document_element();  // a bare <dict> or <array> without the plist wrapper
    }
    if (!valueNode) {
        logWarning("PropertyList: cannot read [%s]: no plist value", sourceName.c_str());
        return Value();
    }
    Value result;
    std::string reason;
    if (!readElement(valueNode, 0, result, reason)) {
        logWarning("PropertyList: cannot read [%s]: %s", sourceName.c_str(), reason.c_str());
        return Value();
    }
    return result;
}

Value readPropertyListString(const std::string& xml) {
    // The last argument is just the name shown in log lines, as there is no path to report.
    return readPropertyListBuffer(xml.data(), xml.size(), "<string>");
}

Value readPropertyListFile(const std::string& path) {
    std::string bytes;
    std::string reason;
    if (!readWholeFile(path, bytes, reason)) {
        logWarning("PropertyList: cannot read [%s]: %s", path.c_str(), reason.c_str());
        return Value();
    }
    return readPropertyListBuffer(bytes.data(), bytes.size(), path);
}

std::string writePropertyListString(const Value& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // The top value starts at depth 0, level with the plist tag, matching the depth at which
    // reading starts.
    writeElement(value, 0, out);
    out += "</plist>\n";
    return out;
}

bool writePropertyListFile(const Value& value, const std::string& path) {
    std::string reason;
    // The whole text is built in memory before the file is touched.
    if (!writeFileAtomically(path, writePropertyListString(value), reason)) {
        logWarning("PropertyList: cannot write [%s]: %s", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

}  // namespace hop
