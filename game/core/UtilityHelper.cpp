// Stateless helpers: localised picture names, picking rays, scenery colours, screenshots, fake
// shadows, and a circle-against-segment test.
#include "core/UtilityHelper.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/data/DeviceLanguage.h"
#include "engine/platform/Application.h"
#include "engine/scene2d/TextLabel.h"
#include "engine/data/FileUtils.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene2d/RenderTexture.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/FrameRenderer.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/Ray.h"

#include <algorithm>

namespace {

// Clamps before narrowing, because a plain cast would wrap: 256 would become 0 instead of 255.
uint8_t channel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// The gap between the middle and the lowest channel in the orange, green, cyan, blue and purple
// generators. It is wide enough to keep those colours from turning grey.
int spread() { return hop::randomInt(40, 50); }

// The scheduler target of the screenshot callbacks (the helper has no instance).
int s_screenshotTarget = 0;

}  // namespace

hop::Node* UtilityHelper::createKeysHint(const std::string& english, const std::string& chinese, float fontSize,
                                        float width) {
    hop::Application* app = hop::Application::getInstance();
    // Without a keyboard there is nothing to hint at, so the caller must expect null and add no
    // label.
    if (!app || !app->hasKeyboard()) return nullptr;
    const bool zh = hop::getDeviceLanguage() == hop::Language::Chinese;
    return hop::TextLabel::create(zh ? chinese : english, fontSize, width);
}

std::string UtilityHelper::getLocalString(const char* key) {
    // Chinese alone has a table of its own; every other device language reads the English one.
    const char* table = hop::getDeviceLanguage() == hop::Language::Chinese ? "chinese.plist" : "english.plist";
    // The table is asked for again on each call and no copy is kept here, so callers that need a
    // text often should hold on to it.
    hop::Value dictionary = hop::FileUtils::getInstance().readPropertyList(table);
    if (dictionary.getType() != hop::Value::Type::Map || dictionary.asValueMap().empty()) {
        HOP_ASSERT(false, "cannot create dictionary");
        return std::string();
    }
    const hop::ValueMap& entries = dictionary.asValueMap();
    auto it = entries.find(key ? key : "");
    // A key the table lacks gives an empty string without a log line. A null key is looked up as
    // an empty one, since a std::string cannot be built from null.
    return it == entries.end() ? std::string() : it->second.asString();
}

// With a null camera the ray is left as it was, so the caller's old values remain in it.
void UtilityHelper::getCameraToViewportRay(hop::Camera* camera, const hop::Vec2& p, hop::Ray* out) {
    if (!camera || !out) return;
    hop::Size window = hop::Director::getInstance()->getWinSize();
    // Maps window points to the -1 to 1 range of clip space: x 200 in a window 800 wide gives 0.25
    // * 2 - 1 = -0.5. The y is not flipped, so p counts up from the bottom edge.
    float x = p.x / window.width * 2.0f - 1.0f;
    float y = p.y / window.height * 2.0f - 1.0f;
    hop::Mat4 inverse = glm::inverse(camera->getViewProjectionMatrix());
    // The far point lies on depth 0, not +1: a point farther along the same ray.
    hop::Vec4 nearPoint = inverse * hop::Vec4(x, y, -1.0f, 1.0f);
    hop::Vec4 farPoint = inverse * hop::Vec4(x, y, 0.0f, 1.0f);
    // Undoing a perspective projection leaves a w other than 1, and dividing by it brings the
    // point back to world space. The test also keeps a zero w from being divided by.
    if (nearPoint.w > 0.0f) nearPoint /= nearPoint.w;
    if (farPoint.w > 0.0f) farPoint /= farPoint.w;
    hop::Vec3 origin(nearPoint);
    // The direction is the difference of the two points and is handed over without being
    // normalised here.
    out->set(origin, hop::Vec3(farPoint) - origin);
}

