// Light nodes: ambient and directional, each with a light flag matched against light masks.
#include "engine/scene3d/Light.h"

#include "engine/core/Scene.h"

namespace hop {

// The masks need one common bit: flag 2 lights mask 3 (3 & 2 = 2), flag 4 does not.
bool BaseLight::lights(uint32_t lightMask) const {
    return m_enabled && isVisible() && (m_lightFlag & lightMask) != 0;
}

Vec3 BaseLight::getLightColor() const {
    const Color3B& c = getColor();
    return Vec3(c.r, c.g, c.b) / 255.0f * m_intensity;
}

// The scene is known only once the node has entered, and is remembered so that onExit leaves the
// same one.
void BaseLight::onEnter() {
    Node::onEnter();
    if (Scene* scene = getScene()) {
        scene->registerLight(this);
        m_registeredScene = scene;
    }
}

// Unregisters before Node::onExit, mirroring onEnter; a light that entered without a scene has
// nothing to undo.
void BaseLight::onExit() {
    if (m_registeredScene) {
        m_registeredScene->unregisterLight(this);
        m_registeredScene = nullptr;
    }
    Node::onExit();
}

AmbientLight* AmbientLight::create(const Color3B& color) {
    auto* light = new AmbientLight();
    light->init();
    light->setColor(color);
    light->autorelease();
    return light;
}

DirectionalLight* DirectionalLight::create(const Vec3& direction, const Color3B& color) {
    auto* light = new DirectionalLight();
    light->init();
    light->setColor(color);
    light->setDirection(direction);
    light->autorelease();
    return light;
}

Vec3 DirectionalLight::getDirectionInWorld() const {
    // The 3x3 part drops the translation, so moving the light does not change its direction.
    Vec3 world = glm::mat3(getNodeToWorldTransform()) * m_direction;
    float length = glm::length(world);
    // A zero direction or a zero scale leaves no length to divide by; the default direction is
    // returned instead.
    return length > 0.0f ? world / length : Vec3(0.0f, 0.0f, -1.0f);
}

}  // namespace hop
