// The host on the desktop: toasts on screen, leaving quits the app, the phone's services only log.
#include "app/DesktopHost.h"

#include "app/ToastLayer.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

#include <random>

namespace {

// Text for a service a desktop has not got.
NativeHost::Method logOnly(const char* what) {
    return [what](const std::string& argument) {
        hop::log("DesktopHost: %s%s%s (nothing to do on the desktop)", what, argument.empty() ? "" : " ",
                 argument.c_str());
        return std::string();
    };
}

// 32 hex digits in the 8-4-4-4-12 form; from the system's entropy, so seeded runs keep their draws.
std::string makeIdentifier() {
    std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        id += hex[device() & 15u];
    }
    return id;
}

}  // namespace

DesktopHost::DesktopHost() {
    addMethod("setAdVisible", "(Z)V", logOnly("setAdVisible"));
    addMethod("playInterstitialAds", "()V", logOnly("playInterstitialAds"));
    addMethod("showRateAppView", "()V", logOnly("showRateAppView"));
    addMethod("setIndicatorViewVisible", "(Z)V", logOnly("setIndicatorViewVisible"));
    addMethod("openGooglePlay", "()V", logOnly("openGooglePlay"));
    addMethod("showToast", "(Ljava/lang/String;)V", [](const std::string& text) {
        ToastLayer::show(text);
        return std::string();
    });
    addMethod("generateUUID", "()Ljava/lang/String;", [](const std::string&) { return makeIdentifier(); });
    addMethod("exitGame", "()V", [](const std::string&) {
        if (hop::Application* app = hop::Application::getInstance()) app->quit(0);
        return std::string();
    });
}
