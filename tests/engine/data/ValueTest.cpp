// Conversions of the variant value as the game reads stored text and catalogue entries.
#include "engine/data/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hop {
namespace {

TEST(ValueTest, StringToNumberReadsLeadingDigits) {
    // The int and double results are listed apart because the two readings stop at different
    // places: for "1e3" the int reading ends at the "e" and gives 1, while the double reading
    // takes the exponent and gives 1000.
    struct Case { const char* text; int asInt; double asDouble; };
    // Text without a leading number gives 0 and is no error. Digits past the range of int clamp to
    // its nearest limit. "inf" and "nan" must give 0 although strtod would accept both.
    const Case cases[] = {
        {"250", 250, 250.0},       {"12abc", 12, 12.0},   {"", 0, 0.0},
        {"abc", 0, 0.0},           {"-3", -3, -3.0},      {"  42 ", 42, 42.0},
        {"+7", 7, 7.0},            {"3.7", 3, 3.7},       {"-0.5", 0, -0.5},
        {"100.0000000", 100, 100.0}, {".5", 0, 0.5},      {"1e3", 1, 1000.0},
        {"99999999999", std::numeric_limits<int>::max(), 99999999999.0},
        {"-99999999999", std::numeric_limits<int>::min(), -99999999999.0},
        {"inf", 0, 0.0},           {"nan", 0, 0.0},       {"-", 0, 0.0},
    };
    for (const Case& c : cases) {
        Value v(c.text);
        EXPECT_EQ(v.asInt(), c.asInt) << "[" << c.text << "]";
        EXPECT_DOUBLE_EQ(v.asDouble(), c.asDouble) << "[" << c.text << "]";
        EXPECT_FLOAT_EQ(v.asFloat(), static_cast<float>(c.asDouble)) << "[" << c.text << "]";
    }
}

// Floats and doubles are written with seven decimals, ints with none. That also hides the rounding
// of 0.1f, which is really about 0.1000000015.
TEST(ValueTest, NumbersToTextUseTheStoredForms) {
    EXPECT_EQ(Value(250).asString(), "250");
    EXPECT_EQ(Value(-4).asString(), "-4");
    EXPECT_EQ(Value(100.0f).asString(), "100.0000000");
    EXPECT_EQ(Value(0.1f).asString(), "0.1000000");
    EXPECT_EQ(Value(2.25).asString(), "2.2500000");
    EXPECT_EQ(Value(-1.5).asString(), "-1.5000000");
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_EQ(Value(false).asString(), "false");
    EXPECT_EQ(Value().asString(), "");
    // The stored float text reads back to the same float.
    EXPECT_FLOAT_EQ(Value(Value(37.25f).asString()).asFloat(), 37.25f);
}

TEST(ValueTest, BoolConversions) {
    struct Case { Value value; bool expected; };
    // Text is true if it spells "true" in either case or reads as a number other than zero, so
    // "no" is false and "2.5" is true. 0.25 is true, so a number is not cut to an int first. A
    // container is false even with an element in it.
    const Case cases[] = {
        {Value("true"), true},  {Value("TRUE"), true},  {Value("false"), false}, {Value(""), false},
        {Value("0"), false},    {Value("1"), true},     {Value("2.5"), true},    {Value("no"), false},
        {Value(0), false},      {Value(-1), true},      {Value(0.0f), false},    {Value(0.25), true},
        {Value(), false},       {Value(ValueVector{Value(1)}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.asBool(), c.expected) << "[" << c.value.asString() << "] "
                                                << Value::getTypeName(c.value.getType());
    }
    EXPECT_EQ(Value(true).asInt(), 1);
    EXPECT_EQ(Value(false).asFloat(), 0.0f);
}

// Truncation goes towards zero, so -3.9 gives -3 and not -4.
TEST(ValueTest, FloatToIntTruncatesAndClamps) {
    EXPECT_EQ(Value(3.9f).asInt(), 3);
    EXPECT_EQ(Value(-3.9).asInt(), -3);
    // Casting a floating value outside the range of int is undefined in C++, so the limits have to
    // be applied before the cast.
    EXPECT_EQ(Value(1e20).asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(Value(-1e20f).asInt(), std::numeric_limits<int>::min());
    // NaN compares false with both limits, so clamping alone would let it through to the cast.
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
}

TEST(ValueTest, WideIntegersFitIntOrBecomeDouble) {
    EXPECT_EQ(Value(size_t(7)), Value(7));
    EXPECT_EQ(Value(-5L), Value(-5));
    EXPECT_EQ(Value(2147483647LL), Value(2147483647));
    // One past the largest int. A double holds whole numbers exactly up to 2^53, so nothing is
    // lost by the change of type.
    EXPECT_EQ(Value(2147483648ULL), Value(2147483648.0));
    EXPECT_EQ(Value(-2147483649LL), Value(-2147483649.0));
    // A plain cast to a 32-bit int would turn this into -294967296.
    EXPECT_EQ(Value(4000000000u).getType(), Value::Type::Double);
}

TEST(ValueTest, ContainersCopyDeeplyAndCompareByContent) {
    ValueMap inner{{"a", Value(1)}, {"b", Value("x")}};
    Value original(ValueMap{{"list", Value(ValueVector{Value(1), Value(2.5), Value(inner)})}});
    Value copy = original;
    // Writes two levels down in the copy. If the two values shared the inner vector, the original
    // would show four elements as well.
    copy.asValueMap()["list"].asValueVector().push_back(Value(false));
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 3u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 4u);
    EXPECT_NE(original, copy);

    Value moved = std::move(copy);
    EXPECT_TRUE(copy.isNull());  // NOLINT: a moved-from value is defined to be None
    EXPECT_EQ(moved.asValueMap().at("list").asValueVector()[2].asValueMap().at("b").asString(), "x");

    EXPECT_NE(Value(1), Value(1.0f));  // equality does not convert
    EXPECT_EQ(Value("1"), Value(std::string("1")));
}

TEST(ValueTest, AssigningAChildToItsParentIsSafe) {
    Value tree(ValueVector{Value(ValueVector{Value(7)})});
    // The source lives inside the value being replaced. An assignment that freed the old vector
    // before taking the new content would read a destroyed child.
    tree = tree.asValueVector()[0];
    ASSERT_EQ(tree.getType(), Value::Type::Vector);
    EXPECT_EQ(tree.asValueVector()[0].asInt(), 7);
}

TEST(ValueTest, ScalarsReadAsEmptyContainers) {
    const Value number(5);
    // Reading through a const value cannot change its type, so a scalar answers with an empty
    // container. Only the non-const access below turns a None into a map.
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asValueMap().empty());
    Value none;
    none.asValueMap()["k"] = Value(1);  // a None grows into a map when written to
    EXPECT_EQ(none.getType(), Value::Type::Map);
    EXPECT_EQ(none.asValueMap().at("k").asInt(), 1);
    EXPECT_EQ(Value(ValueMap{}).asInt(), 0);
    EXPECT_EQ(Value(ValueVector{}).asString(), "");
}

}  // namespace
}  // namespace hop
