// The scene-graph node: children, transforms, colour, lifecycle, and the hooks to actions, timers and drawing.
#include "engine/core/Node.h"

#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/core/Trig.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace hop {
namespace {

const Mat4 kIdentity(1.0f);

uint8_t multiplyChannel(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}

// The children of a node, held while a lifecycle pass runs callbacks that may change the tree.
// Passes nest (a callback adds a subtree, which enters at once), so each takes the next list of a
// stack kept for reuse: once the stack has been as deep as the tree, leaving and entering the
// tree allocates nothing (the run drops and adds nodes every few frames).
class ChildrenSnapshot {
public:
    explicit ChildrenSnapshot(const std::vector<Node*>& children) {
        if (children.empty()) return;
        Stack& stack = lists();
        if (stack.depth == stack.lists.size()) stack.lists.emplace_back();  // a deque: earlier lists stay put
        m_list = &stack.lists[stack.depth++];
        m_list->assign(children.begin(), children.end());
    }
    ~ChildrenSnapshot() {
        if (!m_list) return;
        // Releasing may destroy a child, whose destructor may take a list of its own: this level
        // stays taken until its list is empty.
        m_list->clear();
        --lists().depth;
    }
    ChildrenSnapshot(const ChildrenSnapshot&) = delete;
    ChildrenSnapshot& operator=(const ChildrenSnapshot&) = delete;

    const RefPtr<Node>* begin() const { return m_list ? m_list->data() : nullptr; }
    const RefPtr<Node>* end() const { return m_list ? m_list->data() + m_list->size() : nullptr; }

private:
    struct Stack {
        std::deque<std::vector<RefPtr<Node>>> lists;
        size_t depth = 0;
    };
    static Stack& lists() {
        static Stack* stack = new Stack();  // never destroyed: nodes die during static destruction too
        return *stack;
    }
    std::vector<RefPtr<Node>>* m_list = nullptr;
};

}  // namespace

Node* Node::create() {
    return createAutoreleased(new Node(), [](Node* n) { return n->init(); });
}

Node::Node() {
    Director* director = Director::getInstance();
    m_scheduler = director->getScheduler();
    m_actionManager = director->getActionManager();
    m_eventDispatcher = director->getEventDispatcher();
}

Node::~Node() {
    // A node that goes away takes its timers, actions and listeners with it: none of them may fire.
    m_actionManager->forgetTarget(this);
    m_scheduler->unscheduleAllForTarget(this);
    m_eventDispatcher->removeEventListenersForTarget(this);
    // Detach every child before releasing any: a child's destructor may remove a sibling from
    // this node (a shadow hung beside its owner), which must not touch the list being walked.
    std::vector<Node*> children;
    children.swap(m_children);
    for (Node* child : children) child->m_parent = nullptr;
    for (Node* child : children) child->release();
}

bool Node::init() { return true; }

uint64_t Node::nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

// ---- Tree ----------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->m_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder) {
    HOP_ASSERT(child != nullptr, "Node::addChild: child is null");
    if (!child) return;
    HOP_ASSERT(child->m_parent == nullptr, "Node::addChild: child already has a parent");
    HOP_ASSERT(child != this, "Node::addChild: a node cannot be its own child");
    if (child->m_parent || child == this) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    m_children.push_back(child);
    child->m_parent = this;
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = nextOrderOfArrival();
    child->m_transformChangedSinceVisit = true;
    m_childrenOrderDirty = true;
    child->refreshDisplayedColorFromParent();
    child->refreshDisplayedOpacityFromParent();
    if (m_running) child->enterTree();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->m_parent != this) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child(m_children[index]);  // alive until the end, whatever the callbacks do
    if (m_running && child->m_running) child->exitTree();
    if (cleanup) child->cleanup();
    // The leave callbacks may have changed the children; find the child again.
    auto it = std::find(m_children.begin(), m_children.end(), child.get());
    if (it == m_children.end() || child->m_parent != this) return;
    m_children.erase(it);
    child->m_parent = nullptr;
    child->refreshDisplayedColorFromParent();
    child->refreshDisplayedOpacityFromParent();
    child->release();  // the parent's reference; the RefPtr still holds one
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    ChildrenSnapshot children(m_children);
    for (const RefPtr<Node>& child : children) removeChild(child.get(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->m_parent != this) return;
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = nextOrderOfArrival();
    m_childrenOrderDirty = true;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : m_children) {
        if (child->m_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : m_children) {
        if (child->m_name == name) return child;
    }
    return nullptr;
}

