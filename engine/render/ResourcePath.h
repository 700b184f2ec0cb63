// Turns a resource name into the path of the file to open.
#pragma once

#include <string>

namespace hop {

/// The full path of a resource name through the engine's file search paths; a name that is
/// found nowhere comes back unchanged (so opening it fails with that name in the log).
std::string resolveResourcePath(const std::string& name);

}  // namespace hop
