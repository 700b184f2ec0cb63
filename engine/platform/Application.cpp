// The application base: window and GL context (or none), the frame loop, input, scripts, lifecycle.
#include "engine/platform/Application.h"

#include "engine/platform/PlatformBackend.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Touch.h"
#include "engine/data/DataFolderLock.h"
#include "engine/data/DeviceLanguage.h"
#include "engine/data/FileIo.h"
#include "engine/data/FileUtils.h"
#include "engine/data/KeyValueStore.h"
#include "engine/platform/WindowSize.h"
#include "engine/render/GLDevice.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/FrameRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <time.h>  // clock_gettime: a frame's own processor time

namespace hop {
namespace {

// Takes the game from its command line to an exit status. run parses the options, then calls
// start, runLoop and shutdown; start settles paths, folder lock, store, audio, script and video
// before the launch hook, because later steps read what earlier ones set. stepFrame takes one
// frame through stop signal, SDL events, script, director, screenshot and buffer swap. Mouse and
// finger input meet in dispatchTouch, which keeps the table of touches that are down.
// m_quitRequested and m_exitStatus carry the end of a run from whoever calls quit back to run.
constexpr size_t kMaxLogLines = 200000;
constexpr double kSlowFrameSeconds = 1.0;
// Gives the view its design space, and the first desktop window its aspect: 960 / 1920 = 0.5, half
// as wide as high.
const Size kDesignSize(960.0f, 1920.0f);

// Set by the constructor to the newest Application. The destructor clears it only if it still
// points to itself, so destroying an older object leaves a newer one registered.
Application* s_instance = nullptr;

// The signal that asked the loop to end (0: none). Set by the handler, read by the frame loop.
volatile std::sig_atomic_t s_stopSignal = 0;

// Does no more than store a sig_atomic_t, because logging or shutting down inside a signal handler
// could interrupt malloc or stdio halfway. stepFrame picks the value up on its own thread.
extern "C" void onStopSignal(int signal) { s_stopSignal = signal; }

// SIGINT and SIGTERM end every mode the same way: after the frame, through shutdown, so the store
// is flushed. SA_RESETHAND: a second signal while shutting down ends the process outright.
void catchStopSignals() {
    // Forgets a signal left from an earlier run in the same process, which would otherwise end
    // this one at its first frame.
    s_stopSignal = 0;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Puts back the default action, not whatever handler was installed before catchStopSignals.
void releaseStopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

// A display size given in the environment stands in for the real one (tests of the window rule).
bool fakeDisplaySize(int& width, int& height) {
    const char* text = std::getenv("HOP_FAKE_DISPLAY");
    if (!text || !*text) return false;
    int w = 0, h = 0;
    char extra = 0;
    // The trailing %c catches leftover text: "1920x1080" converts two fields and is accepted,
    // "1920x1080p" converts three and "1920" one, so both are refused. The outputs are written
    // only after this check, so a refused text leaves the caller's values alone.
    if (std::sscanf(text, "%dx%d%c", &w, &h, &extra) != 2 || w < 1 || h < 1) return false;
    width = w;
    height = h;
    return true;
}

// The key names of input scripts in SDL's names ("escape" is SDL's "Escape").
SDL_Keycode keyForScriptName(const std::string& name) {
    // SDL calls these keys "Return" and "AC Back", so the script names need their own mapping.
    // Other names go to SDL, which ignores case and gives SDLK_UNKNOWN for a name it does not
    // know.
    if (name == "enter") return SDLK_RETURN;
    if (name == "back") return SDLK_AC_BACK;
    return SDL_GetKeyFromName(name.c_str());
}

// "/opt/bin/game" gives "game"; a path without a slash comes back whole, and one ending in a slash
// gives an empty string.
std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The processor time the calling thread has used, in seconds.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Letters are mapped by their distance from A: SDLK_c - SDLK_a is 2, so it becomes KeyCode::A + 2.
// This needs the letters of KeyCode to stay consecutive and in alphabetical order.
KeyCode keyCodeOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_MENU:
        return KeyCode::Menu;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Enter;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_UP:
        return KeyCode::Up;
    case SDLK_DOWN:
        return KeyCode::Down;
    default:
        return KeyCode::Other;
    }
}

}  // namespace

