// One pattern of the runner's track: builds the cells of a catalogue pattern, makes them rise,
// places the decorators on them, collapses them once the runner has entered, tells whether there
// is ground under the runner, and applies the pick-ups the runner touches.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/RefCounted.h"

#include <vector>

class Decorator;
class EffectSpriteBatch;
class TerrainCell;

class TerrainPatternLayer : public hop::Layer {
public:
    /// Pattern types (the catalogue's "PatternType").
    enum PatternType {
        PATTERN_START = 0,       ///< never collapses, no plane, no decorators
        PATTERN_CLOSED = 1,      ///< closed on both sides
        PATTERN_OPEN_RIGHT = 2,  ///< closed on the left only
        PATTERN_OPEN_LEFT = 3,   ///< closed on the right only
        PATTERN_OPEN = 4,        ///< open on both sides
        PATTERN_CHECKPOINT = 5,  ///< carries the checkpoint, never collapses, no plane, no other decorators
    };

    /// The layer of a catalogue pattern, with the checkpoint decorator when asked for and the
    /// pattern is a checkpoint; null when a cell's model cannot be loaded.
    static TerrainPatternLayer* create(int patternIndex, bool withCheckpoint);
    ~TerrainPatternLayer() override;
    virtual bool init(int patternIndex, bool withCheckpoint);

    int getPatternIndex() const { return m_patternIndex; }
    int getPatternType() const { return m_patternType; }
    int getFadeInType() const { return m_fadeInType; }
    const std::vector<hop::RefPtr<TerrainCell>>& getCells() const { return m_cells; }
    const std::vector<hop::RefPtr<Decorator>>& getDecorators() const { return m_decorators; }
    /// Draws the layer's cells and decorators (and those it makes later) through a batch; null
    /// lets them draw themselves.
    void setSpriteBatch(EffectSpriteBatch* batch);
    /// Whether every cell and decorator of the layer is gone (fallen, culled, picked up).
    bool isEmpty() const { return m_cells.empty() && m_decorators.empty(); }

    /// Per frame, from the terrain layer: decorators in the game camera's view are updated, those
    /// out of it erased; cells out of it are removed.
    void update(float dt) override;
    /// On return from a maze level: the used checkpoint shrinks away (checkpoint patterns only).
    void reset();
    /// True when the runner is idle and no cell meets its modified box.
    bool checkRunnerDrop();
    /// Starts the fall of every cell, row by row from 2 s on.
    void beginCollapse();
    /// Applies the decorators the runner touches: pick-ups pay once, the checkpoint starts a maze
    /// level, birds and planes of this layer are disarmed.
    void checkCollisionDecorator();
    /// Takes a decorator off the list and out of the scene; null does nothing.
    void eraseDecorator(Decorator* decorator);
    /// Now and then (one percent per pattern index) a plane crosses the pattern.
    void generatePlane();
    /// The checkpoint and its spinning holder; returns the holder, or null when it cannot be made.
    hop::Node* generateCheckPointDecorator();
    /// Maybe gold, a heart, big gold or a bird on a cell, by the pattern index.
    void generateDecorator(TerrainCell* cell, int patternIndex);

private:
    // The base's init() stays hidden from callers; the overload above initialises this class.
    using hop::Layer::init;

    TerrainPatternLayer() = default;
    /// Plays the pick-up's sound and rise, pays it and sends the wallet event.
    void pickUp(Decorator* decorator);
    void touchCheckpoint(Decorator* decorator);
    /// Erases the decorators on a cell that leaves the list.
    void eraseDecoratorsOn(hop::Node* cell);
    /// Drops the slots erased while the list was being walked.
    void compactDecorators();

    int m_patternIndex = 0;
    hop::RefPtr<EffectSpriteBatch> m_spriteBatch;  // the terrain layer's
    std::vector<hop::RefPtr<TerrainCell>> m_cells;
    std::vector<hop::RefPtr<Decorator>> m_decorators;
    int m_fadeInType = 0;
    int m_patternType = 0;
    // While the decorator list is walked, an erased decorator leaves a null slot (dropped at the
    // end of the walk), so the walk needs no copy of the list and a steady frame allocates nothing.
    int m_walkingDecorators = 0;
    bool m_hasErasedSlots = false;
};
