// Where the sound library's own messages go: on the desktop ALSA prints to stderr when there is no
// sound card; the browser has no ALSA.
#pragma once

namespace hop {

/// Sends ALSA's own lines to the log as information (desktop; once; nothing without ALSA). Does
/// nothing in the browser.
void routeAlsaMessagesToLog();

}  // namespace hop
