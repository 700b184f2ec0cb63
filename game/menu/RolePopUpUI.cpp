// The character selection popup.
#include "menu/RolePopUpUI.h"

#include "core/GameConstants.h"
#include "core/NativeBridge.h"
#include "core/RoleManager.h"
#include "core/UtilityHelper.h"
#include "menu/RoleItem.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/Sprite.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ListView.h"

#include <string>

namespace {

// Share of the unlock button's width that the price label may take.
constexpr float kPriceRoom = 0.8f;  // the face inside the button's rim, where the slot is painted

hop::KeyValueStore& store() { return hop::KeyValueStore::getInstance(); }

int storedGold() { return hop::parseLeadingInt(store().getString(KEY_USER_GOLD_NUM)); }

void dispatch(const char* event) { hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event); }

hop::ImageButton* frameButton(const std::string& normal, const std::string& pressed) {
    return hop::ImageButton::create(normal, pressed, std::string(), hop::TextureSource::SpriteFrame);
}

}  // namespace

RolePopUpUI* RolePopUpUI::create() {
    return hop::createAutoreleased(new RolePopUpUI(), [](RolePopUpUI* p) { return p->init(); });
}

bool RolePopUpUI::isInMenu() const { return UIManager::getInstance()->getGameId() == UIManager::GAME_UI_MENU; }

// The content is built anew on each entry, so the tiles take their prices and lock flags from
// RoleManager as they are at that moment.
void RolePopUpUI::onEnter() {
    BasePopUpUI::onEnter();
    buildContent();
    if (isInMenu()) UIManager::getInstance()->showInfo(true, false);
}

void RolePopUpUI::onExit() {
    if (isInMenu()) UIManager::getInstance()->releaseInfo(this);
    BasePopUpUI::onExit();
}

// Searches by role id and gives null before the list exists or when the role has no tile. The cast
// relies on fillList putting nothing but RoleItem tiles into the list.
RoleItem* RolePopUpUI::findItem(const std::string& roleId) const {
    if (!m_list) return nullptr;
    for (hop::Widget* widget : m_list->getItems()) {
        auto* item = static_cast<RoleItem*>(widget);
        if (item->getRoleId() == roleId) return item;
    }
    return nullptr;
}

void RolePopUpUI::buildContent() {
    hop::Layer* root = getContentRoot();
    clearContent();
    // These point at tiles of the earlier build, so they are dropped before the new tiles are
    // made. The flags go back to a panel at rest off the screen, which is where buildUnlockPanel
    // places it.
    m_candidate = nullptr;
    m_selected = nullptr;
    m_previewed = nullptr;
    m_panelShown = false;
    m_isNowShowLockBtn = false;
    m_hideThenShow = false;
    // This popup lies over the menu without darkening it.
    if (getColorLayer()) getColorLayer()->setVisible(false);

    const ScreenLayout layout = ScreenLayout::visible();
    // The panel comes first because the list is sized from it, even when the picture is missing
    // and only the default size is returned.
    const hop::Size panelSize = buildPanel(root, layout);
    buildList(root, layout, panelSize);
    fillList();
    buildBackButton(root, layout);
    buildUnlockPanel(root, layout);
}

// Returns the size before scaling; callers apply the layout's scale themselves. Without the
// picture m_panel stays null and 640 x 250 is used, so the list still gets a usable area.
hop::Size RolePopUpUI::buildPanel(hop::Layer* root, const ScreenLayout& layout) {
    hop::Size panelSize(640.0f, 250.0f);
    m_panel = hop::Sprite::createWithSpriteFrameName("panel_characterlist.png");
    if (!m_panel) {
        hop::log("RolePopUpUI: no panel picture");
        return panelSize;
    }
    panelSize = m_panel->getContentSize();
    m_panel->setScale(layout.s);
    m_panel->setPosition(hop::Vec2(panelSize.width * 0.5f * layout.s, 0.7f * layout.H));
    root->addChild(m_panel);
    setContentPanel(m_panel);
    return panelSize;
}

