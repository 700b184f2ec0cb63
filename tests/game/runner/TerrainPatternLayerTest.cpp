// Pattern layers: rising cells and their colours, cells placed at once, the collapse timing,
// pick-ups that pay once, planes by pattern type and index, and the ground test.
#include "RunFixture.h"

#include "core/GameConstants.h"
#include "runner/Runner.h"
#include "runner/TerrainCell.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"
#include "world/Decorator.h"

#include "engine/data/KeyValueStore.h"
#include "engine/scene3d/Camera.h"

#include <cmath>
#include <map>

namespace {

// Exact comparison of floats works here because the cells sit on whole multiples of 8, which a
// float holds exactly. The result is a plain pointer into the layer's list, so a caller that needs
// the cell after the layer drops it must hold its own reference.
TerrainCell* cellAt(const TerrainPatternLayer* layer, float x, float z) {
    for (const auto& cell : layer->getCells())
        if (cell->getPositionX() == x && cell->getPositionZ() == z) return cell.get();
    return nullptr;
}

/// Draws decorators onto a cell until one of the type sits there; every other one is erased.
Decorator* drawOnto(TerrainPatternLayer* layer, TerrainCell* cell, Decorator::DecoratorType type, int index) {
    // The draws are random, so the loop has a limit, and null means that the wanted type never
    // came up. Rare types need many tries: a heart at index 30 has a chance of 0.85 * 0.003, about
    // 13 hits in 5000 draws.
    for (int attempt = 0; attempt < 5000; ++attempt) {
        layer->generateDecorator(cell, index);
        Decorator* found = nullptr;
        // The loop runs over a copy because eraseDecorator changes the layer's own list. The
        // references in the copy also keep each decorator alive until the loop ends.
        for (const auto& decorator : std::vector<hop::RefPtr<Decorator>>(layer->getDecorators())) {
            // Decorators on other cells, and planes, whose parent is the layer itself, are left as
            // they are.
            if (decorator->getParent() != cell) continue;
            if (decorator->getType() == type && !found) {
                found = decorator.get();
            } else {
                // A second decorator of the wanted type is erased as well, so the cell ends up
                // with exactly one.
                layer->eraseDecorator(decorator.get());
            }
        }
        if (found) return found;
    }
    return nullptr;
}

}  // namespace

using TerrainPatternLayerTest = RunFixture;

// The start, the checkpoint and eleven drawn patterns fill indices 0 to 12, so the added pattern
// is 13. A character's place in its row gives x as (place - 3) * 8: places 0, 1 and 4 of "bb..b.."
// lie at -24, -16 and 8, and the same place number picks the run colour.
TEST_F(TerrainPatternLayerTest, RisingCellsTakeTheRunColourOfTheirColumnAndEndAtScale0985) {
    std::vector<TestPattern> catalogue = pavedCatalogue(11);
    catalogue.push_back(TestPattern{1, 1, {"bb..b..", ".......", ".......", ".......", "......."}});
    useCatalogue(catalogue);
    ASSERT_TRUE(startRun());
    TerrainPatternLayer* layer = TerrainPatternLayer::create(13, false);
    ASSERT_NE(layer, nullptr);
    m_host->addChild(layer);
    const std::map<float, int> colourOfColumn = {{-24.0f, 0}, {-16.0f, 1}, {8.0f, 4}};
    ASSERT_EQ(layer->getCells().size(), 3u);
    for (const auto& cell : layer->getCells()) {
        const int index = colourOfColumn.at(cell->getPositionX());
        const hop::Color3B expected = controller()->getRandomColorByIndex(index);
        EXPECT_EQ(cell->getColor().r, expected.r) << cell->getPositionX();
        EXPECT_EQ(cell->getColor().g, expected.g) << cell->getPositionX();
        EXPECT_EQ(cell->getColor().b, expected.b) << cell->getPositionX();
        EXPECT_FLOAT_EQ(cell->getPositionY(), -50.0f) << "they rise from below";
        EXPECT_EQ(cell->getOpacity(), 0);
    }
    // The colour, the depth and the zero opacity are checked before any time passes. The final
    // height and scale hold only after the rise, which this wait outlasts.
    stepSeconds(1.6f);
    for (const auto& cell : layer->getCells()) {
        EXPECT_FLOAT_EQ(cell->getPositionY(), 0.0f);
        EXPECT_FLOAT_EQ(cell->getScaleX(), 0.985f);
        EXPECT_FLOAT_EQ(cell->getScaleY(), 0.985f) << "whatever the file's scale says";
        EXPECT_EQ(cell->getOpacity(), 255);
        EXPECT_EQ(cell->getLightMask(), 2u);
    }
}

