// Boots an application headless in-process and drives it: frames, taps, swipes, keys, background.
#pragma once

#include "engine/core/Types.h"
#include "engine/platform/Application.h"
#include "tests/support/ScratchFolder.h"

#include <string>
#include <vector>

namespace hop {

/// Fills `folder` with links to the built resources but for the listed files (paths below the
/// resource root, "textures/logo.png"), for launches on an installation that lost them; returns
/// the folder's path, to pass as --resource-dir.
std::string resourcesWithout(const test::ScratchFolder& folder, const std::vector<std::string>& missing);

/// Each harness gets a fresh writable directory, a scratch folder of the running test (so a store
/// starts empty), and the built resources. Frames advance by 1/60 s of simulated time.
class ScenarioHarness {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    /// `name` names the data directory inside the test's scratch folder, emptied first.
    ScenarioHarness(Application& app, const std::string& name);
    ~ScenarioHarness();

    /// Starts the application headless with these extra command-line arguments (engine options
    /// such as --set, or the game's own such as --scene NAME) and steps its first frame; false
    /// when it does not start. "--offscreen" among them gives real GL frames (and screenshots).
    bool boot(const std::vector<std::string>& arguments = {});
    /// Shuts the application down and starts it again on the same data directory, as a later
    /// launch of an installed game; false when it does not start.
    bool relaunch(const std::vector<std::string>& arguments = {});
    /// The writable directory of this run.
    const std::string& getDataDir() const { return m_dataDir; }

    // ---- Time ---------------------------------------------------------------------------------
    void stepFrames(int count);
    /// Steps whole frames until at least `seconds` of simulated time have passed.
    void stepSeconds(float seconds);
    /// Steps until the log shows the text or the time runs out; true when it showed.
    bool stepUntilLogged(const std::string& text, float maxSeconds = 30.0f);

    // ---- Input (design coordinates, origin bottom-left) -------------------------------------
    /// Down in one frame, up in the next.
    void tap(Vec2 point);
    /// Down, moves every frame for `seconds`, up at the end.
    void swipe(Vec2 from, Vec2 to, float seconds = 0.15f);
    void pressBack();
    /// Presses and releases a key by its script name ("escape", "enter", "w", "left", ...), the
    /// way a real key arrives.
    void pressKey(const std::string& name);
    void background();
    void foreground();

    // ---- What happened ----------------------------------------------------------------------
    std::string readStore(const std::string& key) const;
    const std::vector<std::string>& getLogLines() const { return m_app.getLogLines(); }
    bool hasLogged(const std::string& text) const;
    /// Custom events dispatched since boot, by name, in order.
    const std::vector<std::string>& getEvents() const { return m_events; }
    /// How many times an event was dispatched since boot.
    int countEvent(const std::string& name) const;
    void clearEvents() { m_events.clear(); }

private:
    bool start(const std::vector<std::string>& arguments);

    Application& m_app;
    test::ScratchFolder m_scratch;
    std::string m_dataDir;
    std::vector<std::string> m_events;
    bool m_booted = false;
};

}  // namespace hop
