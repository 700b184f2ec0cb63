// The host activity's static methods, reached by name and signature (JNI on Android, built in here).
#include "engine/platform/HostBridge.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Application.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/TextLabel.h"

#include <cstdio>
#include <memory>
#include <random>

namespace hop {
namespace {

constexpr float kToastSeconds = 2.0f;
constexpr float kToastFadeSeconds = 0.3f;
constexpr int kToastZOrder = 1 << 20;  // above every screen and popup
const char* const kToastName = "host_toast";

}  // namespace

HostBridge& HostBridge::getInstance() {
    static HostBridge* bridge = new HostBridge();
    return *bridge;
}

HostBridge::HostBridge() {
    setMethod("showToast", "(Ljava/lang/String;)V", [this](const HostValue& text) {
        showToast(text.text);
        return HostValue();
    });
    setMethod("exitGame", "()V", [](const HostValue&) {
        if (Application* app = Application::getInstance()) app->quit(0);
        return HostValue();
    });
    setMethod("generateUUID", "()Ljava/lang/String;", [](const HostValue&) {
        // From the system's entropy, not the shared generator: a seeded run keeps its draws.
        std::random_device entropy;
        char text[40];
        std::snprintf(text, sizeof(text), "%08x-%04x-4%03x-%04x-%08x%04x", unsigned(entropy()),
                      unsigned(entropy() & 0xFFFF), unsigned(entropy() & 0xFFF), unsigned((entropy() & 0x3FFF) | 0x8000),
                      unsigned(entropy()), unsigned(entropy() & 0xFFFF));
        return HostValue::of(std::string(text));
    });
}

bool HostBridge::hasMethod(const std::string& name, const std::string& signature) const {
    return m_methods.count({name, signature}) != 0;
}

bool HostBridge::call(const std::string& name, const std::string& signature, const HostValue& argument,
                      HostValue* result) {
    auto found = m_methods.find({name, signature});
    if (found == m_methods.end()) return false;
    Method method = found->second;  // a method may replace itself while it runs
    HostValue value = method(argument);
    if (result) *result = value;
    return true;
}

void HostBridge::setMethod(const std::string& name, const std::string& signature, Method method) {
    if (method) {
        m_methods[{name, signature}] = std::move(method);
    } else {
        m_methods.erase({name, signature});
    }
}

Node* HostBridge::plainToast(const std::string& text) {
    Size visible = Director::getInstance()->getVisibleSize();
    TextLabel* label = TextLabel::create(text, 44.0f, visible.width * 0.8f);
    if (!label) return nullptr;  // no font: the text is only remembered
    Size size = label->getContentSize();
    LayerColor* toast = LayerColor::create(Color4B(20, 20, 20, 200), size.width + 60.0f, size.height + 36.0f);
    label->setPosition(toast->getContentSize().width * 0.5f, toast->getContentSize().height * 0.5f);
    toast->addChild(label);
    return toast;
}

void HostBridge::showToast(const std::string& text) {
    m_toast = text;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    scene->removeChildByName(kToastName);
    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = Director::getInstance()->getVisibleOrigin();
    Node* toast = m_toastFace ? m_toastFace(text) : nullptr;
    if (!toast) toast = plainToast(text);
    if (!toast) return;
    // The box's middle at the middle of the screen, its bottom 18 % up, whatever its anchor.
    const Size size = toast->getContentSize();
    const Vec2 anchor = toast->isPositionIgnoringAnchor() ? Vec2(0.0f, 0.0f) : toast->getAnchorPoint();
    toast->setPosition(origin.x + visible.width * 0.5f + (anchor.x - 0.5f) * size.width,
                       origin.y + visible.height * 0.18f + anchor.y * size.height);
    toast->setCascadeOpacityEnabled(true);
    toast->setName(kToastName);
    toast->setLocalZOrder(kToastZOrder);
    scene->addChild(toast, kToastZOrder);
    int serial = ++m_toastSerial;
    // A timer, not actions: a toast shown over a paused run (every target paused, actions too)
    // must still fade and go. The toast's timers are left running by a pause of all targets.
    Director::getInstance()->getScheduler()->setIgnoresPauseAll(toast, true);
    auto elapsed = std::make_shared<float>(0.0f);
    const float fullOpacity = toast->getOpacity();
    toast->schedule(
        [this, toast, serial, elapsed, fullOpacity](float dt) {
            *elapsed += dt;
            float left = kToastSeconds - *elapsed;
            if (left > 0.0f) {
                if (left < kToastFadeSeconds) toast->setOpacity(uint8_t(fullOpacity * left / kToastFadeSeconds));
                return;
            }
            if (serial == m_toastSerial) m_toast.clear();
            toast->removeFromParent();
        },
        "host_toast_clock");
}

}  // namespace hop
