// A variant value (none, int, float, double, bool, string, list, string-keyed map) with the
// conversions the game reads its data through.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hop {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

/// One variant value. Conversions between the scalar types never fail:
/// - to int: a float or double is truncated toward zero (clamped to the int range, NaN gives 0);
///   a bool gives 1 or 0; a string gives its leading decimal integer after optional white space
///   and sign ("12abc" -> 12, "-3" -> -3, "3.7" -> 3, "" or "abc" -> 0, clamped to the int range);
/// - to float or double: a string gives its leading decimal number ("2.5kg" -> 2.5, "" -> 0),
///   read the same way in every locale; a bool gives 1 or 0;
/// - to bool: a number is true when not zero; a string is true when it is "true" (any case) or
///   starts with a non-zero number ("1", "2.5"), false otherwise ("false", "0", "", "no");
/// - to string: an int as plain decimal ("250"), a float or double in fixed notation with seven
///   digits after the point ("100.0000000"), a bool as "true" or "false";
/// - a none, list or map converts to 0, false or "" as a scalar, and a scalar to an empty list or
///   map.
class Value {
public:
    enum class Type { None, Int, Float, Double, Bool, String, Vector, Map };

    // Construction
    Value() = default;
    Value(int v);
    /// Wider and unsigned integers: Int when the number fits an int, else Double.
    Value(unsigned int v);
    Value(long v);
    Value(unsigned long v);
    Value(long long v);
    Value(unsigned long long v);
    Value(float v);
    Value(double v);
    Value(bool v);
    Value(const char* v);
    Value(std::string v);
    Value(ValueVector v);
    Value(ValueMap v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    // Inspection
    /// The stored type.
    Type getType() const { return m_type; }
    /// True when the value holds nothing (the result of a failed read, for example).
    bool isNull() const { return m_type == Type::None; }
    /// True for Int, Float, Double.
    bool isNumber() const { return m_type == Type::Int || m_type == Type::Float || m_type == Type::Double; }
    /// A short name of the type ("none", "int", "float", "double", "bool", "string", "vector", "map").
    static const char* getTypeName(Type type);

    // Conversions (see the class comment)
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    /// The list held; an empty list when the value is not a list.
    const ValueVector& asValueVector() const;
    /// The list held for changing it; a none becomes an empty list first, any other non-list value
    /// is reported as a programming error and replaced by an empty list.
    ValueVector& asValueVector();
    /// The map held; an empty map when the value is not a map.
    const ValueMap& asValueMap() const;
    /// The map held for changing it; same rules as the list version.
    ValueMap& asValueMap();

    /// Deep equality: same type and same contents (no conversion: Int 1 != Float 1).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    /// Empties the value back to None.
    void clear();

private:
    void copyFrom(const Value& other);
    void moveFrom(Value& other) noexcept;

    Type m_type = Type::None;
    union {
        int m_int = 0;
        float m_float;
        double m_double;
        bool m_bool;
    };
    std::string m_string;
    // Lists and maps are held by pointer: Value is incomplete inside its own definition.
    std::unique_ptr<ValueVector> m_vector;
    std::unique_ptr<ValueMap> m_map;
};

/// Reads the leading decimal integer of a text as Value::asInt does ("12abc" -> 12, "" -> 0).
int parseLeadingInt(const std::string& text);
/// Reads the leading decimal number of a text as Value::asDouble does ("2.5kg" -> 2.5, "" -> 0).
double parseLeadingDouble(const std::string& text);
/// Formats a number as Value::asString does for floats: fixed notation, seven decimals.
std::string formatFixed7(double v);

}  // namespace hop
