// The root of a node tree that the director runs; keeps the cameras and lights registered in it.
#pragma once

#include "engine/core/Node.h"

#include <vector>

namespace hop {

/// A scene covers the design size, with its position naming its bottom-left corner. Cameras and
/// lights (engine/scene3d) register themselves when they enter the scene and unregister when they
/// leave; the scene does not hold them (their parents do).
class Scene : public Node {
public:
    /// A new autoreleased scene of the director's design size; never null.
    static Scene* create();

    Scene* getScene() override { return this; }

    /// Adds a camera node (once); the frame drawer visits the scene once per camera.
    void registerCamera(Node* camera);
    void unregisterCamera(Node* camera);
    /// Cameras in registration order.
    const std::vector<Node*>& getCameras() const { return m_cameras; }

    void registerLight(Node* light);
    void unregisterLight(Node* light);
    /// Lights in registration order.
    const std::vector<Node*>& getLights() const { return m_lights; }

protected:
    Scene();
    bool init() override;

private:
    std::vector<Node*> m_cameras;  // not held; each camera unregisters itself on exit
    std::vector<Node*> m_lights;   // not held; each light unregisters itself on exit
};

}  // namespace hop
