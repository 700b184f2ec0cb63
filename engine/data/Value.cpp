// A variant value with the conversions the game reads its data through.
#include "engine/data/Value.h"

#include "engine/core/Log.h"
#include "engine/data/NumberText.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace hop {
namespace {

// Implements a tagged value: m_type says which member holds the content, and every accessor
// switches on it. Reading through a const accessor never fails; a type that does not fit gives
// zero, false, an empty string or a shared empty container. Text is converted by the two
// leading-number parsers, which read as far as the text is a number. Lists and maps sit behind
// owning pointers, so copies are deep, and both assignments first secure the source, then clear,
// then take over the content.
const ValueVector& emptyVector() {
    static const ValueVector empty;
    return empty;
}

const ValueMap& emptyMap() {
    static const ValueMap empty;
    return empty;
}

// Converting a double outside the int range is undefined in C++, so the ends are clamped first and
// NaN becomes 0. In between the fraction is cut off: 3.9 gives 3 and -3.9 gives -3.
int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

size_t skipSpace(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// Only a is lowered, so b must be given in lower case. Both must end together: "truex" does not
// match "true".
bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

// Reads blanks, an optional sign and digits, and ignores the rest: " 12px" gives 12. Text without
// a leading number gives 0.
int parseLeadingInt(const std::string& text) {
    size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate in 64 bits and stop growing once past the int range: the result is clamped.
    int64_t magnitude = 0;
    // One past the largest int, which is the magnitude of the smallest int. It lets "-2147483648"
    // come out exactly.
    const int64_t limit = int64_t(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Growth stops at the limit, so the magnitude stays under about 2.2e10 and cannot overflow
        // 64 bits however many digits follow.
        if (magnitude < limit) magnitude = magnitude * 10 + (text[i] - '0');
    }
    if (magnitude > limit) magnitude = limit;
    int64_t v = negative ? -magnitude : magnitude;
    // Only the positive side still needs clamping: "2147483648" gives 2147483647, while the
    // negated limit already is the smallest int.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// The floating-point counterpart of parseLeadingInt: it accepts trailing text and gives 0 when no
// number leads.
double parseLeadingDouble(const std::string& text) {
    size_t i = skipSpace(text);
    // The number reader is the same in every locale but takes no leading '+'.
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-') ++i;
    // Only a written number counts: "inf", "nan" and words starting with them read as 0.
    size_t first = i < text.size() && text[i] == '-' ? i + 1 : i;
    // In "+-5" the plus was not skipped, so it fails this test and reads as 0, not as -5.
    if (first >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.')) {
        return 0.0;
    }
    double v = 0.0;
    auto result = readNumberText(text.data() + i, text.data() + text.size(), v);
    if (result.ec == std::errc::result_out_of_range) {
        // Keep the sign and magnitude class of what was written: huge -> infinity, tiny -> 0.
        bool negative = i < text.size() && text[i] == '-';
        // Looks for an exponent in the written number; a minus after the e marks it as tiny.
        // "-1e-999" therefore gives -0.0 and "-1e999" gives negative infinity.
        size_t digit = i + (negative ? 1 : 0);
        bool tiny = false;
        for (size_t k = digit; k < text.size(); ++k) {
            char c = text[k];
            if (c == 'e' || c == 'E') {
                tiny = k + 1 < text.size() && text[k + 1] == '-';
                break;
            }
            if (!(c == '.' || (c >= '0' && c <= '9'))) break;
        }
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (result.ec != std::errc()) return 0.0;
    return v;
}

// Handles the non-finite values itself and leaves finite ones to formatFixedText with 7 as its
// precision. The words written here do not read back: parseLeadingDouble turns "nan" and "inf"
// into 0.
std::string formatFixed7(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    return formatFixedText(v, 7);
}

// Construction ----------------------------------------------------------------------------------

Value::Value(int v) : m_type(Type::Int) { m_int = v; }
namespace {

template <typename T>
void setWideInteger(T v, Value& out) {
    // Non-negative values are compared as unsigned and negative ones as signed, so no conversion
    // can wrap and pass by mistake. 3000000000 does not fit an int and becomes a Double.
    if (v >= T(0) ? static_cast<unsigned long long>(v) <= static_cast<unsigned long long>(std::numeric_limits<int>::max())
                  : static_cast<long long>(v) >= std::numeric_limits<int>::min()) {
        out = Value(static_cast<int>(v));
    } else {
        out = Value(static_cast<double>(v));
    }
}

}  // namespace

Value::Value(unsigned int v) { setWideInteger(v, *this); }
Value::Value(long v) { setWideInteger(v, *this); }
Value::Value(unsigned long v) { setWideInteger(v, *this); }
Value::Value(long long v) { setWideInteger(v, *this); }
Value::Value(unsigned long long v) { setWideInteger(v, *this); }
Value::Value(float v) : m_type(Type::Float) { m_float = v; }
Value::Value(double v) : m_type(Type::Double) { m_double = v; }
Value::Value(bool v) : m_type(Type::Bool) { m_bool = v; }
// A null pointer becomes an empty string. Without this overload a string literal would convert to
// bool in preference to std::string.
Value::Value(const char* v) : m_type(Type::String), m_string(v ? v : "") {}
Value::Value(std::string v) : m_type(Type::String), m_string(std::move(v)) {}
Value::Value(ValueVector v) : m_type(Type::Vector), m_vector(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : m_type(Type::Map), m_map(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& other) { copyFrom(other); }
Value::Value(Value&& other) noexcept { moveFrom(other); }
Value::~Value() = default;

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copy first: other may live inside this value's own list or map.
        Value copy(other);
        // Clearing comes before moveFrom, which replaces only the member of the new type and would
        // leave, say, an old list behind a new map.
        clear();
        moveFrom(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // The content is taken out before clearing, because other may be an element of this
        // value's own list, which clear destroys.
        Value taken;
        taken.moveFrom(other);
        clear();
        moveFrom(taken);
    }
    return *this;
}

// Copies only the member the type selects. Containers are duplicated with all nested values, so
// the two share nothing afterwards. A Vector or Map type requires its pointer to be set.
void Value::copyFrom(const Value& other) {
    m_type = other.m_type;
    switch (m_type) {
    case Type::Int: m_int = other.m_int; break;
    case Type::Float: m_float = other.m_float; break;
    case Type::Double: m_double = other.m_double; break;
    case Type::Bool: m_bool = other.m_bool; break;
    case Type::String: m_string = other.m_string; break;
    case Type::Vector: m_vector = std::make_unique<ValueVector>(*other.m_vector); break;
    case Type::Map: m_map = std::make_unique<ValueMap>(*other.m_map); break;
    case Type::None: break;
    }
}

// Expects a new or cleared target. Containers change owner without copying their elements.
void Value::moveFrom(Value& other) noexcept {
    m_type = other.m_type;
    m_double = 0.0;
    switch (m_type) {
    case Type::Int: m_int = other.m_int; break;
    case Type::Float: m_float = other.m_float; break;
    case Type::Double: m_double = other.m_double; break;
    case Type::Bool: m_bool = other.m_bool; break;
    case Type::String: m_string = std::move(other.m_string); break;
    case Type::Vector: m_vector = std::move(other.m_vector); break;
    case Type::Map: m_map = std::move(other.m_map); break;
    case Type::None: break;
    }
    // Leaves the source as None. Otherwise it would still claim to be a Vector or Map while its
    // pointer is null, and the next access would dereference that.
    other.clear();
}

void Value::clear() {
    m_type = Type::None;
    m_int = 0;
    m_string.clear();
    // clear alone keeps the capacity, so this asks the string to give its memory back.
    m_string.shrink_to_fit();
    m_vector.reset();
    m_map.reset();
}

const char* Value::getTypeName(Type type) {
    switch (type) {
    case Type::None: return "none";
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::Double: return "double";
    case Type::Bool: return "bool";
    case Type::String: return "string";
    case Type::Vector: return "vector";
    case Type::Map: return "map";
    }
    // Reached only for a number cast to Type that matches none of its names.
    return "none";
}

// Conversions -----------------------------------------------------------------------------------

int Value::asInt() const {
    switch (m_type) {
    case Type::Int: return m_int;
    case Type::Float: return clampToInt(m_float);
    case Type::Double: return clampToInt(m_double);
    case Type::Bool: return m_bool ? 1 : 0;
    case Type::String: return parseLeadingInt(m_string);
    default: return 0;
    }
}

double Value::asDouble() const {
    switch (m_type) {
    case Type::Int: return m_int;
    case Type::Float: return m_float;
    case Type::Double: return m_double;
    case Type::Bool: return m_bool ? 1.0 : 0.0;
    case Type::String: return parseLeadingDouble(m_string);
    default: return 0.0;
    }
}

float Value::asFloat() const {
    if (m_type == Type::Float) return m_float;
    return static_cast<float>(asDouble());
}

// Text is true when it says "true" in any case or starts with a non-zero number: "TRUE" and "0.5"
// are true, "yes" and "0" are false.
bool Value::asBool() const {
    switch (m_type) {
    case Type::Int: return m_int != 0;
    case Type::Float: return m_float != 0.0f;
    case Type::Double: return m_double != 0.0;
    case Type::Bool: return m_bool;
    case Type::String:
        if (equalsIgnoringCase(m_string, "true")) return true;
        return parseLeadingDouble(m_string) != 0.0;
    default: return false;
    }
}

std::string Value::asString() const {
    switch (m_type) {
    case Type::Int: return std::to_string(m_int);
    case Type::Float: return formatFixed7(m_float);
    case Type::Double: return formatFixed7(m_double);
    case Type::Bool: return m_bool ? "true" : "false";
    case Type::String: return m_string;
    // None, lists and maps have no text form and give an empty string.
    default: return std::string();
    }
}

// The reference points into this value or to a shared constant, so no temporary is involved, but
// changing this value's type invalidates the former.
const ValueVector& Value::asValueVector() const {
    return m_type == Type::Vector ? *m_vector : emptyVector();
}

ValueVector& Value::asValueVector() {
    // The writable accessor turns a None value into an empty list in place, so a caller can fill
    // it directly. If execution goes on past the assertion for another type, that content is
    // replaced.
    if (m_type != Type::Vector) {
        HOP_ASSERT(m_type == Type::None, "Value: a non-list value used as a list");
        *this = Value(ValueVector());
    }
    return *m_vector;
}

const ValueMap& Value::asValueMap() const {
    return m_type == Type::Map ? *m_map : emptyMap();
}

ValueMap& Value::asValueMap() {
    // Works as the list accessor does: None becomes an empty map that the caller can fill through
    // the returned reference.
    if (m_type != Type::Map) {
        HOP_ASSERT(m_type == Type::None, "Value: a non-map value used as a map");
        *this = Value(ValueMap());
    }
    return *m_map;
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place: Int 1 and Double 1.0 differ. Lists and maps compare their
    // elements through this same operator, so the rule holds at every level, and a NaN inside
    // makes two copies unequal.
    if (m_type != other.m_type) return false;
    switch (m_type) {
    case Type::None: return true;
    case Type::Int: return m_int == other.m_int;
    case Type::Float: return m_float == other.m_float;
    case Type::Double: return m_double == other.m_double;
    case Type::Bool: return m_bool == other.m_bool;
    case Type::String: return m_string == other.m_string;
    case Type::Vector: return *m_vector == *other.m_vector;
    case Type::Map: return *m_map == *other.m_map;
    }
    return false;
}

}  // namespace hop
