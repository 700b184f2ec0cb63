// One tile of the character list.
#include "menu/RoleItem.h"

#include "core/GameConstants.h"

#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"
#include "engine/ui/ImageView.h"

namespace {
constexpr const char* kMaskFrame = "character_mask.png";
}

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
        m_picture->setContentSize(m_mask ? m_mask->getContentSize() : hop::Size(160.0f, 160.0f));
    }
    const hop::Size size = m_picture->getContentSize();
    setContentSize(size);
    setAnchorPoint(hop::Vec2(0.5f, 0.5f));
    const hop::Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    m_picture->setPosition(centre);
    addChild(m_picture);
    if (m_mask) {
        m_mask->setPosition(centre);
        addChild(m_mask, 1);
    }
    setLock(isLock);

    setSelectColor(false);
    if (roleId == hop::KeyValueStore::getInstance().getString(KEY_USER_DEFAULT_ROLE_ID)) setSelectColor(true);
    if (!isLock) setSelectColor(true);
    return true;
}

void RoleItem::setSelectColor(bool selected) {
    m_selectColor = selected;
    m_picture->setColor(selected ? hop::Color3B(255, 255, 255) : kDimColor);
}

void RoleItem::setLock(bool isLock) {
    m_isLock = isLock;
    if (m_mask) m_mask->setVisible(!isLock);
}