// The second field of the pattern is 0 here, where rising patterns have 1. No frame is stepped
// after creation, so a height of 0 shows that the cells were put in place directly. They keep the
// scale 1 from the file instead of ending at 0.985.
TEST_F(TerrainPatternLayerTest, CellsPlacedAtOnceUseTheFileTransformAndCarryNoDecorators) {
    std::vector<TestPattern> catalogue = pavedCatalogue(11);
    catalogue.push_back(TestPattern{1, 0, {"BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB"}});
    useCatalogue(catalogue);
    ASSERT_TRUE(startRun());
    TerrainPatternLayer* layer = TerrainPatternLayer::create(13, false);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getCells().size(), 35u);
    EXPECT_TRUE(layer->getDecorators().empty());
    // Row 0 lies at z 16 and each further row 8 units ahead, so z -16 is the last of the five
    // rows. x 8 is one column right of the middle.
    TerrainCell* cell = cellAt(layer, 8.0f, -16.0f);
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->getPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(cell->getScaleX(), 1.0f);
    EXPECT_EQ(cell->getType(), TerrainCell::CELL_DECORATED);
}

// One bad cell fails the whole layer, even though the sound cell in the row before it comes first.
// The log names both the pattern index and the model, so the faulty entry can be found.
TEST_F(TerrainPatternLayerTest, AMissingCellModelFailsTheLayer) {
    std::vector<TestPattern> catalogue = pavedCatalogue(11);
    catalogue.push_back(TestPattern{1, 1, {"b......", "x......", ".......", ".......", "......."}});
    useCatalogue(catalogue);
    EXPECT_EQ(TerrainPatternLayer::create(13, false), nullptr);
    EXPECT_TRUE(m_log.contains("TerrainPatternLayer: pattern 13 names the model [nosuchmodel], which cannot be loaded"));
}

TEST_F(TerrainPatternLayerTest, RowsStartFallingTwoToFourSecondsAfterTheCollapseBegins) {
    std::vector<TestPattern> catalogue = pavedCatalogue(11);
    catalogue.push_back(paved(1, 0));
    useCatalogue(catalogue);
    ASSERT_TRUE(startRun());
    TerrainPatternLayer* layer = TerrainPatternLayer::create(13, false);
    ASSERT_NE(layer, nullptr);
    terrain()->addChild(layer);
    layer->beginCollapse();
    // Row 0 (PosZ 16) is the one nearest the runner and falls first.
    const std::map<float, float> startOfRow = {{16.0f, 2.0f}, {8.0f, 2.5f}, {0.0f, 3.0f}, {-8.0f, 3.5f}, {-16.0f, 4.0f}};
    std::map<float, float> started;
    // Five seconds of single frames cover the last start at 4 seconds. For each row the first
    // frame with a cell below height 0 is noted, and later frames do not overwrite it.
    for (int frame = 1; frame <= 5 * 60; ++frame) {
        stepFrames(1);
        for (const auto& cell : layer->getCells()) {
            if (cell->getPositionY() < 0.0f && !started.count(cell->getPositionZ()))
                started[cell->getPositionZ()] = static_cast<float>(frame) * kFrame;
        }
    }
    for (const auto& [z, seconds] : startOfRow) {
        // The row is looked up with count first, because indexing the map would insert a start
        // time of 0 for a row that never fell.
        ASSERT_TRUE(started.count(z)) << z;
        EXPECT_NEAR(started[z], seconds, 2.5f * kFrame) << "row at PosZ " << z;
    }
    // The last row started at about 4 seconds, so by 6.6 seconds it has had some 2.6 seconds to
    // sink and fade.
    stepSeconds(1.6f);
    for (const auto& cell : layer->getCells()) {
        EXPECT_FLOAT_EQ(cell->getPositionY(), -50.0f);
        EXPECT_EQ(cell->getOpacity(), 0);
    }
}

