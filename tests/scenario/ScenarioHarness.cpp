// Boots an application headless in-process and drives it: frames, taps, swipes, keys, background.
#include "ScenarioHarness.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/data/KeyValueStore.h"

#include <algorithm>
#include <filesystem>

namespace hop {

std::string resourcesWithout(const test::ScratchFolder& folder, const std::vector<std::string>& missing) {
    namespace fs = std::filesystem;
    // Taken before the loop, whose own variable named folder hides the parameter.
    const fs::path root = folder.path();
    for (const auto& folder : fs::directory_iterator(HOP_RESOURCE_DIR)) {
        // Files lying directly in the resource root are not linked.
        if (!folder.is_directory()) continue;
        fs::create_directories(root / folder.path().filename());
        // Goes one level deep: a directory found here is linked whole, so a file further down
        // cannot be left out by name.
        for (const auto& file : fs::directory_iterator(folder.path())) {
            const fs::path relative = folder.path().filename() / file.path().filename();
            // The generic form has forward slashes on every platform, which is how the missing
            // files are written.
            if (std::find(missing.begin(), missing.end(), relative.generic_string()) != missing.end()) continue;
            // This throws when the link already exists, so the folder must not have been filled
            // before.
            fs::create_symlink(file.path(), root / relative);
        }
    }
    return root.string();
}

// Starts nothing yet. The directory is read from m_scratch, which therefore has to be declared
// before m_dataDir.
ScenarioHarness::ScenarioHarness(Application& app, const std::string& name)
    : m_app(app), m_scratch(name), m_dataDir(m_scratch.path()) {}

// The observer holds this harness, so it is removed first; events sent during the shutdown no
// longer reach m_events.
ScenarioHarness::~ScenarioHarness() {
    Director::getInstance()->getEventDispatcher()->setCustomEventObserver(nullptr);
    if (m_booted) m_app.shutdown();
}

bool ScenarioHarness::boot(const std::vector<std::string>& arguments) {
    // A store left open in this directory by an earlier run must not outlive its file.
    if (KeyValueStore::getInstance().getPath().rfind(m_dataDir, 0) == 0) KeyValueStore::getInstance().close();
    std::error_code ec;
    std::filesystem::remove_all(m_dataDir, ec);
    std::filesystem::create_directories(m_dataDir, ec);
    return start(arguments);
}

bool ScenarioHarness::relaunch(const std::vector<std::string>& arguments) {
    if (m_booted) m_app.shutdown();
    // Cleared before the new start, which can fail before setting it; the destructor would
    // otherwise shut down a second time.
    m_booted = false;
    // Event counts begin again with each launch, while the data directory stays as it was.
    m_events.clear();
    return start(arguments);
}

bool ScenarioHarness::start(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = {"hopstone", "--headless", "--data-dir", m_dataDir, "--resource-dir",
                                     HOP_RESOURCE_DIR};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<const char*> argv;
    // These pointers lead into the strings of args, which must not change until the options are
    // parsed.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    LaunchOptions options;
    std::string error;
    if (!parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), options, error)) return false;
    // Set before the application starts, so events sent during the start are recorded too.
    Director::getInstance()->getEventDispatcher()->setCustomEventObserver(
        [this](const std::string& name) { m_events.push_back(name); });
    m_booted = m_app.start(options);
    // One frame, so the first scene has entered and its listeners hear the input that follows.
    if (m_booted) stepFrames(1);
    return m_booted;
}

void ScenarioHarness::stepFrames(int count) {
    for (int i = 0; i < count; ++i) m_app.stepFrame(kFrame);
}

void ScenarioHarness::stepSeconds(float seconds) {
    // Rounds to the nearest frame: 0.35 s gives 21 frames, 0.005 s gives none.
    stepFrames(static_cast<int>(seconds / kFrame + 0.5f));
}

bool ScenarioHarness::stepUntilLogged(const std::string& text, float maxSeconds) {
    for (float t = 0.0f; t <= maxSeconds; t += kFrame) {
        if (hasLogged(text)) return true;
        m_app.stepFrame(kFrame);
    }
    // One last look, for text logged by the final frame.
    return hasLogged(text);
}

void ScenarioHarness::tap(Vec2 point) {
    m_app.touchBegan(0, point);
    stepFrames(1);
    m_app.touchEnded(0, point);
    stepFrames(1);
}

void ScenarioHarness::swipe(Vec2 from, Vec2 to, float seconds) {
    // A swipe of 0.05 s makes 3 frames, with moves at one third and two thirds of the way; the end
    // point arrives with the release. A duration of zero still leaves one frame between touch and
    // release.
    const int frames = std::max(1, static_cast<int>(seconds / kFrame + 0.5f));
    m_app.touchBegan(0, from);
    stepFrames(1);
    for (int i = 1; i < frames; ++i) {
        m_app.touchMoved(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
        stepFrames(1);
    }
    m_app.touchEnded(0, to);
    stepFrames(1);
}

void ScenarioHarness::pressBack() {
    m_app.pressBackKey();
    stepFrames(1);
}

void ScenarioHarness::pressKey(const std::string& name) {
    m_app.pressKeyByName(name);
    stepFrames(1);
}

void ScenarioHarness::background() {
    m_app.enterBackground();
    stepFrames(1);
}

void ScenarioHarness::foreground() {
    m_app.enterForeground();
    stepFrames(1);
}

std::string ScenarioHarness::readStore(const std::string& key) const { return KeyValueStore::getInstance().getString(key); }

bool ScenarioHarness::hasLogged(const std::string& text) const {
    const auto& lines = m_app.getLogLines();
    // Matches any part of a line, whereas countEvent compares whole names.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

int ScenarioHarness::countEvent(const std::string& name) const {
    return static_cast<int>(std::count(m_events.begin(), m_events.end(), name));
}

}  // namespace hop
