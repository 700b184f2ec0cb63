// The root of a node tree that the director runs; keeps the cameras and lights registered in it.
#include "engine/core/Scene.h"

#include "engine/core/Director.h"

#include <algorithm>

namespace hop {
namespace {

void addOnce(std::vector<Node*>& list, Node* node) {
    if (node && std::find(list.begin(), list.end(), node) == list.end()) list.push_back(node);
}

void removeFrom(std::vector<Node*>& list, Node* node) {
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
}

}  // namespace

Scene* Scene::create() {
    return createAutoreleased(new Scene(), [](Scene* s) { return s->init(); });
}

Scene::Scene() = default;

bool Scene::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPositionIgnoresAnchor(true);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Scene::registerCamera(Node* camera) { addOnce(m_cameras, camera); }
void Scene::unregisterCamera(Node* camera) { removeFrom(m_cameras, camera); }
void Scene::registerLight(Node* light) { addOnce(m_lights, light); }
void Scene::unregisterLight(Node* light) { removeFrom(m_lights, light); }

}  // namespace hop