Scene* Node::getScene() { return m_parent ? m_parent->getScene() : nullptr; }

void Node::sortAllChildren() {
    if (!m_childrenOrderDirty) return;
    // std::sort works in place: drawing never allocates.
    std::sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_childrenOrderDirty = false;
}

void Node::setLocalZOrder(int z) {
    if (z == m_localZOrder) return;
    if (m_parent) {
        m_parent->reorderChild(this, z);
    } else {
        m_localZOrder = z;
    }
}

// ---- Position, rotation, scale ------------------------------------------------------------

void Node::setPosition(const Vec2& position) { setPosition3D(Vec3(position, m_position.z)); }

namespace {
// Whether a setter's value is the one held, by the bits: three integer tests instead of three
// float ones with their unordered checks, on the path of every moving node. A -0 for a 0 counts
// as a change (the transform is made again, the same), a not-a-number for itself as none.
bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

// A float's bits without its sign: 0 for 0 and -0 alike, so `!= 0` is `!= 0.0f` in an integer test.
uint32_t bitsWithoutSign(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits << 1;
}
}  // namespace

void Node::setPosition3D(const Vec3& position) {
    if (sameBits(position, m_position)) return;
    m_position = position;
    markTransformDirty();
}

void Node::setPositionX(float x) { setPosition3D(Vec3(x, m_position.y, m_position.z)); }
void Node::setPositionY(float y) { setPosition3D(Vec3(m_position.x, y, m_position.z)); }
void Node::setPositionZ(float z) { setPosition3D(Vec3(m_position.x, m_position.y, z)); }

void Node::setRotation3D(const Vec3& degrees) {
    if (sameBits(degrees, m_rotation)) return;
    // Only the angles are kept: the matrix is made from them when the transform is next needed,
    // and a node turned every frame pays for one sine and cosine per turning axis, nothing more.
    m_rotation = degrees;
    markTransformDirty();
}

void Node::setRotation(float degrees) { setRotation3D(Vec3(m_rotation.x, m_rotation.y, degrees)); }

namespace {
// Sine and cosine of an angle in degrees; an angle of 0 (the usual case on two axes of three)
// costs no trigonometry.
void sinCosOrZero(float degrees, float& s, float& c) {
    if (degrees == 0.0f) {
        s = 0.0f;
        c = 1.0f;
        return;
    }
    sinCosDegrees(degrees, s, c);
}
}  // namespace

Quat Node::getRotationQuat() const {
    // x first, then y, then z; z is negated so that positive angles turn clockwise on screen:
    // qz(-z) * qy(y) * qx(x), multiplied out from the half angles.
    float cx, sx, cy, sy, cz, sz;
    sinCosOrZero(m_rotation.x * 0.5f, sx, cx);
    sinCosOrZero(m_rotation.y * 0.5f, sy, cy);
    sinCosOrZero(-m_rotation.z * 0.5f, sz, cz);
    return Quat(cz * cy * cx + sz * sy * sx,   // w
                cz * cy * sx - sz * sy * cx,   // x
                cz * sy * cx + sz * cy * sx,   // y
                sz * cy * cx - cz * sy * sx);  // z
}

void Node::setScale(float scale) { setScale3D(Vec3(scale)); }
void Node::setScale(float x, float y) { setScale3D(Vec3(x, y, m_scale.z)); }
void Node::setScaleX(float x) { setScale3D(Vec3(x, m_scale.y, m_scale.z)); }
void Node::setScaleY(float y) { setScale3D(Vec3(m_scale.x, y, m_scale.z)); }
void Node::setScaleZ(float z) { setScale3D(Vec3(m_scale.x, m_scale.y, z)); }

void Node::setScale3D(const Vec3& scale) {
    if (sameBits(scale, m_scale)) return;
    m_scale = scale;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == m_anchorPoint) return;
    m_anchorPoint = anchor;
    m_anchorPointInPoints = Vec2(anchor.x * m_contentSize.width, anchor.y * m_contentSize.height);
    markTransformDirty();
}

