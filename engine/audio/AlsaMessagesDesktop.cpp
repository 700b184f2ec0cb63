// ALSA's own messages into the log, through the library SDL's audio driver loads.
#include "engine/audio/AlsaMessages.h"

#include "engine/core/Log.h"

#include <dlfcn.h>  // the library SDL loads itself: nothing new is linked

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace hop {
namespace {

// ALSA prints its own lines to stderr when there is no sound card (eight before SDL gives up);
// they go to the log as information instead, and the one clear line of open() says the rest.
extern "C" void logAlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    log("ALSA: %s:%d (%s) %s%s%s", file ? file : "?", line, function ? function : "?", text, error ? ": " : "",
        error ? std::strerror(error < 0 ? -error : error) : "");
}

}  // namespace

void routeAlsaMessagesToLog() {
    static bool done = false;
    if (done) return;
    done = true;
    // Loaded the way SDL loads it, so nothing new is linked; without ALSA there is nothing to quiet.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(&logAlsaMessage);
    // The library stays loaded: SDL's audio driver uses it, with the hook in place.
}

}  // namespace hop
