// The pattern catalogue as plain records, read from and written to property-list values.
#include "tools/patterncheck/Catalogue.h"

#include "tools/patterncheck/TrackGeometry.h"

#include <cmath>

namespace patterncheck {

using hop::Value;
using hop::ValueMap;
using hop::ValueVector;

// Of the six types, 3 and 4 leave the left side open. A number outside the enum would count as
// open too, so readPattern replaces such a number before the record is used.
bool PatternRecord::isClosedLeft() const {
    return patternType == kStartType || patternType == kOrdinaryType || patternType == kClosedLeftType ||
           patternType == kCheckpointType;
}

bool PatternRecord::isClosedRight() const {
    return patternType == kStartType || patternType == kOrdinaryType || patternType == kClosedRightType ||
           patternType == kCheckpointType;
}

bool PatternRecord::collapses() const {
    return patternType != kStartType && patternType != kCheckpointType;
}

bool PatternRecord::placesDecorators() const {
    return fadeInType == 1 && collapses();
}

// The cell part is left out when cellIndex is -1, the mark of a break that concerns the whole
// pattern. For example {3, 5, "scales must be positive"} reads "pattern 3 cell 5: scales must be
// positive".
std::string RuleBreak::describe() const {
    std::string where = "pattern " + std::to_string(patternIndex);
    if (cellIndex >= 0) {
        where += " cell " + std::to_string(cellIndex);
    }
    return where + ": " + message;
}

namespace {

// Typed access to one dictionary for one pattern or cell. A missing or mistyped key adds a break
// carrying the indexes given at construction and yields a fallback, so reading goes on and a
// single run collects the breaks of the whole file. The break list is held by reference and must
// outlive the reader.
class RecordReader {
public:
    RecordReader(std::vector<RuleBreak>& breaks, int patternIndex, int cellIndex)
        : m_breaks(breaks), m_patternIndex(patternIndex), m_cellIndex(cellIndex) {}

    void fail(const std::string& message) { m_breaks.push_back({m_patternIndex, m_cellIndex, message}); }

    // Returns a pointer into the map, valid only while the map stays alive and unchanged. Null
    // means the break has already been recorded, so callers return their fallback without
    // reporting again. Keys that nobody asks for go unnoticed.
    const Value* find(const ValueMap& map, const char* key) {
        auto it = map.find(key);
        if (it == map.end()) {
            fail(std::string("missing key \"") + key + "\"");
            return nullptr;
        }
        return &it->second;
    }

    // The stored type must be Int itself: a number saved as a real is refused, even when it has no
    // fraction.
    int readInt(const ValueMap& map, const char* key, int fallback) {
        const Value* v = find(map, key);
        if (!v) {
            return fallback;
        }
        if (v->getType() != Value::Type::Int) {
            fail(std::string("\"") + key + "\" is a " + Value::getTypeName(v->getType()) + ", not an integer");
            return fallback;
        }
        return v->asInt();
    }

    // NaN and infinity are refused here, so they reach neither the rotation and scale tests in
    // readCell nor the geometry.
    float readFloat(const ValueMap& map, const char* key, float fallback) {
        const Value* v = find(map, key);
        if (!v) {
            return fallback;
        }
        if (!v->isNumber() || !std::isfinite(v->asDouble())) {
            fail(std::string("\"") + key + "\" is not a finite number");
            return fallback;
        }
        return v->asFloat();
    }

