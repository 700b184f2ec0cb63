// The runner's world: pattern layers three ahead, collapse, and touches as jump requests.
#include "runner/TerrainLayer.h"

#include "core/AlisaMethod.h"
#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "core/StoredCounter.h"
#include "runner/PatternsManager.h"
#include "runner/RunController.h"
#include "runner/Runner.h"
#include "runner/TerrainPatternLayer.h"

#include "effects/EffectSpriteBatch.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Touch.h"

#include <cmath>

namespace {

/// The drawn positions' weights of a band; the first is 1 minus the others (summed in double).
hop::RefPtr<AlisaMethod> bandSampler(const std::vector<float>& others) {
    // For the weights of difficulty 0 the others sum to 0.72, so the first position gets 0.28. The
    // others must not sum to more than 1, or the first weight turns negative.
    double sum = 0.0;
    for (float w : others) sum += w;
    std::vector<float> weights;
    weights.push_back(static_cast<float>(1.0 - sum));
    weights.insert(weights.end(), others.begin(), others.end());
    return hop::RefPtr<AlisaMethod>(AlisaMethod::createWithPercentArray(weights));
}

// True for 1, 11, 21 and so on; 0, the start pattern, is not one.
bool isCheckpointNumber(int patternNum) { return patternNum % 10 == 1; }

// Pattern layers are visited before the sprite batch (at 0), which draws their cells.
constexpr int kPatternLayerZ = -1;

}  // namespace

TerrainLayer* TerrainLayer::create() {
    return hop::createAutoreleased(new TerrainLayer(), [](TerrainLayer* layer) { return layer->init(); });
}

TerrainLayer::~TerrainLayer() = default;

bool TerrainLayer::init() {
    if (!hop::Layer::init()) return false;
    // The cells of every live pattern draw through one batch, a few calls for the whole track.
    // Pattern layers stand below local z 0 and the batch at 0 ahead of the runner, so it draws
    // after every cell and before the fake shadows (z 1), which blend over the cells' tops.
    m_spriteBatch = EffectSpriteBatch::create();
    // The batch has to exist before generateStartPoint, because placePatternLayer hands it to the
    // start pattern's cells.
    if (m_spriteBatch) addChild(m_spriteBatch.get(), 0);
    if (!generateStartPoint()) return false;
    hop::EventListenerTouchOneByOne* listener = hop::EventListenerTouchOneByOne::create();
    if (!listener) return false;
    listener->onTouchBegan = [this](hop::Touch* touch, hop::Event*) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](hop::Touch* touch, hop::Event*) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](hop::Touch* touch, hop::Event*) { onTouchEnded(touch); };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

float TerrainLayer::getPatternZ(int patternNum) const {
    // With R = 4 the layers sit at 0, -32, -72, -112: 40 apart, which is five rows of 8. The step
    // from the start to number 1 is shorter by 2R.
    return patternNum == 0 ? 0.0f : 2.0f * m_cellBaseRadius - 10.0f * m_cellBaseRadius * static_cast<float>(patternNum);
}

void TerrainLayer::update(float dt) {
    // By index and without a copy of the list: a steady frame allocates nothing. A layer may be
    // appended while the list is walked (never released: that waits for the end of the walk).
    m_walkingLayers = true;
    for (size_t i = 0; i < m_patternLayers.size(); ++i) {
        // The extra reference keeps the layer alive through its own update, whatever happens to
        // the list meanwhile.
        const hop::RefPtr<TerrainPatternLayer> layer = m_patternLayers[i];
        if (!layer) continue;
        // Pick-ups are tested on the current pattern alone, and before its update, which may erase
        // decorators that have left the view.
        if (m_firstLiveNum + static_cast<int>(i) == m_currentPatternNum) layer->checkCollisionDecorator();
        layer->update(dt);
    }
    // Must be cleared before the release below, which returns at once while the flag is set.
    m_walkingLayers = false;
    releasePassedLayers();
}

void TerrainLayer::releasePassedLayers() {
    if (m_walkingLayers) return;
    for (size_t i = 0; i < m_patternLayers.size(); ++i) {
        const int patternNum = m_firstLiveNum + static_cast<int>(i);
        if (patternNum >= m_currentPatternNum) break;
        hop::RefPtr<TerrainPatternLayer>& layer = m_patternLayers[i];
        if (!layer) continue;
        // Three behind is out of sight; nearer, a layer goes once its cells and decorators have.
        if (patternNum > m_currentPatternNum - kReleaseBehind && !layer->isEmpty()) continue;
        layer->removeFromParent();
        // The slot is emptied, not removed: taking it out of the middle would shift the pattern
        // numbers of all later slots.
        layer = hop::RefPtr<TerrainPatternLayer>();
    }
    // Emptied slots leave from the front alone, and m_firstLiveNum moves with them, so slot i
    // still means m_firstLiveNum + i. The last test keeps the current slot and those ahead even
    // when nothing could be laid there.
    while (!m_patternLayers.empty() && !m_patternLayers.front() && m_firstLiveNum < m_currentPatternNum) {
        m_patternLayers.pop_front();
        ++m_firstLiveNum;
    }
}

