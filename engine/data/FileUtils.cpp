// Finds resources by name through ordered search paths, and owns the writable directory.
#include "engine/data/FileUtils.h"

#include "engine/core/Log.h"
#include "engine/data/FileIo.h"
#include "engine/data/PropertyList.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <pwd.h>     // the home directory when $HOME is unset
#include <unistd.h>

namespace hop {
namespace {

// An empty dir returns the name unchanged, so an empty resource root means the current directory;
// adding the slash anyway would point at the filesystem root.
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The error_code overload turns a failed check, such as an unreadable parent folder, into false
// instead of an exception. Directories give false too.
bool isRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Empty stays empty, because getWritablePath reads an empty m_writablePath as "use the default".
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Each branch ends in '/', since callers append file names directly. With folder "app" and $HOME
// "/home/u", and no usable $XDG_DATA_HOME, the result is "/home/u/.local/share/app/".
std::string defaultWritablePath(const std::string& folder) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative $XDG_DATA_HOME.
    if (xdg && xdg[0] == '/') return joinPath(xdg, folder + "/");
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        // The entry belongs to the C library and a later lookup may overwrite it; joinPath copies
        // the directory into a string before this function returns.
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    // With no home at all, falls back to a folder relative to the current directory, such as
    // "app-data/".
    if (!home || !home[0]) return folder + "-data/";
    return joinPath(home, ".local/share/" + folder + "/");
}

}  // namespace

FileUtils::FileUtils() = default;

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

void FileUtils::setResourceRoot(const std::string& dir) {
    m_resourceRoot = dir;
    // A name missing under the old root may be missing under the new one for another reason, so it
    // may be reported again. The search path setters do the same.
    m_reportedMissing.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths = paths;
    m_reportedMissing.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front) {
        m_searchPaths.insert(m_searchPaths.begin(), path);
    } else {
        m_searchPaths.push_back(path);
    }
    m_reportedMissing.clear();
}

std::string FileUtils::resolveSearchPath(const std::string& searchPath) const {
    if (isAbsolutePath(searchPath)) return searchPath;
    return joinPath(m_resourceRoot, searchPath);
}

// The lookup behind fullPathForName and isFileExist; it doesn't log, which keeps existence checks
// silent. Nothing is cached, so files that appear later are found. With root "/r" and search paths
// "hd" and "/x", "a.png" is tried as "/r/hd/a.png", "/x/a.png", then "/r/a.png".
std::string FileUtils::findFile(const std::string& name) const {
    if (name.empty()) return std::string();
    if (isAbsolutePath(name)) return isRegularFile(name) ? name : std::string();
    for (const std::string& searchPath : m_searchPaths) {
        std::string candidate = joinPath(resolveSearchPath(searchPath), name);
        if (isRegularFile(candidate)) return candidate;
    }
    std::string candidate = joinPath(m_resourceRoot, name);
    return isRegularFile(candidate) ? candidate : std::string();
}

std::string FileUtils::fullPathForName(const std::string& name) const {
    std::string path = findFile(name);
    // insert().second is true only the first time a name goes in. The empty test comes first, so
    // names that are found never enter the set.
    if (path.empty() && m_reportedMissing.insert(name).second) {
        std::string searched;
        for (const std::string& searchPath : m_searchPaths) searched += resolveSearchPath(searchPath) + ", ";
        searched += m_resourceRoot.empty() ? "." : m_resourceRoot;
        // Absolute names skip the search paths, so listing those would mislead.
        if (isAbsolutePath(name)) searched = "as given";
        logWarning("FileUtils: cannot find [%s] (searched: %s)", name.c_str(), searched.c_str());
    }
    return path;
}

bool FileUtils::isFileExist(const std::string& nameOrPath) const { return !findFile(nameOrPath).empty(); }

void FileUtils::setWritablePath(const std::string& dir) { m_writablePath = withSlash(dir); }

void FileUtils::setApplicationFolder(const std::string& name) {
    // The name becomes one folder: nothing that leads out of the data home.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        logWarning("FileUtils: [%s] cannot name a folder; keeping [%s]", name.c_str(), m_applicationFolder.c_str());
        return;
    }
    m_applicationFolder = name;
}

// Worked out afresh on each call, so a changed folder name or a directory deleted meanwhile is
// picked up. The path is returned even if creating it fails; the caller's own write then reports
// the error.
std::string FileUtils::getWritablePath() const {
    std::string path = m_writablePath.empty() ? defaultWritablePath(m_applicationFolder) : m_writablePath;
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        std::filesystem::create_directories(path, error);
        if (error && m_reportedUncreatable.insert(path).second) {
            logWarning("FileUtils: cannot create the writable directory [%s]: %s", path.c_str(), error.message().c_str());
        }
    }
    return path;
}

// The bytes come through unchanged, which lets readBytes build on this. A missing name is logged
// once by fullPathForName, while a failed read is logged here every time.
bool FileUtils::readText(const std::string& name, std::string& out) const {
    out.clear();
    std::string path = fullPathForName(name);
    if (path.empty()) return false;
    std::string reason;
    if (!readWholeFile(path, out, reason)) {
        logWarning("FileUtils: cannot read [%s]: %s", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

std::string FileUtils::readText(const std::string& name) const {
    std::string text;
    // The result can be ignored because a failed read leaves text empty.
    readText(name, text);
    return text;
}

std::vector<unsigned char> FileUtils::readBytes(const std::string& name) const {
    std::string bytes;
    if (!readText(name, bytes)) return {};
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The path is used as given, without the search paths. Its folder must already exist, because the
// temporary file is created beside the target.
bool FileUtils::writeText(const std::string& path, const std::string& text) const {
    std::string reason;
    if (!writeFileAtomically(path, text, reason)) {
        logWarning("FileUtils: cannot write [%s]: %s", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

// Only the name lookup happens here; the reader gets a full path.
Value FileUtils::readPropertyList(const std::string& name) const {
    std::string path = fullPathForName(name);
    if (path.empty()) return Value();
    return readPropertyListFile(path);
}

// Like writeText, takes a path and not a resource name, so the search paths play no part.
bool FileUtils::writePropertyList(const Value& value, const std::string& path) const {
    return writePropertyListFile(value, path);
}

}  // namespace hop