void Node::setPositionIgnoresAnchor(bool ignores) {
    if (ignores == m_positionIgnoresAnchor) return;
    m_positionIgnoresAnchor = ignores;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == m_contentSize) return;
    m_contentSize = size;
    m_anchorPointInPoints = Vec2(m_anchorPoint.x * size.width, m_anchorPoint.y * size.height);
    m_contentSizeChangedSinceVisit = true;
    markTransformDirty();
}

Rect Node::getBoundingBox() const {
    const Mat4& m = getNodeToParentTransform();
    const float w = m_contentSize.width, h = m_contentSize.height;
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    Vec2 lo(0.0f), hi(0.0f);
    for (int i = 0; i < 4; ++i) {
        Vec4 p = m * Vec4(corners[i], 0.0f, 1.0f);
        Vec2 q(p.x, p.y);
        lo = i == 0 ? q : glm::min(lo, q);
        hi = i == 0 ? q : glm::max(hi, q);
    }
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// ---- Transforms ----------------------------------------------------------------------------

const Mat4& Node::getNodeToParentTransform() const {
    if (!m_transformDirty) return m_nodeToParent;
    // translate(position) * rotate * scale * translate(-anchor), written out: the columns of
    // Rz(-z) * Ry(y) * Rx(x) (the order of getRotationQuat()) scaled, and the translation. Read
    // into locals first: stores into the matrix could otherwise alias them and force reloads.
    const Vec3 scale = m_scale;
    const Vec2 anchor = m_anchorPointInPoints;
    const Vec3 degrees = m_rotation;
    Vec3 c0, c1, c2;
    // Which axes turn, by the bits (0 and -0 alike): integer tests, no unordered-float checks.
    const uint32_t turnsX = bitsWithoutSign(degrees.x), turnsY = bitsWithoutSign(degrees.y);
    const uint32_t turnsZ = bitsWithoutSign(degrees.z);
    if ((turnsX | turnsZ) == 0) {
        // About y alone (the runner's turning pieces) or not at all: the general columns below with
        // their zero terms left out, the same values.
        float sy, cy;
        sinCosOrZero(degrees.y, sy, cy);
        c0 = Vec3(cy * scale.x, 0.0f, (0.0f - sy) * scale.x);  // not -sy: no -0 at rest
        c1 = Vec3(0.0f, scale.y, 0.0f);
        c2 = Vec3(sy * scale.z, 0.0f, cy * scale.z);
    } else if ((turnsX | turnsY) == 0) {
        // About z alone: 2D.
        float sz, cz;
        sinCosOrZero(-degrees.z, sz, cz);
        c0 = Vec3(cz * scale.x, sz * scale.x, 0.0f);
        c1 = Vec3((0.0f - sz) * scale.y, cz * scale.y, 0.0f);
        c2 = Vec3(0.0f, 0.0f, scale.z);
    } else {
        float sx, cx, sy, cy, sz, cz;
        sinCosOrZero(degrees.x, sx, cx);
        sinCosOrZero(degrees.y, sy, cy);
        sinCosOrZero(-degrees.z, sz, cz);
        const float szsy = sz * sy, czsy = cz * sy;
        c0 = Vec3(cz * cy * scale.x, sz * cy * scale.x, (0.0f - sy) * scale.x);
        c1 = Vec3((czsy * sx - sz * cx) * scale.y, (szsy * sx + cz * cx) * scale.y, cy * sx * scale.y);
        c2 = Vec3((czsy * cx + sz * sx) * scale.z, (szsy * cx - cz * sx) * scale.z, cy * cx * scale.z);
    }
    Vec3 translation = m_position;
    if ((bitsWithoutSign(anchor.x) | bitsWithoutSign(anchor.y)) != 0) {
        if (m_positionIgnoresAnchor) translation += Vec3(anchor, 0.0f);
        translation -= c0 * anchor.x + c1 * anchor.y;
    }
    m_nodeToParent = Mat4(Vec4(c0, 0.0f), Vec4(c1, 0.0f), Vec4(c2, 0.0f), Vec4(translation, 1.0f));
    // By the bits (an exact identity only: a -0 or a whole turn just misses the shortcut).
    m_localIsIdentity = std::memcmp(&m_nodeToParent, &kIdentity, sizeof(Mat4)) == 0;
    m_transformDirty = false;
    return m_nodeToParent;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 m = getNodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) m = p->getNodeToParentTransform() * m;
    return m;
}

