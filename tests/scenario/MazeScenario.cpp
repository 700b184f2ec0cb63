// The maze scenario helpers.
#include "MazeScenario.h"

#include "maze/GameController.h"
#include "maze/Player.h"
#include "maze/StepManager.h"
#include "menu/MainUI.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/ImageButton.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Drives a headless game through its input layer and polls singletons such as GameController and
// UIManager to see the result. A boot method creates the harness that the input, wait and play
// helpers step, so one must run before them. Screen points are worked out from live cells and
// nodes just before a tap, and the play helpers wait for the player to rest between moves.
// makeResources writes a folder of levels and records whose path a test passes as a boot argument.
void MazeScenario::TearDown() { m_harness.reset(); }

bool MazeScenario::bootMaze(int level, const std::vector<std::string>& extra) {
    // The new harness is constructed before the assignment destroys the old one, so a test that
    // boots twice resets m_harness in between.
    m_harness = std::make_unique<hop::ScenarioHarness>(m_app, "maze");
    std::vector<std::string> args = {"--scene", "maze", "--level", std::to_string(level)};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!m_harness->boot(args)) return false;
    return waitForBoard(nullptr);
}

bool MazeScenario::bootMazeFromMenu(const std::vector<std::string>& extra) {
    m_harness = std::make_unique<hop::ScenarioHarness>(m_app, "menu_maze");
    if (!m_harness->boot(extra)) return false;
    // The logo hands over to the menu, whose intro ends with the mode buttons taking touches.
    auto mazeButton = []() -> hop::ImageButton* {
        // The cast gives null while another screen is up, so the lambda yields a button only once
        // the menu exists and the button takes touches.
        auto* menu = dynamic_cast<MainUI*>(UIManager::getInstance()->getMenuUI());
        return menu && menu->getMazeButton()->isTouchEnabled() ? menu->getMazeButton() : nullptr;
    };
    // Gives up after 1200 frames. The check after the loop tells a found button from a spent
    // limit.
    for (int frame = 0; frame < 60 * 20 && !mazeButton(); ++frame) m_harness->stepFrames(1);
    if (!mazeButton()) return false;
    m_harness->tap(nodePoint(mazeButton()));
    return waitForBoard(nullptr, 15.0f);
}

std::string MazeScenario::makeResources(const std::vector<std::vector<std::string>>& levels) {
    return makeResources(levels, {});
}

std::string MazeScenario::makeResources(const std::vector<std::vector<std::string>>& levels,
                                        const std::vector<Record>& records) {
    const fs::path root = m_resources.path();
    // Starts from an empty folder, so a later call replaces the earlier levels. Removing the tree
    // deletes the links made below, not what they point to.
    fs::remove_all(root);
    fs::create_directories(root / "maps");
    for (const auto& entry : fs::directory_iterator(HOP_RESOURCE_DIR)) {
        // The maps folder is left out of the links because the files written below would otherwise
        // land in the shared resources.
        if (entry.path().filename() != "maps") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    }
    std::ostringstream catalogue;
    catalogue << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    for (size_t n = 0; n < levels.size(); ++n) {
        const auto& rows = levels[n];
        const std::string name = "custom" + std::to_string(n) + ".tmx";
        std::ofstream map(root / "maps" / name);
        // The first row sets the width, so a level needs at least one row and rows of equal
        // length. For {"1111", "0100"} this writes width 4 and height 2, and ids run on across
        // rows: the second row holds ids 5 to 8.
        map << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\""
            << rows[0].size() << "\" height=\"" << rows.size()
            << "\" tilewidth=\"10\" tileheight=\"10\" infinite=\"0\"><objectgroup id=\"1\" name=\"cells\">";
        int id = 1;
        for (const std::string& row : rows) {
            for (char type : row) map << "<object id=\"" << id++ << "\" type=\"" << type << "\"/>";
        }
        map << "</objectgroup></map>\n";
        catalogue << "<dict><key>LevelName</key><string>" << name
                  << "</string><key>SkyTex</key><string>sky2</string><key>PlatformModel</key><string>stone2</string></dict>";
    }
    catalogue << "</array></plist>\n";
    std::ofstream(root / "maps" / "levels.plist") << catalogue.str();
    std::ostringstream prompt;
    prompt << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    // The key is the level's index. An empty record still gets a key with an empty step list,
    // while a level past the end gets no key at all.
    for (size_t n = 0; n < records.size(); ++n) {
        prompt << "<key>" << n << "</key><array><array><integer>1</integer><array>";
        for (const auto& [position, code] : records[n]) {
            prompt << "<array><integer>" << position << "</integer><integer>" << code << "</integer></array>";
        }
        prompt << "</array></array></array>";
    }
    prompt << "</dict></plist>\n";
    std::ofstream(root / "maps" / "levelpromp") << prompt.str();
    return root.string();
}

