// Reads one file through the engine's own readers and describes what they saw as a JSON object.
#pragma once

#include <string>

namespace inspect {

/// What inspectFile made of a file: the JSON text on success, else the reason it failed.
struct InspectResult {
    bool ok = false;
    std::string json;    ///< one JSON object, no trailing newline
    std::string reason;  ///< one line, no newline
    std::string notes;   ///< what the reader logged on success (skipped parts), one line or empty
};

/// Where bare names (no '/') that are not files in the current directory are looked up: the
/// resource root (its folders "maps", "models", "fonts", ... are searched as the game does).
struct InspectOptions {
    std::string resourceDir;
};

/// Describes the file by the kind its extension names: .tmx map, .glb/.gltf/.c3b (or any game
/// model name) model, .plist property list, .fnt bitmap font, .pu 3D particle script. A game
/// model name such as "bird.c3b" is read from the .glb beside it, or from the resource folders
/// for a bare name.
/// Never throws; a file the engine refuses gives ok == false and the engine's reason.
InspectResult inspectFile(const std::string& file, const InspectOptions& options);

}  // namespace inspect