Application::Application(ApplicationIdentity identity)
    : m_identity(std::move(identity)), m_queue(std::make_unique<RenderQueue>()) {
    s_instance = this;
    // Reads m_identity because the parameter has already been moved from.
    FileUtils::getInstance().setApplicationFolder(m_identity.name);
}

Application::~Application() {
    // After run this is a second call: the window, GL context, device and log sink are already
    // gone, and the steps that free them do nothing.
    shutdown();
    if (s_instance == this) s_instance = nullptr;
}

Application* Application::getInstance() { return s_instance; }

std::string Application::getGameOption(const std::string& name, const std::string& fallback) const {
    return findGameOption(m_options.gameArguments, name, fallback);
}

// Returns 64 for bad arguments, 0 after printing the help, kNoDisplayStatus for an offscreen run
// with no end, and otherwise the status left by start or quit. The early returns come before
// start, so there is nothing to shut down.
int Application::run(int argc, const char* const* argv) {
    LaunchOptions options;
    std::string error;
    std::string program = baseName(argc > 0 && argv[0] ? argv[0] : m_identity.name);
    if (!parseLaunchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), getLaunchUsage(program).c_str());
        return 64;  // usage error
    }
    if (options.showHelp) {
        std::fputs(getLaunchUsage(program).c_str(), stdout);
        return 0;
    }
    m_options = options;
    // A negative runFor means that no time limit applies; zero is a real limit and passes this
    // test.
    if (options.videoMode == VideoMode::Offscreen && options.scriptFile.empty() && options.runFor < 0) {
        // Nothing would ever end it, and nobody would see it.
        std::fprintf(stderr,
                     "%s: --offscreen needs --script FILE or --run-for SECONDS, or it runs for ever unseen; "
                     "for example: %s --offscreen --script FILE --screenshot-dir DIR\n",
                     program.c_str(), hintCommand().c_str());
        return kNoDisplayStatus;
    }
    // Our own handlers, not SDL's: SDL only catches them once its video is up, and not headless.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Installed before start, so a signal that arrives while the game is loading is kept and ends
    // the run at the first frame.
    catchStopSignals();
    int status = 0;
    if (!start(options)) {
        // A failed start that set no status of its own still reports 1, so it cannot pass for a
        // success.
        status = m_exitStatus != 0 ? m_exitStatus : 1;
    } else {
        runLoop();
        status = m_exitStatus;
    }
    // Also needed after a failed start, which may already have added the log sink, opened the
    // store or created the window.
    shutdown();
    // Comes after shutdown so that a first signal arriving during the flush is merely recorded and
    // does not kill the process halfway.
    releaseStopSignals();
    return status;
}

