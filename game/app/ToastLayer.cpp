// A short message over the running scene, gone after about two seconds even while play is paused.
#include "app/ToastLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/TextLabel.h"

namespace {

// Builds a small node, text on a dark backing, and hangs it in the running scene, from which its
// own timer removes it. The scene is the only record of the toast: it is found again by its node
// name, and that is how a new toast gets rid of the one before it. Nothing is kept between calls,
// so a change of scene simply leaves no current toast.
constexpr int kToastZ = 100000;  // above every screen and popup
constexpr float kFontSize = 40.0f;
constexpr float kPadding = 28.0f;

}  // namespace

ToastLayer* ToastLayer::getCurrent() {
    hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
    // The cast also gives null when some other kind of node carries the same name.
    return scene ? dynamic_cast<ToastLayer*>(scene->getChildByName(kName)) : nullptr;
}

ToastLayer* ToastLayer::show(const std::string& text) {
    hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
    if (!scene) {
        hop::log("ToastLayer: no running scene for [%s]", text.c_str());
        return nullptr;
    }
    if (ToastLayer* old = getCurrent()) old->removeFromParent(true);
    ToastLayer* toast = hop::createAutoreleased(new ToastLayer(), [&](ToastLayer* t) { return t->initWithText(text); });
    if (!toast) return nullptr;
    scene->addChild(toast, kToastZ, kName);
    // A pause of all targets (a paused run) must not keep the toast on screen: its timer runs on.
    hop::Director::getInstance()->getScheduler()->setIgnoresPauseAll(toast, true);
    toast->scheduleOnce([toast](float) { toast->removeFromParent(true); }, kSeconds, "toast_end");
    return toast;
}

bool ToastLayer::initWithText(const std::string& text) {
    if (!hop::Node::init()) return false;
    m_text = text;
    hop::Size visible = hop::Director::getInstance()->getVisibleSize();
    hop::TextLabel* label = hop::TextLabel::create(text, kFontSize, visible.width * 0.8f);
    if (!label) {
        hop::log("ToastLayer: no font for [%s]", text.c_str());
        return false;
    }
    hop::Size size = label->getContentSize();
    hop::LayerColor* back = hop::LayerColor::create(hop::Color4B(30, 30, 30, 200), size.width + 2 * kPadding,
                                                    size.height + 2 * kPadding);
    // The toast's own position is its centre, so the backing starts half its size to the left and
    // below. A 200 by 40 label gives a 256 by 96 backing at (-128, -48).
    back->setPosition(hop::Vec2(-(size.width / 2 + kPadding), -(size.height / 2 + kPadding)));
    addChild(back);
    label->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
    label->setPosition(hop::Vec2(0.0f, 0.0f));
    addChild(label);
    // On a visible area of 720 by 1280 the centre lands at (360, 192).
    setPosition(hop::Vec2(visible.width * 0.5f, visible.height * 0.15f));
    return true;
}
