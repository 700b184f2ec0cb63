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

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Touch.h"

#include <cmath>

namespace {

/// The drawn positions' weights of a band; the first is 1 minus the others (summed in double).
hop::RefPtr<AlisaMethod> bandSampler(const std::vector<float>& others) {
    double sum = 0.0;
    for (float w : others) sum += w;
    std::vector<float> weights;
    weights.push_back(static_cast<float>(1.0 - sum));
    weights.insert(weights.end(), others.begin(), others.end());
    return hop::RefPtr<AlisaMethod>(AlisaMethod::createWithPercentArray(weights));
}

bool isCheckpointNumber(int patternNum) { return patternNum % 10 == 1; }

}  // namespace

TerrainLayer* TerrainLayer::create() {
    return hop::createAutoreleased(new TerrainLayer(), [](TerrainLayer* layer) { return layer->init(); });
}

TerrainLayer::~TerrainLayer() = default;

bool TerrainLayer::init() {
    if (!hop::Layer::init()) return false;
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
    return patternNum == 0 ? 0.0f : 2.0f * m_cellBaseRadius - 10.0f * m_cellBaseRadius * static_cast<float>(patternNum);
}

void TerrainLayer::update(float dt) {
    // Snapshot: a pick-up may lead to a new pattern being appended while the list is walked. The
    // snapshot's storage is kept, and it starts at the first layer still in the tree, so a long
    // run neither allocates nor walks its whole past every frame.
    const size_t first = m_firstAttachedLayer;
    m_updateSnapshot.assign(m_patternLayers.begin() + static_cast<std::ptrdiff_t>(first), m_patternLayers.end());
    for (size_t i = 0; i < m_updateSnapshot.size(); ++i) {
        TerrainPatternLayer* layer = m_updateSnapshot[i].get();
        if (!layer || !layer->getParent()) continue;
        if (static_cast<int>(first + i) == m_currentPatternNum) layer->checkCollisionDecorator();
        layer->update(dt);
    }
    m_updateSnapshot.clear();
    detachPassedLayers();
}

void TerrainLayer::detachPassedLayers() {
    // A layer two or more patterns behind the runner whose cells and decorators have all been
    // culled shows nothing and never will again (the camera only goes forward): it leaves the
    // tree, so frames stop visiting it. It stays listed under its number.
    while (m_firstAttachedLayer < m_patternLayers.size() &&
           static_cast<int>(m_firstAttachedLayer) < m_currentPatternNum - 1) {
        TerrainPatternLayer* layer = m_patternLayers[m_firstAttachedLayer].get();
        if (layer && layer->getParent()) {
            if (!layer->getCells().empty() || !layer->getDecorators().empty()) break;
            layer->removeFromParent();
        }
        ++m_firstAttachedLayer;
    }
}

void TerrainLayer::reset() {
    for (const hop::RefPtr<TerrainPatternLayer>& layer : m_patternLayers) {
        if (layer) layer->reset();
    }
}

void TerrainLayer::setCurrentPatternNum(int patternNum) {
    if (patternNum < 0 || patternNum == m_currentPatternNum) return;
    m_currentPatternNum = patternNum;
    if (isCheckpointNumber(patternNum)) {
        RunController* controller = RunController::getInstance();
        controller->setDifficultLevel(StoredCounter::saturatingAdd(controller->getInitDifficultLevel(), patternNum / 10));
        hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MAX_DISTANCE_CHANGE);
        if (patternNum != 1) GameSound::play("checkpoint.wav");
    }
    if (patternNum == 0) {
        for (int n = 1; n <= 3; ++n) generatePattern(n);
        GameSound::play("stoneroll.wav");
    } else {
        generatePattern(patternNum + 3);
    }
    collapseCurrentPattern();
    randomGeneratePlane();
}

void TerrainLayer::setCurrentColumn(int column) {
    if (column == m_currentColumn) return;
    m_currentColumn = column;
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
    if (!current->checkRunnerDrop()) return false;
    // A super jump lands half-way between rows, so the runner may stand on the next pattern's
    // first row although its own row number still names this pattern.
    TerrainPatternLayer* next = getPatternLayer(m_currentPatternNum + 1);
    return !next || next->checkRunnerDrop();
}

