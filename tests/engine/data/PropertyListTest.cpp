// Property lists: every element type round trip, deterministic output, broken input.
#include "engine/data/PropertyList.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>

namespace hop {
namespace {

// Checks the property list reader and writer through strings and files. everyType() builds one map
// with many kinds of value, which the round trip and the file test both use; the other tests use
// hand-written XML or small values. Failures show up in two places, a null Value or false as the
// result and a line in the log, so the error tests create a LogCapture before the failing call and
// look at both.
Value everyType() {
    // This map ends up under frames / cell.png, which puts maps three deep in the written output.
    ValueMap frame{{"frame", Value("{{0,0},{64,32}}")}, {"rotated", Value(true)}};
    return Value(ValueMap{
        {"name", Value("stone1")},
        {"empty", Value("")},
        {"spaces", Value("  padded text  ")},
        {"markup", Value("a < b & \"c\" > 'd' ]]> &amp;")},
        {"key with\r\x01 controls", Value("line\nfeed\ttab")},
        {"chinese", Value("\xe4\xb8\xad\xe6\x96\x87")},
        {"count", Value(250)},
        {"negative", Value(-17)},
        {"ratio", Value(0.1)},
        {"float", Value(2.5f)},
        {"tiny", Value(1e-300)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"bytes", Value(std::string("\x00\x01\xff\r\n", 5))},
        {"list", Value(ValueVector{Value(1), Value("two"), Value(ValueVector{}), Value(ValueMap{})})},
        {"frames", Value(ValueMap{{"cell.png", Value(frame)}})},
    });
}

TEST(PropertyListTest, EveryTypeSurvivesARoundTrip) {
    const Value original = everyType();
    // The strings are chosen to be hard for XML: markup characters, "]]>", control characters in a
    // key and outer blanks. The bytes entry is built with its length, 5, because its first byte is
    // zero and would otherwise end the literal.
    const Value back = readPropertyListString(writePropertyListString(original));
    // A fatal check, since the rest of the test makes sense only for a map.
    ASSERT_EQ(back.getType(), Value::Type::Map);
    const ValueMap& map = back.asValueMap();
    // Equal sizes, together with finding each original key below, rule out both lost and added
    // entries.
    EXPECT_EQ(map.size(), original.asValueMap().size());
    for (const auto& [key, value] : original.asValueMap()) {
        // Must stop the test on a missing key, because at() would throw on the next step.
        ASSERT_TRUE(map.count(key)) << key;
        const Value& read = map.at(key);
        if (value.getType() == Value::Type::Float) {
            // Reals read back as doubles holding the same number.
            EXPECT_EQ(read.getType(), Value::Type::Double) << key;
            EXPECT_EQ(read.asFloat(), value.asFloat()) << key;
        } else {
            // Lists and maps are compared whole through Value's ==. That works without the float
            // exception because the nested entries hold no floats.
            EXPECT_EQ(read, value) << key;
        }
    }
}

TEST(PropertyListTest, OutputIsDeterministicWithSortedKeys) {
    Value value(ValueMap{{"zeta", Value(1)}, {"alpha", Value(ValueVector{Value(true), Value(0.5), Value(ValueVector{})})},
                         {"Mid", Value("x")}});
    // Keys sort by character code, so "Mid" comes before "alpha": 'M' is 77 and 'a' is 97. Empty
    // arrays take the short form <array/>, and each level inside the root dict adds one tab.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>Mid</key>\n"
        "\t<string>x</string>\n"
        "\t<key>alpha</key>\n"
        "\t<array>\n"
        "\t\t<true/>\n"
        "\t\t<real>0.5</real>\n"
        "\t\t<array/>\n"
        "\t</array>\n"
        "\t<key>zeta</key>\n"
        "\t<integer>1</integer>\n"
        "</dict>\n"
        "</plist>\n";
    EXPECT_EQ(writePropertyListString(value), expected);
    // Insertion order of the map does not change the bytes.
    ValueMap reordered;
    reordered["Mid"] = Value("x");
    reordered["zeta"] = Value(1);
    reordered["alpha"] = Value(ValueVector{Value(true), Value(0.5), Value(ValueVector{})});
    EXPECT_EQ(writePropertyListString(Value(reordered)), expected);
}

TEST(PropertyListTest, ReadsWhatOtherWritersProduce) {
    // Apple-style layout: self-closing booleans, wrapped base64, comments, CDATA, a date,
    // and integers too large for an int.
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <!-- a comment between entries -->
    <key>flag</key><true/>
    <key>off</key><false/>
    <key>blob</key>
    <data>
    aGVs
    bG8=
    </data>
    <key>code</key><string><![CDATA[if (a < b) {}]]></string>
    <key>when</key><date>2024-01-02T03:04:05Z</date>
    <key>big</key><integer> 5000000000 </integer>
    <key>plus</key><integer>+12</integer>
    <key>huge</key><integer>-99999999999999999999</integer>
    <key>tinyReal</key><real>1e-400</real>
    <key>exp</key><real>1.5e3</real>
    <key>forever</key><real>+infinity</real>
    <key>blank</key><string>   </string>
    <key>dup</key><integer>1</integer>
    <key>dup</key><integer>2</integer>
</dict>
</plist>)";
    Value v = readPropertyListString(xml);
    const ValueMap& m = v.asValueMap();
    // The text has 14 keys, but dup appears twice and takes one entry.
    ASSERT_EQ(m.size(), 13u);
    // Twenty nines do not fit a 64-bit integer, so the value becomes a double, and the nearest
    // double is exactly -1e20.
    EXPECT_EQ(m.at("huge"), Value(-1e20));
    // The number table lists this text as out of range for a double. In a property list it must
    // come out as zero and not fail the whole read.
    EXPECT_EQ(m.at("tinyReal"), Value(0.0));
    EXPECT_EQ(m.at("flag"), Value(true));
    EXPECT_EQ(m.at("off"), Value(false));
    // The base64 is split by a line break and indentation, which the reader has to skip: "aGVs"
    // gives "hel" and "bG8=" gives "lo".
    EXPECT_EQ(m.at("blob").asString(), "hello");
    EXPECT_EQ(m.at("code").asString(), "if (a < b) {}");
    // A date is kept as its text and not converted.
    EXPECT_EQ(m.at("when").asString(), "2024-01-02T03:04:05Z");
    // Above the int maximum of 2147483647, so it is held as a double. The blanks around the digits
    // are ignored.
    EXPECT_EQ(m.at("big"), Value(5000000000.0));
    // A leading plus is accepted here, although readNumberText on its own rejects one.
    EXPECT_EQ(m.at("plus"), Value(12));
    EXPECT_EQ(m.at("exp"), Value(1500.0));
    EXPECT_EQ(m.at("forever").asDouble(), std::numeric_limits<double>::infinity());
    // Blanks are content inside a string element, even when there is nothing else, unlike those
    // around an integer.
    EXPECT_EQ(m.at("blank").asString(), "   ");
    // For a repeated key the last value wins.
    EXPECT_EQ(m.at("dup"), Value(2));

