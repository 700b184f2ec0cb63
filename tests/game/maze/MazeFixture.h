// A headless world for maze tests: the built resources, a fresh store and search path, a
// running scene, hand-made maps and levels, the log and the custom events.
#pragma once

#include "maze/GroundLayer.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/core/Layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class MazeFixture : public gametest::ScratchWorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes a map of rows (row 0 first) of type digits; letters 'a', 'b', ... are teleports of
    /// carry prop 0, 1, ...; 'T' a teleport without the property. Returns its file name.
    std::string writeMap(const std::string& name, const std::vector<std::string>& rows);
    /// Writes a map and a one-level catalogue naming it (level 0).
    void useLevel(const std::vector<std::string>& rows);
    /// Builds the board of level 0 into the scene and waits until it takes input.
    GroundLayer* buildBoard(bool playing = false);
    /// Writes a "levelpromp" with one winning record for level 0 (in the first search path).
    void writePrompt(const std::vector<std::pair<int, int>>& steps);

    /// The type of the cell at a place, -1 without a cell.
    int typeAt(int column, int row) const;

    hop::Layer* m_parent = nullptr;  // the scene's layer, where boards go
    GroundLayer* m_board = nullptr;  // a child of m_parent
};