void RolePopUpUI::buildList(hop::Layer* root, const ScreenLayout& layout, const hop::Size& panelSize) {
    const float s = layout.s;
    m_list = hop::ListView::create();
    m_list->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
    // With a scale of 1 and a panel 640 wide, the list is 620 wide and centred at x = 330, so it
    // covers 20 to 640 and leaves a margin on the left.
    m_list->setContentSize(hop::Size(panelSize.width - 20.0f * s, panelSize.height));
    m_list->setPosition(hop::Vec2(panelSize.width * 0.5f * s + 10.0f * s, 0.7f * layout.H));
    m_list->setDirection(hop::ListView::Direction::Horizontal);
    m_list->setTouchEnabled(true);
    m_list->setBounceEnabled(true);
    m_list->setBackGroundImageScale9Enabled(true);
    m_list->setItemsMargin(5.0f * s);
    m_list->setScale(s);
    m_list->setGravity(hop::ListView::Gravity::CenterVertical);
    m_list->addEventListener([this](hop::ListView* list, hop::ListView::EventType type) {
        selectedItemEvent(list, static_cast<int>(type));
    });
    root->addChild(m_list, 1);
}

void RolePopUpUI::fillList() {
    RoleManager* roles = RoleManager::getInstance();
    // The stored id decides which tile becomes m_selected. If no tile matches, m_selected stays
    // null, and the first tap on an owned character fills it.
    const std::string inUse = store().getString(KEY_USER_DEFAULT_ROLE_ID);
    for (const std::string& id : roles->getRoleOrder()) {
        const std::string model = roles->getRoleModel(id);
        const std::string image = roles->getRoleImg(id);
        const std::string sound = roles->getRoleSound(id);
        const int price = roles->getRolePrice(id);
        const bool lock = roles->getRoleLock(id);
        // A character the catalogue dropped stays in the stored copy (nothing bought is lost), but
        // shows only when it is owned and its model is still there; it is never offered for sale.
        if (!roles->isInCatalogue(id) && (!lock || hop::FileUtils::getInstance().fullPathForName(model).empty())) {
            hop::log("RolePopUpUI: [%s] is no longer in the catalogue; no tile", id.c_str());
            continue;
        }
        hop::log("roleModel:%s,roleImg:%s,roleSound:%s,rolePrice:%d,roleLock:%d", model.c_str(), image.c_str(),
                 sound.c_str(), price, lock ? 1 : 0);
        RoleItem* item = RoleItem::create(id, price, image, model, lock, sound);
        if (!item) continue;
        item->setTouchEnabled(true);
        m_list->pushBackCustomItem(item);
        if (id == inUse) m_selected = item;
    }
    markPreviewed(m_selected);  // the stand shows the character in use when the list opens
    scrollToSelected();
}

// Keeps at most one tile framed: the old frame goes off before the new one comes on. Null just
// clears the frame.
void RolePopUpUI::markPreviewed(RoleItem* item) {
    if (m_previewed == item) return;
    if (m_previewed) m_previewed->setPreviewed(false);
    m_previewed = item;
    if (m_previewed) m_previewed->setPreviewed(true);
}

void RolePopUpUI::scrollToSelected() {
    if (!m_selected || !m_list) return;
    // The list opens on the character in use, as near the middle as the list's ends allow.
    const float middle = m_selected->getPosition().x + 0.5f * m_selected->getContentSize().width;
    // In a list 620 wide, a tile whose middle lies at 780 gives 310 - 780 = -470.
    m_list->setScrollOffset(0.5f * m_list->getContentSize().width - middle);
}

void RolePopUpUI::buildBackButton(hop::Layer* root, const ScreenLayout& layout) {
    m_backButton = frameButton("btn_scrollback_normal.png", "btn_scrollback_pressed.png");
    if (!m_backButton) return;
    m_backButton->setAnchorPoint(hop::Vec2(0.5f, 1.0f));
    m_backButton->setScale(layout.s);
    // The anchor is the middle of the top edge, so half the scaled width puts the button's left
    // side at x = 0, with its top at 60% of the height.
    m_backButton->setPosition(hop::Vec2(m_backButton->getContentSize().width * 0.5f * layout.s, 0.6f * layout.H));
    m_backButton->addClickEventListener([guarded = guardButton([this] { onBack(); })](hop::Widget*) { guarded(); });
    root->addChild(m_backButton, 2);
}

