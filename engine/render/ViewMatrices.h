// The view and projection of the camera whose queue is being drawn; program states read them.
#pragma once

#include <glm/mat4x4.hpp>

namespace hop {

struct ViewMatrices {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
};

/// The matrices of the camera pass being executed (identity outside a pass).
const ViewMatrices& getCurrentViewMatrices();
/// Set by the device when it starts executing a queue.
void setCurrentViewMatrices(const ViewMatrices& matrices);

}  // namespace hop
