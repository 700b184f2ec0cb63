// Base of the draw effects an EffectSprite3D runs before or after (or instead of) its model.
#include "effects/BaseEffect3D.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/ProgramCache.h"

BaseEffect3D::~BaseEffect3D() = default;

bool BaseEffect3D::initGLProgramState(const std::string& vertexFile, const std::string& fragmentFile) {
    HOP_ASSERT(!m_programName.empty(), "Program name must not empty!");
    hop::ProgramCache& cache = hop::ProgramCache::getInstance();
    hop::ShaderProgram* program = cache.getProgram(m_programName);
    if (!program) {
        // Only the first effect of a program name reads the files; later ones reuse the program.
        hop::FileUtils& files = hop::FileUtils::getInstance();
        std::string vertexPath = files.fullPathForName(vertexFile);
        std::string fragmentPath = files.fullPathForName(fragmentFile);
        if (vertexPath.empty() || fragmentPath.empty()) {
            hop::logWarning("BaseEffect3D: cannot find the shaders [%s] [%s] for [%s]", vertexFile.c_str(),
                     fragmentFile.c_str(), m_programName.c_str());
            return false;
        }
        program = cache.loadProgram(m_programName, vertexPath, fragmentPath);
        if (!program) return false;
    }
    m_programState = hop::RefPtr<hop::ProgramState>(hop::ProgramState::getShared(program));
    return m_programState.get() != nullptr;
}