// Can be null while no board exists. The two wait helpers allow for that; the other helpers use
// the result directly, so call them after a successful wait.
GroundLayer* MazeScenario::board() const { return GameController::getInstance()->getGroundLayer(); }

hop::Vec2 MazeScenario::screenOf(const hop::Vec3& world) const {
    hop::Director* director = hop::Director::getInstance();
    const hop::Vec3 p = GameController::getInstance()->getCamera()->project(world, director->getVisibleSize());
    return hop::Vec2(p.x, p.y) + director->getVisibleOrigin();
}

// A missing cell gives a point at -1 instead of failing. The lift of 2.4 is added in the board's
// own space, before the conversion to world space.
hop::Vec2 MazeScenario::cellPoint(int index) const {
    GroundCell* cell = board()->getCellAt(index);
    if (!cell) return hop::Vec2(-1.0f);
    return screenOf(board()->convertToWorldSpace3D(cell->getPosition3D() + hop::Vec3(0.0f, 2.4f, 0.0f)));
}

hop::Vec2 MazeScenario::nodePoint(hop::Node* node) const {
    const hop::Size size = node->getContentSize();
    return node->convertToWorldSpace(hop::Vec2(size.width * 0.5f, size.height * 0.5f));
}

void MazeScenario::tapCell(int index) { m_harness->tap(cellPoint(index)); }

// On a 960 by 1920 view STEP_RIGHT drags from (480, 384) down to (480, 264). A code that is no
// direction, such as STEP_START, sends nothing.
void MazeScenario::swipeBoard(int code) {
    // Screen left is board down, right is up, down is right (column + 1), up is left.
    const hop::Size size = hop::Director::getInstance()->getVisibleSize();
    const hop::Vec2 from(0.5f * size.width, 0.2f * size.height);
    hop::Vec2 delta(0.0f);
    switch (code) {
    case StepManager::STEP_UP: delta = hop::Vec2(120.0f, 0.0f); break;
    case StepManager::STEP_DOWN: delta = hop::Vec2(-120.0f, 0.0f); break;
    case StepManager::STEP_LEFT: delta = hop::Vec2(0.0f, 120.0f); break;
    case StepManager::STEP_RIGHT: delta = hop::Vec2(0.0f, -120.0f); break;
    default: return;
    }
    m_harness->swipe(from, from + delta, 0.1f);
}

bool MazeScenario::waitForRest(float maxSeconds) {
    for (float t = 0.0f; t < maxSeconds; t += hop::ScenarioHarness::kFrame) {
        m_harness->stepFrames(1);
        Player* player = board() ? board()->getPlayer() : nullptr;
        // Idle alone is not enough: running actions must have ended too. Before a start cell is
        // chosen there may be no player, and the wait goes on.
        if (player && player->getPlayerState() == Player::Idle && !player->getNumberOfRunningActions()) {
            m_harness->stepFrames(3);
            return true;
        }
    }
    return false;
}

// The check comes before the step, so a board that is ready already returns after two frames. A
// null previous accepts any ready board.
bool MazeScenario::waitForBoard(GroundLayer* previous, float maxSeconds) {
    for (float t = 0.0f; t < maxSeconds; t += hop::ScenarioHarness::kFrame) {
        GroundLayer* current = board();
        if (current && current != previous && current->isReady()) {
            // The curtain of a rebuild fades out in 1 s; cells have risen by now.
            m_harness->stepFrames(2);
            return true;
        }
        m_harness->stepFrames(1);
    }
    return false;
}

bool MazeScenario::playRecordByTouch() {
    hop::ValueVector steps = StepManager::getInstance()->getLevelPromptSteps(board()->getLevel());
    if (steps.empty()) return false;
    for (const hop::Value& step : steps) {
        const int position = step.asValueVector()[0].asInt();
        const int code = step.asValueVector()[1].asInt();
        // A start step uses only its position and a move only its code, since a move goes from
        // where the player rests.
        if (code == StepManager::STEP_START) {
            tapCell(position);
        } else {
            swipeBoard(code);
        }
        if (!waitForRest()) return false;
    }
    m_harness->stepFrames(5);
    return true;
}

