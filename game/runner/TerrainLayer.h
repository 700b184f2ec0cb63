// The runner's world: the pattern layers of the run, one per pattern number, generated three
// ahead of the runner by difficulty; the collapse of the pattern just entered; and the touches
// that become jump requests.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/RefCounted.h"

#include <vector>

namespace hop {
class EventListenerTouchOneByOne;
class Touch;
enum class KeyCode;
}  // namespace hop

class Runner;
class TerrainPatternLayer;

class TerrainLayer : public hop::Layer {
public:
    /// A swipe must move more than this (view points) to be sideways or a super jump.
    static constexpr float kSwipeThreshold = 20.0f;

    /// The layer with the start pattern and its touch listener; null when either cannot be made.
    static TerrainLayer* create();
    ~TerrainLayer() override;
    bool init() override;

    /// Half the distance between neighbouring rows and columns (4).
    float getCellBaseRadius() const { return m_cellBaseRadius; }
    /// The z of the layer of pattern number n: 0 for the start, 2R - 10R n after it.
    float getPatternZ(int patternNum) const;

    /// Updates every pattern layer; the current one checks its pick-ups first.
    void update(float dt) override;
    /// On return from a maze level: every pattern layer resets (the used checkpoint goes).
    void reset();

    // Landing reports from the runner, in the order column, row, pattern number.
    void setCurrentPatternNum(int patternNum);
    void setCurrentColumn(int column);
    void setCurrentRow(int row);
    int getCurrentPatternNum() const { return m_currentPatternNum; }
    int getCurrentColumn() const { return m_currentColumn; }
    int getCurrentRow() const { return m_currentRow; }

    /// True when nothing holds the runner up: no cell of the current pattern meets it, nor one of
    /// the next (a super jump lands half-way between rows, so it may stand across two patterns).
    /// False without a current pattern layer.
    bool checkRunnerDrop();

    bool generateStartPoint();
    /// Lays the pattern of a pattern number: the checkpoint at 1, 11, 21, ..., else one drawn for
    /// the stored difficulty.
    void generatePattern(int patternNum);
    void collapseCurrentPattern();
    void randomGeneratePlane();
    /// The catalogue index for a pattern number at a difficulty level (the checkpoint at 1, 11,
    /// 21, ...; otherwise one draw from the level's weights).
    static int choosePatternIndex(int patternNum, int difficulty);

    // Jump requests: honoured only while the run has an idle runner.
    void jumpLeft();
    void jumpRight();
    void jumpForward();
    void jumpSuper();
    void jumpLocal();

    /// The layer of a pattern number, or null.
    TerrainPatternLayer* getPatternLayer(int patternNum) const;
    size_t getPatternLayerCount() const { return m_patternLayers.size(); }

    /// The hop keys (Up or W forward, Left or A, Right or D sideways, Space the super jump) make
    /// the hops a tap and the swipes make, under the same rule (only while the run is running);
    /// true when the key is one of them.
    bool onHopKey(hop::KeyCode code);

    // Touch callbacks (only while the run is running).
    bool onTouchBegan(hop::Touch* touch);
    void onTouchMoved(hop::Touch* touch);
    void onTouchEnded(hop::Touch* touch);

private:
    TerrainLayer() = default;
    /// Takes the passed layers that show nothing any more out of the tree (kept listed).
    void detachPassedLayers();
    /// Adds a pattern layer at a pattern number's place.
    void placePatternLayer(TerrainPatternLayer* layer, int patternNum);
    /// A hop one column to a side (-1 left, 1 right), in place on a closed side's edge.
    void jumpSideways(int side);
    /// The runner, when it is idle.
    Runner* getIdleRunner() const;

    hop::Vec2 m_touchStart;
    hop::Vec2 m_touchEnd;
    int m_currentPatternNum = -1;
    int m_currentColumn = 0;
    int m_currentRow = -3;
    float m_cellBaseRadius = 4.0f;
    std::vector<hop::RefPtr<TerrainPatternLayer>> m_patternLayers;
    size_t m_firstAttachedLayer = 0;  // every listed layer before this one has left the tree
    std::vector<hop::RefPtr<TerrainPatternLayer>> m_updateSnapshot;  // storage reused by update()
};