void TerrainLayer::reset() {
    for (const hop::RefPtr<TerrainPatternLayer>& layer : m_patternLayers) {
        if (layer) layer->reset();
    }
}

void TerrainLayer::setCurrentPatternNum(int patternNum) {
    // A repeated report of the same number does nothing, so landing again in the same pattern
    // neither lays another one nor restarts the collapse.
    if (patternNum < 0 || patternNum == m_currentPatternNum) return;
    // Set before the calls below, since collapse, plane and release all work from the current
    // number.
    m_currentPatternNum = patternNum;
    if (isCheckpointNumber(patternNum)) {
        RunController* controller = RunController::getInstance();
        // Each checkpoint raises the level by one: from an initial level of 5, number 1 gives 5,
        // number 11 gives 6 and number 21 gives 7. This comes before generatePattern so that the
        // pattern laid now is drawn at the new level.
        controller->setDifficultLevel(StoredCounter::saturatingAdd(controller->getInitDifficultLevel(), patternNum / 10));
        hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MAX_DISTANCE_CHANGE);
        if (patternNum != 1) GameSound::play("checkpoint.wav");
    }
    if (patternNum == 0) {
        // Entering the start lays 1 to 3 at once; from then on each number entered adds the one
        // three ahead, so entering 1 lays 4 and entering 2 lays 5. Numbers have to arrive one
        // after another, because the list knows a pattern by its place alone.
        for (int n = 1; n <= 3; ++n) generatePattern(n);
        GameSound::play("stoneroll.wav");
    } else {
        generatePattern(patternNum + 3);
    }
    collapseCurrentPattern();
    randomGeneratePlane();
    releasePassedLayers();
}

void TerrainLayer::setCurrentColumn(int column) {
    if (column == m_currentColumn) return;
    m_currentColumn = column;
    // The start and the checkpoints send no column or row events. The column is stored either way,
    // so jumpSideways still sees the right edge there.
    if (m_currentPatternNum != 0 && !isCheckpointNumber(m_currentPatternNum)) {
        hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_RAINBOW_COLUMN_VALUE_CHANGE);
    }
}

void TerrainLayer::setCurrentRow(int row) {
    if (row == m_currentRow) return;
    m_currentRow = row;
    if (m_currentPatternNum != 0 && !isCheckpointNumber(m_currentPatternNum)) {
        hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_RAINBOW_ROW_VALUE_CHANGE);
    }
}

bool TerrainLayer::checkRunnerDrop() {
    TerrainPatternLayer* current = getPatternLayer(m_currentPatternNum);
    if (!current) return false;
    // False covers two cases, a cell under the runner and a runner that is not idle; neither may
    // lead to a fall.
    if (!current->checkRunnerDrop()) return false;
    // A super jump lands half-way between rows, so the runner may stand on the next pattern's
    // first row although its own row number still names this pattern.
    TerrainPatternLayer* next = getPatternLayer(m_currentPatternNum + 1);
    // With no next layer there is nothing else to stand on, so the current pattern's answer holds.
    return !next || next->checkRunnerDrop();
}

bool TerrainLayer::generateStartPoint() {
    TerrainPatternLayer* start = TerrainPatternLayer::create(0, false);
    if (!start) return false;
    placePatternLayer(start, 0);
    return true;
}

