// The application base: window and GL context (or none), the frame loop, input, scripts, lifecycle.
#pragma once

#include "engine/core/Types.h"
#include "engine/platform/DisplayView.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/LaunchOptions.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace hop {

class GLDevice;
class RenderQueue;
class Touch;

/// What the GL context is asked for before the window exists.
struct GraphicsAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24;
    int stencil = 8;
};

/// Who the application is. The engine names nothing of its own: the game passes these in.
struct ApplicationIdentity {
    std::string name = "app";   ///< file-system name: the default data folder, the log file "<name>.log"
    std::string title = "App";  ///< the window title
    /// What a user types to start it, named in hints ("./run"); empty: the binary's own name.
    std::string launchCommand;
};

/// One application per process. A game derives from it, overrides the launch, background and
/// foreground handlers, and calls run(argc, argv) from main. Tests drive it without run():
/// start(options), then stepFrame(dt) and the input calls, then shutdown().
class Application : public ScriptTarget {
public:
    /// Exit status when no display is there and neither --offscreen nor --headless was given,
    /// and when --offscreen has nothing that would end it (no --script, no --run-for).
    static constexpr int kNoDisplayStatus = 2;
    /// The log file in the writable directory grows to about this size before it is rotated.
    static constexpr size_t kLogFileLimit = 1024 * 1024;
    /// The settings file of the writable directory (the last window size); not the game's store.
    static constexpr const char* kSettingsFile = "settings.plist";

    explicit Application(ApplicationIdentity identity = ApplicationIdentity());
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The live application (the one most recently constructed), or null.
    static Application* getInstance();

    // ---- Handlers the game overrides ------------------------------------------------------------
    /// Asked once before the window and its GL context are made.
    virtual GraphicsAttributes getGraphicsAttributes() const { return GraphicsAttributes(); }
    /// Called once the store is open, before the --set values are written into it: the game's
    /// own steps on its stored data (defaults, a first-launch reset), so that --set always wins.
    virtual void onPrepareUserData() {}
    /// Called once the view, resources, store and audio are ready; false ends the application.
    virtual bool onLaunch() = 0;
    /// The app went to the background (minimised, or the system sent it away).
    virtual void onEnterBackground() {}
    /// The app came back to the foreground.
    virtual void onEnterForeground() {}

    // ---- Running --------------------------------------------------------------------------------
    /// Parses the command line, starts, runs frames until quit (or SIGINT or SIGTERM), shuts
    /// down; returns the exit status (0, kNoDisplayStatus, 1 for a failed start, or the script's).
    int run(int argc, const char* const* argv);
    /// Sets everything up from the options and calls onLaunch(); false (logged) when it cannot.
    bool start(const LaunchOptions& options);
    /// One frame: window events, the script, the director's step (updates and drawing), the
    /// screenshot a script asked for, the buffer swap.
    void stepFrame(float dt);
    /// Ends the frame loop after the current frame with this exit status.
    void quit(int status = 0);
    bool isQuitRequested() const { return m_quitRequested; }
    int getExitStatus() const { return m_exitStatus; }
    /// Closes the window and the GL context and stops the audio device; the director's scenes end.
    void shutdown();

    // ---- State ----------------------------------------------------------------------------------
    const LaunchOptions& getLaunchOptions() const { return m_options; }
    const ApplicationIdentity& getIdentity() const { return m_identity; }
    /// The arguments the engine did not know (the game's own, such as --scene NAME).
    const std::vector<std::string>& getGameArguments() const { return m_options.gameArguments; }
    /// The value of a game option (findGameOption over the game arguments).
    std::string getGameOption(const std::string& name, const std::string& fallback = std::string()) const;
    /// The display view (window or headless geometry); null before start().
    DisplayView* getDisplayView() const { return m_view.get(); }
    bool isHeadless() const { return m_options.videoMode == VideoMode::Headless; }
    /// Whether the player has a keyboard (the desktop, in every mode): screens may name the keys.
    bool hasKeyboard() const { return true; }
    /// Whether frames are drawn with GL (a window or the offscreen driver).
    bool hasGL() const { return m_device != nullptr; }
    bool isInBackground() const { return m_inBackground; }
    /// Simulated or real seconds since start (the sum of the frames' dt).
    double getElapsedTime() const { return m_elapsed; }
    uint64_t getFrameCount() const { return m_frames; }
    /// Every log line since start() (script checks and tests read it).
    const std::vector<std::string>& getLogLines() const { return m_logLines; }