    std::string readString(const ValueMap& map, const char* key) {
        const Value* v = find(map, key);
        if (!v) {
            return {};
        }
        if (v->getType() != Value::Type::String) {
            fail(std::string("\"") + key + "\" is not a string");
            return {};
        }
        return v->asString();
    }

private:
    std::vector<RuleBreak>& m_breaks;
    int m_patternIndex;
    int m_cellIndex;
};

// Hands back a cell even when the value is unusable, so readPattern can append one record per list
// element and cellIndex keeps matching the position in the file.
CellRecord readCell(const Value& value, std::vector<RuleBreak>& breaks, int patternIndex, int cellIndex) {
    RecordReader reader(breaks, patternIndex, cellIndex);
    CellRecord cell;
    if (value.getType() != Value::Type::Map) {
        reader.fail("cell is not a dictionary");
        return cell;
    }
    const ValueMap& map = value.asValueMap();
    cell.modelName = reader.readString(map, "ModelName");
    cell.cellType = reader.readInt(map, "CellType", 1);
    // Braced initialisers are evaluated left to right, so breaks for missing keys come out in x,
    // y, z order.
    cell.position = {reader.readFloat(map, "PosX", 0), reader.readFloat(map, "PosY", 0), reader.readFloat(map, "PosZ", 0)};
    cell.rotation = {reader.readFloat(map, "RotX", 0), reader.readFloat(map, "RotY", 0), reader.readFloat(map, "RotZ", 0)};
    // The fallback is 1 and not 0, otherwise a missing scale key would also trip the
    // positive-scale rule below and be reported twice.
    cell.scale = {reader.readFloat(map, "ScaleX", 1), reader.readFloat(map, "ScaleY", 1), reader.readFloat(map, "ScaleZ", 1)};
    // The model is looked up only when a name was read, so a missing or mistyped key gives one
    // break and not two.
    if (map.count("ModelName") && !cell.modelName.empty() && !findCellModel(cell.modelName)) {
        reader.fail("\"ModelName\" names no terrain model: \"" + cell.modelName + "\"");
    }
    // The checker judges boxes of cells turned about y by quarter turns only: a tilted or skewed
    // platform would be no fair floor, and its box would depend on the engine's rotation order.
    float quarterTurns = cell.rotation.y / 90.0f;
    // The comparison is exact: 270 gives 3 and passes, -90 gives -1 and passes, 45 gives 0.5,
    // which rounds to 1, and fails.
    if (cell.rotation.x != 0.0f || cell.rotation.z != 0.0f || quarterTurns != std::round(quarterTurns)) {
        reader.fail("cells may only turn about y by multiples of 90 degrees");
    }
    if (!(cell.scale.x > 0.0f && cell.scale.y > 0.0f && cell.scale.z > 0.0f)) {
        reader.fail("scales must be positive");
    }
    return cell;
}

// Breaks of the pattern itself carry cell index -1, while those of its cells are added by readCell
// with their own index. A value that is no dictionary still yields a default record, which keeps
// later patterns at their file index.
PatternRecord readPattern(const Value& value, std::vector<RuleBreak>& breaks, int patternIndex) {
    RecordReader reader(breaks, patternIndex, -1);
    PatternRecord pattern;
    pattern.name = "pattern " + std::to_string(patternIndex);
    if (value.getType() != Value::Type::Map) {
        reader.fail("pattern is not a dictionary");
        return pattern;
    }
    const ValueMap& map = value.asValueMap();
    pattern.fadeInType = reader.readInt(map, "FadeInType", 1);
    pattern.patternType = reader.readInt(map, "PatternType", kOrdinaryType);
    // The odd value is reported but kept, and placesDecorators then treats it like 0 because it
    // tests for exactly 1.
    if (map.count("FadeInType") && pattern.fadeInType != 0 && pattern.fadeInType != 1) {
        reader.fail("\"FadeInType\" " + std::to_string(pattern.fadeInType) + " is neither 0 nor 1");
    }
    if (pattern.patternType < kStartType || pattern.patternType > kCheckpointType) {
        reader.fail("\"PatternType\" " + std::to_string(pattern.patternType) + " is outside 0 ... 5");
        // Later code tests the type against the named constants. A 7 left in place would act as a
        // collapsing pattern open on both sides.
        pattern.patternType = kOrdinaryType;
    }
    // With the key missing or of the wrong type, the pattern stays in the catalogue with no cells.
    if (const Value* cells = reader.find(map, "TerrainCells")) {
        if (cells->getType() != Value::Type::Vector) {
            reader.fail("\"TerrainCells\" is not an array");
        } else {
            const ValueVector& list = cells->asValueVector();
            for (size_t i = 0; i < list.size(); ++i) {
                pattern.cells.push_back(readCell(list[i], breaks, patternIndex, static_cast<int>(i)));
            }
        }
    }
    return pattern;
}

// These rules depend on a pattern's position and on the total count, so they can only run once the
// whole list is read. A break about the catalogue as a whole carries pattern index -1.
void checkIndexRoles(const Catalogue& catalogue, std::vector<RuleBreak>& breaks) {
    int count = catalogue.getCount();
    // With 12 patterns the top band would start at 12 - 11 = 1, the checkpoint; with 13 it starts
    // at 2, the first drawn index.
    if (count < kMinimumPatterns) {
        breaks.push_back({-1, -1, "the catalogue holds " + std::to_string(count) + " patterns, fewer than " +
                                      std::to_string(kMinimumPatterns) +
                                      ": the top band would draw the start or the checkpoint pattern"});
    }
    for (int i = 0; i < count; ++i) {
        int type = catalogue.patterns[i].patternType;
        if (i == kStartIndex && type != kStartType) {
            breaks.push_back({i, -1, "the start pattern must have \"PatternType\" 0"});
        } else if (i == kCheckpointIndex && type != kCheckpointType) {
            breaks.push_back({i, -1, "the checkpoint pattern must have \"PatternType\" 5"});
        } else if (i >= kFirstDrawnIndex && (type == kStartType || type == kCheckpointType)) {
            breaks.push_back({i, -1, "a drawn pattern must have \"PatternType\" 1 ... 4"});
        }
    }
}

}  // namespace

// Breaks are appended and the list is never cleared, so a caller can gather several steps in one
// list. A root that is no array returns early with that single break, without a second one about
// too few patterns.
Catalogue readCatalogue(const Value& root, std::vector<RuleBreak>& breaks) {
    Catalogue catalogue;
    if (root.getType() != Value::Type::Vector) {
        breaks.push_back({-1, -1, "the root is not an array"});
        return catalogue;
    }
    const ValueVector& list = root.asValueVector();
    for (size_t i = 0; i < list.size(); ++i) {
        catalogue.patterns.push_back(readPattern(list[i], breaks, static_cast<int>(i)));
    }
    checkIndexRoles(catalogue, breaks);
    return catalogue;
}

// The keys must stay in step with readCell and readPattern, which report each one that is missing.
// Pattern names are not written, so a catalogue read back has "pattern N" instead.
Value writeCatalogue(const Catalogue& catalogue) {
    ValueVector patterns;
    for (const PatternRecord& pattern : catalogue.patterns) {
        ValueVector cells;
        for (const CellRecord& cell : pattern.cells) {
            ValueMap map;
            map["ModelName"] = Value(cell.modelName);
            map["CellType"] = Value(cell.cellType);
            map["PosX"] = Value(cell.position.x);
            map["PosY"] = Value(cell.position.y);
            map["PosZ"] = Value(cell.position.z);
            map["RotX"] = Value(cell.rotation.x);
            map["RotY"] = Value(cell.rotation.y);
            map["RotZ"] = Value(cell.rotation.z);
            map["ScaleX"] = Value(cell.scale.x);
            map["ScaleY"] = Value(cell.scale.y);
            map["ScaleZ"] = Value(cell.scale.z);
            cells.emplace_back(std::move(map));
        }
        // A separate dictionary from the one in the cell loop, this one for the pattern that holds
        // those cells.
        ValueMap map;
        map["TerrainCells"] = Value(std::move(cells));
        map["FadeInType"] = Value(pattern.fadeInType);
        map["PatternType"] = Value(pattern.patternType);
        patterns.emplace_back(std::move(map));
    }
    return Value(std::move(patterns));
}

}  // namespace patterncheck
