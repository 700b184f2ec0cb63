// A headless world for runner tests: the built resources, a fresh store and search path, a
// running scene with a host layer, hand-made pattern catalogues, touches, the log and the events.
#pragma once

#include "runner/RunController.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/core/Layer.h"
#include "engine/core/Types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class MainScene;
class Runner;
class TerrainLayer;
class TerrainPatternLayer;

/// One pattern drawn from above, written line by line: rows[0] is row 4 (the farthest), rows[4] row 0; seven columns
/// -3 ... 3. '.' no cell, 'b' terrain1, 'v' terrain2, 'n' terrain3, 'i' terrain4; a capital letter
/// is the same model as a cell of type 2; 'x' names a model that does not exist.
struct TestPattern {
    int type;
    int fade;
    std::vector<std::string> rows;
};

class RunFixture : public gametest::ScratchWorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A catalogue of patterns written into the scratch folder as "patterns.plist" and loaded.
    void useCatalogue(const std::vector<TestPattern>& patterns);
    /// The start, the checkpoint, then `drawn` paved ordinary patterns (types 1, rising). At level
    /// 0 the terrain draws indexes 2 ... 10, so a run needs at least 9 of them.
    static std::vector<TestPattern> pavedCatalogue(int drawn);
    static TestPattern paved(int type, int fade, char cell = 'b');

    /// Adds a runner scene layer to the host, which builds the run, and waits until the run is
    /// running (false when it does not start).
    bool startRun();
    /// Takes the runner scene layer away again (the run is torn down as it leaves).
    void endRun();
    RunController* controller() const { return RunController::getInstance(); }
    Runner* runner() const;
    TerrainLayer* terrain() const;
    TerrainPatternLayer* pattern(int patternNum) const;

    /// Steps until the runner is idle again (at most `seconds`); true when it is.
    bool waitIdle(float seconds = 2.0f);

    // Touches in design coordinates (view coordinates are their mirror on y).
    void tap(hop::Vec2 point = hop::Vec2(480.0f, 700.0f));
    void swipe(hop::Vec2 from, hop::Vec2 to);
    /// One hop (tap or swipe) and the wait until it has landed.
    void hopForward();

    hop::Layer* m_host = nullptr;       // the scene's layer
    MainScene* m_mainScene = nullptr;   // a child of m_host while a run is on
    int m_touchId = 0;
};
