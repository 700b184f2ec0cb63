// The browser has no ALSA: nothing to route.
#include "engine/audio/AlsaMessages.h"

namespace hop {

void routeAlsaMessagesToLog() {}

}  // namespace hop