// Maps difficulty to a band of catalogue indexes and draws one by weight. Low levels share a fixed
// band, middle levels use the ten indexes just above the level, and the highest fall back to a
// band near the catalogue's end.
int TerrainLayer::choosePatternIndex(int patternNum, int difficulty) {
    if (isCheckpointNumber(patternNum)) return 1;
    const int count = static_cast<int>(PatternsManager::getInstance()->getMaxPatterns());
    int begin = 0;
    int end = 0;
    hop::RefPtr<AlisaMethod> sampler;
    if (difficulty == 0) {
        // Nine weights, so the draw yields 2 to 10; index 2 is the likeliest at 0.28 and index 10
        // the rarest at 0.02.
        begin = 2;
        end = 10;
        sampler = bandSampler({0.16f, 0.14f, 0.12f, 0.10f, 0.08f, 0.06f, 0.04f, 0.02f});
    } else if (StoredCounter::saturatingAdd(difficulty, 10) < count - 1) {  // a level near the int limit
        // Level 4 draws from 5 to 14. The weights peak at the third position, index 7, with 0.30,
        // and the first gets what is left, 0.10.
        begin = difficulty + 1;
        end = difficulty + 10;
        sampler = bandSampler({0.15f, 0.30f, 0.14f, 0.10f, 0.06f, 0.05f, 0.04f, 0.03f, 0.03f});
    } else {
        // Ten equal chances starting at count - 11: with 100 patterns, 89 to 98. This assumes a
        // catalogue of at least 11 patterns, or begin would be negative.
        begin = count - 11;
        end = count - 1;
        sampler = bandSampler({0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
    }
    // Without a sampler the checkpoint layout is used, so a pattern can still be laid.
    if (!sampler) return 1;
    const int index = begin + sampler->getRandomIndex();
    HOP_ASSERT(index >= begin && index <= end, "pattern index must between patternBeginIndex and patternEndIndex");
    return index;
}

// Adds exactly one slot at the back on every path, so it must be called for consecutive numbers.
void TerrainLayer::generatePattern(int patternNum) {
    const int index = choosePatternIndex(patternNum, RunController::getInstance()->getDifficultLevel());
    // The flag keeps the checkpoint decorator off number 1, where the run has just begun; 11, 21
    // and so on get it. For other pattern types init ignores it.
    TerrainPatternLayer* layer = TerrainPatternLayer::create(index, patternNum != 1);
    if (!layer && index != 1) {
        // A pattern whose models are missing: the checkpoint's plain layout stands in, so the
        // list keeps one layer per pattern number and the run goes on.
        hop::logWarning("TerrainLayer: pattern %d cannot be laid at number %d; the checkpoint layout stands in", index,
                 patternNum);
        layer = TerrainPatternLayer::create(1, false);
    }
    if (!layer) {
        hop::log("TerrainLayer: nothing can be laid at pattern number %d; the runner will find no ground there",
                 patternNum);
        // The empty slot holds the number's place; without it every later pattern would be found
        // one number too low.
        m_patternLayers.emplace_back();
        return;
    }
    placePatternLayer(layer, patternNum);
}

void TerrainLayer::placePatternLayer(TerrainPatternLayer* layer, int patternNum) {
    layer->setCameraMask(hop::CAMERA_FLAG_USER1);
    // The cells already exist here, made in create, so this one call reaches them all.
    layer->setSpriteBatch(m_spriteBatch.get());
    addChild(layer, kPatternLayerZ);
    layer->setPositionZ(getPatternZ(patternNum));
    m_patternLayers.emplace_back(layer);
}

void TerrainLayer::collapseCurrentPattern() {
    TerrainPatternLayer* layer = getPatternLayer(m_currentPatternNum);
    if (!layer) return;
    const int type = layer->getPatternType();
    if (type != TerrainPatternLayer::PATTERN_START && type != TerrainPatternLayer::PATTERN_CHECKPOINT) {
        layer->beginCollapse();
    }
}

void TerrainLayer::randomGeneratePlane() {
    if (TerrainPatternLayer* layer = getPatternLayer(m_currentPatternNum)) layer->generatePlane();
}

TerrainPatternLayer* TerrainLayer::getPatternLayer(int patternNum) const {
    // Before the first landing the current number is -1, which ends here with null.
    if (patternNum < 0) return nullptr;
    if (patternNum < m_firstLiveNum) {
        // Logged once per TerrainLayer; the flag is mutable because this lookup is const.
        if (!m_releasedLookupLogged) {
            hop::log("TerrainLayer: pattern number %d was released (the first live one is %d)", patternNum,
                     m_firstLiveNum);
            m_releasedLookupLogged = true;
        }
        return nullptr;
    }
    const size_t i = static_cast<size_t>(patternNum - m_firstLiveNum);
    return i < m_patternLayers.size() ? m_patternLayers[i].get() : nullptr;
}

Runner* TerrainLayer::getIdleRunner() const {
    Runner* runner = RunController::getInstance()->getMainPlayer();
    return runner && runner->getState() == Runner::Idle ? runner : nullptr;
}

Runner* TerrainLayer::runnerFor(Jump jump) {
    if (Runner* runner = getIdleRunner()) return runner;
    Runner* runner = RunController::getInstance()->getMainPlayer();
    // A gesture 0.1 s before landing is kept, one 0.3 s before is dropped, and a second one does
    // not replace the first. Null tells the caller to do nothing for now.
    if (runner && m_bufferedJump == Jump::None && runner->isHopping() &&
        runner->getHopTimeLeft() <= kBufferSeconds) {
        m_bufferedJump = jump;
    }
    return nullptr;
}

void TerrainLayer::takeBufferedJump() {
    const Jump jump = m_bufferedJump;
    // Emptied before the jump is made, so a kept gesture is carried out once at most, and one kept
    // from a run that has stopped is thrown away.
    m_bufferedJump = Jump::None;
    if (jump == Jump::None || RunController::getInstance()->getGameState() != RunController::GAME_STATE_RUNNING) {
        return;
    }
    switch (jump) {
    case Jump::Left: jumpLeft(); break;
    case Jump::Right: jumpRight(); break;
    case Jump::Forward: jumpForward(); break;
    case Jump::Super: jumpSuper(); break;
    case Jump::Local: jumpLocal(); break;
    case Jump::None: break;
    }
}

void TerrainLayer::jumpLeft() {
    hop::log("jumpLeft");
    jumpSideways(-1);
}

void TerrainLayer::jumpRight() {
    hop::log("jumpRight");
    jumpSideways(1);
}

void TerrainLayer::jumpSideways(int side) {
    // Asked before the layer is checked, so a gesture late in a hop is kept as a plain side.
    // Whether that side is closed is decided on landing, when this runs again with the new column.
    Runner* runner = runnerFor(side < 0 ? Jump::Left : Jump::Right);
    TerrainPatternLayer* layer = getPatternLayer(m_currentPatternNum);
    if (!runner || !layer) return;
    // Types 0, 1 and 5 close both sides; 2 closes the left only, 3 the right only.
    const int type = layer->getPatternType();
    const int openSide = type == TerrainPatternLayer::PATTERN_OPEN_RIGHT  ? 1
                         : type == TerrainPatternLayer::PATTERN_OPEN_LEFT ? -1
                                                                           : 0;
    const bool closed = type != TerrainPatternLayer::PATTERN_OPEN && openSide != side;
    // Columns run from -2 to 2, so 2 * side is the edge on that side. On PATTERN_OPEN_RIGHT at
    // column 2 a hop right leaves the track, while at column -2 a hop left becomes a jump in
    // place.
    if (m_currentColumn == 2 * side && closed) {
        runner->setState(Runner::MoveJumpLocal);
    } else {
        runner->setState(side < 0 ? Runner::MoveLeft : Runner::MoveRight);
    }
}

void TerrainLayer::jumpForward() {
    hop::log("jumpForward");
    if (Runner* runner = runnerFor(Jump::Forward)) runner->setState(Runner::MoveForward);
}

void TerrainLayer::jumpSuper() {
    hop::log("JumpSuper");
    if (Runner* runner = runnerFor(Jump::Super)) runner->setState(Runner::MoveSuperJump);
}

void TerrainLayer::jumpLocal() {
    hop::log("jumpLocal");
    if (Runner* runner = runnerFor(Jump::Local)) runner->setState(Runner::MoveJumpLocal);
}

bool TerrainLayer::onTouchBegan(hop::Touch* touch) {
    if (!touch || RunController::getInstance()->getGameState() != RunController::GAME_STATE_RUNNING) return false;
    m_touchStart = touch->getLocationInView();
    // Starting the end at the start point makes a touch without movement a tap.
    m_touchEnd = m_touchStart;
    return true;
}

void TerrainLayer::onTouchMoved(hop::Touch* touch) {
    if (!touch || RunController::getInstance()->getGameState() != RunController::GAME_STATE_RUNNING) return;
    m_touchEnd = touch->getLocationInView();
}

bool TerrainLayer::onHopKey(hop::KeyCode code) {
    using hop::KeyCode;
    const bool forward = code == KeyCode::Up || code == KeyCode::W;
    const bool left = code == KeyCode::Left || code == KeyCode::A;
    const bool right = code == KeyCode::Right || code == KeyCode::D;
    const bool super = code == KeyCode::Space;
    if (!forward && !left && !right && !super) return false;
    // A hop key counts as handled even while the run is stopped; it just causes no hop.
    if (RunController::getInstance()->getGameState() != RunController::GAME_STATE_RUNNING) return true;
    if (forward) jumpForward();
    if (left) jumpLeft();
    if (right) jumpRight();
    if (super) jumpSuper();
    return true;
}

void TerrainLayer::onTouchEnded(hop::Touch* touch) {
    if (!touch || RunController::getInstance()->getGameState() != RunController::GAME_STATE_RUNNING) return;
    m_touchEnd = touch->getLocationInView();
    const float dx = std::fabs(m_touchEnd.x - m_touchStart.x);
    const float dy = std::fabs(m_touchEnd.y - m_touchStart.y);
    // Sideways wins a tie: 30 across and 30 along is a side hop. Exactly 20 is still a tap, as the
    // threshold has to be exceeded.
    if (dx > kSwipeThreshold && dx >= dy) {
        if (m_touchEnd.x < m_touchStart.x) {
            jumpLeft();
        } else {
            jumpRight();
        }
    } else if (dy > kSwipeThreshold && m_touchEnd.y < m_touchStart.y) {
        jumpSuper();
    } else {
        jumpForward();
    }
}