    // ---- Input, in design coordinates (origin bottom-left) ----------------------------------
    void touchBegan(int id, Vec2 designPoint);
    void touchMoved(int id, Vec2 designPoint);
    void touchEnded(int id, Vec2 designPoint);
    void touchCancelled(int id, Vec2 designPoint);
    /// Presses and releases the back key.
    void pressBackKey();
    /// Presses and releases a key by its script name ("escape", "enter", "w", "f11", ...), through
    /// the same mapping as a real key; false for a name that is no key.
    bool pressKeyByName(const std::string& name);
    /// Switches a window between fullscreen (letterboxed on the whole display) and windowed.
    void toggleFullscreen();
    bool isFullscreen() const { return m_fullscreen; }
    /// Sends the app to the background or brings it back (each only once in a row).
    void enterBackground();
    void enterForeground();
    /// Saves the next drawn frame as a PNG at this path; false when nothing is drawn (headless).
    bool requestScreenshot(const std::string& path);

    // ---- ScriptTarget -----------------------------------------------------------------------
    void scriptTouchBegan(Vec2 point) override { touchBegan(0, point); }
    void scriptTouchMoved(Vec2 point) override { touchMoved(0, point); }
    void scriptTouchEnded(Vec2 point) override { touchEnded(0, point); }
    void scriptBackKey() override { pressBackKey(); }
    void scriptKey(const std::string& name) override { pressKeyByName(name); }
    void scriptBackground() override { enterBackground(); }
    void scriptForeground() override { enterForeground(); }
    bool scriptScreenshot(const std::string& name) override;
    bool scriptLogContains(const std::string& text) override;
    std::string scriptReadStore(const std::string& key) override;

private:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };

    bool setUpPaths();
    bool setUpVideo();
    void chooseFirstWindowSize(int& width, int& height);
    void saveWindowSize();
    void handleKey(int sdlKey, bool pressed);
    std::string hintCommand() const;
    void applyViewToDirector();
    void handleEvent(const SDL_Event& event);
    void dispatchTouch(TouchPhase phase, int id, Vec2 designPoint);
    void saveScreenshot();
    Vec2 windowToDesign(float x, float y) const;
    void runLoop();

    ApplicationIdentity m_identity;
    LaunchOptions m_options;
    std::unique_ptr<DisplayView> m_view;
    SDL_Window* m_window = nullptr;
    void* m_glContext = nullptr;
    std::unique_ptr<GLDevice> m_device;
    std::unique_ptr<RenderQueue> m_queue;
    bool m_sdlVideo = false;
    std::unique_ptr<InputScriptRunner> m_script;
    bool m_scriptEnded = false;  // the end of the script has been acted on
    std::map<int, Touch*> m_touches;  // held: one reference each until the touch ends
    bool m_started = false;
    bool m_quitRequested = false;
    int m_exitStatus = 0;
    bool m_inBackground = false;
    bool m_mouseDown = false;
    bool m_fullscreen = false;
    int m_windowedWidth = 0, m_windowedHeight = 0;  // the size out of fullscreen, kept for the next run
    int m_previousStderrLevel = 0;
    double m_elapsed = 0.0;
    uint64_t m_frames = 0;
    std::vector<std::string> m_logLines;
    int m_logSink = 0;
    std::string m_pendingScreenshot;
};

}  // namespace hop