// Brings the services up in dependency order and returns false at the first step that cannot be
// done without. It does not undo what it has built so far: the caller must call shutdown after a
// failure too.
bool Application::start(const LaunchOptions& options) {
    m_options = options;
    // The run state is reset here because one object can be started again after a shutdown.
    m_quitRequested = false;
    m_exitStatus = 0;
    m_elapsed = 0.0;
    m_frames = 0;
    m_logLines.clear();
    // The sink captures this, so it must be removed before the object dies; shutdown does that
    // through the id kept in m_logSink.
    m_logSink = addLogSink([this](const std::string& line) {
        // At 200000 lines the oldest 100000 go at once. Erasing from the front of a vector moves
        // the rest, so dropping one line per new line would cost a full move each time.
        if (m_logLines.size() >= kMaxLogLines) m_logLines.erase(m_logLines.begin(), m_logLines.begin() + kMaxLogLines / 2);
        m_logLines.push_back(line);
    });
    // The console shows what went wrong; the log files keep every line.
    m_previousStderrLevel = static_cast<int>(getStderrLevel());
    setStderrLevel(options.verbose ? LogLevel::Info : LogLevel::Warning);
    if (!options.logFile.empty() && !setLogFile(options.logFile)) {
        logWarning("Application: cannot write the log to [%s]", options.logFile.c_str());
    }
    if (options.hasSeed) seedRandom(options.seed);
    if (!options.language.empty()) setLanguageOverride(options.language);

    // Check for a display before anything else, so a plain run without one says what to do.
    if (options.videoMode == VideoMode::Window && !backend::hasDisplay()) {
        std::fprintf(stderr,
                     "%s: no display found (DISPLAY and WAYLAND_DISPLAY are unset); run without one with: "
                     "%s --offscreen --script FILE --screenshot-dir DIR (or --headless)\n",
                     m_identity.name.c_str(), hintCommand().c_str());
        m_exitStatus = kNoDisplayStatus;
        return false;
    }
    if (!setUpPaths()) {
        m_exitStatus = 1;
        return false;
    }
    // One game per data folder: a second one would read the wallet the first is changing.
    std::string lockReason;
    // Asked for only after setUpPaths, since --data-dir changes the answer.
    const std::string dataFolder = FileUtils::getInstance().getWritablePath();
    DataFolderLock::Result lock = DataFolderLock::acquire(dataFolder, lockReason);
    if (lock == DataFolderLock::Result::InUse) {
        std::string program = baseName(options.programPath.empty() ? "hopstone" : options.programPath);
        log("Application: the data folder [%s] is in use by another running game", dataFolder.c_str());
        std::fprintf(stderr,
                     "%s: the data folder [%s] is in use by another running game; close that one, or give "
                     "another folder with --data-dir DIR\n",
                     program.c_str(), dataFolder.c_str());
        m_exitStatus = 1;
        return false;
    }
    // A folder without room for the lock file has no room for the store either: the store says so.
    if (lock == DataFolderLock::Result::Unavailable) log("Application: %s", lockReason.c_str());
    // The store lives in this run's writable directory (a second start in one process, as in
    // tests, moves it there too).
    KeyValueStore& store = KeyValueStore::getInstance();
    // The name is appended without a separator, so the writable path has to end in one.
    const std::string database = FileUtils::getInstance().getWritablePath() + "userdata.db";
    if (store.getPath() != database) store.open(database);
    // Runs with the store open but before the --set values, so a value given on the command line
    // wins over what this hook writes under the same key.
    onPrepareUserData();
    for (const auto& preset : options.storeValues) {
        store.setString(preset.first, preset.second);
        log("Application: --set %s=%s", preset.first.c_str(), preset.second.c_str());
    }

    // Without a window nobody listens: the mixer runs on SDL's dummy driver (ids behave as usual).
    if (options.videoMode != VideoMode::Window) setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioPlayer::getInstance().setEnable(true);  // the sound switch is on at every start
    // A scripted run goes faster than real time: its sounds hold their channels on its own clock,
    // so the same seed and script give the same log.
    AudioPlayer::getInstance().setSimulatedClock(options.usesSimulatedTime());

    // The script is read and parsed before the video is set up, so a bad one ends the start with
    // status 2 and no window appears.
    if (!options.scriptFile.empty()) {
        std::string text, reason;
        std::vector<ScriptCommand> commands;
        std::string error;
        if (!readWholeFile(options.scriptFile, text, reason, kMaxInputScriptBytes)) {
            logWarning("Application: cannot read the script [%s] (%s)", options.scriptFile.c_str(), reason.c_str());
            m_exitStatus = 2;
            return false;
        }
        if (!parseInputScript(text, commands, error)) {
            logWarning("Application: script [%s] %s", options.scriptFile.c_str(), error.c_str());
            m_exitStatus = 2;
            return false;
        }
        m_script = std::make_unique<InputScriptRunner>(std::move(commands), *this);
        m_scriptEnded = false;
    }
    if (!setUpVideo()) {
        // setUpVideo sets a status itself when a window run has no usable display; its other
        // failures become 1 here.
        if (m_exitStatus == 0) m_exitStatus = 1;
        return false;
    }
    // Set before onLaunch, so that shutdown also ends the director and removes the frame drawer
    // when the launch handler fails.
    m_started = true;
    Director* director = Director::getInstance();
    // The frame drawer clears the whole frame (letterbox borders too) and draws every camera pass;
    // headless it only queues and counts.
    director->setFrameDrawer([this](Scene& scene) { renderScene(scene, *m_queue, m_device.get()); });
    director->startAnimation();
    if (!onLaunch()) {
        logError("Application: the launch handler failed");
        m_exitStatus = 1;
        return false;
    }
    return true;
}

