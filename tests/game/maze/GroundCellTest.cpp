// Cells and decorators as they are made: models by kind, walkability, the marks they carry, and
// the set-up of each decorator kind.
#include "MazeFixture.h"

#include "maze/LevelsManager.h"

#include <fstream>

namespace {

class GroundCellTest : public MazeFixture {
protected:
    void SetUp() override {
        MazeFixture::SetUp();
        // Cells are made for a level of the catalogue, so a map with a single floor cell is enough
        // to give level 0 its stone style for the tests below.
        useLevel({"1"});
    }
};

TEST_F(GroundCellTest, KindsChooseModelsAndWalkability) {
    // Being walkable and being special are separate properties: the teleport and the jump cell are
    // both, while the double cell can be walked on without being special.
    struct Case {
        GroundCell::CellType type;
        const char* model;
        bool walk;
        bool special;
    } cases[] = {
        {GroundCell::CELL_EMPTY, "stone1.c3b", false, false},    {GroundCell::CELL_FLOOR, "stone1.c3b", true, false},
        {GroundCell::CELL_FLIPPED, "stone1.c3b", false, false},  {GroundCell::CELL_SOLID, "stone1_wall.c3b", false, false},
        {GroundCell::CELL_TELEPORT, "platform5.c3b", true, true}, {GroundCell::CELL_DOUBLE, "platform4.c3b", true, false},
        {GroundCell::CELL_JUMP, "platform2.c3b", true, true},     {GroundCell::CELL_SOLID_ALT, "stone1_wall.c3b", false, false},
    };
    for (const Case& c : cases) {
        GroundCell* cell = GroundCell::create(0, c.type);
        ASSERT_NE(cell, nullptr) << c.type;
        EXPECT_EQ(cell->getModelFile(), c.model) << c.type;
        EXPECT_EQ(cell->isWalkCell(), c.walk) << c.type;
        EXPECT_EQ(cell->isSpeicalArtCell(), c.special) << c.type;
        // A fresh cell carries no marks, whatever its kind. Even a double has no revive cell yet;
        // the board is what gives it one.
        EXPECT_EQ(cell->getCarryProp(), -1);
        EXPECT_EQ(cell->getReviveCell(), nullptr);
        EXPECT_EQ(cell->getDetype(), Decorator::DECORATOR_NONE);
        EXPECT_FLOAT_EQ(cell->getRadius(), 5.0f);
        EXPECT_EQ(cell->getEffectCount(), 1);
    }
    // Two sorts of refusal: a kind that the enum knows but that has no model, and a number that is
    // no kind at all. Both return null and make no cell.
    EXPECT_EQ(GroundCell::create(0, GroundCell::CELL_SPECIAL), nullptr);
    EXPECT_EQ(GroundCell::create(0, static_cast<GroundCell::CellType>(9)), nullptr);
    EXPECT_TRUE(m_log.contains("no cell of type 4"));
}

// Solid cells stand a storey high in their level's stone style; a style without a wall model
// still gets its solid cells, in the floor model, and says so.
TEST_F(GroundCellTest, SolidCellsWearTheirStylesWallOrTheFloorStoneWithoutOne) {
    GroundCell* wall = GroundCell::create(0, GroundCell::CELL_SOLID);
    GroundCell* floor = GroundCell::create(0, GroundCell::CELL_FLOOR);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(wall->getModelPath(), "stone1_wall.c3b");
    // The wall must stand at least 3 units higher than the floor, yet its radius must be equal.
    // Cells are spaced by their radius, so a wider wall would not fit the same grid.
    EXPECT_GT(wall->getBoundingBox().size.height, floor->getBoundingBox().size.height + 3.0f);
    EXPECT_FLOAT_EQ(wall->getRadius(), floor->getRadius());

    // The catalogue is replaced by a single level whose style is platform4. The temporary stream
    // closes with the statement, so init reads a complete file.
    std::ofstream(m_dir / "levels.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict>"
           "<key>LevelName</key><string>level_test.tmx</string><key>SkyTex</key><string>sky1</string>"
           "<key>PlatformModel</key><string>platform4</string></dict></array></plist>\n";
    ASSERT_TRUE(LevelsManager::getInstance()->init("levels.plist"));
    // The wall model's name is the style's with _wall added. platform4_wall.c3b is not found, so
    // the cell logs that and takes platform4.c3b.
    GroundCell* plain = GroundCell::create(0, GroundCell::CELL_SOLID_ALT);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getModelFile(), "platform4.c3b");
    EXPECT_TRUE(m_log.contains("no wall model [platform4_wall.c3b]"));
}

TEST_F(GroundCellTest, AChangedKindKeepsItsModel) {
    GroundCell* cell = GroundCell::create(0, GroundCell::CELL_DOUBLE);
    ASSERT_NE(cell, nullptr);
    // setType changes what the cell counts as, here from walkable to not, without loading
    // anything. getModelPath goes on naming the loaded model, while getModelFile names the one
    // chosen for the kind.
    cell->setType(GroundCell::CELL_FLIPPED);
    EXPECT_FALSE(cell->isWalkCell());
    EXPECT_EQ(cell->getModelPath(), "platform4.c3b");  // the loaded model stays
    cell->setType(GroundCell::CELL_FLOOR);
    EXPECT_TRUE(cell->isWalkCell());
    cell->setType(GroundCell::CELL_SPECIAL);
    EXPECT_EQ(cell->getModelFile(), "stone1.c3b");  // a kind without a model leaves the file as it was
}

TEST_F(GroundCellTest, DecoratorsAreSetUpByKind) {
    // Scale, height and rotation depend on the kind, and of the five listed only the plane asks
    // for updates. Collision and light mask are the same for them all and so are checked in the
    // loop without a column.
    struct Case {
        Decorator::DecoratorType type;
        float scale;
        float y;
        hop::Vec3 rotation;
        bool update;
    } cases[] = {
        {Decorator::DECORATOR_HEART, 0.5f, 5.0f, hop::Vec3(0.0f), false},
        {Decorator::DECORATOR_GOLD, 0.4f, 5.0f, hop::Vec3(0.0f), false},
        {Decorator::DECORATOR_BIG_GOLD, 0.7f, 5.0f, hop::Vec3(0.0f), false},
        {Decorator::DECORATOR_PLANE, 0.8f, 10.0f, hop::Vec3(0.0f), true},
        {Decorator::DECORATOR_CHECKPOINT, 1.0f, 10.0f, hop::Vec3(0.0f, 45.0f, 55.0f), false},
    };
    for (const Case& c : cases) {
        Decorator* decorator = Decorator::create(c.type);
        ASSERT_NE(decorator, nullptr) << c.type;
        EXPECT_EQ(decorator->getType(), c.type);
        EXPECT_FLOAT_EQ(decorator->getScaleX(), c.scale) << c.type;
        EXPECT_FLOAT_EQ(decorator->getPositionY(), c.y) << c.type;
        EXPECT_EQ(decorator->getRotation3D(), c.rotation) << c.type;
        EXPECT_TRUE(decorator->getNeedToCollision());
        EXPECT_EQ(decorator->getNeedToUpdate(), c.update) << c.type;
        EXPECT_EQ(decorator->getLightMask(), 1u);
        EXPECT_GT(decorator->getRadius(), 0.0f) << c.type;
    }
    // A bird's height is twice the run's cell radius: none without one.
    EXPECT_EQ(Decorator::create(Decorator::DECORATOR_BIRD), nullptr);
    // Passing a radius of zero is refused just as leaving it out is, so a bird cannot end up at
    // height 0.
    EXPECT_EQ(Decorator::create(Decorator::DECORATOR_BIRD, 0.0f), nullptr);
    Decorator* bird = Decorator::create(Decorator::DECORATOR_BIRD, 4.0f);
    ASSERT_NE(bird, nullptr);
    // Twice the cell radius of 4 gives a height of 8. The bird also starts fully transparent, so
    // something has to fade it in before it can be seen.
    EXPECT_FLOAT_EQ(bird->getPositionY(), 8.0f);
    EXPECT_EQ(bird->getOpacity(), 0);
}

}  // namespace