    // A bare root element without the plist wrapper, and a root that is an array.
    EXPECT_EQ(readPropertyListString("<array><integer>3</integer></array>"), Value(ValueVector{Value(3)}));
}

TEST(PropertyListTest, BrokenInputGivesNoneAndOneLogLine) {
    struct Case { const char* xml; const char* reason; };
    // The cases go from text that is not complete XML, through dicts and roots of the wrong shape,
    // to leaf texts that do not parse. Number texts must be used up whole: "12abc" and "1.5" both
    // start with a valid integer and are still refused. Each reason is only a part of the expected
    // log line.
    const Case cases[] = {
        {"", "No document element"},
        {"<plist><dict><key>a</key>", "end"},
        {"not xml at all", "No document element"},
        {"<plist version=\"1.0\"></plist>", "no plist value"},
        {"<plist><dict><key>a</key></dict></plist>", "key [a] has no value"},
        {"<plist><dict><string>x</string></dict></plist>", "<string> in a dict"},
        {"<plist><integer>12abc</integer></plist>", "integer [12abc] is not a number"},
        {"<plist><integer></integer></plist>", "is not a number"},
        {"<plist><integer>1.5</integer></plist>", "integer [1.5] is not a number"},
        {"<plist><integer>inf</integer></plist>", "integer [inf] is not a number"},
        {"<plist><real>1.2.3</real></plist>", "real [1.2.3] is not a number"},
        {"<plist><data>@@@@</data></plist>", "data is not base64"},
        {"<plist><array><blob/></array></plist>", "unknown element <blob>"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count of one line below belongs to this input
        // alone.
        test::LogCapture capture;
        Value v = readPropertyListString(c.xml);
        EXPECT_TRUE(v.isNull()) << c.xml;
        ASSERT_EQ(capture.lines().size(), 1u) << c.xml << "\n" << capture.joined();
        // Text read from memory has no path, so the log names it <string> where a file read would
        // show its path.
        EXPECT_TRUE(capture.contains("PropertyList: cannot read [<string>]")) << capture.joined();
        EXPECT_TRUE(capture.contains(c.reason)) << c.xml << ": " << capture.joined();
    }
}

TEST(PropertyListTest, DeepNestingIsRefusedNotOverflowed) {
    std::string xml = "<plist>";
    // Deep enough that a parser recursing once per element could run out of stack. The test asks
    // only for a null result here, not for a particular message.
    for (int i = 0; i < 100000; ++i) xml += "<array>";
    xml += "</plist>";  // unclosed too: the XML error is reported first
    test::LogCapture capture;
    EXPECT_TRUE(readPropertyListString(xml).isNull());

    // This one is well formed, so XML parsing has nothing to complain about and the limit of 512
    // levels is what refuses it. The number of opening and closing tags must stay equal for that.
    std::string closed = "<plist>";
    for (int i = 0; i < 2000; ++i) closed += "<array>";
    for (int i = 0; i < 2000; ++i) closed += "</array>";
    closed += "</plist>";
    EXPECT_TRUE(readPropertyListString(closed).isNull());
    EXPECT_TRUE(capture.contains("nested deeper than 512 levels")) << capture.joined();
}

TEST(PropertyListTest, FilesAreWrittenWholeAndNamedInErrors) {
    test::ScratchFolder temp;
    const std::string& dir = temp.path();
    const std::string path = dir + "/steps";
    // The path has no extension, so neither writing nor reading may depend on one. Later checks
    // need the file, hence the fatal check.
    ASSERT_TRUE(writePropertyListFile(everyType(), path));
    // After a successful write no temporary neighbour may be left beside the file.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(readPropertyListFile(path).asValueMap().at("count"), Value(250));

    // Created after the successful write and read, so the lines it holds come from the failing
    // calls below.
    test::LogCapture capture;
    EXPECT_TRUE(readPropertyListFile(dir + "/missing.plist").isNull());
    EXPECT_TRUE(capture.contains("PropertyList: cannot read [" + dir + "/missing.plist]")) << capture.joined();
    // The parent folders do not exist. The writer must neither create them nor throw, but return
    // false and log the full path.
    EXPECT_FALSE(writePropertyListFile(Value(1), dir + "/no/such/dir/x.plist"));
    EXPECT_TRUE(capture.contains("PropertyList: cannot write [" + dir + "/no/such/dir/x.plist]")) << capture.joined();
}

}  // namespace
}  // namespace hop