bool TerrainLayer::generateStartPoint() {
    TerrainPatternLayer* start = TerrainPatternLayer::create(0, false);
    if (!start) return false;
    placePatternLayer(start, 0);
    return true;
}

int TerrainLayer::choosePatternIndex(int patternNum, int difficulty) {
    if (isCheckpointNumber(patternNum)) return 1;
    const int count = static_cast<int>(PatternsManager::getInstance()->getMaxPatterns());
    int begin = 0;
    int end = 0;
    hop::RefPtr<AlisaMethod> sampler;
    if (difficulty == 0) {
        begin = 2;
        end = 10;
        sampler = bandSampler({0.16f, 0.14f, 0.12f, 0.10f, 0.08f, 0.06f, 0.04f, 0.02f});
    } else if (StoredCounter::saturatingAdd(difficulty, 10) < count - 1) {  // a level near the int limit
        begin = difficulty + 1;
        end = difficulty + 10;
        sampler = bandSampler({0.15f, 0.30f, 0.14f, 0.10f, 0.06f, 0.05f, 0.04f, 0.03f, 0.03f});
    } else {
        begin = count - 11;
        end = count - 1;
        sampler = bandSampler({0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
    }
    if (!sampler) return 1;
    const int index = begin + sampler->getRandomIndex();
    HOP_ASSERT(index >= begin && index <= end, "pattern index must between patternBeginIndex and patternEndIndex");
    return index;
}

void TerrainLayer::generatePattern(int patternNum) {
    const int index = choosePatternIndex(patternNum, RunController::getInstance()->getDifficultLevel());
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
        m_patternLayers.emplace_back();
        return;
    }
    placePatternLayer(layer, patternNum);
}

void TerrainLayer::placePatternLayer(TerrainPatternLayer* layer, int patternNum) {
    layer->setCameraMask(hop::CAMERA_FLAG_USER1);
    addChild(layer);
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
    if (patternNum < 0 || static_cast<size_t>(patternNum) >= m_patternLayers.size()) return nullptr;
    return m_patternLayers[static_cast<size_t>(patternNum)].get();
}

Runner* TerrainLayer::getIdleRunner() const {
    Runner* runner = RunController::getInstance()->getMainPlayer();
    return runner && runner->getState() == Runner::Idle ? runner : nullptr;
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
    Runner* runner = getIdleRunner();
    TerrainPatternLayer* layer = getPatternLayer(m_currentPatternNum);
    if (!runner || !layer) return;
    // Types 0, 1 and 5 close both sides; 2 closes the left only, 3 the right only.
    const int type = layer->getPatternType();
    const int openSide = type == TerrainPatternLayer::PATTERN_OPEN_RIGHT  ? 1
                         : type == TerrainPatternLayer::PATTERN_OPEN_LEFT ? -1
                                                                           : 0;
    const bool closed = type != TerrainPatternLayer::PATTERN_OPEN && openSide != side;
    if (m_currentColumn == 2 * side && closed) {
        runner->setState(Runner::MoveJumpLocal);
    } else {
        runner->setState(side < 0 ? Runner::MoveLeft : Runner::MoveRight);
    }
}

void TerrainLayer::jumpForward() {
    hop::log("jumpForward");
    if (Runner* runner = getIdleRunner()) runner->setState(Runner::MoveForward);
}

void TerrainLayer::jumpSuper() {
    hop::log("JumpSuper");
    if (Runner* runner = getIdleRunner()) runner->setState(Runner::MoveSuperJump);
}

void TerrainLayer::jumpLocal() {
    hop::log("jumpLocal");
    if (Runner* runner = getIdleRunner()) runner->setState(Runner::MoveJumpLocal);
}

bool TerrainLayer::onTouchBegan(hop::Touch* touch) {
    if (!touch || RunController::getInstance()->getGameState() != RunController::GAME_STATE_RUNNING) return false;
    m_touchStart = touch->getLocationInView();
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
