// The game's only way to the host activity: toasts, leaving the app, and the phone's services.
#pragma once

#include <string>

/// Every operation writes its log line first, then calls the host's static method of its name
/// and signature through the platform's host bridge; a method the host lacks (on the desktop:
/// advertising, the busy indicator, the rating and store pages) makes the operation do nothing.
class NativeBridge {
public:
    /// The bridge, created on first use and kept for the life of the process.
    static NativeBridge* getInstance();

    void showAdsView();
    void hideAdsView();
    void playInterstitialAds();
    void showRateAppView();
    void showIndicatorView();
    void hideIndicatorView();
    /// Shows a short message (UTF-8; the desktop draws it for two seconds, Chinese too).
    void showToast(const char* text);
    /// The host's identifier; empty (logged "generateUUID error") when the host has none.
    std::string generateUUID();
    /// Asks the host to leave the app.
    void exitGame();
    void openGooglePlay();

private:
    NativeBridge() = default;
};
