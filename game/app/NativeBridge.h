// The game's only way to the host activity: toasts, leaving the app, and the phone's services.
#pragma once

#include <memory>
#include <string>

class NativeHost;

/// Every operation writes its log line first, then calls the host's static method of its name
/// and signature; a method the host lacks makes the operation do nothing.
class NativeBridge {
public:
    /// The bridge, created on first use with the platform's host (the desktop one here).
    static NativeBridge* getInstance();

    /// Replaces the host (tests give one that lacks methods); null restores the platform's host.
    void setHost(std::unique_ptr<NativeHost> host);
    NativeHost* getHost() const { return m_host.get(); }

    void showAdsView();
    void hideAdsView();
    void playInterstitialAds();
    void showRateAppView();
    void showIndicatorView();
    void hideIndicatorView();
    /// Shows a short message (UTF-8).
    void showToast(const char* text);
    /// The host's identifier; empty (logged "generateUUID error") when the host has none.
    std::string generateUUID();
    /// Asks the host to leave the app.
    void exitGame();
    void openGooglePlay();

private:
    NativeBridge();
    /// Calls a void method; false when the host lacks it.
    bool call(const char* name, const char* signature, const std::string& argument, std::string* result = nullptr);

    std::unique_ptr<NativeHost> m_host;
};
