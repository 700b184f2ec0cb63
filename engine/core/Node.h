// The scene-graph node: children, transforms, colour, lifecycle, and the hooks to actions, timers and drawing.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hop {

class Action;
class ActionManager;
class EventDispatcher;
class RenderQueue;  // defined in engine/render; core only passes it through
class Scene;
class Scheduler;
class Touch;

/// Camera flags: a node is drawn by a camera when its camera mask and the camera's flag share a bit.
enum CameraFlag : uint16_t {
    CAMERA_FLAG_DEFAULT = 1,
    CAMERA_FLAG_USER1 = 1 << 1,
    CAMERA_FLAG_USER2 = 1 << 2,
    CAMERA_FLAG_USER3 = 1 << 3,
    CAMERA_FLAG_USER4 = 1 << 4,
};

/// Bits of the flags passed down by visit().
enum NodeFlags : uint32_t {
    NODE_FLAG_TRANSFORM_DIRTY = 1,     ///< this node's or an ancestor's transform changed since the last visit
    NODE_FLAG_CONTENT_SIZE_DIRTY = 2,  ///< this node's content size changed since the last visit
    /// The parent transform handed to visit() is the identity (the scene and the layers under it
    /// usually are), so a node's world transform is its own: set by the parent's visit.
    NODE_FLAG_PARENT_IDENTITY = 4,
};

class Node : public RefCounted {
public:
    /// Tag of a node that has none.
    static constexpr int INVALID_TAG = -1;

    /// A new autoreleased node; never null.
    static Node* create();
    ~Node() override;

    // ---- Tree ----------------------------------------------------------------------------
    /// Adds a child (keeping a reference); a node that already has a parent is refused with an assertion.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    /// Detaches a child: it leaves the scene if running; cleanup stops its actions, timers and listeners.
    void removeChild(Node* child, bool cleanup = true);
    /// Removes the first child with this tag; nothing when there is none.
    void removeChildByTag(int tag, bool cleanup = true);
    /// Removes the first child with this name; nothing when there is none.
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    /// Detaches this node from its parent (nothing without a parent). The node may die here unless
    /// someone else holds it; during its own callback it lives until the callback returns.
    void removeFromParent(bool cleanup = true);
    /// Changes a child's local z-order; it goes behind the others of the same z-order.
    void reorderChild(Node* child, int localZOrder);
    /// The children in the order they were added, or in drawing order once sorted.
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    /// First child with this tag, or null.
    Node* getChildByTag(int tag) const;
    /// First child with this name, or null.
    Node* getChildByName(const std::string& name) const;
    Node* getParent() const { return m_parent; }
    /// The scene at the root of this node's tree, or null.
    virtual Scene* getScene();
    /// Sorts the children into drawing order: local z-order, then order of arrival.
    void sortAllChildren();

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    // ---- Ordering and visibility -----------------------------------------------------------
    /// Sets the order among siblings (lower draws first); equal values keep the order of arrival.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    /// Sets the order among all draw commands of a frame; equal values keep submission order.
    void setGlobalZOrder(float z) { m_globalZOrder = z; }
    float getGlobalZOrder() const { return m_globalZOrder; }
    /// Invisible nodes and their children are neither drawn nor visited.
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // ---- Position, rotation, scale ----------------------------------------------------------
    /// Sets x and y in the parent's space; z is kept.
    void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    /// x and y in the parent's space.
    Vec2 getPosition() const { return Vec2(m_position.x, m_position.y); }
    virtual void setPosition3D(const Vec3& position);
    Vec3 getPosition3D() const { return m_position; }
    void setPositionX(float x);
    void setPositionY(float y);
    void setPositionZ(float z);
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    float getPositionZ() const { return m_position.z; }

    /// Sets the rotation in degrees about x, then y, then z; positive z turns clockwise on screen.
    virtual void setRotation3D(const Vec3& degrees);
    Vec3 getRotation3D() const { return m_rotation; }
    /// The 2D rotation: degrees about z, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return m_rotation.z; }
    /// The rotation as a quaternion (right-handed axes).
    Quat getRotationQuat() const;

