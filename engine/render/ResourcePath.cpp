// Turns a resource name into the path of the file to open.
#include "engine/render/ResourcePath.h"

#include "engine/data/FileUtils.h"

namespace hop {

std::string resolveResourcePath(const std::string& name) {
    FileUtils& files = FileUtils::getInstance();
    if (name.empty() || !files.isFileExist(name)) return name;
    std::string full = files.fullPathForName(name);
    return full.empty() ? name : full;
}

}  // namespace hop
