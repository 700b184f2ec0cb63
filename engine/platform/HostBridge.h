// The host activity's static methods, reached by name and signature (JNI on Android, built in here).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace hop {

class Node;

/// One argument or result of a host method: nothing, a boolean or a text.
struct HostValue {
    enum class Kind { None, Bool, Text };
    Kind kind = Kind::None;
    bool flag = false;
    std::string text;

    static HostValue none() { return HostValue(); }
    static HostValue of(bool value) { return HostValue{Kind::Bool, value, {}}; }
    static HostValue of(const std::string& value) { return HostValue{Kind::Text, false, value}; }
};

/// On the desktop the host has three methods: "showToast" "(Ljava/lang/String;)V" (a toast over
/// the running scene for two seconds), "exitGame" "()V" (ends the application) and
/// "generateUUID" "()Ljava/lang/String;". Advertising, the busy indicator and the store page do
/// not exist here: looking them up fails and the caller's operation does nothing.
class HostBridge {
public:
    using Method = std::function<HostValue(const HostValue& argument)>;

    static HostBridge& getInstance();

    /// Whether the host has a static method of that name and signature.
    bool hasMethod(const std::string& name, const std::string& signature) const;
    /// Calls it; false (and nothing happens) when the host has no such method. `result` (when
    /// given) receives what the method returns.
    bool call(const std::string& name, const std::string& signature, const HostValue& argument = HostValue(),
              HostValue* result = nullptr);
    /// Adds or replaces a method (tests model other hosts with it); an empty function removes it.
    void setMethod(const std::string& name, const std::string& signature, Method method);

    /// The text of the toast on screen, empty when none shows.
    const std::string& getShownToast() const { return m_toast; }

    /// What a toast looks like: a function that makes the node showing a text (any anchor; its
    /// content size is its box), so a game draws toasts in its own style. The bridge still
    /// places it, keeps it over everything and fades it out on time. Null, or a function that
    /// returns null, gives the plain panel (dark box, the default fonts).
    using ToastFace = std::function<Node*(const std::string& text)>;
    void setToastFace(ToastFace face) { m_toastFace = std::move(face); }

private:
    HostBridge();
    void showToast(const std::string& text);

    std::map<std::pair<std::string, std::string>, Method> m_methods;
    Node* plainToast(const std::string& text);

    std::string m_toast;
    int m_toastSerial = 0;
    ToastFace m_toastFace;
};

}  // namespace hop