// Settles the resource root first, then the writable folder, then the log file inside it. A
// missing resource folder or an unwritable log only warns; a data folder that cannot be created
// fails the start.
bool Application::setUpPaths() {
    FileUtils& files = FileUtils::getInstance();
    std::string resources = m_options.resourceDir;
    if (resources.empty()) {
        // "Resources" beside the binary, wherever it is started from.
        std::string base;
        // SDL allocates this string, hence the copy and SDL_free. It ends in a separator, so
        // "Resources" can be appended directly.
        if (char* sdlBase = SDL_GetBasePath()) {
            base = sdlBase;
            SDL_free(sdlBase);
        } else {
            // Without SDL's answer the program path decides: "/opt/game/run" gives "/opt/game/",
            // and a bare "run" gives "./".
            size_t slash = m_options.programPath.find_last_of('/');
            base = slash == std::string::npos ? "./" : m_options.programPath.substr(0, slash + 1);
        }
        resources = base + "Resources";
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(resources, ec)) {
        logWarning("Application: no resource folder at [%s] (give one with --resource-dir)", resources.c_str());
    }
    files.setResourceRoot(resources);
    if (!m_options.dataDir.empty()) {
        // Returns false for a folder that already exists, which is no error, so the error code is
        // tested and not the result.
        std::filesystem::create_directories(m_options.dataDir, ec);
        if (ec) {
            logError("Application: cannot create the data folder [%s] (%s)", m_options.dataDir.c_str(),
                ec.message().c_str());
            return false;
        }
        files.setWritablePath(m_options.dataDir);
    }
    const std::string logPath = files.getWritablePath() + m_identity.name + ".log";
    if (!setRotatingLogFile(logPath, kLogFileLimit)) {
        logWarning("Application: cannot write the log to [%s]", logPath.c_str());
    }
    return true;
}

// Leaves m_view ready in every mode that succeeds, while the window, context and device exist only
// outside headless mode. On failure the parts already made stay in their members for shutdown to
// free.
bool Application::setUpVideo() {
    Size frame(static_cast<float>(m_options.windowWidth), static_cast<float>(m_options.windowHeight));
    if (m_options.videoMode == VideoMode::Headless) {
        // Headless touches no SDL video: the frame is simply the window size from the options, and
        // m_device stays null.
        m_view = std::make_unique<DisplayView>(m_identity.title, frame, kDesignSize);
        m_view->setChangeListener([this] { applyViewToDirector(); });
        // The listener reports later changes only, so the initial sizes are pushed by hand.
        applyViewToDirector();
        return true;
    }
    // The hints come before SDL_InitSubSystem because the video driver is picked during that call.
    if (m_options.videoMode == VideoMode::Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Otherwise SDL would also send a finger event for a mouse press, and one click would begin
    // two touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // touches come from real fingers only
    // Makes Android's back button arrive as an SDLK_AC_BACK key event, which keyCodeOf turns into
    // KeyCode::Back.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (m_options.videoMode == VideoMode::Window) {
            std::fprintf(stderr, "%s: cannot open a window (%s); run without a display with: "
                                 "%s --offscreen --script FILE --screenshot-dir DIR (or --headless)\n",
                         m_identity.name.c_str(), SDL_GetError(), hintCommand().c_str());
            m_exitStatus = kNoDisplayStatus;
        } else {
            logWarning("Application: no offscreen GL (%s); --headless runs without GL", SDL_GetError());
        }
        return false;
    }
    // Tells stepFrame to poll events and shutdown to quit the subsystem.
    m_sdlVideo = true;
    GraphicsAttributes attributes = getGraphicsAttributes();
    // GL attributes take effect when the window and context are created, so they must all be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencil);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int windowWidth = m_options.windowWidth, windowHeight = m_options.windowHeight;
    // Offscreen keeps the exact size from the options; saved sizes and the display play no part
    // there.
    if (m_options.videoMode == VideoMode::Window) chooseFirstWindowSize(windowWidth, windowHeight);
    m_window = SDL_CreateWindow(m_identity.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                                windowHeight, flags);
    m_windowedWidth = windowWidth;
    m_windowedHeight = windowHeight;
    if (!m_window) {
        logWarning("Application: cannot create the window (%s)", SDL_GetError());
        return false;
    }
    m_glContext = SDL_GL_CreateContext(m_window);
    if (!m_glContext) {
        logWarning("Application: cannot create a GLES 2 context (%s)", SDL_GetError());
        return false;
    }
    // Has to precede the swap interval and the device, which both work on the current context.
    SDL_GL_MakeCurrent(m_window, m_glContext);
    // A window waits for the display's refresh; offscreen frames go as fast as they can.
    SDL_GL_SetSwapInterval(m_options.videoMode == VideoMode::Window ? 1 : 0);
    m_device = GLDevice::createForCurrentContext();
    if (!m_device) return false;
    int width = 0, height = 0;
    // The view works in pixels, not window units: on a high-DPI display a window 800 units wide
    // may have 1600 pixels.
    backend::getDrawableSize(m_window, width, height);
    m_view = std::make_unique<DisplayView>(m_identity.title, Size(static_cast<float>(width), static_cast<float>(height)),
                                           kDesignSize);
    m_view->setChangeListener([this] { applyViewToDirector(); });
    applyViewToDirector();
    return true;
}