// Checks the name, renders the running scene into an off-screen picture, saves that and then
// schedules the callback. Every failure returns without calling the callback, so a caller waiting
// for it must not count on an answer.
void UtilityHelper::screenshot(const std::string& fileName, std::function<void(const std::string&)> callback) {
    // The name stays inside the writable directory.
    if (fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
        fileName.find("..") != std::string::npos) {
        // Two dots are refused wherever they stand, so a name such as "a..b.png" is turned down
        // too.
        hop::log("UtilityHelper: a screenshot name [%s] may not hold a path; not saved", fileName.c_str());
        return;
    }
    // The last dot decides: "shot.1.png" counts as ".png". A name without a dot has an empty
    // extension and is refused, and so is ".PNG", since the comparison is case-sensitive.
    size_t dot = fileName.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    if (extension != ".png" && extension != ".jpg") {
        hop::log("UtilityHelper: the image can only be saved as JPG or PNG format [%s]", fileName.c_str());
        return;
    }
    hop::Director* director = hop::Director::getInstance();
    hop::Scene* scene = director->getRunningScene();
    hop::Size window = director->getWinSize();
    hop::RefPtr<hop::RenderTexture> picture(
        hop::RenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height)));
    if (!scene || !picture) {
        hop::log("UtilityHelper: no scene or picture for the screenshot [%s]", fileName.c_str());
        return;
    }
    const hop::Color4F clear(0.0f, 0.0f, 0.0f, 0.0f);
    picture->drawWith(
        [&](hop::GLDevice* device) {
            // The scene is rendered through a queue that lives only for this call.
            hop::RenderQueue queue;
            hop::renderScene(*scene, queue, device, clear);
        },
        clear);
    if (picture->saveToFile(fileName).empty()) return;  // logged by the picture
    const std::string fullPath = hop::FileUtils::getInstance().getWritablePath() + fileName;
    if (!callback) return;
    // The lambda copies the callback and the path because this function has returned by the time
    // it runs. The static's address serves only to identify the target; its value is not used.
    director->getScheduler()->scheduleOnce([callback, fullPath](float) { callback(fullPath); }, &s_screenshotTarget,
                                           "screenshot", 0.0f, false);
}

hop::Color3B UtilityHelper::randomColor(int minSum, int minSpread) {
    // Draws again until a colour is both vivid and bright enough: (200, 100, 50) has a spread of
    // 150 and a sum of 350. Some colour must be able to meet both limits or the loop does not end:
    // minSpread may be at most 253, and minSum plus minSpread at most 765.
    while (true) {
        int r = hop::randomInt(2, 255);
        int g = hop::randomInt(2, 255);
        int b = hop::randomInt(2, 255);
        int high = std::max({r, g, b});
        int low = std::min({r, g, b});
        if (high - low >= minSpread && r + g + b >= minSum) return {channel(r), channel(g), channel(b)};
    }
}

// Each generator draws in the documented order, so a seeded run repeats its colours.
hop::Color3B UtilityHelper::randomRedColor() {
    int r = hop::randomInt(252, 255);
    // One draw serves green and blue, so red alone stands out and the tint has no lean to either
    // side.
    int v = hop::randomInt(132, 200);
    return {channel(r), channel(v), channel(v)};
}

hop::Color3B UtilityHelper::randomOrangeColor() {
    int r = hop::randomInt(252, 255);
    int v = hop::randomInt(200, 238);
    int d = spread();
    // Blue ends between 150 and 198, below green, which itself stays below red.
    return {channel(r), channel(v), channel(v - d)};
}

hop::Color3B UtilityHelper::randomYellowColor() {
    int r = hop::randomInt(252, 255);
    int g = hop::randomInt(252, 255);
    // Blue is drawn by itself and stays at least 49 below the other two, which are both near full.
    int b = hop::randomInt(103, 203);
    return {channel(r), channel(g), channel(b)};
}

hop::Color3B UtilityHelper::randomGreenColor() {
    // Red tops out at 234 and green starts at 238, so green is the highest channel in every draw.
    int v = hop::randomInt(200, 234);
    int g = hop::randomInt(238, 252);
    int d = spread();
    return {channel(v), channel(g), channel(v - d)};
}

