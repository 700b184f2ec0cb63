// The frame drawer: visits a scene once per camera and draws (or, headless, counts) each pass.
#pragma once

#include "engine/core/Types.h"
#include "engine/render/FrameStats.h"

namespace hop {

class GLDevice;
class RenderQueue;
class Scene;

/// Draws one frame of a scene: clears colour and depth; then the scene's own cameras by ascending
/// depth (registration order among equals), then the default camera, an orthographic camera of
/// flag 1 over the director's visible rectangle (the design area) for the 2D interface. Each pass
/// clears depth, visits the scene with the camera's flag and executes the queue. Without a device
/// (headless) the commands are queued and counted and nothing is drawn. Returns the frame's
/// statistics, also kept as getLastFrameStats().
FrameStats renderScene(Scene& scene, RenderQueue& queue, GLDevice* device,
                       const Color4F& clearColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f));

}  // namespace hop