Mat4 Node::getWorldToNodeTransform() const { return glm::inverse(getNodeToWorldTransform()); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec4 p = getWorldToNodeTransform() * Vec4(worldPoint, 0.0f, 1.0f);
    return Vec2(p.x, p.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 p = convertToWorldSpace3D(Vec3(nodePoint, 0.0f));
    return Vec2(p.x, p.y);
}

Vec3 Node::convertToWorldSpace3D(const Vec3& nodePoint) const {
    Vec4 p = getNodeToWorldTransform() * Vec4(nodePoint, 1.0f);
    return Vec3(p);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2(0.0f);
}

// ---- Cameras -------------------------------------------------------------------------------

void Node::setCameraMask(uint16_t mask, bool applyChildren) {
    m_cameraMask = mask;
    if (!applyChildren) return;
    for (Node* child : m_children) child->setCameraMask(mask, true);
}

// ---- Colour and opacity --------------------------------------------------------------------

void Node::setColor(const Color3B& color) {
    m_realColor = color;
    refreshDisplayedColorFromParent();
}

void Node::setOpacity(uint8_t opacity) {
    m_realOpacity = opacity;
    refreshDisplayedOpacityFromParent();
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == m_cascadeColor) return;
    m_cascadeColor = enabled;
    for (Node* child : m_children) child->refreshDisplayedColorFromParent();
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == m_cascadeOpacity) return;
    m_cascadeOpacity = enabled;
    for (Node* child : m_children) child->refreshDisplayedOpacityFromParent();
}

void Node::refreshDisplayedColorFromParent() {
    const bool inherit = m_parent && m_parent->m_cascadeColor;
    updateDisplayedColor(inherit ? m_parent->m_displayedColor : Color3B::WHITE);
}

void Node::refreshDisplayedOpacityFromParent() {
    const bool inherit = m_parent && m_parent->m_cascadeOpacity;
    updateDisplayedOpacity(inherit ? m_parent->m_displayedOpacity : 255);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    m_displayedColor = Color3B(multiplyChannel(m_realColor.r, parentColor.r),
                               multiplyChannel(m_realColor.g, parentColor.g),
                               multiplyChannel(m_realColor.b, parentColor.b));
    onDisplayedColorChanged();
    if (!m_cascadeColor) return;
    for (Node* child : m_children) child->updateDisplayedColor(m_displayedColor);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    m_displayedOpacity = multiplyChannel(m_realOpacity, parentOpacity);
    onDisplayedColorChanged();
    if (!m_cascadeOpacity) return;
    for (Node* child : m_children) child->updateDisplayedOpacity(m_displayedOpacity);
}

void Node::onDisplayedColorChanged() {}

