// The game's only way to the host activity: toasts, leaving the app, and the phone's services.
#include "app/NativeBridge.h"

#include "app/DesktopHost.h"

#include "engine/core/Log.h"

// Turns each of the game's requests into a lookup by name and JNI-style signature in the current
// host, then runs the method found with one text argument. The operations share call(), which
// answers false for a missing method; generateUUID alone looks at that answer. The state behind
// them is m_host, which starts as a desktop host and which setHost can swap at run time.
NativeBridge* NativeBridge::getInstance() {
    static NativeBridge* instance = new NativeBridge();
    return instance;
}

NativeBridge::NativeBridge() : m_host(std::make_unique<DesktopHost>()) {}

void NativeBridge::setHost(std::unique_ptr<NativeHost> host) {
    // The old host is destroyed by this assignment, so a pointer taken earlier from getHost() must
    // not be used afterwards.
    m_host = host ? std::move(host) : std::make_unique<DesktopHost>();
}

bool NativeBridge::call(const char* name, const char* signature, const std::string& argument, std::string* result) {
    const NativeHost::Method* method = m_host ? m_host->findMethod(name, signature) : nullptr;
    // Two misses are told apart here: no entry at all, and an entry holding an empty
    // std::function, whose call would throw std::bad_function_call.
    if (!method || !*method) return false;
    std::string value = (*method)(argument);
    if (result) *result = std::move(value);
    return true;
}

void NativeBridge::showAdsView() {
    hop::log("showAdsView");
    call("setAdVisible", "(Z)V", "true");
}

void NativeBridge::hideAdsView() {
    hop::log("hideAdsView");
    call("setAdVisible", "(Z)V", "false");
}

void NativeBridge::playInterstitialAds() {
    hop::log("playInterstitialAds");
    call("playInterstitialAds", "()V", "");
}

void NativeBridge::showRateAppView() {
    hop::log("showRateAppView");
    call("showRateAppView", "()V", "");
}

void NativeBridge::showIndicatorView() {
    hop::log("showIndicatorView");
    call("setIndicatorViewVisible", "(Z)V", "true");
}

void NativeBridge::hideIndicatorView() {
    hop::log("hideIndicatorView");
    call("setIndicatorViewVisible", "(Z)V", "false");
}

void NativeBridge::showToast(const char* text) {
    const std::string message = text ? text : "";
    hop::log("toast:%s", message.c_str());
    call("showToast", "(Ljava/lang/String;)V", message);
}

std::string NativeBridge::generateUUID() {
    hop::log("generateUUID");
    std::string id;
    if (!call("generateUUID", "()Ljava/lang/String;", "", &id)) {
        hop::log("generateUUID error");
        return std::string();
    }
    hop::log("generateUUID:%s", id.c_str());
    return id;
}

void NativeBridge::exitGame() {
    hop::log("exitGame");
    call("exitGame", "()V", "");
}

void NativeBridge::openGooglePlay() {
    hop::log("openGooglePlay");
    call("openGooglePlay", "()V", "");
}
