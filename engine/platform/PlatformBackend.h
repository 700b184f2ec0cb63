// What differs between the desktop and the browser: the display check, the drawable size and who
// owns the frame loop. PlatformBackendDesktop.cpp and PlatformBackendWeb.cpp each implement it.
#pragma once

struct SDL_Window;

namespace hop {

class Application;

namespace backend {

/// Whether a window can be opened: on the desktop a display (X11 or Wayland) or a video driver
/// named in SDL_VIDEODRIVER; in the browser always (the page's canvas).
bool hasDisplay();

/// The size in pixels of the window's GL drawable (the canvas's pixels in the browser, where SDL
/// reports the page's CSS size instead).
void getDrawableSize(SDL_Window* window, int& width, int& height);

/// Runs the application's frames until it asks to quit. The desktop loops here and returns; the
/// browser hands each frame to the page's animation callback and never returns (the page keeps
/// the application alive and shuts it down when it quits).
void runFrameLoop(Application& app);

}  // namespace backend
}  // namespace hop
