// One tile of the character list.
#include "menu/RoleItem.h"

#include "core/GameConstants.h"
#include "core/UtilityHelper.h"
#include "ui/GameText.h"

#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"
#include "engine/scene2d/TextLabel.h"
#include "engine/ui/ImageView.h"

#include <cctype>

namespace {
constexpr const char* kMaskFrame = "character_mask.png";
constexpr const char* kFrameFrame = "character_frame.png";
// The name under the picture, in the list's unit (the list is scaled by s).
constexpr float kNameSize = 24.0f;
constexpr float kNameGap = 2.0f;
const hop::Color3B kNameColor(31, 74, 122);  // the caption ink of the list's sky-blue strip
}  // namespace

// Each byte passes through unsigned char because toupper is undefined for negative values, which a
// plain char can hold for bytes outside ASCII.
std::string RoleItem::nameKey(const std::string& roleId) {
    std::string key = "TEXT_";
    for (unsigned char c : roleId) key += static_cast<char>(std::toupper(c));
    return key;
}

// Runs the base init before the role's own setup and stops at the first that fails; a missing
// picture, name, mask or frame is not a failure.
RoleItem* RoleItem::create(const std::string& roleId, int price, const std::string& image, const std::string& model,
                           bool isLock, const std::string& sound) {
    (void)model;  // the list shows pictures; the stand loads the model itself
    return hop::createAutoreleased(new RoleItem(), [&](RoleItem* item) {
        return item->init() && item->initWithRole(roleId, price, image, isLock, sound);
    });
}

bool RoleItem::initWithRole(const std::string& roleId, int price, const std::string& image, bool isLock,
                            const std::string& sound) {
    m_roleId = roleId;
    m_image = image;
    m_sound = sound;
    m_price = price;

    m_mask = hop::ImageView::create(kMaskFrame, hop::TextureSource::SpriteFrame);
    m_picture = hop::ImageView::create(image, hop::TextureSource::File);
    if (!m_picture) {
        hop::log("RoleItem: no picture [%s] for role [%s]", image.c_str(), roleId.c_str());
        m_picture = hop::ImageView::create();
        // The size has to be set by hand here, because the tile's size, the centre and the room
        // for the name are all worked out from the picture's size below.
        m_picture->setContentSize(m_mask ? m_mask->getContentSize() : hop::Size(160.0f, 160.0f));
    }
    const hop::Size picture = m_picture->getContentSize();
    const std::string name = UtilityHelper::getLocalString(nameKey(roleId).c_str());
    if (!name.empty()) m_name = GameText::create(name, kNameSize);
    if (name.empty()) hop::log("RoleItem: no name for role [%s] in the language table", roleId.c_str());
    const float nameHeight = m_name ? m_name->getContentSize().height : 0.0f;
    const float below = m_name ? nameHeight + kNameGap : 0.0f;
    // The name's height plus the gap is added under the picture. A 160 x 160 picture with a name
    // 30 high gives a tile 192 high, the picture's centre at y = 112 and the name's at y = 15.
    // Without a name the tile is just the picture.
    const hop::Size size(picture.width, picture.height + below);
    setContentSize(size);
    setAnchorPoint(hop::Vec2(0.5f, 0.5f));
    const hop::Vec2 centre(size.width * 0.5f, below + picture.height * 0.5f);
    m_picture->setPosition(centre);
    addChild(m_picture);
    if (m_mask) {
        m_mask->setPosition(centre);
        addChild(m_mask, 1);
    }
    m_frame = hop::ImageView::create(kFrameFrame, hop::TextureSource::SpriteFrame);
    if (m_frame) {
        m_frame->setPosition(centre);
        m_frame->setVisible(false);
        addChild(m_frame, 2);
    }
    if (m_name) {
        // A long name (or one in a wider script) shrinks to the picture's width: it never reaches
        // the neighbouring tiles.
        const float width = m_name->getContentSize().width;
        const float room = picture.width - 8.0f;
        // For a picture 160 wide the room is 152, so a name 190 wide is scaled to 0.8. Shorter
        // names keep their size.
        if (width > room) m_name->setScale(room / width);
        m_name->setColor(kNameColor);
        m_name->setPosition(hop::Vec2(size.width * 0.5f, nameHeight * 0.5f));
        addChild(m_name, 1);
    }
    setLock(isLock);

    // Starts dim and is then lit for the character in use or one still to be bought, so only an
    // owned character that is not in use stays dim.
    setSelectColor(false);
    if (roleId == hop::KeyValueStore::getInstance().getString(KEY_USER_DEFAULT_ROLE_ID)) setSelectColor(true);
    if (!isLock) setSelectColor(true);
    return true;
}

void RoleItem::setSelectColor(bool selected) {
    m_selectColor = selected;
    // Needs the picture, so it must not be called before initWithRole has made it.
    m_picture->setColor(selected ? hop::Color3B(255, 255, 255) : kDimColor);
}

void RoleItem::setPreviewed(bool previewed) {
    m_previewed = previewed;
    if (m_frame) m_frame->setVisible(previewed);
}

void RoleItem::setLock(bool isLock) {
    m_isLock = isLock;
    // The flag reads the other way round from its name: true means usable, so the mask is hidden.
    if (m_mask) m_mask->setVisible(!isLock);
}