// The layer is given only the wanted pick-up on a cell in the runner's path. The first hop must
// leave the stored count alone, the second must pay, and a further hop in place on the same cell
// must not pay again.
TEST_F(TerrainPatternLayerTest, APickUpPaysOnceAndRisesAway) {
    struct Case {
        Decorator::DecoratorType type;
        int index;
        const char* key;
        const char* event;
        const char* stored;
    };
    // The index is handed to the draw and sets its odds. Big gold needs one above 11, hence 30.
    const Case cases[] = {
        {Decorator::DECORATOR_GOLD, 11, KEY_USER_GOLD_NUM, EVENT_GOLD_CHANGE, "1"},
        {Decorator::DECORATOR_HEART, 90, KEY_USER_HEART_NUM, EVENT_HEART_CHANGE, "1"},
        {Decorator::DECORATOR_BIG_GOLD, 30, KEY_USER_GOLD_NUM, EVENT_GOLD_CHANGE, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<TestPattern> catalogue = pavedCatalogue(11);
        // Pattern number 1 of a run is laid from catalogue index 1, so replacing that entry
        // changes what the runner meets first after the start.
        catalogue[1] = paved(1, 1);  // an ordinary pattern at number 1, which may carry pick-ups
        useCatalogue(catalogue);
        ASSERT_TRUE(startRun());
        TerrainPatternLayer* layer = pattern(1);
        // Pattern number 1 stands at z 8 - 40 = -32, so a cell at its local z 16 is at -16 in the
        // world, two hops of 8 from the start.
        TerrainCell* cell = cellAt(layer, 0.0f, 16.0f);  // row 5, two hops ahead
        ASSERT_NE(cell, nullptr);
        Decorator* pickup = drawOnto(layer, cell, c.type, c.index);
        ASSERT_NE(pickup, nullptr);
        m_events.clear();
        hopForward();
        EXPECT_EQ(hop::KeyValueStore::getInstance().getString(c.key), "0");
        hopForward();
        stepFrames(1);
        EXPECT_EQ(hop::KeyValueStore::getInstance().getString(c.key), c.stored);
        EXPECT_EQ(countEvent(c.event), 1);
        // The flag is cleared as soon as the pick-up pays, while it is still rising, so further
        // contact finds nothing left to collect.
        EXPECT_FALSE(pickup->getNeedToCollision());
        // After this wait the pick-up has been erased and its plain pointer must not be used,
        // which is why the cell's children are checked instead.
        stepSeconds(0.6f);
        EXPECT_TRUE(cell->getChildren().empty()) << "the pick-up rose and was erased";
        terrain()->jumpLocal();
        stepSeconds(0.4f);
        EXPECT_EQ(hop::KeyValueStore::getInstance().getString(c.key), c.stored) << "paid once";
        EXPECT_EQ(countEvent(c.event), 1);
        endRun();
        // The first and the third case share the gold key, so the count goes back to 0 before the
        // next run. Otherwise the big gold would be added to the 1 already stored.
        hop::KeyValueStore::getInstance().setString(c.key, "0");
    }
}

// With 99 drawn patterns after the start and the checkpoint, index 100 is the last one in the
// catalogue.
TEST_F(TerrainPatternLayerTest, PlanesNeverCrossTheStartOrACheckpointAndAlwaysFromIndex100) {
    std::vector<TestPattern> catalogue = pavedCatalogue(99);
    useCatalogue(catalogue);
    ASSERT_TRUE(startRun());
    for (int index : {0, 1}) {
        TerrainPatternLayer* layer = TerrainPatternLayer::create(index, false);
        ASSERT_NE(layer, nullptr);
        // Planes are drawn at random, so one empty result would prove little. Fifty tries make
        // chance an unlikely reason for the empty list.
        for (int i = 0; i < 50; ++i) layer->generatePlane();
        EXPECT_TRUE(layer->getDecorators().empty()) << index;
    }
    TerrainPatternLayer* layer = TerrainPatternLayer::create(100, false);
    ASSERT_NE(layer, nullptr);
    layer->generatePlane();
    ASSERT_EQ(layer->getDecorators().size(), 1u);
    const Decorator* plane = layer->getDecorators().front().get();
    EXPECT_EQ(plane->getType(), Decorator::DECORATOR_PLANE);
    EXPECT_EQ(plane->getParent(), layer);
    // The outermost column is at 24, so 32 is one column beyond the track, on either side.
    EXPECT_EQ(std::fabs(plane->getPositionX()), 32.0f);
    EXPECT_GE(plane->getPositionZ(), -60.0f);
    EXPECT_LE(plane->getPositionZ(), -30.0f);
}

TEST_F(TerrainPatternLayerTest, TheGroundTestAnswersOnlyForAnIdleRunner) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    TerrainPatternLayer* start = pattern(0);
    EXPECT_FALSE(start->checkRunnerDrop()) << "standing on the start";
    // No frame is stepped between the move and the question, so the runner is still idle over the
    // gap and has not begun to fall.
    runner()->setPositionX(40.0f);
    EXPECT_TRUE(start->checkRunnerDrop()) << "nothing at column 5";
    // The runner goes back over the paved middle first, so that the tap starts an ordinary hop
    // from solid ground.
    runner()->setPositionX(0.0f);
    tap();
    ASSERT_EQ(runner()->getState(), Runner::MoveForward);
    runner()->setPositionX(40.0f);
    EXPECT_FALSE(start->checkRunnerDrop()) << "a jumping runner is never over nothing";
}

