// The info layer over every mode: gold and hearts, and in the runner the current and best levels.
#pragma once

#include "engine/core/Layer.h"

#include <string>

namespace hop {
class BitmapLabel;
class Sprite;
}  // namespace hop

/// The layer never writes a value: it reads the store when it is built and again when an event
/// tells it of a change. A picture or font that cannot be loaded leaves that element out (logged).
class GameInfoUI : public hop::Layer {
public:
    static GameInfoUI* create();
    ~GameInfoUI() override;

    /// Shows or hides both level layers (best and current).
    void setCurrentLayerVisible(bool visible);

    // ---- Event handlers ---------------------------------------------------------------------
    /// "MAX_DISTANCE_CHANGE": the stored current level; the best too when the current reached it.
    void onMaxDistanceChange();
    /// "GOLD_CHANGE": the stored gold text, and the gold icon hops once.
    void onGoldChange();
    /// "HEART_CHANGE": the stored heart text, and the heart icon shows and hops once.
    void onHeartChange();

    void onEnter() override;
    void onExit() override;

    // ---- Parts (null when their picture or font could not be loaded) ------------------------
    hop::Sprite* getGoldIcon() const { return m_goldIcon; }
    hop::Sprite* getHeartIcon() const { return m_heartIcon; }
    hop::BitmapLabel* getGoldLabel() const { return m_goldLabel; }
    hop::BitmapLabel* getHeartLabel() const { return m_heartLabel; }
    hop::BitmapLabel* getBestLabel() const { return m_bestLabel; }
    hop::BitmapLabel* getCurrentLabel() const { return m_currentLabel; }
    hop::Layer* getBestLayer() const { return m_bestLayer; }
    hop::Layer* getCurrentLayer() const { return m_currentLayer; }

protected:
    GameInfoUI() = default;
    bool init() override;

private:
    void hopIcon(hop::Sprite* icon);
    /// Shrinks a wallet number to its box beside the icons (set up by init).
    void fitNumber(hop::Node* label);

    // Children of this layer or of its two level layers; they live as long as the layer.
    hop::Sprite* m_goldIcon = nullptr;
    hop::Sprite* m_heartIcon = nullptr;
    hop::BitmapLabel* m_goldLabel = nullptr;
    hop::BitmapLabel* m_heartLabel = nullptr;
    hop::Size m_numberBox;       // the most a wallet number may cover
    float m_numberScale = 1.0f;  // its scale when it fits
    hop::Layer* m_bestLayer = nullptr;
    hop::Layer* m_currentLayer = nullptr;
    hop::BitmapLabel* m_bestLabel = nullptr;
    hop::BitmapLabel* m_currentLabel = nullptr;
};
