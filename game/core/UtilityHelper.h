// Stateless helpers: localised picture names, picking rays, scenery colours, screenshots, fake
// shadows, and a circle-against-segment test.
#pragma once

#include "engine/core/Types.h"

namespace hop {
class Camera;
class Model;
class Node;
class Ray;
}  // namespace hop

#include <functional>
#include <string>

class UtilityHelper {
public:
    /// The localised picture (or, for "FONT_NUMBER", font file) for a key in the device language;
    /// empty for a key the table lacks. The table is read afresh on every call.
    static std::string getLocalString(const char* key);
    /// A line naming the keys, in the device language (English or Chinese), wrapped at `width`;
    /// null where the player has no keyboard or no font can be read.
    static hop::Node* createKeysHint(const std::string& english, const std::string& chinese, float fontSize,
                                     float width);

    /// The picking ray through a point of the window (design units, origin bottom-left): from the
    /// near plane towards the depth-0 plane of the camera's view-projection. Without a camera the
    /// ray is left as it is.
    static void getCameraToViewportRay(hop::Camera* camera, const hop::Vec2& screenPoint, hop::Ray* out);

    /// Draws the running scene into a picture of the window size, cleared to transparent black,
    /// and saves it in the writable directory as PNG (".png") or JPG (".jpg"); on the next frame
    /// the callback gets the full path. Another extension, a name with a path separator or "..",
    /// or a failed save is logged and the callback never runs.
    static void screenshot(const std::string& fileName, std::function<void(const std::string& fullPath)> callback);

    // Scenery colours (every draw comes from the engine's shared random generator)
    /// Draws each channel in [2, 255] until the spread (max - min) and the sum reach the bounds.
    static hop::Color3B randomColor(int minSum, int minSpread);
    static hop::Color3B randomRedColor();
    static hop::Color3B randomOrangeColor();
    static hop::Color3B randomYellowColor();
    static hop::Color3B randomGreenColor();
    static hop::Color3B randomCyanColor();
    static hop::Color3B randomBlueColor();
    static hop::Color3B randompurpleColor();

    // Fake shadows (the runner's and the birds')
    /// Puts a new shadow model ("fakeshadow.c3b") on the layer in place of the one `shadow` holds:
    /// camera USER1, local z-order 1, at `position`, writing depth, fading in over 0.5 (sine-out)
    /// after `delay`; `shadow` keeps one reference and is cleared by `releaseFakeShadow`. A null
    /// layer changes nothing; a model that cannot be loaded is logged ("create fake shadow
    /// failed!") and leaves `shadow` null. Returns the new shadow, or null.
    static hop::Model* replaceFakeShadow(hop::Node*& shadow, hop::Node* layer, const hop::Vec3& position, float delay);
    /// Takes a shadow off its layer, lets its reference go and clears it; null changes nothing.
    static void releaseFakeShadow(hop::Node*& shadow);

    /// True when the segment a-b comes within `radius` of `centre` and is seen from the centre
    /// under an angle of 90 degrees or more.
    static bool checkCircleIntersectWithSegment(const hop::Vec2& centre, float radius, const hop::Vec2& a,
                                                const hop::Vec2& b);
};
