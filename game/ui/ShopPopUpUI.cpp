// The shop popup.
#include "ui/ShopPopUpUI.h"

#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "core/NativeBridge.h"
#include "core/StoredCounter.h"
#include "core/UtilityHelper.h"
#include "ui/ScreenLayout.h"
#include "ui/UIManager.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrame.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/ui/ImageButton.h"

#include <string>
#include <vector>

// Sells hearts for gold on a popup of two pages, a main page of icons and a page of heart offers,
// both built anew on each entry, with setShopDisplay choosing between them. A purchase changes the
// stored gold and hearts in one write group, then sends events that make the displays read the
// store again. Two flags remember an opened heart page and a refusal for lack of gold; the back
// button clears one of them per tap before it closes the popup. The label texts in this table are
// separate from the amounts charged, so change both together.
const ShopPopUpUI::HeartOffer ShopPopUpUI::kOffers[kOfferCount] = {
    {1, 100, "+1", "-100"}, {5, 480, "+5", "-480"}, {10, 900, "+10", "-900"},
    {25, 2200, "+25", "-2200"}, {50, 4500, "+50", "-4500"},
};

namespace {


hop::ImageButton* frameButton(const std::string& normal, const std::string& pressed) {
    return hop::ImageButton::create(normal, pressed, std::string(), hop::TextureSource::SpriteFrame);
}

}  // namespace

ShopPopUpUI* ShopPopUpUI::create() {
    return hop::createAutoreleased(new ShopPopUpUI(), [](ShopPopUpUI* p) { return p->init(); });
}

ShopPopUpUI::~ShopPopUpUI() = default;

// The popup must be added before it can be looked up and given its page. Opening SHOP_HEART this
// way does not set m_heartPageOpened, so the back button then closes the shop instead of turning
// to the main page.
ShopPopUpUI* ShopPopUpUI::addPopUpWithDisplay(ShopType type) {
    UIManager* ui = UIManager::getInstance();
    ui->addPopUp(POPUP_SHOP);
    ShopPopUpUI* shop = dynamic_cast<ShopPopUpUI*>(ui->getPopUpUI(POPUP_SHOP));
    if (shop) shop->setShopDisplay(type);
    return shop;
}

bool ShopPopUpUI::isInMenu() const { return UIManager::getInstance()->getGameId() == UIManager::GAME_UI_MENU; }

// Also null for a valid index when that offer's button picture is missing.
hop::ImageButton* ShopPopUpUI::getOfferButton(int index) const {
    return index >= 0 && index < kOfferCount ? m_offerButtons[index] : nullptr;
}

void ShopPopUpUI::onEnter() {
    BasePopUpUI::onEnter();
    buildContent();
    // Paired with releaseInfo in onExit, under the same menu test.
    if (isInMenu()) UIManager::getInstance()->showInfo(true, false);
}

void ShopPopUpUI::onExit() {
    if (isInMenu()) UIManager::getInstance()->releaseInfo(this);
    BasePopUpUI::onExit();
}