// ---- Actions -------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    HOP_ASSERT(action != nullptr, "Node::runAction: action is null");
    if (!action) return nullptr;
    m_actionManager->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { m_actionManager->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { m_actionManager->removeAction(action); }
void Node::stopActionByTag(int tag) { m_actionManager->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { m_actionManager->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return m_actionManager->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
    return m_actionManager->getNumberOfRunningActionsInTarget(this);
}

// ---- Timers --------------------------------------------------------------------------------

void Node::scheduleUpdate(int priority) {
    m_scheduler->scheduleUpdate(this, priority, !m_running, [this](float dt) { update(dt); }, this);
}

void Node::unscheduleUpdate() { m_scheduler->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    m_scheduler->schedule(std::move(callback), this, key, interval, repeat, delay, !m_running, this);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    m_scheduler->scheduleOnce(std::move(callback), this, key, delay, !m_running, this);
}

void Node::unschedule(const std::string& key) { m_scheduler->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return m_scheduler->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() { m_scheduler->unscheduleAllForTarget(this); }

void Node::pause() {
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
    m_eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
    m_eventDispatcher->resumeEventListenersForTarget(this);
}

// ---- Lifecycle -----------------------------------------------------------------------------

void Node::onEnter() {}
void Node::onEnterTransitionDidFinish() {}
void Node::onExitTransitionDidStart() {}
void Node::onExit() {}

void Node::cleanup() {
    m_actionManager->removeAllActionsFromTarget(this);
    m_scheduler->unscheduleAllForTarget(this);
    m_eventDispatcher->removeEventListenersForTarget(this);
    ChildrenSnapshot children(m_children);
    for (const RefPtr<Node>& child : children) child->cleanup();
}

void Node::enterTree() {
    RefPtr<Node> self(this);
    enterTreeRecursive();
    finishEnterRecursive();
}

void Node::exitTree() {
    RefPtr<Node> self(this);
    exitTransitionRecursive();
    exitTreeRecursive();
}

void Node::enterTreeRecursive() {
    m_running = true;
    m_enterFinished = false;
    resume();
    onEnter();
    ChildrenSnapshot children(m_children);
    for (const RefPtr<Node>& child : children) {
        if (child->m_parent == this && !child->m_running && m_running) child->enterTreeRecursive();
    }
}

void Node::finishEnterRecursive() {
    if (!m_running) return;
    if (!m_enterFinished) {
        m_enterFinished = true;
        onEnterTransitionDidFinish();
    }
    ChildrenSnapshot children(m_children);
    for (const RefPtr<Node>& child : children) {
        if (child->m_parent == this) child->finishEnterRecursive();
    }
}

void Node::exitTransitionRecursive() {
    {
        // Scoped to the loop: a child removed meanwhile dies before this node's own callback.
        ChildrenSnapshot children(m_children);
        for (const RefPtr<Node>& child : children) {
            if (child->m_parent == this && child->m_running) child->exitTransitionRecursive();
        }
    }
    if (m_running) onExitTransitionDidStart();
}

void Node::exitTreeRecursive() {
    {
        ChildrenSnapshot children(m_children);
        for (const RefPtr<Node>& child : children) {
            if (child->m_parent == this && child->m_running) child->exitTreeRecursive();
        }
    }
    if (!m_running) return;
    onExit();
    pause();
    m_running = false;
}

// ---- Drawing -------------------------------------------------------------------------------

namespace {
// parent * local for a local transform whose last row is (0, 0, 0, 1), as every node-to-parent
// transform is: three columns of three terms and one of four, a quarter fewer than a full product
// on the path every node of every camera takes.
Mat4 multiplyByAffine(const Mat4& parent, const Mat4& local) {
    Mat4 out;
    for (int c = 0; c < 3; ++c)
        out[c] = parent[0] * local[c][0] + parent[1] * local[c][1] + parent[2] * local[c][2];
    out[3] = parent[0] * local[3][0] + parent[1] * local[3][1] + parent[2] * local[3][2] + parent[3];
    return out;
}
}  // namespace

void Node::visit(RenderQueue& queue, uint16_t cameraFlag, const Mat4& parentTransform,
                 uint32_t parentFlags) {
    if (!m_visible) return;
    uint32_t flags = parentFlags & ~uint32_t(NODE_FLAG_PARENT_IDENTITY);
    if (m_transformChangedSinceVisit) flags |= NODE_FLAG_TRANSFORM_DIRTY;
    if (m_contentSizeChangedSinceVisit) flags |= NODE_FLAG_CONTENT_SIZE_DIRTY;
    m_transformChangedSinceVisit = false;
    m_contentSizeChangedSinceVisit = false;
    const Mat4& local = getNodeToParentTransform();
    // Under an identity (the root's own is checked; below it the parent says so) the world
    // transform is the local one: no product for the children of the scene and its layers.
    const bool parentIdentity = (parentFlags & NODE_FLAG_PARENT_IDENTITY) ||
                                (!m_parent && std::memcmp(&parentTransform, &kIdentity, sizeof(Mat4)) == 0);
    // On the stack, not in the node: one cache line less written per node and frame, and a hook
    // that moves this node while its subtree is visited does not change what the rest sees.
    Mat4 world;
    if (parentIdentity) {
        std::memcpy(&world, &local, sizeof world);  // one block: glm copies float by float
    } else {
        world = multiplyByAffine(parentTransform, local);
    }
    const uint32_t childFlags = parentIdentity && m_localIsIdentity ? flags | NODE_FLAG_PARENT_IDENTITY : flags;

    if (m_childrenOrderDirty) sortAllChildren();
    size_t i = 0;
    // Indexes, not iterators: a draw hook that changes the tree must not crash the traversal.
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i) {
        m_children[i]->visit(queue, cameraFlag, world, childFlags);
    }
    if (m_cameraMask & cameraFlag) draw(queue, world, flags);
    for (; i < m_children.size(); ++i) m_children[i]->visit(queue, cameraFlag, world, childFlags);
}

void Node::draw(RenderQueue&, const Mat4&, uint32_t) {}

}  // namespace hop
