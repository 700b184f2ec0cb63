// The headless maze test world.
#include "MazeFixture.h"

#include "core/GameConstants.h"
#include "core/RoleManager.h"
#include "maze/LevelsManager.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "engine/data/KeyValueStore.h"

#include <fstream>
#include <sstream>

// Prepares a running scene for each maze test and writes the maps, catalogue and prompts it asks
// for into the scratch folder. Order matters in the setup: the scratch world opens first, the role
// id is stored before the role manager starts, and the log is cleared once that is done. A test
// then calls useLevel, which writes a map and loads a catalogue naming it, and buildBoard, which
// creates level 0 and hangs it under m_parent. Teardown runs the other way, ending the director
// before the scratch world closes.
void MazeFixture::SetUp() {
    openScratchWorld();
    hop::KeyValueStore::getInstance().setString(KEY_USER_DEFAULT_ROLE_ID, "role_girl1");
    RoleManager::getInstance()->init();
    hop::seedRandom(7);
    m_log.clear();

    hop::Director* director = hop::Director::getInstance();
    director->setDesignSize(hop::Size(960.0f, 1920.0f));
    captureEvents();
    hop::Scene* scene = hop::Scene::create();
    m_parent = hop::Layer::create();
    scene->addChild(m_parent);
    director->runWithScene(scene);
    director->step(kFrame);
}

void MazeFixture::TearDown() {
    hop::Director* director = hop::Director::getInstance();
    director->end();
    // What a test made after its last frame is still in the pool: let it go with the scene.
    hop::AutoreleasePool::getInstance().drain();
    closeScratchWorld();
}

std::string MazeFixture::writeMap(const std::string& name, const std::vector<std::string>& rows) {
    const int height = static_cast<int>(rows.size());
    // The width comes from row 0 alone, so all rows need the same length. No rows at all gives a
    // map of 0 by 0.
    const int width = height ? static_cast<int>(rows[0].size()) : 0;
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\""
        << width << "\" height=\"" << height << "\" tilewidth=\"10\" tileheight=\"10\" infinite=\"0\">\n"
        << " <objectgroup id=\"1\" name=\"cells\">\n";
    int id = 1;
    for (int r = 0; r < height; ++r) {
        // Every object gets the position 0,0, so only its order in the group tells its place: row
        // by row, left to right. In a map 4 wide, id 6 is column 1 of row 1.
        for (const char ch : rows[r]) {
            out << "  <object id=\"" << id++ << "\" type=\"";
            if (ch >= 'a' && ch <= 'z') {
                // Equal letters share a carry prop and so form partners: 'a' writes 0, 'c' writes
                // 2.
                out << "5\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"><properties><property name=\"carryprop\" "
                       "type=\"int\" value=\""
                    << (ch - 'a') << "\"/></properties></object>\n";
            } else if (ch == 'T') {
                out << "5\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>\n";
            } else {
                // Any other character is written as the type itself, unchanged.
                out << ch << "\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>\n";
            }
        }
    }
    out << " </objectgroup>\n</map>\n";
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(m_dir / name) << out.str();
    return name;
}

void MazeFixture::useLevel(const std::vector<std::string>& rows) {
    const std::string map = writeMap("level_test.tmx", rows);
    std::ofstream(m_dir / "levels.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict>"
           "<key>LevelName</key><string>"
        << map
        << "</string><key>SkyTex</key><string>sky1</string><key>PlatformModel</key><string>stone1</string>"
           "</dict></array></plist>\n";
    ASSERT_TRUE(LevelsManager::getInstance()->init("levels.plist"));
}

GroundLayer* MazeFixture::buildBoard(bool playing) {
    // The scene holds the board, and m_board only points to it. It is overwritten straight away,
    // so it is null rather than stale when creation fails.
    if (m_board) m_board->removeFromParent();
    m_board = GroundLayer::create(0, playing);
    if (!m_board) return nullptr;
    m_parent->addChild(m_board);
    stepSeconds(2.5f);
    return m_board;
}

void MazeFixture::writePrompt(const std::vector<std::pair<int, int>>& steps) {
    std::ostringstream out;
    // The nesting is level key, list of records, then a record made of the integer 1 and its list
    // of steps. A step {5, 4} becomes an array of the integers 5 and 4.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>0</key><array><array>"
           "<integer>1</integer><array>";
    for (const auto& step : steps) {
        out << "<array><integer>" << step.first << "</integer><integer>" << step.second << "</integer></array>";
    }
    out << "</array></array></array></dict></plist>\n";
    std::ofstream(m_dir / "levelpromp") << out.str();
}

int MazeFixture::typeAt(int column, int row) const {
    // A missing board and a place without a cell both give -1.
    GroundCell* cell = m_board ? m_board->getNextCell(column, row) : nullptr;
    return cell ? static_cast<int>(cell->getType()) : -1;
}