void RolePopUpUI::buildUnlockPanel(hop::Layer* root, const ScreenLayout& layout) {
    const float W = layout.W, H = layout.H, s = layout.s;
    m_unlockPanel = hop::Layer::create();
    // The layer starts one screen width to the right, while its children are placed for the layer
    // at x = 0. Sliding this one node therefore moves button and price together. With W = 720 and
    // a button 200 wide at scale 1, the button's centre is 620 in the layer and 1340 on the screen
    // until the panel slides in.
    m_unlockPanel->setPosition(hop::Vec2(W, 0.0f));
    root->addChild(m_unlockPanel, 2);

    // The frame names come from the language table, so each language can have its own button
    // picture.
    m_unlockButton = frameButton(UtilityHelper::getLocalString("UI_ROLE_BTN_LOCK_NORMAL"),
                                 UtilityHelper::getLocalString("UI_ROLE_BTN_LOCK_PRESSED"));
    if (m_unlockButton) {
        m_unlockButton->setAnchorPoint(hop::Vec2(0.5f, 1.0f));
        m_unlockButton->setScale(s);
        m_unlockButton->setPosition(hop::Vec2(W - m_unlockButton->getContentSize().width * 0.5f * s, 0.6f * H));
        m_unlockButton->addClickEventListener(
            [guarded = guardButton([this] { onUnLock(); })](hop::Widget*) { guarded(); });
        m_unlockPanel->addChild(m_unlockButton);
    }

    // The gold amount is only a first text; showLockButton puts the price in before each slide in.
    m_priceLabel = hop::BitmapLabel::create(UtilityHelper::getLocalString("FONT_NUMBER"), std::to_string(storedGold()));
    if (m_priceLabel) {
        m_priceLabel->setAnchorPoint(hop::Vec2(0.5f, 1.0f));
        m_priceLabel->setPosition(hop::Vec2(W - 60.0f * s, 0.575f * H));
        m_priceLabel->setScale(s);
        m_unlockPanel->addChild(m_priceLabel, 1);
    } else {
        hop::log("RolePopUpUI: no number font");
    }
}

// ---- The list -------------------------------------------------------------------------------------

