// A sky box: a cube texture drawn around the camera, whatever its position, behind everything.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/Mesh.h"
#include "engine/render/ProgramState.h"
#include "engine/render/TextureCube.h"

#include <string>

namespace hop {

class SkyBox : public Node {
public:
    /// Six images, in the order +x, −x, +y, −y, +z, −z; null when one cannot be read.
    static SkyBox* create(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                          const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);
    /// One image on all six faces; null when it cannot be read.
    static SkyBox* create(const std::string& allFaces);
    /// A sky box of a cube texture; null for a null texture.
    static SkyBox* createWithTexture(TextureCube* texture);

    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return m_texture.get(); }

    /// Draws the cube centred on the visiting camera at the far plane (depth test on, no depth
    /// writes), tinted by the displayed colour; the node's own rotation turns the sky.
    void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags) override;

private:
    SkyBox() = default;
    bool initWithTexture(TextureCube* texture);

    RefPtr<TextureCube> m_texture;
    RefPtr<Mesh> m_cube;
    RefPtr<ProgramState> m_programState;
};

}  // namespace hop
