// Finds resources by name through ordered search paths, and owns the writable directory.
#pragma once

#include "engine/data/Value.h"

#include <set>
#include <string>
#include <vector>

namespace hop {

/// Resource lookup and file access. A name is looked up in each search path in order (a relative
/// search path is taken inside the resource root), then in the resource root itself; an absolute
/// path stands for itself. The process-wide instance is getInstance(); tests may make their own.
class FileUtils {
public:
    FileUtils();
    /// The process-wide instance, created on first use.
    static FileUtils& getInstance();

    // Resource lookup
    /// Sets the directory holding the resource folders (empty: the current directory).
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return m_resourceRoot; }
    /// Replaces the search paths, tried in this order.
    void setSearchPaths(const std::vector<std::string>& paths);
    /// Adds one search path at the end, or at the front when front is true.
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    /// The full path of the first file of that name; empty when there is none (logged once per
    /// name with the paths searched).
    std::string fullPathForName(const std::string& name) const;
    /// True when the name resolves to a file (nothing is logged).
    bool isFileExist(const std::string& nameOrPath) const;
    /// True for a path starting with '/'.
    static bool isAbsolutePath(const std::string& path);

    // Writable directory
    /// Sets the writable directory (from --data-dir); empty restores the default.
    void setWritablePath(const std::string& dir);
    /// Names the application's folder in the default writable directory (the application
    /// passes its name in; "app" until it does).
    void setApplicationFolder(const std::string& name);
    /// The writable directory ending in '/', created when missing (a failure is logged once):
    /// the one set, else $XDG_DATA_HOME/<folder>/, else ~/.local/share/<folder>/.
    std::string getWritablePath() const;

    // Reading and writing
    /// The whole text of a named file; empty when it cannot be found or read (logged).
    std::string readText(const std::string& name) const;
    /// Like readText, but tells an empty file from a missing one.
    bool readText(const std::string& name, std::string& out) const;
    /// The bytes of a named file; empty when it cannot be found or read (logged).
    std::vector<unsigned char> readBytes(const std::string& name) const;
    /// Writes a file whole through a temporary file and a rename; false (logged) on failure.
    bool writeText(const std::string& path, const std::string& text) const;
    /// Reads the property list of a named file; None when missing or broken (logged).
    Value readPropertyList(const std::string& name) const;
    /// Writes a property list to a path; false (logged) on failure.
    bool writePropertyList(const Value& value, const std::string& path) const;

private:
    std::string resolveSearchPath(const std::string& searchPath) const;
    std::string findFile(const std::string& name) const;

    std::string m_resourceRoot;
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
    std::string m_applicationFolder = "app";
    // Names already reported missing, so a name asked for every frame is logged once.
    mutable std::set<std::string> m_reportedMissing;
    mutable std::set<std::string> m_reportedUncreatable;
};

}  // namespace hop
