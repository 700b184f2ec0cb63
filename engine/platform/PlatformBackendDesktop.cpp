// The desktop backend: a display from the environment, SDL's drawable size, a loop of our own.
#include "engine/platform/PlatformBackend.h"

#include "engine/core/Director.h"
#include "engine/platform/Application.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace hop::backend {
namespace {

constexpr float kSimulatedStep = 1.0f / 60.0f;
constexpr float kLongestFrame = 0.1f;  // a stall (debugger, window drag) is not a leap in time

}  // namespace

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x11 && *x11) || (wayland && *wayland) || (driver && *driver);
}

void getDrawableSize(SDL_Window* window, int& width, int& height) { SDL_GL_GetDrawableSize(window, &width, &height); }

void runFrameLoop(Application& app) {
    if (app.getLaunchOptions().usesSimulatedTime()) {
        while (!app.isQuitRequested()) app.stepFrame(kSimulatedStep);
        return;
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!app.isQuitRequested()) {
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>((now - last) / frequency);
        last = now;
        app.stepFrame(std::min(dt, kLongestFrame));
        // Hold the frame rate where vsync does not (headless, or a driver without it).
        double interval = Director::getInstance()->getAnimationInterval();
        double spent = (SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
}

}  // namespace hop::backend