// Collects the candidates (size given by option, size saved by an earlier run, room on the
// display) and leaves the choice to chooseWindowSize. A source with no answer leaves its request
// fields at their defaults.
void Application::chooseFirstWindowSize(int& width, int& height) {
    WindowSizeRequest request;
    if (m_options.windowSizeGiven) {
        request.givenWidth = m_options.windowWidth;
        request.givenHeight = m_options.windowHeight;
    }
    readSavedWindowSize(FileUtils::getInstance().getWritablePath() + kSettingsFile, request.savedWidth,
                        request.savedHeight);
    SDL_Rect usable = {0, 0, 0, 0};
    // The environment is asked first, so a size given there is used even when a real display is
    // present.
    if (fakeDisplaySize(request.displayWidth, request.displayHeight)) {
        log("Application: the display is taken to be %dx%d (HOP_FAKE_DISPLAY)", request.displayWidth,
            request.displayHeight);
    } else if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        request.displayWidth = usable.w;
        request.displayHeight = usable.h;
    }
    request.aspect = kDesignSize.width / kDesignSize.height;
    WindowSizeChoice choice = chooseWindowSize(request);
    width = choice.width;
    height = choice.height;
    log("Application: window %dx%d (%s; display %dx%d usable)", width, height, choice.reason, request.displayWidth,
        request.displayHeight);
}

void Application::saveWindowSize() {
    // Only a desktop window, not the offscreen stand-in.
    if (!m_window || m_options.videoMode != VideoMode::Window) return;
    // The windowed size, also when the game ends in fullscreen or maximised.
    if (m_windowedWidth > 0 && m_windowedHeight > 0) {
        writeSavedWindowSize(FileUtils::getInstance().getWritablePath() + kSettingsFile, m_windowedWidth,
                             m_windowedHeight);
    }
}

