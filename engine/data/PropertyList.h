// XML property lists (dict, array, string, integer, real, true, false, data) to Values and back.
#pragma once

#include "engine/data/Value.h"

#include <string>

namespace hop {

// Reading. Elements map to values: dict -> Map, array -> Vector, string -> String,
// integer -> Int (Double when outside the int range), real -> Double, true/false -> Bool,
// data -> String holding the decoded bytes, date -> String holding its text.
// Broken input (bad XML, no plist value, an unknown element, a key without a value, a number that
// is not one, bad base64, nesting deeper than 512) gives a None value and one log line
// "PropertyList: cannot read [<file>]: <reason>"; the reader never crashes.

/// Reads the property list in the file at path (a path, not a resource name).
Value readPropertyListFile(const std::string& path);
/// Reads a property list from XML text; the log line names the source as "<string>".
Value readPropertyListString(const std::string& xml);
/// Reads a property list from XML text, naming the source in the log line as sourceName.
Value readPropertyListBuffer(const char* data, size_t size, const std::string& sourceName);

// Writing. The output is deterministic: map keys in byte order, tab indentation, reals in the
// shortest form that reads back to the same number. Float and Double -> real, None -> empty
// string. A string that is not valid XML text (invalid UTF-8, control characters) is written as
// data, so its bytes survive a round trip.

/// Writes value as XML text.
std::string writePropertyListString(const Value& value);
/// Writes value to path through a temporary file and a rename (a crash leaves the old or the new
/// file); returns false and logs the path and reason when it cannot.
bool writePropertyListFile(const Value& value, const std::string& path);

}  // namespace hop
