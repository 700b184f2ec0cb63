// A camera node: perspective or orthographic projection, a camera flag, and screen-to-world rays.
#include "engine/scene3d/Camera.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene3d/Frustum.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace hop {

namespace {

// Builds cameras whose projection is fixed at creation and whose view is the inverse of the node's
// world transform. The frustum, project() and unproject() derive from those two matrices, so
// moving the node or a parent needs no further call. Entering a scene adds the camera to the list
// the frame drawer walks, and the drawer sets g_visiting around each pass.
Camera* g_visiting = nullptr;

// Node rotations are x, then y, then z with z negated (R = Rz(−z)·Ry(y)·Rx(x)); this finds the
// three angles of a rotation matrix in that convention.
Vec3 rotationToNodeDegrees(const glm::mat3& m) {
    // glm is column-major: m[column][row].
    float sinY = -m[0][2];
    // Rounding can carry the sine just past 1, where asin gives NaN.
    sinY = std::max(-1.0f, std::min(1.0f, sinY));
    float y = std::asin(sinY);
    float x, zNegated;
    if (std::fabs(sinY) < 0.99999f) {
        // Row 2 of the matrix is (-sin y, cos y sin x, cos y cos x). asin keeps y within 90
        // degrees, so cos y is positive and cancels in atan2.
        x = std::atan2(m[1][2], m[2][2]);
        zNegated = std::atan2(m[0][1], m[0][0]);
    } else {
        // Looking straight up or down: x and z turn about the same axis; put it all in z.
        x = 0.0f;
        // cos y is near zero here, so the entries used above carry no usable angle; with x at 0,
        // column 1 still holds -sin and cos of the z turn.
        zNegated = std::atan2(-m[1][0], m[1][1]);
    }
    return Vec3(glm::degrees(x), glm::degrees(y), -glm::degrees(zNegated));
}

}  // namespace

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    auto* camera = new Camera();
    camera->init();
    camera->m_type = Type::Perspective;
    camera->m_fieldOfView = fieldOfView;
    camera->m_aspectRatio = aspectRatio;
    camera->m_nearPlane = nearPlane;
    camera->m_farPlane = farPlane;
    // One bad value replaces all four, so the getters and the matrix agree.
    if (aspectRatio <= 0.0f || nearPlane <= 0.0f || farPlane <= nearPlane || fieldOfView <= 0.0f ||
        fieldOfView >= 180.0f) {
        logWarning("Camera: bad perspective (fov %g, aspect %g, near %g, far %g); using 60, 1, 1, 1000", fieldOfView,
            aspectRatio, nearPlane, farPlane);
        camera->m_fieldOfView = 60.0f;
        camera->m_aspectRatio = 1.0f;
        camera->m_nearPlane = 1.0f;
        camera->m_farPlane = 1000.0f;
    }
    camera->m_projection = glm::perspective(glm::radians(camera->m_fieldOfView), camera->m_aspectRatio,
                                            camera->m_nearPlane, camera->m_farPlane);
    camera->autorelease();
    return camera;
}

Camera* Camera::createOrthographic(float width, float height, float nearPlane, float farPlane) {
    auto* camera = new Camera();
    camera->init();
    camera->m_type = Type::Orthographic;
    camera->m_aspectRatio = height != 0.0f ? width / height : 1.0f;
    camera->m_nearPlane = nearPlane;
    camera->m_farPlane = farPlane;
    camera->m_projection = glm::ortho(0.0f, width, 0.0f, height, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

void Camera::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 forward = target - getPosition3D();
    // A target at the camera's own position gives no direction; the old rotation stays.
    if (glm::length(forward) < 1e-6f) return;
    forward = glm::normalize(forward);
    Vec3 side = glm::cross(forward, up);
    // Looking straight down with the default up gives no side; crossing (0, -1, 0) with x instead
    // yields (0, 0, 1).
    if (glm::length(side) < 1e-6f) {
        // Up is along the view: any side vector will do.
        side = glm::cross(forward, std::fabs(forward.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
    }
    side = glm::normalize(side);
    Vec3 cameraUp = glm::cross(side, forward);
    // The camera looks down its −z axis.
    glm::mat3 rotation(side, cameraUp, -forward);
    setRotation3D(rotationToNodeDegrees(rotation));
}

Mat4 Camera::getViewMatrix() const { return glm::inverse(getNodeToWorldTransform()); }

const Frustum& Camera::getFrustum() const {
    const Mat4 world = getNodeToWorldTransform();
    // Comparing both matrices exactly catches a parent's move without any notice from it. The
    // returned reference is to the cached frustum, which a later call may overwrite.
    if (world != m_frustumWorld || m_projection != m_frustumProjection) {
        m_frustumWorld = world;
        m_frustumProjection = m_projection;
        m_frustum = Frustum(m_projection * glm::inverse(world));
    }
    return m_frustum;
}

Vec3 Camera::unproject(const Vec3& screenPoint, const Size& viewSize) const {
    if (viewSize.width <= 0.0f || viewSize.height <= 0.0f) return Vec3(0.0f);
    // Maps the view to -1..1: x 200 in a width of 800 becomes -0.5.
    Vec4 ndc(screenPoint.x / viewSize.width * 2.0f - 1.0f, screenPoint.y / viewSize.height * 2.0f - 1.0f,
             screenPoint.z * 2.0f - 1.0f, 1.0f);
    Vec4 world = glm::inverse(getViewProjectionMatrix()) * ndc;
    if (world.w != 0.0f) world /= world.w;
    return Vec3(world);
}

Vec3 Camera::project(const Vec3& worldPoint, const Size& viewSize) const {
    Vec4 clip = getViewProjectionMatrix() * Vec4(worldPoint, 1.0f);
    // A point behind a perspective camera has a negative w: the divide mirrors its x and y, and
    // its depth comes out above 1.
    if (clip.w != 0.0f) clip /= clip.w;
    return Vec3((clip.x + 1.0f) * 0.5f * viewSize.width, (clip.y + 1.0f) * 0.5f * viewSize.height,
                (clip.z + 1.0f) * 0.5f);
}

Ray Camera::getRayThroughScreenPoint(const Vec2& screenPoint, const Size& viewSize) const {
    Vec3 nearPoint = unproject(Vec3(screenPoint, 0.0f), viewSize);
    Vec3 farPoint = unproject(Vec3(screenPoint, 1.0f), viewSize);
    // Two depths give the direction for both projections: perspective rays fan out, orthographic
    // ones run parallel.
    return Ray(nearPoint, farPoint - nearPoint);
}

Camera* Camera::getVisitingCamera() { return g_visiting; }
void Camera::setVisitingCamera(Camera* camera) { g_visiting = camera; }

void Camera::onEnter() {
    Node::onEnter();
    if (Scene* scene = getScene()) {
        scene->registerCamera(this);
        // Remembered so that onExit() unregisters from this same scene.
        m_registeredScene = scene;
    }
}

void Camera::onExit() {
    if (m_registeredScene) {
        m_registeredScene->unregisterCamera(this);
        m_registeredScene = nullptr;
    }
    // A camera leaving during its own pass must not stay behind as the visiting one.
    if (g_visiting == this) g_visiting = nullptr;
    Node::onExit();
}

}  // namespace hop
