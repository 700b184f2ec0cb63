// Functions the browser page (and its tests) call into the running game: the stored text of a key
// the number of frames run, the game time and the sound switch, read over the page's own
// JavaScript.
#include "engine/audio/AudioPlayer.h"
#include "engine/data/KeyValueStore.h"
#include "engine/platform/Application.h"

#include <emscripten.h>

#include <string>

extern "C" {

/// The stored text of a key ("" when missing); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* hop_store_get(const char* key) {
    static std::string value;
    value = key ? hop::KeyValueStore::getInstance().getString(key) : std::string();
    return value.c_str();
}

/// Frames the application has run since it started (0 before, or after it ended).
EMSCRIPTEN_KEEPALIVE double hop_frame_count() {
    hop::Application* app = hop::Application::getInstance();
    return app ? static_cast<double>(app->getFrameCount()) : 0.0;
}

/// Whether the sound switch is on (1) or off (0).
EMSCRIPTEN_KEEPALIVE int hop_sound_enabled() { return hop::AudioPlayer::getInstance().isEnable() ? 1 : 0; }

/// Seconds of game time since the application started (the sum of the frames' steps), so a test
/// waits in the game's time however slowly the browser draws.
EMSCRIPTEN_KEEPALIVE double hop_elapsed_seconds() {
    hop::Application* app = hop::Application::getInstance();
    return app ? app->getElapsedTime() : 0.0;
}

}  // extern "C"
