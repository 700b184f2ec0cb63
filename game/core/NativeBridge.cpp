// The game's only way to the host activity: toasts, leaving the app, and the phone's services.
#include "core/NativeBridge.h"

#include "engine/core/Log.h"
#include "engine/platform/HostBridge.h"

namespace {

// Calls a host method; a lookup that fails does nothing (false).
bool callHost(const char* name, const char* signature, const hop::HostValue& argument = hop::HostValue(),
              hop::HostValue* result = nullptr) {
    // With the defaults, a call sends an empty HostValue as its argument and asks for no result,
    // which suits the "()V" methods.
    return hop::HostBridge::getInstance().call(name, signature, argument, result);
}

}  // namespace

NativeBridge* NativeBridge::getInstance() {
    // The object is never deleted, so it can still be used while other static objects are being
    // destroyed at exit.
    static NativeBridge* instance = new NativeBridge();
    return instance;
}

void NativeBridge::showAdsView() {
    hop::log("showAdsView");
    // Showing and hiding share one host method and differ only in the boolean; "(Z)V" is JNI
    // notation for one boolean in and nothing back.
    callHost("setAdVisible", "(Z)V", hop::HostValue::of(true));
}

void NativeBridge::hideAdsView() {
    hop::log("hideAdsView");
    callHost("setAdVisible", "(Z)V", hop::HostValue::of(false));
}

void NativeBridge::playInterstitialAds() {
    hop::log("playInterstitialAds");
    callHost("playInterstitialAds", "()V");
}

void NativeBridge::showRateAppView() {
    hop::log("showRateAppView");
    callHost("showRateAppView", "()V");
}

void NativeBridge::showIndicatorView() {
    hop::log("showIndicatorView");
    callHost("setIndicatorViewVisible", "(Z)V", hop::HostValue::of(true));
}

void NativeBridge::hideIndicatorView() {
    hop::log("hideIndicatorView");
    callHost("setIndicatorViewVisible", "(Z)V", hop::HostValue::of(false));
}

void NativeBridge::showToast(const char* text) {
    // Null becomes empty text, since a std::string built from null is undefined; the host is still
    // called.
    const std::string message = text ? text : "";
    hop::log("toast:%s", message.c_str());
    callHost("showToast", "(Ljava/lang/String;)V", hop::HostValue::of(message));
}

std::string NativeBridge::generateUUID() {
    hop::log("generateUUID");
    hop::HostValue id;
    // The empty argument is spelled out only because the result pointer comes after it in the
    // parameter list.
    if (!callHost("generateUUID", "()Ljava/lang/String;", hop::HostValue(), &id)) {
        hop::log("generateUUID error");
        return std::string();
    }
    hop::log("generateUUID:%s", id.text.c_str());
    return id.text;
}

void NativeBridge::exitGame() {
    hop::log("exitGame");
    // The answer is dropped, so the caller cannot tell from this call whether the host had such a
    // method.
    callHost("exitGame", "()V");
}

void NativeBridge::openGooglePlay() {
    hop::log("openGooglePlay");
    callHost("openGooglePlay", "()V");
}
