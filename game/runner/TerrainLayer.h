// The runner's world: the pattern layers of the run, one per pattern number, generated three
// ahead of the runner by difficulty and released once the runner is past them; the collapse of
// the pattern just entered; and the touches that become jump requests.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/RefCounted.h"

#include <deque>

namespace hop {
class EventListenerTouchOneByOne;
class Touch;
enum class KeyCode;
}  // namespace hop

class EffectSpriteBatch;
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

    /// The batch the pattern layers' cells and decorators draw through (visited after the
    /// pattern layers, before the shadows); null only when it could not be made.
    EffectSpriteBatch* getSpriteBatch() const { return m_spriteBatch.get(); }

    /// Half the distance between neighbouring rows and columns (4).
    float getCellBaseRadius() const { return m_cellBaseRadius; }
    /// The z of the layer of pattern number n: 0 for the start, 2R - 10R n after it.
    float getPatternZ(int patternNum) const;

    /// A layer this many pattern numbers behind the current one is released with all it holds.
    static constexpr int kReleaseBehind = 3;

    /// Updates every live pattern layer (the current one checks its pick-ups first), then
    /// releases the layers the runner has left behind.
    void update(float dt) override;
    /// On return from a maze level: every live pattern layer resets (the used checkpoint goes).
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

    /// A gesture made this close to a hop's landing is kept and carried out on landing.
    static constexpr float kBufferSeconds = 0.15f;

    // Jump requests, from touches and keys alike: honoured while the run has an idle runner; one
    // made in the last 0.15 s of a hop is kept (the first such) for its landing, earlier ones are
    // dropped.
    void jumpLeft();
    void jumpRight();
    void jumpForward();
    void jumpSuper();
    void jumpLocal();
    /// On landing (from the runner): carries out the kept gesture, if any and the run runs.
    void takeBufferedJump();
    /// Forgets the kept gesture.
    void dropBufferedJump() { m_bufferedJump = Jump::None; }
    /// Whether a gesture waits for the landing.
    bool hasBufferedJump() const { return m_bufferedJump != Jump::None; }

    /// The layer of a pattern number, or null (one not laid yet, or released: the first lookup of
    /// a released number says so in the log).
    TerrainPatternLayer* getPatternLayer(int patternNum) const;
    /// How many pattern numbers have been laid in this run (released ones included).
    size_t getPatternLayerCount() const { return static_cast<size_t>(m_firstLiveNum) + m_patternLayers.size(); }
    /// The first pattern number still live, and how many live from it on (at most 7).
    int getFirstLivePatternNum() const { return m_firstLiveNum; }
    size_t getLivePatternLayerCount() const { return m_patternLayers.size(); }

    /// The hop keys (Up or W forward, Left or A, Right or D sideways, Space the super jump) make
    /// the hops a tap and the swipes make, under the same rule (only while the run is running);
    /// true when the key is one of them.
    bool onHopKey(hop::KeyCode code);

    // Touch callbacks (only while the run is running).
    bool onTouchBegan(hop::Touch* touch);
    void onTouchMoved(hop::Touch* touch);
    void onTouchEnded(hop::Touch* touch);

private:
    enum class Jump { None, Left, Right, Forward, Super, Local };

    TerrainLayer() = default;
    /// The idle runner, or null; a request made near a hop's landing is kept for it.
    Runner* runnerFor(Jump jump);
    /// Adds a pattern layer at a pattern number's place.
    void placePatternLayer(TerrainPatternLayer* layer, int patternNum);
    /// A hop one column to a side (-1 left, 1 right), in place on a closed side's edge.
    void jumpSideways(int side);
    /// The runner, when it is idle.
    Runner* getIdleRunner() const;
    /// Releases the layers behind the current one that are 3 or more behind or hold nothing.
    void releasePassedLayers();

    hop::Vec2 m_touchStart;
    hop::Vec2 m_touchEnd;
    int m_currentPatternNum = -1;
    int m_currentColumn = 0;
    int m_currentRow = -3;
    float m_cellBaseRadius = 4.0f;
    // m_patternLayers[i] holds pattern number m_firstLiveNum + i (null where nothing could be laid).
    std::deque<hop::RefPtr<TerrainPatternLayer>> m_patternLayers;
    int m_firstLiveNum = 0;
    hop::RefPtr<EffectSpriteBatch> m_spriteBatch;
    bool m_walkingLayers = false;  // update() walks the list: releases wait for its end
    Jump m_bufferedJump = Jump::None;
    mutable bool m_releasedLookupLogged = false;
};
