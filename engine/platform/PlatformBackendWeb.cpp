// The browser backend: the page's canvas, its pixel size, and frames on the page's animation
// callback (a blocking loop would freeze the tab), with the tab's visibility as background.
#include "engine/platform/PlatformBackend.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

namespace hop::backend {
namespace {

constexpr double kLongestFrame = 0.1;  // a hidden tab or a stall is not a leap in time

struct WebLoop {
    Application* app = nullptr;  // the application main() made; it outlives the loop (main never returns)
    double lastMs = 0.0;
    bool firstFrameShown = false;
};
WebLoop s_loop;

EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (!s_loop.app) return EM_FALSE;
    if (event->hidden) {
        log("Application: the page is hidden (background)");
        s_loop.app->enterBackground();
    } else {
        // The frames stopped while hidden: the first one back must not count the time away.
        s_loop.lastMs = emscripten_get_now();
        log("Application: the page is shown again (foreground)");
        s_loop.app->enterForeground();
    }
    return EM_FALSE;
}

void stepOneFrame() {
    Application& app = *s_loop.app;
    double now = emscripten_get_now();
    double dt = std::min((now - s_loop.lastMs) / 1000.0, kLongestFrame);
    s_loop.lastMs = now;
    app.stepFrame(static_cast<float>(dt));
    if (!s_loop.firstFrameShown) {
        s_loop.firstFrameShown = true;
        EM_ASM({ if (Module["onGameFirstFrame"]) Module["onGameFirstFrame"](); });
    }
    if (app.isQuitRequested()) {
        emscripten_cancel_main_loop();
        int status = app.getExitStatus();
        app.shutdown();
        s_loop.app = nullptr;
        log("Application: the game ended with status %d", status);
        EM_ASM({ if (Module["onGameExit"]) Module["onGameExit"]($0); }, status);
    }
}

}  // namespace

bool hasDisplay() { return true; }

void getDrawableSize(SDL_Window*, int& width, int& height) {
    if (emscripten_get_canvas_element_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) {
        width = height = 0;
    }
}

void runFrameLoop(Application& app) {
    s_loop.app = &app;
    s_loop.lastMs = emscripten_get_now();
    // Registered after SDL's video start, so this one stands in for SDL's own (which only sends
    // window events that mean nothing to the application here).
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibilityChange);
    emscripten_set_main_loop(stepOneFrame, 0, 1);
}

}  // namespace hop::backend