    /// Sets the same scale on x, y and z.
    void setScale(float scale);
    void setScale(float x, float y);
    void setScaleX(float x);
    void setScaleY(float y);
    void setScaleZ(float z);
    /// The x scale (the uniform scale when all three agree).
    float getScale() const { return m_scale.x; }
    float getScaleX() const { return m_scale.x; }
    float getScaleY() const { return m_scale.y; }
    float getScaleZ() const { return m_scale.z; }
    Vec3 getScale3D() const { return m_scale; }
    void setScale3D(const Vec3& scale);

    /// The point of the content (0..1 on each side) that sits at the position and that rotation and
    /// scale turn about.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    /// When set, the position names the bottom-left corner of the content whatever the anchor.
    void setPositionIgnoresAnchor(bool ignores);
    bool isPositionIgnoringAnchor() const { return m_positionIgnoresAnchor; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    /// The content rectangle (0, 0, content size) in the parent's space, axis-aligned.
    virtual Rect getBoundingBox() const;

    // ---- Transforms ------------------------------------------------------------------------
    /// Position, rotation, scale and anchor as one matrix into the parent's space.
    const Mat4& getNodeToParentTransform() const;
    /// Product of the node-to-parent transforms from the root down to this node.
    Mat4 getNodeToWorldTransform() const;
    /// Inverse of getNodeToWorldTransform().
    Mat4 getWorldToNodeTransform() const;
    /// A world point (x, y, z = 0) in this node's space.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    /// A point of this node's space in world space.
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec3 convertToWorldSpace3D(const Vec3& nodePoint) const;
    /// A touch's design-space location in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // ---- Cameras and lights ----------------------------------------------------------------
    /// Sets which cameras draw this node; with applyChildren the whole subtree gets the mask.
    virtual void setCameraMask(uint16_t mask, bool applyChildren = true);
    uint16_t getCameraMask() const { return m_cameraMask; }
    /// Sets which light flags light this node (models use it); all bits by default.
    void setLightMask(uint32_t mask) { m_lightMask = mask; }
    uint32_t getLightMask() const { return m_lightMask; }

    // ---- Colour and opacity ----------------------------------------------------------------
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_realColor; }
    /// The colour after cascading: own colour times the parent's displayed colour when the parent cascades.
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_realOpacity; }
    /// The opacity after cascading: own opacity times the parent's displayed opacity when the parent cascades.
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    /// Whether this node's displayed colour passes down to its children.
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }

    // ---- Actions ---------------------------------------------------------------------------
    /// Starts an action on this node (the manager keeps a reference); returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    /// Stops the first running action with this tag.
    void stopActionByTag(int tag);
    /// Stops every running action with this tag.
    void stopAllActionsByTag(int tag);
    /// The first running action with this tag, or null.
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- Timers and per-frame update -------------------------------------------------------
    /// Calls update(dt) every frame, lower priorities first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    /// Per-frame hook of scheduleUpdate(); the default does nothing.
    virtual void update(float dt);
    /// Runs the callback every interval seconds (0: every frame) after the delay, repeat + 1 times
    /// (REPEAT_FOREVER: until unscheduled). The key names the timer on this node; scheduling the
    /// same key again replaces it.
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0.0f,
                  unsigned repeat = REPEAT_FOREVER, float delay = 0.0f);
    /// Runs the callback once after the delay (0: next frame).
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    /// Removes every timer and the per-frame update of this node.
    void unscheduleAllCallbacks();

    /// Pauses this node's timers, update, actions and touch/key listeners (not its children's).
    void pause();
    /// Undoes pause().
    void resume();

    // ---- Lifecycle -------------------------------------------------------------------------
    /// Whether the node is in the running scene (between entering and leaving it).
    bool isRunning() const { return m_running; }
    /// Called when the node enters the running scene; a parent's runs before its children's.
    virtual void onEnter();
    /// Called after the whole tree has entered and any scene transition finished; parent first.
    virtual void onEnterTransitionDidFinish();
    /// Called before the node leaves, when a scene change starts; children first.
    virtual void onExitTransitionDidStart();
    /// Called when the node leaves the running scene; children's run before their parent's.
    virtual void onExit();
    /// Stops this subtree's actions, timers and listeners for good (called on removal with cleanup).
    virtual void cleanup();

    // ---- Drawing ---------------------------------------------------------------------------
    /// Visits this subtree for one camera: skips invisible nodes, visits children with local z < 0,
    /// draws itself when its camera mask shares a bit with cameraFlag, then visits the other children.
    virtual void visit(RenderQueue& queue, uint16_t cameraFlag, const Mat4& parentTransform,
                       uint32_t parentFlags);
    /// Submits this node's draw commands (transform: the world transform the visit computed, valid
    /// for the call); the default draws nothing.
    virtual void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags);

    // ---- Used by the tree itself and by the director ----------------------------------------
    /// Runs onEnter on this subtree (parent first), then onEnterTransitionDidFinish (parent first).
    void enterTree();
    /// Runs onExitTransitionDidStart and then onExit on this subtree (children first).
    void exitTree();

