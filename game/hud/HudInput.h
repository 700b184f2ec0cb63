// Input the two HUDs share: an overlay a touch dismisses, the back key, and letting go of the
// custom events a HUD listens to while it is on screen.
#pragma once

#include <cstddef>
#include <functional>

namespace hop {
class Event;
class Node;
enum class KeyCode;
}  // namespace hop

class HudInput {
public:
    /// While `*showing` is true, a touch on the overlay plays the button sound, hides the overlay,
    /// clears the flag and is swallowed; otherwise it passes on. The flag belongs to the HUD that
    /// holds the overlay; the listener goes with the overlay.
    static void dismissOnTouch(hop::Node* overlay, bool* showing);
    /// Key releases reach the handler while the layer is in the running scene.
    static void listenForKeys(hop::Node* layer, std::function<void(hop::KeyCode, hop::Event*)> onReleased);
    /// Removes every custom listener of each of these events.
    template <std::size_t N>
    static void removeCustomListeners(const char* const (&names)[N]) {
        for (const char* name : names) removeCustomListener(name);
    }
    /// Removes every custom listener of one event.
    static void removeCustomListener(const char* name);
};