void Application::toggleFullscreen() {
    if (!m_window || m_options.videoMode != VideoMode::Window) return;
    const bool wanted = !m_fullscreen;
    // SDL_WINDOW_FULLSCREEN_DESKTOP covers the desktop at its current resolution and does not
    // switch the display mode; 0 goes back to a window.
    if (SDL_SetWindowFullscreen(m_window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning("Application: cannot switch fullscreen %s (%s)", wanted ? "on" : "off", SDL_GetError());
        return;
    }
    // Changed only once SDL has agreed. The resize event caused by the switch is polled later,
    // when handleEvent already sees the new flag and does not store the fullscreen size as the
    // windowed one.
    m_fullscreen = wanted;
    // Without a window manager nothing gives the window its size back.
    if (!wanted) SDL_SetWindowSize(m_window, m_windowedWidth, m_windowedHeight);
    log("Application: fullscreen %s", wanted ? "on" : "off");
}

// Picks the command shown in hints: the identity's launch command, else the file name of the
// program path, else the identity's name.
std::string Application::hintCommand() const {
    if (!m_identity.launchCommand.empty()) return m_identity.launchCommand;
    return baseName(m_options.programPath.empty() ? m_identity.name : m_options.programPath);
}

// Copies the view's geometry into the director and, when there is a device, into the GL viewport.
// m_view must exist; setUpVideo creates the device before its first call so that the viewport is
// set from the start.
void Application::applyViewToDirector() {
    Director* director = Director::getInstance();
    director->setDesignSize(m_view->getDesignSize());
    director->setFrameSize(m_view->getFrameSize());
    director->setVisibleRect(m_view->getVisibleRect());
    if (m_device) {
        Rect viewport = m_view->getViewport();
        m_device->setViewport(static_cast<int>(viewport.origin.x), static_cast<int>(viewport.origin.y),
                              static_cast<int>(viewport.size.width), static_cast<int>(viewport.size.height));
    }
}

void Application::runLoop() { backend::runFrameLoop(*this); }

// Runs one frame of dt seconds. The input comes before the director's step, so events and script
// commands act on the same frame. A quit does not cut the frame short: the rest of this method
// still runs.
void Application::stepFrame(float dt) {
    // The test of m_quitRequested keeps the line from being logged again if another frame follows.
    if (s_stopSignal != 0 && !m_quitRequested) {
        log("Application: stopped by %s", s_stopSignal == SIGINT ? "SIGINT" : "SIGTERM");
        quit(0);
    }
    if (m_sdlVideo) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(event);
    }
    // A finished script is looked at once more: one with no command at all ends the run too.
    if (m_script && !m_scriptEnded) {
        m_script->advance(dt);
        m_scriptEnded = m_script->isFinished();
        // A quit command takes its status from the script. A script that merely runs out ends an
        // unseen run with 0, but not a windowed one, where the player can go on, nor one with a
        // time limit, which then decides.
        if (m_script->isQuitRequested()) {
            quit(m_script->getExitStatus());
        } else if (m_script->isFinished() && m_options.videoMode != VideoMode::Window && m_options.runFor < 0) {
            log("Application: the script ended");
            quit(0);
        }
    }
    // Taken after the events and the script, so the measure covers the director's step and the
    // audio clock, not drawing to the screen or waiting for the swap.
    const double frameStart = threadSeconds();
    Director::getInstance()->step(dt);
    AudioPlayer::getInstance().advanceClock(dt);
    // On simulated time nothing waits for the clock, so a frame this slow is the game stalling
    // (a soak run fails on this line). It is the main thread's own time, so a machine busy with
    // other work does not make a frame look slow.
    const double took = threadSeconds() - frameStart;
    if (took > kSlowFrameSeconds && m_options.usesSimulatedTime()) {
        log("Application: frame %llu took %.2f s of the main thread's time", static_cast<unsigned long long>(m_frames),
            took);
    }
    // Must come before the swap, after which the content of the back buffer is undefined. A
    // screenshot the script asks for in this frame therefore shows this frame.
    if (!m_pendingScreenshot.empty()) saveScreenshot();
    if (m_window) SDL_GL_SwapWindow(m_window);
    // An offscreen swap does not wait for anything, so llvmpipe would queue every frame's draw
    // data without bound; waiting here keeps a long offscreen run's memory flat.
    if (m_device && m_options.videoMode == VideoMode::Offscreen) m_device->finishFrame();
    m_elapsed += dt;
    ++m_frames;
    // The small margin absorbs rounding in the summed steps: with a limit of 1 s and m_elapsed at
    // 0.9999995, the test still holds and no extra frame runs. A limit of 0 ends after one frame.
    if (m_options.runFor >= 0 && m_elapsed + 1e-6 >= m_options.runFor && !m_quitRequested) {
        log("Application: ran for %.2f s", m_elapsed);
        quit(0);
    }
}

// The first call decides the status: if a script quits with 3 and a window close then calls
// quit(0), the run still returns 3.
void Application::quit(int status) {
    if (!m_quitRequested) m_exitStatus = status;
    m_quitRequested = true;
}

// Takes things down in an order that matters: director and drawer first, then input and saved
// state, then device, context, window and SDL video. The log goes last, so the steps before it can
// still write to it.
void Application::shutdown() {
    if (m_started) {
        Director::getInstance()->end();
        Director::getInstance()->setFrameDrawer(nullptr);
        m_started = false;
    }
    // Drops the reference that dispatchTouch took for each touch still down. Listeners get no end
    // or cancel for these.
    for (auto& entry : m_touches) entry.second->release();
    m_touches.clear();
    m_script.reset();
    // Needs m_window, so it has to run before the window is destroyed.
    saveWindowSize();
    m_fullscreen = false;
    // Only a store this run opened: a start refused before its data folder was settled must not
    // open the default one just to flush it.
    KeyValueStore::flushProcessStore();
    AudioPlayer::getInstance().close();
    AudioPlayer::getInstance().setSimulatedClock(false);
    // The device goes while its context still exists, because GL objects cannot be deleted without
    // one.
    m_device.reset();
    if (m_glContext) {
        SDL_GL_DeleteContext(m_glContext);
        m_glContext = nullptr;
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_sdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_sdlVideo = false;
    }
    if (m_logSink) {
        removeLogSink(m_logSink);
        m_logSink = 0;
    }
    if (!m_options.logFile.empty()) setLogFile(std::string());
    setRotatingLogFile(std::string(), 0);
    setStderrLevel(static_cast<LogLevel>(m_previousStderrLevel));
}

