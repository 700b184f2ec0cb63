// A short message over the running scene, gone after about two seconds even while play is paused.
#pragma once

#include "engine/core/Node.h"

#include <string>

class ToastLayer : public hop::Node {
public:
    /// Seconds a toast stays.
    static constexpr float kSeconds = 2.0f;
    /// Name of the toast node in the scene.
    static constexpr const char* kName = "toast";

    /// Shows the text (Latin or Chinese) low in the middle of the running scene, above
    /// everything, replacing a toast still shown. Null (logged) without a running scene or fonts.
    static ToastLayer* show(const std::string& text);
    /// The toast shown now in the running scene, or null.
    static ToastLayer* getCurrent();

    const std::string& getText() const { return m_text; }

protected:
    ToastLayer() = default;
    bool initWithText(const std::string& text);

private:
    std::string m_text;
};
