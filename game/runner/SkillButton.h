// The rainbow skill button of the runner HUD: a charge worn down by the runner's moves, ready at
// 75, spent by a touch that starts rainbow mode.
#pragma once

#include "engine/core/Node.h"

#include <string>

namespace hop {
class Event;
class EventCustom;
class ProgressTimer;
class Sprite;
class Touch;
}  // namespace hop

class HueSprite;

/// The charge lives in the store under "rainbow_value" between runs. Every change of column lowers
/// it by 0.5, every change of row by 0.2; at 75 or less the button grows, uncovers its face and
/// plays "rainbowmodeok.wav"; a touch on the ready face puts it back to 100 and asks the run
/// controller for the rainbow.
class SkillButton : public hop::Node {
public:
    static constexpr float kFullValue = 100.0f;
    static constexpr float kReadyValue = 75.0f;
    static constexpr float kColumnStep = 0.5f;
    static constexpr float kRowStep = 0.2f;
    /// The container's scale while not ready and while ready.
    static constexpr float kRestScale = 0.7f;
    static constexpr float kReadyScale = 1.0f;

    /// A button of the face and cover frames and the ring image file; null when a picture is missing.
    static SkillButton* create(const std::string& faceFrame, const std::string& coverFrame,
                               const std::string& ringFile);
    ~SkillButton() override;

    /// Builds the container and its four pictures, grows the container from 0.3 to 0.7 and
    /// registers the touch listener; false when a picture cannot be made.
    bool init(const std::string& faceFrame, const std::string& coverFrame, const std::string& ringFile);

    /// Stores the charge as float text under "rainbow_value".
    void saveRainbowValue();

    // ---- Move events ------------------------------------------------------------------------
    /// "RAINBOW_COLUMN_VALUE_CHANGE": the charge drops by 0.5.
    void onRainbowColumnValueChange(hop::EventCustom* event);
    /// "RAINBOW_ROW_VALUE_CHANGE": the charge drops by 0.2.
    void onRainbowRowValueChange(hop::EventCustom* event);

    /// Claims a touch on the face; a claimed touch on a ready button spends the charge.
    bool onTouchBegan(hop::Touch* touch, hop::Event* event);
    /// What a touch on the button does (the keys call it too): the rainbow when the charge is full.
    void press();

    float getValue() const { return m_value; }
    bool isReady() const { return m_ready; }
    hop::Node* getContainer() const { return m_container; }
    HueSprite* getFace() const { return m_face; }
    hop::Sprite* getCover() const { return m_cover; }
    hop::Sprite* getRing() const { return m_ring; }
    hop::ProgressTimer* getProgressTimer() const { return m_progressTimer; }

    void onEnter() override;
    void onExit() override;

protected:
    SkillButton();

private:
    // The base's init() stays hidden from callers; the overload above initialises this class.
    using hop::Node::init;

    void lowerValue(hop::EventCustom* event, float step);

    // The container is a child of this node and the pictures children of the container.
    hop::Node* m_container = nullptr;
    HueSprite* m_face = nullptr;
    hop::Sprite* m_cover = nullptr;
    hop::Sprite* m_ring = nullptr;
    hop::Sprite* m_progressSprite = nullptr;  // shown through the progress timer, which holds it
    hop::ProgressTimer* m_progressTimer = nullptr;
    float m_value = kReadyValue;
    bool m_ready = false;
};
