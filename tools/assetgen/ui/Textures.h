// Paints the plain texture files: the logo, the sky-box faces, the rainbow ribbon, the skill ring,
// the maze arrow and the particle sprites.
#pragma once

#include "Canvas.h"
#include "UiSource.h"

#include <string>

namespace uigen {

/// Paints the texture described by `spec` ("kind": logo, sky, ribbon, ring, arrow, spark, star);
/// returns false and logs on an unknown kind or a missing size.
bool paintTexture(const Spec& spec, Surface& out);

}  // namespace uigen