void ShopPopUpUI::buildContent() {
    hop::Layer* root = getContentRoot();
    clearContent();
    const ScreenLayout layout = ScreenLayout::visible();
    const float W = layout.W, H = layout.H, s = layout.s;

    m_panel = hop::Sprite::createWithSpriteFrameName(UtilityHelper::getLocalString("UI_SHOP_PANEL"));
    if (m_panel) {
        m_panel->setScale(s);
        m_panel->setPosition(hop::Vec2(0.5f * W, 0.5f * H));
        root->addChild(m_panel);
        setContentPanel(m_panel);
    } else {
        hop::log("ShopPopUpUI: no panel picture");
    }
    // Order 1 puts both pages above the panel, and the back button, added to the root at the
    // default order, below them.
    m_mainPage = hop::Layer::create();
    m_heartPage = hop::Layer::create();
    root->addChild(m_mainPage, 1);
    root->addChild(m_heartPage, 1);

    // The grid of two columns and three rows, measured with the unscaled offer button.
    hop::Size cell(0.0f, 0.0f);
    if (hop::SpriteFrame* frame = hop::SpriteFrameCache::getInstance().findFrame("btn_buyHeart_normal.png")) {
        cell = frame->getOriginalSize();
    }
    // Two columns of buttons at their shown scale with a gap between them, centred in the panel.
    const float buttonScale = 1.2f * s;
    // With s = 1, W = 640 and a cell 200 wide, the pitch is 200 * 1.2 + 24 = 264, so the columns
    // are centred at 188 and 452, with 24 between the buttons.
    const float pitch = cell.width * buttonScale + 24.0f * s;
    auto slot = [&](int column, int row) {
        // Columns and rows count from 1. Row spacing uses the cell's height without the 1.2: a
        // cell 100 high is shown 120 high in rows 130 apart, which leaves 10 between them.
        return hop::Vec2(0.5f * W + (column == 1 ? -0.5f : 0.5f) * pitch,
                         0.61f * H - (row - 1) * (cell.height * s + 30.0f * s));
    };
    // The caption under an icon of the main page, from the language tables.
    auto caption = [&](const char* key, hop::Vec2 at) {
        hop::Sprite* label = hop::Sprite::createWithSpriteFrameName(UtilityHelper::getLocalString(key));
        if (!label) {
            hop::log("ShopPopUpUI: no caption [%s]", key);
            return;
        }
        label->setScale(s);
        // Measured from the icon's centre: half the shown cell height plus 24 s, so 84 below it
        // for a cell 100 high at s = 1.
        label->setPosition(at - hop::Vec2(0.0f, cell.height * buttonScale * 0.5f + 24.0f * s));
        m_mainPage->addChild(label, 1);
    };
    // A null button comes back as null, so the result can go straight into a member. Each button
    // of the popup is made through here, which gives every handler the same guard.
    auto put = [&](hop::ImageButton* button, hop::Node* parent, hop::Vec2 at, std::function<void()> handler) {
        if (!button) return button;
        button->setScale(buttonScale);
        button->setPosition(at);
        button->addClickEventListener([guarded = guardButton(std::move(handler))](hop::Widget*) { guarded(); });
        parent->addChild(button);
        return button;
    };

    // Reset first, because outside the menu no role button is made and the pointer from an earlier
    // build would refer to a button already cleared away.
    m_roleButton = nullptr;
    if (isInMenu()) {
        m_roleButton = put(frameButton("btn_character_normal.png", "btn_character_pressed.png"), m_mainPage, slot(1, 1),
                           [this] { onRole(); });
    }
    if (m_roleButton) caption("UI_SHOP_CHARACTER_TV", slot(1, 1));
    m_heartButton = put(frameButton("btn_heart_normal.png", "btn_heart_pressed.png"), m_mainPage, slot(2, 1),
                        [this] { onBuyHeart(); });
    if (m_heartButton) caption("UI_SHOP_HEART_TV", slot(2, 1));

    // Column and row of each offer, in the order of kOffers. The five fill all of the grid but
    // column 2, row 3, which the back button takes.
    const int places[kOfferCount][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}};
    const std::string font = UtilityHelper::getLocalString("FONT_NUMBER");
    for (int i = 0; i < kOfferCount; ++i) {
        const hop::Vec2 at = slot(places[i][0], places[i][1]);
        hop::ImageButton* button = frameButton("btn_buyHeart_normal.png", "btn_buyHeart_pressed.png");
        // The handler looks its button up by index when clicked, since the member is only assigned
        // after put returns.
        m_offerButtons[i] = put(button, m_heartPage, at, [this, i] {
            onProductHeart(m_offerButtons[i], kOffers[i].hearts, kOffers[i].gold);
        });
        // The labels are children of the page, not of the button, so they keep their own scale of
        // 0.6 s. Both are placed from the slot's centre, the hearts above it and the cost below.
        if (hop::BitmapLabel* hearts = hop::BitmapLabel::create(font, kOffers[i].heartsLabel)) {
            hearts->setAnchorPoint(hop::Vec2(0.0f, 0.5f));
            hearts->setScale(0.6f * s);
            hearts->setPosition(at + hop::Vec2(18.0f * s, 20.0f * s));
            m_heartPage->addChild(hearts, 1);
        }
        if (hop::BitmapLabel* cost = hop::BitmapLabel::create(font, kOffers[i].costLabel)) {
            cost->setScale(0.6f * s);
            cost->setPosition(at + hop::Vec2(0.0f, -18.0f * s));
            m_heartPage->addChild(cost, 1);
        }
    }

    // On the root rather than on a page, so it stays when the pages switch.
    m_backButton = put(frameButton("btn_back_pressed.png", std::string()), root, slot(2, 3), [this] { onBackShop(); });
    // Comes last, as it needs both pages. m_displayType outlives the content, so a choice made
    // before this build is applied to the new pages.
    setShopDisplay(m_displayType);
}

// The type is stored even when no page exists yet; buildContent applies it later.
void ShopPopUpUI::setShopDisplay(ShopType type) {
    m_displayType = type;
    switch (type) {
    case SHOP_MAIN:
        if (m_mainPage) m_mainPage->setVisible(true);
        if (m_heartPage) m_heartPage->setVisible(false);
        break;
    case SHOP_HEART:
        if (m_mainPage) m_mainPage->setVisible(false);
        if (m_heartPage) {
            m_heartPage->setVisible(true);
            holdTouchesWhileAppearing(m_heartPage);
        }
        break;
    // Only a toast: whichever page is showing stays.
    case SHOP_NO_GOLD: NativeBridge::getInstance()->showToast(UtilityHelper::getLocalString("TEXT_NO_GOLD").c_str()); break;
    }
}

