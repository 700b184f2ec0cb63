// Input the two HUDs share: their corner buttons, an overlay a touch dismisses, the back key, and
// the custom events a HUD listens to while it is on screen, each named once with its method.
#pragma once

#include <cstddef>
#include <functional>

namespace hop {
class Event;
class ImageButton;
class Node;
enum class KeyCode;
}  // namespace hop

class RegionButton;
struct ScreenLayout;

class HudInput {
public:
    /// The buttons both HUDs wear in the same corners; null where a picture is missing.
    struct CornerButtons {
        RegionButton* heartPlus = nullptr;  // top left, under the wallet's gold row: the heart shop
        hop::ImageButton* pause = nullptr;  // top right
        RegionButton* help = nullptr;       // bottom right, its touch area 130 s wide
    };
    /// Makes the corner buttons with their handlers, scaled by the layout unit, and adds them to
    /// the HUD in that order.
    static CornerButtons addCornerButtons(hop::Node* hud, const ScreenLayout& layout, std::function<void()> onHeartPlus,
                                          std::function<void()> onPause, std::function<void()> onHelp);
    /// While `*showing` is true, a touch on the overlay plays the button sound, hides the overlay,
    /// clears the flag and is swallowed; otherwise it passes on. The flag belongs to the HUD that
    /// holds the overlay; the listener goes with the overlay.
    static void dismissOnTouch(hop::Node* overlay, bool* showing);
    /// Key releases (and presses, when a handler is given) reach the handlers while the layer is
    /// in the running scene.
    static void listenForKeys(hop::Node* layer, std::function<void(hop::KeyCode, hop::Event*)> onReleased,
                              std::function<void(hop::KeyCode, hop::Event*)> onPressed = nullptr);
    // ---- Custom events a HUD listens to while on screen ---------------------------------------
    /// A custom event and the HUD's method it calls.
    template <typename Hud>
    struct EventHandler {
        const char* name;
        void (Hud::*handler)();
    };
    /// Listens to each event, in order, with its method on the HUD.
    template <typename Hud, std::size_t N>
    static void addCustomListeners(Hud* hud, const EventHandler<Hud> (&events)[N]) {
        for (const EventHandler<Hud>& event : events) {
            addCustomListener(event.name, [hud, handler = event.handler] { (hud->*handler)(); });
        }
    }
    /// Removes every custom listener of each of these events.
    template <typename Hud, std::size_t N>
    static void removeCustomListeners(const EventHandler<Hud> (&events)[N]) {
        for (const EventHandler<Hud>& event : events) removeCustomListener(event.name);
    }
    static void addCustomListener(const char* name, std::function<void()> handler);
    /// Removes every custom listener of one event.
    static void removeCustomListener(const char* name);
};
