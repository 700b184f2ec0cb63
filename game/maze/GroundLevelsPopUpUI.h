// The level select of a menu visit: every level up to the one reached, in a scrolling grid with
// its best stars; a tap on a level plays it, Back closes the list.
#pragma once

#include "maze/GroundPopUpUI.h"

#include <map>
#include <vector>

namespace hop {
class ImageButton;
class ListView;
}  // namespace hop

class GroundLevelsPopUpUI : public GroundPopUpUI {
public:
    static GroundLevelsPopUpUI* create();
    ~GroundLevelsPopUpUI() override;

    /// Levels in a row of the grid.
    static constexpr int kColumns = 4;

    /// A tap on a level's tile: the popup slides out and the level is built.
    void onLevel(int level);
    void onBack();
    /// As its Back button.
    bool onBackKey() override {
        onBack();
        return true;
    }

    hop::ListView* getList() const { return m_list; }
    /// The tile of a level (null when the level is not listed).
    hop::ImageButton* getTile(int level) const;
    int getTileCount() const { return static_cast<int>(m_tiles.size()); }

protected:
    GroundLevelsPopUpUI() = default;
    void buildContent() override;

private:
    void addRow(int first, int last, int reached, const std::map<int, int>& stars);

    hop::ListView* m_list = nullptr;               // in the content root, rebuilt with it
    std::vector<hop::ImageButton*> m_tiles;        // children of the list's rows, by level
};