void ShopPopUpUI::holdTouchesWhileAppearing(hop::Node* page) {
    // An offer lies where the tab was: the second tap of a double tap on the tab must not buy it.
    // The page's buttons take touches again once it has been on screen for a moment.
    std::vector<hop::Widget*> held;
    for (hop::Node* child : page->getChildren()) {
        auto* widget = dynamic_cast<hop::Widget*>(child);
        if (!widget || !widget->isTouchEnabled()) continue;
        widget->setTouchEnabled(false);
        held.push_back(widget);
    }
    page->stopActionByTag(kAppearingTag);
    // The closure holds plain pointers to the buttons. It runs as an action of the page that owns
    // them, so it does not outlast them when the page is removed.
    hop::Action* wake = page->runAction(hop::Sequence::create({hop::Delay::create(kAppearingSeconds),
                                                               hop::CallFunction::create([held] {
                                                                   for (hop::Widget* widget : held)
                                                                       widget->setTouchEnabled(true);
                                                               })}));
    if (wake) wake->setTag(kAppearingTag);
}

void ShopPopUpUI::onBuyHeart() {
    UIManager::getInstance()->playBtnSound();
    hop::log("onBuyHeart");
    // Tells onBackShop that the next step back leads to the main page and not out of the shop.
    m_heartPageOpened = true;
    setShopDisplay(SHOP_HEART);
}

void ShopPopUpUI::onRole() {
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MENU_HIDE_MODE_BTN);
    hop::RefPtr<ShopPopUpUI> keep(this);  // the hide below removes the shop at once
    ui->hidePopUp(false, nullptr);
    ui->addPopUp(POPUP_ROLE);
    ui->showPopUp(true, SHOW_FROM_RIGHT, nullptr, hop::Vec2(0.0f, 0.0f));
    hop::log("onRole");
}

// The button argument is not used; the amounts come from the offer's row in kOffers.
void ShopPopUpUI::onProductHeart(hop::Widget*, int hearts, int gold) {
    hop::log("addHeartNum:%d,reduceGoldNum:%d", hearts, gold);
    bool paid = false;
    {
        // Paid and delivered together, the gold read inside the same transaction: a crash between
        // the writes loses neither, and no other writer can spend the gold between read and write.
        hop::KeyValueStore::WriteGroup group(hop::KeyValueStore::getInstance());
        // Hearts are added only when the spending succeeded: the second offer takes 480 gold and
        // gives 5 hearts. The result is kept outside the block because the events must wait until
        // the group has ended.
        paid = StoredCounter::spend(KEY_USER_GOLD_NUM, gold);
        if (paid) StoredCounter::add(KEY_USER_HEART_NUM, hearts);
    }
    if (!paid) {
        hop::log("Shop");
        onBuyGold();
        return;
    }
    hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
    // Sent after the write group has closed, since listeners such as GameInfoUI take no value from
    // the event and read the store themselves.
    events->dispatchCustomEvent(EVENT_HEART_CHANGE);
    events->dispatchCustomEvent(EVENT_GOLD_CHANGE);
    GameSound::play("pickupheart.wav");
}

void ShopPopUpUI::onBuyGold() {
    UIManager::getInstance()->playBtnSound();
    // Makes the next tap on back return to the main page instead of closing the shop.
    m_noGold = true;
    setShopDisplay(SHOP_NO_GOLD);
}

void ShopPopUpUI::onBackShop() {
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    if (m_noGold) {
        setShopDisplay(SHOP_MAIN);
        m_noGold = false;
        return;
    }
    if (m_heartPageOpened) {
        setShopDisplay(SHOP_MAIN);
        m_heartPageOpened = false;
        return;
    }
    // Fetched before any hide, as hiding can remove the shop at once. After a hide the branches
    // below use only the local pointers, and code added there must not touch members.
    hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
    if (!isInMenu()) {
        ui->hidePopUp(false, nullptr);
        events->dispatchCustomEvent(EVENT_RUNNER_ADD_PRODUCT);
    } else if (ui->getPopUpUI(POPUP_ROLE)) {
        // Still in the menu with the role popup present: the shop hides and the info layer is
        // asked for again.
        ui->hidePopUp(false, nullptr);
        ui->showInfo(true, false);
    } else {
        // The first argument is true only when there is no start popup. It is worked out before
        // the hide runs, and both events go out either way.
        ui->hidePopUp(ui->getPopUpUI(POPUP_START) == nullptr, nullptr);
        events->dispatchCustomEvent(EVENT_START_HEART_CHANGE);
        events->dispatchCustomEvent(EVENT_START_GOLD_CHANGE);
    }
}
