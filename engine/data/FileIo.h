// Whole-file reads and crash-safe whole-file writes, shared by the readers and writers of this folder.
#pragma once

#include <string>

namespace hop {

/// Reads a whole file into out; returns false and a reason ("no such file", ...) when it cannot.
bool readWholeFile(const std::string& path, std::string& out, std::string& reason);

/// Writes bytes to a temporary file beside path, syncs it and renames it over path, so a crash
/// leaves either the old or the new file; returns false and a reason when it cannot.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& reason);

}  // namespace hop
