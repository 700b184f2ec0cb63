// One tile of the character list: the character's picture, with a mask while it still has to be bought.
#pragma once

#include "engine/ui/Layout.h"

#include <string>

namespace hop {
class ImageView;
class TextLabel;
}

/// The flag is the roster's "RoleLock": true when the character may be used (free or bought),
/// false while it still has to be bought (the mask shows). The tile is the picture with the
/// character's localised name under it (the language tables' "TEXT_" + the id in capitals),
/// shrunk to the picture's width when it is wider; a frame marks the tile being previewed.
class RoleItem : public hop::Layout {
public:
    /// Picture tint of a character that is neither in use nor to be bought.
    static constexpr hop::Color3B kDimColor{159, 168, 187};

    /// A tile for a role; `image` is a plain picture file, the model is not kept. A picture that
    /// cannot be loaded leaves an empty tile of the mask's size (logged), so the role stays listed.
    static RoleItem* create(const std::string& roleId, int price, const std::string& image,
                            const std::string& model, bool isLock, const std::string& sound);

    const std::string& getRoleId() const { return m_roleId; }
    const std::string& getRoleImg() const { return m_image; }
    const std::string& getRoleSound() const { return m_sound; }
    int getPrice() const { return m_price; }
    /// True when the character may be used.
    bool getIsLock() const { return m_isLock; }

    /// Full colour (true) or the dim tint (false).
    void setSelectColor(bool selected);
    bool isSelectColor() const { return m_selectColor; }
    /// Stores the flag; the mask shows exactly while the character has to be bought.
    void setLock(bool isLock);
    /// Shows or hides the frame of the tile whose character the stand shows.
    void setPreviewed(bool previewed);
    bool isPreviewed() const { return m_previewed; }

    /// The key of a role's name in the language tables: "TEXT_ROLE_FROG" for "role_frog".
    static std::string nameKey(const std::string& roleId);

    hop::ImageView* getPicture() const { return m_picture; }
    hop::ImageView* getMask() const { return m_mask; }
    /// The name under the picture; null when the tables have none for the role (logged).
    hop::TextLabel* getNameLabel() const { return m_name; }
    hop::ImageView* getFrame() const { return m_frame; }

protected:
    RoleItem() = default;

private:
    bool initWithRole(const std::string& roleId, int price, const std::string& image, bool isLock,
                      const std::string& sound);

    std::string m_roleId;
    std::string m_image;
    std::string m_sound;
    int m_price = 0;
    bool m_isLock = false;
    bool m_selectColor = false;
    bool m_previewed = false;
    hop::ImageView* m_picture = nullptr;  // child of this tile
    hop::ImageView* m_mask = nullptr;     // child of this tile; null without its sheet frame
    hop::ImageView* m_frame = nullptr;    // child of this tile; null without its sheet frame
    hop::TextLabel* m_name = nullptr;     // child of this tile, or null
};
