// Base of the draw effects an EffectSprite3D runs before or after (or instead of) its model.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"
#include "engine/render/ProgramState.h"

#include <string>

class EffectSprite3D;

/// An effect owns one program state (shared per program) and draws itself for a sprite when the
/// render queue reaches the command the sprite submitted for it.
class BaseEffect3D : public hop::RefCounted {
public:
    ~BaseEffect3D() override;

    /// Draws the effect for the sprite with the sprite's node-to-world transform (taken when the
    /// command was submitted); runs inside the GL pass, so it does nothing headless.
    virtual void drawWithSprite3D(EffectSprite3D* sprite, const hop::Mat4& transform) = 0;

    /// The program state, null before a successful initGLProgramState().
    hop::ProgramState* getGLProgramState() const { return m_programState.get(); }
    /// As a sprite's default effect: whether the sprite's own model is drawn as well.
    bool isUseSpriteSelfDraw() const { return m_useSpriteSelfDraw; }
    /// The name the compiled program is cached under.
    const std::string& getProgramName() const { return m_programName; }

protected:
    BaseEffect3D() = default;

    /// Takes the program cached under the program name, or builds it from the two shader files
    /// (found through the search paths) and caches it, then takes the program's shared state.
    /// False (logged) when a file is missing.
    bool initGLProgramState(const std::string& vertexFile, const std::string& fragmentFile);

    hop::RefPtr<hop::ProgramState> m_programState;
    bool m_attributesDirty = false;
    bool m_useSpriteSelfDraw = false;
    std::string m_programName;
};
