// The game's toast.
#include "ui/GameToast.h"

#include "ui/GameText.h"
#include "ui/ScreenLayout.h"

#include "engine/core/Log.h"
#include "engine/platform/HostBridge.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene2d/TextLabel.h"
#include "engine/ui/NineSliceImage.h"

namespace {

constexpr const char* kSheet = "common_ui.plist";
constexpr const char* kSheetTexture = "common_ui.png";
// In the 640-wide layout unit (times s on screen).
constexpr float kFontSize = 30.0f;
constexpr float kPadX = 34.0f;
constexpr float kPadY = 22.0f;
// The card's picture (120 x 96): what stretches between its rounded corners and its shadow.
const hop::Rect kCapInsets(38.0f, 34.0f, 44.0f, 24.0f);

}  // namespace

hop::Node* GameToast::create(const std::string& text) {
    hop::SpriteFrameCache& frames = hop::SpriteFrameCache::getInstance();
    hop::SpriteFrame* frame = frames.findFrame(kPanelFrame);
    // A toast on the first frame (a damaged save) comes before the logo has loaded the shared
    // sheet: it is loaded here then, once, as the logo would (a second load does nothing).
    if (!frame && frames.loadSheet(kSheet, kSheetTexture)) frame = frames.findFrame(kPanelFrame);
    if (!frame) {
        hop::log("GameToast: no frame [%s]; the plain toast shows", kPanelFrame);
        return nullptr;
    }
    const ScreenLayout layout = ScreenLayout::visible();
    const float s = layout.s;
    hop::TextLabel* label = GameText::create(text, kFontSize * s, layout.W * 0.8f - 2.0f * kPadX * s);
    if (!label) return nullptr;
    const hop::Size textSize = label->getContentSize();
    const hop::Size size(textSize.width + 2.0f * kPadX * s, textSize.height + 2.0f * kPadY * s);

    hop::Node* toast = hop::Node::create();
    toast->setContentSize(size);
    toast->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
    // The card at the scale of the other pictures (its corners as round as theirs), stretched to
    // the text.
    hop::NineSliceImage* card = hop::NineSliceImage::create();
    card->setPicture(frame);
    card->setCapInsets(kCapInsets);
    card->setContentSize(hop::Size(size.width / s, size.height / s));
    card->setScale(s);
    card->setPosition(hop::Vec2(size.width * 0.5f, size.height * 0.5f));
    toast->addChild(card);
    // The card's lip lies at its bottom: the text sits a little above the middle, on the face.
    label->setPosition(hop::Vec2(size.width * 0.5f, size.height * 0.5f + 2.0f * s));
    toast->addChild(label, 1);
    return toast;
}

void GameToast::install() {
    hop::HostBridge::getInstance().setToastFace([](const std::string& text) { return create(text); });
}
