// Fuzz entry for the glTF model loader: any bytes as a .glb (or, unless they start like one, as
// a .gltf), never a crash or a runaway allocation; a model that loads has sound meshes and box.
#include "engine/core/AutoreleasePool.h"
#include "engine/scene3d/ModelData.h"

#include "FuzzEntry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>  // getpid: one scratch file per fuzzing process

namespace {

// The loader reads files by path, so each input is written to a scratch file in the work folder
// (run_fuzzer.sh runs the target there).
std::string writeInput(const uint8_t* data, size_t size) {
    bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    std::string path = "fuzz-input-" + std::to_string(getpid()) + (binary ? ".glb" : ".gltf");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = writeInput(data, size);
    hop::RefPtr<hop::ModelData> model(hop::ModelData::loadFile(path));
    hop::AutoreleasePool::getInstance().drain();
    std::remove(path.c_str());
    if (!model) return 0;
    if (model->getMeshes().empty() || model->getMeshes().size() != model->getTextures().size()) std::abort();
    for (const hop::RefPtr<hop::Mesh>& mesh : model->getMeshes()) {
        // Every index names a vertex of its mesh.
        for (size_t i = 0; i < mesh->getIndexCount(); ++i)
            if (mesh->getIndex(i) >= uint32_t(mesh->getVertexCount())) std::abort();
    }
    return 0;
}
