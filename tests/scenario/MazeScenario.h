// Drives the maze of the real game headless: taps on cells and buttons found through the maze
// camera, swipes in board directions, waits for the player to rest, plays records by touch.
#pragma once

#include "ScenarioHarness.h"

#include "app/GameApplication.h"
#include "maze/GroundGameUI.h"
#include "maze/GroundLayer.h"
#include "ui/BasePopUpUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class MazeScenario : public ::testing::Test {
protected:
    void TearDown() override;

    /// Boots the game on the maze at a level (--scene maze --level N), with extra arguments.
    bool bootMaze(int level, const std::vector<std::string>& extra = {});
    /// Boots the game as a player starts it (logo, menu), waits for the menu's mode buttons and
    /// taps the maze button; true once the maze's board takes input. The level is the stored
    /// progress, so pass it with --set.
    bool bootMazeFromMenu(const std::vector<std::string>& extra = {});
    /// A resource folder that shares the built one but has its own level catalogue, maps and
    /// records: each level is rows of type digits (row 0 first).
    std::string makeResources(const std::vector<std::vector<std::string>>& levels);
    /// The same with shipped records: level n gets records[n] as its winning record ([position,
    /// code] steps; an empty list is an empty record); levels past the list have none.
    using Record = std::vector<std::pair<int, int>>;
    std::string makeResources(const std::vector<std::vector<std::string>>& levels, const std::vector<Record>& records);

    GroundLayer* board() const;
    /// Where a world point shows on the screen, in design coordinates.
    hop::Vec2 screenOf(const hop::Vec3& world) const;
    /// Where the top of the cell at a place index shows.
    hop::Vec2 cellPoint(int index) const;
    /// Where a 2D node's centre shows.
    hop::Vec2 nodePoint(hop::Node* node) const;
    void tapCell(int index);
    /// A swipe off the board in the screen direction that means the board direction (step code).
    void swipeBoard(int code);
    /// Steps until the player rests (or the time runs out), then a few frames for the judgement.
    bool waitForRest(float maxSeconds = 20.0f);
    /// Steps until a board other than `previous` is built and takes input (after a rebuild: the
    /// curtain and the rise). Callers hold `previous`, so the new board cannot take its address.
    bool waitForBoard(GroundLayer* previous, float maxSeconds = 10.0f);
    /// Plays the level's shipped record by touch: a tap on the start cell, then a swipe a move.
    bool playRecordByTouch();
    /// Plays the level's shipped record by keys only: the start cell picked with the highlight and
    /// Enter, then a move key a move (the arrows and W A S D taking turns).
    bool playRecordByKeys();
    /// The first floor cell of the board's list.
    int firstFloor() const;
    /// Plays by touch from a start, always taking the first arrow shown, until an outcome.
    void playUntilStuck(int start);

    /// The maze HUD of the visit, or null.
    GroundGameUI* hud() const;
    BasePopUpUI* popUp(BasePopUpUI::PopUp_UI id) const;
    /// Taps the n-th button (0 first) of the top popup's content, in the order they were added.
    void tapPopUpButton(BasePopUpUI::PopUp_UI id, int n);
    int storedInt(const char* key) const;
    void setStored(const char* key, int value) const;

    GameApplication m_app;
    hop::test::ScratchFolder m_resources{"resources"};  // what makeResources writes
    std::unique_ptr<hop::ScenarioHarness> m_harness;
};