// ---- Input --------------------------------------------------------------------------------------

Vec2 Application::windowToDesign(float x, float y) const {
    // SDL reports window coordinates; the view works in drawable pixels (they differ on high-DPI).
    int windowW = 1, windowH = 1;
    if (m_window) SDL_GetWindowSize(m_window, &windowW, &windowH);
    Size frame = m_view->getFrameSize();
    // Scales window units to pixels before the view maps them: in a window 800 wide with 1600
    // pixels, x = 200 becomes 400. The max keeps a window reported as 0 wide or high from dividing
    // by zero.
    return m_view->windowToDesign(Vec2(x * frame.width / std::max(windowW, 1), y * frame.height / std::max(windowH, 1)));
}

void Application::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit(0);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        enterBackground();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        enterForeground();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            // A minimised window counts as a game in the background, like the mobile events above;
            // enterBackground ignores the second report if both arrive.
            enterBackground();
        } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
            enterForeground();
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && m_window) {
            int width = 0, height = 0;
            backend::getDrawableSize(m_window, width, height);
            // The change listener set in setUpVideo carries the new size on to the director and
            // the viewport.
            m_view->setFrameSize(Size(static_cast<float>(width), static_cast<float>(height)));
        }
        if (event.window.event == SDL_WINDOWEVENT_RESIZED && m_window && !m_fullscreen &&
            !(SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
            // The player's (or the window manager's) size, the one kept for the next run.
            m_windowedWidth = event.window.data1;
            m_windowedHeight = event.window.data2;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL also makes mouse events out of touches, marked SDL_TOUCH_MOUSEID. They are skipped
        // here because the finger events below already deliver the same touch.
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            m_mouseDown = true;
            touchBegan(0, windowToDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        }
        break;
    case SDL_MOUSEMOTION:
        // m_mouseDown filters out hovering: without the button held there is no touch to move.
        if (event.motion.which != SDL_TOUCH_MOUSEID && m_mouseDown) {
            touchMoved(0, windowToDesign(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
            m_mouseDown = false;
            touchEnded(0, windowToDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int windowW = 1, windowH = 1;
        if (m_window) SDL_GetWindowSize(m_window, &windowW, &windowH);
        // Finger positions run from 0 to 1 across the window, so 0.5 in a window 800 wide becomes
        // 400 window units, which windowToDesign then converts.
        Vec2 point = windowToDesign(event.tfinger.x * windowW, event.tfinger.y * windowH);
        // The low 16 bits plus one give ids from 1 to 65536.
        int id = 1 + static_cast<int>(event.tfinger.fingerId & 0xFFFF);  // 0 is the mouse
        if (event.type == SDL_FINGERDOWN) touchBegan(id, point);
        if (event.type == SDL_FINGERMOTION) touchMoved(id, point);
        if (event.type == SDL_FINGERUP) touchEnded(id, point);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Repeats sent while a key is held are dropped, so listeners see one press and one
        // release.
        if (!event.key.repeat) handleKey(event.key.keysym.sym, event.type == SDL_KEYDOWN);
        break;
    default:
        break;
    }
}

// Keeps one Touch object per id from begin to end or cancel, so listeners get the same object
// throughout. The point comes in design coordinates and the position within the view is derived
// from it.
void Application::dispatchTouch(TouchPhase phase, int id, Vec2 designPoint) {
    if (!m_view) return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    Vec2 inView = m_view->designToView(designPoint);
    auto found = m_touches.find(id);
    if (phase == TouchPhase::Began) {
        // A second begin for an id still down first cancels the old touch. The nested call erases
        // the entry and releases its object, so the new one does not overwrite a reference still
        // held.
        if (found != m_touches.end()) dispatchTouch(TouchPhase::Cancelled, id, found->second->getLocation());
        Touch* touch = Touch::create(id);
        // This reference belongs to m_touches; it is given back after the end or cancel, or in
        // shutdown.
        touch->retain();
        touch->begin(inView, designPoint);
        m_touches[id] = touch;
        dispatcher->dispatchTouchesBegan({touch});
        return;
    }
    if (found == m_touches.end()) return;  // a move or an end without a begin
    Touch* touch = found->second;
    // Done for an end or cancel as well, so listeners read the final position from the touch.
    touch->moveTo(inView, designPoint);
    if (phase == TouchPhase::Moved) {
        dispatcher->dispatchTouchesMoved({touch});
        return;
    }
    // Erased before the listeners run, so one that begins the same id again finds the slot free.
    // The reference is released only after the dispatch, which keeps the object alive meanwhile.
    m_touches.erase(found);
    if (phase == TouchPhase::Ended) {
        dispatcher->dispatchTouchesEnded({touch});
    } else {
        dispatcher->dispatchTouchesCancelled({touch});
    }
    touch->release();
}

void Application::touchBegan(int id, Vec2 p) { dispatchTouch(TouchPhase::Began, id, p); }
void Application::touchMoved(int id, Vec2 p) { dispatchTouch(TouchPhase::Moved, id, p); }
void Application::touchEnded(int id, Vec2 p) { dispatchTouch(TouchPhase::Ended, id, p); }
void Application::touchCancelled(int id, Vec2 p) { dispatchTouch(TouchPhase::Cancelled, id, p); }

void Application::handleKey(int sdlKey, bool pressed) {
    // F11 is kept from the game: neither its press nor its release reaches the dispatcher.
    if (sdlKey == SDLK_F11) {
        if (pressed) toggleFullscreen();
        return;
    }
    Director::getInstance()->getEventDispatcher()->dispatchKey(keyCodeOf(sdlKey), pressed);
}

bool Application::pressKeyByName(const std::string& name) {
    std::string lower;
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SDL_Keycode key = keyForScriptName(lower);
    if (key == SDLK_UNKNOWN) {
        logWarning("Application: no key [%s]", name.c_str());
        return false;
    }
    // Press and release go out in one call, so a listener that looks for a held key across frames
    // will not see one.
    handleKey(key, true);
    handleKey(key, false);
    return true;
}

void Application::pressBackKey() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(KeyCode::Back, true);
    dispatcher->dispatchKey(KeyCode::Back, false);
}

void Application::enterBackground() {
    // SDL can announce the same change more than once; the flag lets the hook run once per change
    // of state.
    if (m_inBackground) return;
    m_inBackground = true;
    onEnterBackground();
}

void Application::enterForeground() {
    if (!m_inBackground) return;
    m_inBackground = false;
    onEnterForeground();
}

// ---- Screenshots and script checks -----------------------------------------------------------

bool Application::requestScreenshot(const std::string& path) {
    // Without a device there are no pixels to read. Otherwise just the path is stored, and
    // stepFrame takes the picture after drawing; a second request before then replaces the first.
    if (!m_device) return false;
    m_pendingScreenshot = path;
    return true;
}

void Application::saveScreenshot() {
    std::string path;
    // The swap clears the request before the attempt, so a failed save is reported once and not
    // retried at the next frame.
    path.swap(m_pendingScreenshot);
    Size frame = m_view->getFrameSize();
    Image image = m_device->readPixels(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
    if (image.isEmpty() || !image.saveToFile(path)) {
        logWarning("Application: cannot save the screenshot [%s]", path.c_str());
        return;
    }
    log("Application: screenshot [%s]", path.c_str());
}

bool Application::scriptScreenshot(const std::string& name) {
    if (!m_device) return false;
    std::string dir = m_options.screenshotDir.empty() ? FileUtils::getInstance().getWritablePath()
                                                      : m_options.screenshotDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The separator is added when needed: folder "shots" and name "menu" give "shots/menu.png".
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return requestScreenshot(dir + name + ".png");
}

bool Application::scriptLogContains(const std::string& text) {
    // Looks for the text inside single lines of this run, among those still kept after the
    // trimming in start. An empty text matches as soon as there is one line.
    return std::any_of(m_logLines.begin(), m_logLines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string Application::scriptReadStore(const std::string& key) { return KeyValueStore::getInstance().getString(key); }

}  // namespace hop
