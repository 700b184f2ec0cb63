// The application: launch (search paths, user data defaults, the first-launch reset, the first
// scene), background and foreground, and the store flushed at the end.
#pragma once

#include "engine/platform/Application.h"

#include <string>

class GameApplication : public hop::Application {
public:
    /// The boolean store entry that marks the first launch as done.
    /// The first-launch marker's key: an arbitrary name, kept because every stored save has it.
    static constexpr const char* kFirstLaunchKey = "sdgdsgfdsg";
    /// The device identifier stored when there is none.
    static constexpr const char* kDefaultUUID = "yavdxlehhakvvbmwvty";

    GameApplication();
    /// The game's name, window title and launch command, which the engine uses for its data
    /// folder, its log file and its hints.
    static hop::ApplicationIdentity identity();
    /// Flushes the store to disk.
    ~GameApplication() override;

    /// 8 bits of red, green, blue and alpha, 24 of depth, 8 of stencil.
    hop::GraphicsAttributes getGraphicsAttributes() const override;
    /// The user data steps of the launch (prepareUserData), run before the --set values are written.
    void onPrepareUserData() override;
    /// Search paths, then the logo scene (or the scene --scene NAME names); true. The user data
    /// steps ran just before, in onPrepareUserData.
    bool onLaunch() override;
    /// Stops the frame loop; in a run sends "GAME_PAUSE"; pauses all audio.
    void onEnterBackground() override;
    /// Restarts the frame loop; in the maze sends "VELLOX_SHOW_ADA"; resumes all audio.
    void onEnterForeground() override;

    /// Writes "0" to the best and current levels, hearts and gold, in that order.
    static void resetUserDataTable();
    /// Logs "key : value" for the same four keys, in the same order.
    static void printUserTataTable();
    /// The user data steps of the launch: defaults, the table in the log, the first-launch reset
    /// (the reset and its marker in one write group, the marker last).
    static void prepareUserData();
    /// The toast the first frame shows when the store was damaged and started anew, or lives in
    /// memory only, in the device language; empty when the store opened as it was.
    static std::string getStoreNotice();
};
