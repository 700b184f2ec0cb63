// Whole-file reads and crash-safe whole-file writes, shared by the readers and writers of this folder.
#pragma once

#include <string>

namespace hop {

/// Reads a whole file into out; returns false and a reason ("no such file", ...) when it cannot,
/// or when it holds more than maxBytes (reason "larger than N bytes"; a device such as /dev/zero
/// that never ends is cut off there, not read until memory runs out).
bool readWholeFile(const std::string& path, std::string& out, std::string& reason,
                   size_t maxBytes = static_cast<size_t>(-1));

/// Writes bytes to a temporary file beside path, syncs it and renames it over path, so a crash
/// leaves either the old or the new file; returns false and a reason when it cannot.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& reason);

}  // namespace hop