hop::Color3B UtilityHelper::randomCyanColor() {
    int v = hop::randomInt(238, 250);
    int b = hop::randomInt(252, 255);
    int d = spread();
    // Red falls between 188 and 210, under a green and blue that are both close to full.
    return {channel(v - d), channel(v), channel(b)};
}

hop::Color3B UtilityHelper::randomBlueColor() {
    // Blue starts at 252 and green ends at 230, which keeps at least 22 between them.
    int v = hop::randomInt(186, 230);
    int b = hop::randomInt(252, 255);
    int d = spread();
    return {channel(v - d), channel(v), channel(b)};
}

hop::Color3B UtilityHelper::randompurpleColor() {
    int v = hop::randomInt(209, 240);
    // The gap is drawn before blue here, while the other generators that use it draw it last.
    // Swapping the two lines would change the colours of a seeded run.
    int d = spread();
    int b = hop::randomInt(252, 255);
    return {channel(v), channel(v - d), channel(b)};
}

bool UtilityHelper::checkCircleIntersectWithSegment(const hop::Vec2& c, float r, const hop::Vec2& a,
                                                    const hop::Vec2& b) {
    hop::Vec2 ab = b - a;
    float length = glm::length(ab);
    // Leaves before the division by length below, which a segment of no length would turn into a
    // division by zero.
    if (length <= 0.0f) return glm::length(c - a) <= r;  // a point: inside the circle or not
    hop::Vec2 u = ab / length;
    hop::Vec2 ac = c - a;
    float t = glm::dot(ac, u);
    // By Pythagoras, the squared distance to a minus t squared is the squared distance from the
    // centre to the endless line. With the centre 3 off the line and t = 5, the left side is 34: a
    // radius of 2 gives 29 and a miss, a radius of 4 gives 41 and goes on.
    if (glm::dot(ac, ac) > r * r + t * t) return false;
    hop::Vec2 toA = a - c;
    hop::Vec2 toB = b - c;
    float la = glm::length(toA);
    float lb = glm::length(toB);
    if (la <= 0.0f || lb <= 0.0f) return true;  // an end on the centre
    return glm::dot(toA / la, toB / lb) <= 0.0f;
}

// ---- Fake shadows ---------------------------------------------------------------------------------

hop::Model* UtilityHelper::replaceFakeShadow(hop::Node*& shadow, hop::Node* layer, const hop::Vec3& position,
                                             float delay) {
    // Returns before the release, so without a layer the old shadow stays in place.
    if (!layer) return nullptr;
    // The old shadow goes before the new model is loaded, so a failed load leaves the caller's
    // pointer null.
    releaseFakeShadow(shadow);
    hop::Model* model = hop::Model::create("fakeshadow.c3b");
    if (!model) {
        hop::logWarning("create fake shadow failed!");
        return nullptr;
    }
    shadow = model;
    // The caller's pointer owns a reference besides the layer's, so it stays valid if the layer
    // goes first. releaseFakeShadow() gives it back, and must be called for the last shadow.
    shadow->retain();
    model->setCameraMask(hop::CAMERA_FLAG_USER1);
    layer->addChild(model, 1);
    model->setPosition3D(position);
    model->setForceDepthWrite(true);
    // Starts fully transparent so that nothing shows during the delay; the fade-in then takes half
    // a second.
    model->setOpacity(0);
    model->runAction(hop::Sequence::create({hop::Delay::create(delay), hop::EaseSineOut::create(hop::FadeIn::create(0.5f))}));
    return model;
}

void UtilityHelper::releaseFakeShadow(hop::Node*& shadow) {
    if (!shadow) return;
    // Leaves the parent first, while the reference held here still keeps the node alive; after
    // release() it may be gone. Clearing the pointer makes a second call do nothing.
    shadow->removeFromParent();
    shadow->release();
    shadow = nullptr;
}
