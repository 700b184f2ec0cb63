// A camera node: perspective or orthographic projection, a camera flag, and screen-to-world rays.
#pragma once

#include "engine/core/Node.h"
#include "engine/scene3d/AABB.h"
#include "engine/scene3d/Frustum.h"
#include "engine/scene3d/Ray.h"

namespace hop {

class Camera : public Node {
public:
    enum class Type { Perspective, Orthographic };

    /// A perspective camera: vertical field of view in degrees, width / height, near and far planes.
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    /// An orthographic camera over (0, 0)–(width, height) of its own space, origin bottom left.
    static Camera* createOrthographic(float width, float height, float nearPlane, float farPlane);

    Type getType() const { return m_type; }
    float getFieldOfView() const { return m_fieldOfView; }
    float getAspectRatio() const { return m_aspectRatio; }
    float getNearPlane() const { return m_nearPlane; }
    float getFarPlane() const { return m_farPlane; }

    /// The flag a node's camera mask must share a bit with to be drawn by this camera (1 unless set).
    void setCameraFlag(uint16_t flag) { m_cameraFlag = flag; }
    uint16_t getCameraFlag() const { return m_cameraFlag; }
    /// User cameras draw by ascending depth (then registration order), all before the default camera.
    void setDepth(int depth) { m_depth = depth; }
    int getDepth() const { return m_depth; }

    /// Turns the camera to look from its position at `target` with `up` roughly up; both are in the
    /// parent's space (the space of the position). The orientation stays when the camera moves later.
    void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    // Matrices
    const Mat4& getProjectionMatrix() const { return m_projection; }
    /// World to camera: the inverse of the camera's world transform (parents included).
    Mat4 getViewMatrix() const;
    Mat4 getViewProjectionMatrix() const { return m_projection * getViewMatrix(); }

    // Visibility and picking
    /// Whether a world box lies at least partly inside the view frustum; never for the empty box.
    bool isVisibleInFrustum(const AABB& worldBox) const { return getFrustum().containsBox(worldBox); }
    /// The view frustum, made again only when the camera's world transform or projection changed
    /// since it was last made (a frame that tests every cell against it makes it once).
    const Frustum& getFrustum() const;
    /// A screen point (x, y in a view of `viewSize`, origin bottom left; z depth 0 near .. 1 far)
    /// in world space.
    Vec3 unproject(const Vec3& screenPoint, const Size& viewSize) const;
    /// A world point on a screen of `viewSize` (origin bottom left); z is its depth 0..1.
    Vec3 project(const Vec3& worldPoint, const Size& viewSize) const;
    /// The ray from the near plane through a screen point (origin bottom left) into the scene.
    Ray getRayThroughScreenPoint(const Vec2& screenPoint, const Size& viewSize) const;

    /// The camera the frame drawer is visiting the scene with (null outside a pass).
    static Camera* getVisitingCamera();
    static void setVisitingCamera(Camera* camera);

    /// Registers with the scene on entering and unregisters on leaving.
    void onEnter() override;
    void onExit() override;

protected:
    Camera() = default;

private:
    Type m_type = Type::Perspective;
    float m_fieldOfView = 60.0f;
    float m_aspectRatio = 1.0f;
    float m_nearPlane = 1.0f;
    float m_farPlane = 1000.0f;
    Mat4 m_projection{1.0f};
    mutable Frustum m_frustum{Mat4(1.0f)};
    mutable Mat4 m_frustumWorld{0.0f};       // the world transform m_frustum was made for
    mutable Mat4 m_frustumProjection{0.0f};  // and the projection
    uint16_t m_cameraFlag = 1;
    int m_depth = 0;
    Scene* m_registeredScene = nullptr;  // the scene this camera is registered in; cleared on exit
};

}  // namespace hop