void RolePopUpUI::selectedItemEvent(hop::ListView* list, int eventType) {
    if (eventType != static_cast<int>(hop::ListView::EventType::SelectionEnded) || !list) return;
    // The tiles are widgets of this popup like its buttons: dead once it has begun to close.
    if (isHiding()) return;
    hop::log("m_isNowShowLockBtn:%d", m_isNowShowLockBtn ? 1 : 0);
    // Taps are ignored while the panel slides in, and during the whole change from one price to
    // another. Otherwise a second tap could start a new slide against the running one. A plain
    // slide out does not block taps.
    if (m_isNowShowLockBtn || m_hideThenShow) return;
    UIManager::getInstance()->playBtnSound();
    auto* tapped = static_cast<RoleItem*>(list->getItem(static_cast<size_t>(list->getCurSelectedIndex())));
    if (!tapped) return;
    const char* selectedId = m_selected ? m_selected->getRoleId().c_str() : "";
    if (m_candidate) {
        hop::log("item:%s notLock:%s select:%s", tapped->getRoleId().c_str(), m_candidate->getRoleId().c_str(),
                 selectedId);
    } else {
        hop::log("item:%s notLock is null,select:%s", tapped->getRoleId().c_str(), selectedId);
    }
    // The candidate's panel is already up or its purchase is done, so another tap on the same tile
    // changes nothing.
    if (m_candidate && m_candidate->getRoleId() == tapped->getRoleId()) return;

    // False means the character still has to be bought: it becomes the candidate, and m_selected
    // stays as the one to return to. An owned character takes the other branch and becomes
    // m_selected at once.
    if (!tapped->getIsLock()) {
        m_candidate = tapped;
        const int price = m_candidate->getPrice();
        if (m_panelShown) {
            // Set before the slide starts and cleared in onShowLockEnd, so it covers both halves
            // of the change. The price is captured by value and written only when the panel is off
            // the screen, so the old price does not change in view.
            m_hideThenShow = true;
            hideLockButton([this, price] { onHideShowLockCall(price); });
        } else {
            m_isNowShowLockBtn = true;
            showLockButton(price);
        }
        // Only the previewed role is stored. The role in use is written by onBack, so looking at
        // an unbought character does not put it in use.
        store().setString(KEY_USER_SELECT_ROLE_ID, m_candidate->getRoleId());
    } else {
        // With no candidate, onUnLock returns early, so a tap on the button while it slides away
        // buys nothing.
        m_candidate = nullptr;
        // The full colour moves from the old tile to the tapped one. A tap on the tile already
        // selected leaves the tints alone but still sends the panel away and restores the preview.
        if (m_selected && m_selected->getRoleId() != tapped->getRoleId()) {
            m_selected->setSelectColor(false);
            m_selected = tapped;
            m_selected->setSelectColor(true);
        } else if (!m_selected) {
            // The stored character in use is not in the roster (a damaged save): the tapped one
            // is taken, or no character could ever be chosen here.
            m_selected = tapped;
            m_selected->setSelectColor(true);
        }
        hideLockButton(nullptr);
        if (m_selected) store().setString(KEY_USER_SELECT_ROLE_ID, m_selected->getRoleId());
    }
    // A candidate takes precedence over the character in use, matching the id just stored.
    markPreviewed(m_candidate ? m_candidate : m_selected);
    // Must come after the id is stored, because the menu's stand reads the selected role from the
    // store when it gets this event.
    dispatch(EVENT_CHARACTER_MODEL_CHANGE);
}

// ---- The unlock panel -----------------------------------------------------------------------------

void RolePopUpUI::showLockButton(int price) {
    if (!m_unlockPanel) return;
    // Two slides of the same kind must not pull at the panel together, so a running one is stopped
    // by its tag first.
    m_unlockPanel->stopActionByTag(kShowSlideTag);
    if (m_priceLabel) {
        // The text is set before fitting, since fitPriceLabel measures the label's width.
        m_priceLabel->setString(std::to_string(price));
        fitPriceLabel();
    }
    hop::Action* slide = hop::Sequence::create({hop::EaseSineOut::create(hop::MoveTo::create(kSlideSeconds, hop::Vec2(0.0f, 0.0f))),
                                                hop::CallFunction::create([this] { onShowLockEnd(); })});
    slide->setTag(kShowSlideTag);
    m_unlockPanel->runAction(slide);
}

void RolePopUpUI::fitPriceLabel() {
    if (!m_priceLabel || !m_unlockButton) return;
    // The price sits on the unlock button at the button's scale; a price too wide for the
    // button (four digits of the number font) shrinks to fit inside its face.
    const float scale = m_unlockButton->getScale();
    const float room = m_unlockButton->getContentSize().width * kPriceRoom;
    const float width = m_priceLabel->getContentSize().width;
    // Both widths are unscaled, so they compare directly. A button 200 wide leaves room for 160;
    // at scale 0.5 a price 200 wide gets 0.5 * 160 / 200 = 0.4. A price that fits gets the
    // button's scale again, which undoes the shrinking left by an earlier, longer one.
    m_priceLabel->setScale(width > room ? scale * room / width : scale);
}