bool MazeScenario::playRecordByKeys() {
    hop::ValueVector steps = StepManager::getInstance()->getLevelPromptSteps(board()->getLevel());
    if (steps.empty()) return false;
    // The keys of a board direction are those of the screen direction its swipe goes.
    auto keyOf = [](int code, bool letter) -> const char* {
        switch (code) {
        case StepManager::STEP_UP: return letter ? "d" : "right";
        case StepManager::STEP_DOWN: return letter ? "a" : "left";
        case StepManager::STEP_LEFT: return letter ? "w" : "up";
        case StepManager::STEP_RIGHT: return letter ? "s" : "down";
        default: return "";
        }
    };
    int turn = 0;
    for (const hop::Value& step : steps) {
        const int position = step.asValueVector()[0].asInt();
        const int code = step.asValueVector()[1].asInt();
        if (code == StepManager::STEP_START) {
            // Walks the highlight round until it reaches the recorded cell. The limit stops an
            // endless loop if it never does: with 25 cells it fails after 26 presses.
            for (size_t presses = 0; board()->getStartHighlight() != position; ++presses) {
                if (presses > board()->getCells().size()) return false;
                m_harness->pressKey("right");
            }
            m_harness->pressKey("enter");
        } else {
            // Only moves advance turn, so the first move uses an arrow key and the second a
            // letter: STEP_UP then STEP_LEFT presses "right", then "w".
            m_harness->pressKey(keyOf(code, turn++ % 2 == 1));
        }
        if (!waitForRest()) return false;
    }
    m_harness->stepFrames(5);
    return true;
}

// Skips null entries, which stand for places without a cell, and returns -1 if there is no floor.
int MazeScenario::firstFloor() const {
    const auto& cells = board()->getCells();
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] && cells[i]->getType() == GroundCell::CELL_FLOOR) return static_cast<int>(i);
    }
    return -1;
}

void MazeScenario::playUntilStuck(int start) {
    tapCell(start);
    waitForRest();
    for (int moves = 0; moves < 100; ++moves) {
        int code = -1;
        // The same number serves as arrow type and step code, so both enumerations must agree on 0
        // to 3. The lowest visible one wins, which keeps the choice repeatable.
        for (int d = 0; d < 4 && code < 0; ++d) {
            if (board()->getArrow(static_cast<Arrow::ArrowType>(d))->isVisible()) code = d;
        }
        if (code < 0) break;
        swipeBoard(code);
        waitForRest();
    }
    m_harness->stepFrames(5);
}

GroundGameUI* MazeScenario::hud() const {
    hop::Node* layer = GameController::getInstance()->getSceneLayer();
    if (!layer) return nullptr;
    for (hop::Node* child : layer->getChildren()) {
        if (auto* found = dynamic_cast<GroundGameUI*>(child)) return found;
    }
    return nullptr;
}

BasePopUpUI* MazeScenario::popUp(BasePopUpUI::PopUp_UI id) const { return UIManager::getInstance()->getPopUpUI(id); }

// The assertions only leave this method, so the calling test runs on after a failure here. Hidden
// buttons are not counted: with a hidden button followed by two visible ones, n = 1 taps the last.
void MazeScenario::tapPopUpButton(BasePopUpUI::PopUp_UI id, int n) {
    BasePopUpUI* popup = popUp(id);
    ASSERT_NE(popup, nullptr) << "popup " << id;
    int seen = 0;
    for (hop::Node* child : popup->getContentRoot()->getChildren()) {
        auto* button = dynamic_cast<hop::ImageButton*>(child);
        if (!button || !button->isVisible()) continue;
        if (seen++ == n) {
            m_harness->tap(nodePoint(button));
            return;
        }
    }
    FAIL() << "no visible button " << n << " on popup " << id;
}

int MazeScenario::storedInt(const char* key) const {
    return hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(key));
}

// Stores the number as decimal text, the form storedInt parses back.
void MazeScenario::setStored(const char* key, int value) const {
    hop::KeyValueStore::getInstance().setString(key, std::to_string(value));
}
