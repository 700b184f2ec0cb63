// hopstone-inspect [--resource-dir DIR] FILE: prints what the engine sees in FILE as one JSON object.
#include "tools/inspect/Inspector.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char* kUsage = "usage: hopstone-inspect [--resource-dir DIR] FILE (.tmx, .glb, .gltf, .c3b, .plist, .fnt, .pu)";

// "Resources" beside the binary, as the game finds its own.
std::string getDefaultResourceDir() {
    std::error_code ec;
    // The link is resolved, not argv[0], so /opt/hop/hopstone-inspect gives /opt/hop/Resources
    // from any working directory; if it cannot be read, the fallback is relative to the current
    // one.
    std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("Resources") : (binary.parent_path() / "Resources").string();
}

}  // namespace

// Exit status: 0 for JSON or help, 1 when the file could not be described, 2 for wrong arguments.
int main(int argc, char** argv) {
    inspect::InspectOptions options;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        // As the last argument it has no value to take, so it falls through to the usage error
        // below.
        if (std::strcmp(argv[i], "--resource-dir") == 0 && i + 1 < argc) {
            options.resourceDir = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s\n", kUsage);
            // Also catches a second FILE; a name starting with '-' has to be passed as ./-name.
            return 0;
        } else if (argv[i][0] == '-' || !file.empty()) {
            std::fprintf(stderr, "%s\n", kUsage);
            return 2;
        } else {
            file = argv[i];
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    if (options.resourceDir.empty()) options.resourceDir = getDefaultResourceDir();

    inspect::InspectResult result = inspect::inspectFile(file, options);
    if (!result.ok) {
        std::fprintf(stderr, "hopstone-inspect: cannot read [%s]: %s\n", file.c_str(), result.reason.c_str());
        return 1;
    }
    // Notes go to stderr so that stdout carries nothing but the JSON.
    if (!result.notes.empty()) std::fprintf(stderr, "hopstone-inspect: [%s]: %s\n", file.c_str(), result.notes.c_str());
    std::printf("%s\n", result.json.c_str());
    return 0;
}