TEST_F(TerrainPatternLayerTest, CellsAndDecoratorsTheCameraHasPassedGo) {
    std::vector<TestPattern> catalogue = pavedCatalogue(11);
    catalogue[1] = paved(1, 1);
    useCatalogue(catalogue);
    ASSERT_TRUE(startRun());
    TerrainPatternLayer* layer = pattern(1);
    // Held here: the layer lets go of the cell once the camera has passed it.
    hop::RefPtr<TerrainCell> cell(cellAt(layer, 0.0f, 16.0f));
    ASSERT_TRUE(cell);
    // Holding the gold too lets its parent be read after the layer has erased it.
    hop::RefPtr<Decorator> gold(drawOnto(layer, cell.get(), Decorator::DECORATOR_GOLD, 11));
    ASSERT_TRUE(gold);
    const size_t cells = layer->getCells().size();
    // A frame with the camera in its usual place must remove nothing, which shows that the later
    // removal comes from the camera's position and not from time passing.
    stepFrames(1);
    EXPECT_EQ(layer->getCells().size(), cells) << "all in view";
    // The camera far ahead: everything of the pattern is behind it.
    controller()->getMainCamera()->setPositionZ(-1000.0f);
    stepFrames(1);
    EXPECT_TRUE(layer->getCells().empty());
    EXPECT_TRUE(layer->getDecorators().empty()) << "the gold went with its cell";
    EXPECT_EQ(gold->getParent(), nullptr);
    EXPECT_EQ(cell->getParent(), nullptr);
}

// A type's share is its own chance times the chance that the earlier tests failed. At index 30 a
// bird needs 0.85 * 0.997 * 0.985 * 0.15, about 0.125, or some 2500 of the 20000 trials. Changing
// the order of the tests would change these shares.
TEST_F(TerrainPatternLayerTest, DecoratorsFollowTheChainOfSeparateDrawsByPatternIndex) {
    std::vector<TestPattern> catalogue = pavedCatalogue(11);
    catalogue[1] = paved(1, 1);
    useCatalogue(catalogue);
    ASSERT_TRUE(startRun());
    TerrainPatternLayer* layer = pattern(1);
    TerrainCell* cell = cellAt(layer, 0.0f, 16.0f);
    ASSERT_NE(cell, nullptr);
    // Each test of the chain draws afresh: gold p0; heart (1 - p0) p1; big gold (index above
    // 11 only) (1 - p0)(1 - p1) p2; bird (1 - p0)(1 - p1)(1 - p2) pb.
    struct Case {
        int index;
        double gold, heart, bigGold, bird;
    };
    const Case cases[] = {
        {10, 0.05, 0.95 * 0.001, 0.0, 0.95 * 0.999 * 0.05},
        {30, 0.15, 0.85 * 0.003, 0.85 * 0.997 * 0.015, 0.85 * 0.997 * 0.985 * 0.15},
    };
    constexpr int kTrials = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::map<int, int> placed;
        for (int i = 0; i < kTrials; ++i) {
            layer->generateDecorator(cell, c.index);
            for (const auto& decorator : std::vector<hop::RefPtr<Decorator>>(layer->getDecorators())) {
                ++placed[decorator->getType()];
                // Erasing after each trial empties the cell again, so no decorator is counted
                // twice.
                layer->eraseDecorator(decorator.get());
            }
        }
        auto expectShare = [&](int type, double p) {
            // This is the standard deviation of a binomial count. For gold at index 10 the mean is
            // 1000 and sigma about 31, so the count may differ by about 156. Where p is 0, sigma
            // is 0 as well, and only the fixed allowance of 2 remains.
            const double sigma = std::sqrt(kTrials * p * (1.0 - p));
            EXPECT_NEAR(placed[type], kTrials * p, 5.0 * sigma + 2.0) << "type " << type;
        };
        expectShare(Decorator::DECORATOR_GOLD, c.gold);
        expectShare(Decorator::DECORATOR_HEART, c.heart);
        expectShare(Decorator::DECORATOR_BIG_GOLD, c.bigGold);
        expectShare(Decorator::DECORATOR_BIRD, c.bird);
    }
}