protected:
    Node();
    /// Second-stage initialisation of create(); returns false to make create() return null.
    virtual bool init();

    /// Recomputes this node's displayed colour from its parent's and passes it on when cascading.
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    /// Hook for nodes that bake the displayed colour or opacity into vertices; the default does nothing.
    virtual void onDisplayedColorChanged();

    /// Marks the node-to-parent transform for recomputation.
    void markTransformDirty() { m_transformDirty = true; m_transformChangedSinceVisit = true; }

private:
    /// The next value of the counter that orders children of equal z-order.
    static uint64_t nextOrderOfArrival();
    void insertChild(Node* child, int localZOrder);
    void detachChild(size_t index, bool cleanup);
    void enterTreeRecursive();
    void finishEnterRecursive();
    void exitTransitionRecursive();
    void exitTreeRecursive();
    void refreshDisplayedColorFromParent();
    void refreshDisplayedOpacityFromParent();

    // Laid out by use: what every frame reads and writes (actions turning and moving the node,
    // the visit composing its transforms) comes first, in three cache lines from the start of the
    // object; what changes rarely follows. The world transform is not kept: the visit hands it
    // down from its stack.
    Node* m_parent = nullptr;  // not held: the parent holds this node
    std::vector<Node*> m_children;  // each held by one reference
    int m_localZOrder = 0;
    uint16_t m_cameraMask = CAMERA_FLAG_DEFAULT;
    bool m_visible = true;
    bool m_childrenOrderDirty = false;
    mutable bool m_transformDirty = true;
    mutable bool m_localIsIdentity = true;  // valid while the transform is not dirty
    bool m_transformChangedSinceVisit = true;
    bool m_contentSizeChangedSinceVisit = true;
    bool m_positionIgnoresAnchor = false;
    Vec3 m_position{0.0f};
    Vec3 m_rotation{0.0f};
    Vec3 m_scale{1.0f};
    Vec2 m_anchorPointInPoints{0.0f};
    mutable Mat4 m_nodeToParent{1.0f};

    bool m_running = false;
    bool m_enterFinished = false;
    int m_tag = INVALID_TAG;
    float m_globalZOrder = 0.0f;
    uint64_t m_orderOfArrival = 0;
    Vec2 m_anchorPoint{0.0f};
    Size m_contentSize;
    uint32_t m_lightMask = 0xFFFFFFFFu;
    Color3B m_realColor = Color3B::WHITE;
    Color3B m_displayedColor = Color3B::WHITE;
    uint8_t m_realOpacity = 255;
    uint8_t m_displayedOpacity = 255;
    bool m_cascadeColor = false;
    bool m_cascadeOpacity = false;
    std::string m_name;

protected:
    Scheduler* m_scheduler;              // the director's; outlives every node
    ActionManager* m_actionManager;      // the director's; outlives every node
    EventDispatcher* m_eventDispatcher;  // the director's; outlives every node
};

}  // namespace hop