// Slides the panel out to the right. A callback runs after the slide has ended, which is how one
// price is exchanged for another; null just puts the panel away. If the panel is already out, it
// moves to where it stands.
void RolePopUpUI::hideLockButton(std::function<void()> callback) {
    if (!m_unlockPanel) return;
    m_unlockPanel->stopActionByTag(kHideSlideTag);
    const hop::Vec2 away(hop::Director::getInstance()->getVisibleSize().width, 0.0f);
    hop::Action* slide = nullptr;
    if (callback) {
        // onHideLockEnd comes before the callback, so the panel counts as hidden by the time the
        // callback starts to show it again.
        slide = hop::Sequence::create({hop::EaseSineOut::create(hop::MoveTo::create(kSlideSeconds, away)),
                                       hop::CallFunction::create([this] { onHideLockEnd(); }),
                                       hop::CallFunction::create(std::move(callback))});
    } else {
        slide = hop::Sequence::create(
            {hop::MoveTo::create(kSlideSeconds, away), hop::CallFunction::create([this] { onHideLockEnd(); })});
    }
    slide->setTag(kHideSlideTag);
    m_unlockPanel->runAction(slide);
}

void RolePopUpUI::onShowLockEnd() {
    // Taps on the list work again from here, and the next unbought character has to slide this
    // panel out first.
    m_isNowShowLockBtn = false;
    m_hideThenShow = false;
    m_panelShown = true;
}

// Leaves m_hideThenShow alone on purpose: during a change of price it goes on blocking taps until
// the panel is back in.
void RolePopUpUI::onHideLockEnd() {
    m_isNowShowLockBtn = false;
    m_panelShown = false;
}

void RolePopUpUI::onHideShowLockCall(int price) { showLockButton(price); }

// ---- Buttons --------------------------------------------------------------------------------------

void RolePopUpUI::onUnLock() {
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    // A candidate bought a moment ago stays the candidate while the panel slides out: a second
    // tap on the sliding button must not take its price again.
    if (!m_candidate || m_candidate->getIsLock()) return;
    const std::string id = m_candidate->getRoleId();
    // The purchase itself is made by RoleManager; only Bought goes on to the code below. The other
    // results return with candidate, tints and panel as they were, so the player can try again.
    switch (RoleManager::getInstance()->buyRole(id)) {
        case RoleManager::Purchase::Bought: break;
        case RoleManager::Purchase::NotEnoughGold:
            ShopPopUpUI::addPopUpWithDisplay(ShopPopUpUI::SHOP_NO_GOLD);
            ui->showPopUp(false, SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
            return;
        case RoleManager::Purchase::NotStored:
            // Nothing changed hands: the panel stays for another try, and the player is told why.
            hop::logWarning("RolePopUpUI: [%s] is not bought: the purchase cannot be saved", id.c_str());
            NativeBridge::getInstance()->showToast(UtilityHelper::getLocalString("TEXT_NOT_SAVED").c_str());
            return;
    }
    dispatch(EVENT_GOLD_CHANGE);
    // Marks the tile as usable, which hides its mask and makes the check at the top of this method
    // turn down any further tap.
    m_candidate->setLock(true);
    m_candidate->setSelectColor(true);
    // The test keeps the new tile from being dimmed when it is already the selected one.
    if (m_selected && m_selected != m_candidate) m_selected->setSelectColor(false);
    // The bought character becomes the selected one at once, but it is stored as the one in use
    // only in onBack.
    m_selected = m_candidate;
    hop::log("currentRoleId:%s isLock:%d", id.c_str(), m_candidate->getIsLock() ? 1 : 0);
    hideLockButton(nullptr);
}

void RolePopUpUI::onBack() {
    // Both ids are set to the selected character, which undoes the preview of one that was not
    // bought. If A is in use and unbought B was tapped, the store holds B as the previewed role;
    // going back writes A to both, and the event returns A to the stand. With nothing selected the
    // stored ids stay untouched.
    if (m_selected) {
        store().setString(KEY_USER_DEFAULT_ROLE_ID, m_selected->getRoleId());
        store().setString(KEY_USER_SELECT_ROLE_ID, m_selected->getRoleId());
        dispatch(EVENT_CHARACTER_MODEL_CHANGE);
    }
    // Sent whether or not a character is selected, so the mode buttons are asked for on every way
    // back through this button.
    dispatch(EVENT_MAIN_SHOW_MODE_BTN);
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    ui->hidePopUp(true, nullptr);
}
