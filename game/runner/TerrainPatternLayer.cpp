// One pattern of the runner's track: cells, decorators, collapse, ground and pick-ups.
#include "runner/TerrainPatternLayer.h"

#include "core/AlisaMethod.h"
#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "core/StoredCounter.h"
#include "core/UtilityHelper.h"
#include "runner/PatternsManager.h"
#include "runner/RunController.h"
#include "runner/RunDecorator.h"
#include "runner/Runner.h"
#include "runner/TerrainCell.h"
#include "runner/TerrainLayer.h"

#include "effects/EffectSpriteBatch.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/KeyValueStore.h"
#include "engine/scene3d/Camera.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds the checkpoint takes to fade away when the run comes back from its maze level.
constexpr float kCheckpointFade = 0.35f;

/// The run's colour index of a rising cell, from its column's x.
// Hands every model of a subtree (a cell with its decorators, a plane, the checkpoint) to the
// batch. While the checkpoint and its cube fade they draw themselves in their place: the run
// resumes inside the fading wire cube, which blends over the cells drawn before it in the tree.
void batchSubtree(hop::Node* node, EffectSpriteBatch* batch, bool batchedWhenTranslucent = true) {
    // Nodes of other kinds, such as the checkpoint's turning holder, are skipped themselves but
    // still searched for models below them.
    if (auto* sprite = dynamic_cast<EffectSprite3D*>(node)) {
        const auto* decorator = dynamic_cast<Decorator*>(sprite);
        // The flag is passed by value, so it changes for the checkpoint and its cube below and
        // leaves siblings as they were.
        if (decorator && decorator->getType() == Decorator::DECORATOR_CHECKPOINT) batchedWhenTranslucent = false;
        sprite->setBatch(batch, batchedWhenTranslucent);
    }
    for (hop::Node* child : node->getChildren()) batchSubtree(child, batch, batchedWhenTranslucent);
}

// Compares floats exactly, which works because these whole numbers have exact float values. The
// cell's x must be one of them: 8 gives index 4, while 7.5 matches nothing and gets index 0, the
// same as -21.
int colorIndexOf(float posX) {
    static const float kColumns[] = {-21.0f, -16.0f, -8.0f, 0.0f, 8.0f, 16.0f, 21.0f};
    for (int i = 0; i < 7; ++i) {
        if (posX == kColumns[i]) return i;
    }
    return 0;
}

/// A sampler whose last weight is 1 minus the others (summed in double); null when it cannot be
/// built. Past pattern index 94 the others exceed 1: they are then scaled down to 1 and "nothing"
/// gets no weight, instead of a negative chance the sampler cannot draw from.
hop::RefPtr<AlisaMethod> samplerWithRestLast(std::vector<float> weights) {
    // For pattern index 10 the weights 0.05, 0.001 and 0.05 sum to 0.101, which leaves 0.899 for
    // "nothing".
    double sum = 0.0;
    for (float w : weights) sum += w;
    if (sum > 1.0) {
        // At index 100 the four weights sum to 1.06, so gold falls from 0.5 to about 0.47 and the
        // rest becomes 0.
        for (float& w : weights) w = static_cast<float>(w / sum);
        sum = 1.0;
    }
    weights.push_back(static_cast<float>(1.0 - sum));
    return hop::RefPtr<AlisaMethod>(AlisaMethod::createWithPercentArray(weights));
}

// The cell radius a bird is made with: 0 (no bird) until the run controller holds its terrain
// layer, as while that layer lays its first patterns.
float runCellRadius() {
    TerrainLayer* terrain = RunController::getInstance()->getTerrainLayer();
    return terrain ? terrain->getCellBaseRadius() : 0.0f;
}

// beginCollapse divides by this value, so the fallback is the terrain layer's usual 4 and not 0 as
// in runCellRadius.
float cellBaseRadius() {
    TerrainLayer* terrain = RunController::getInstance()->getTerrainLayer();
    return terrain ? terrain->getCellBaseRadius() : 4.0f;
}

}  // namespace

TerrainPatternLayer* TerrainPatternLayer::create(int patternIndex, bool withCheckpoint) {
    return hop::createAutoreleased(new TerrainPatternLayer(), [&](TerrainPatternLayer* layer) {
        return layer->init(patternIndex, withCheckpoint);
    });
}

TerrainPatternLayer::~TerrainPatternLayer() = default;

// Builds the whole pattern from the catalogue: one cell per record, then the decorators. The first
// model that cannot be loaded fails the whole pattern, which lets TerrainLayer::generatePattern
// lay the checkpoint layout in its place.
bool TerrainPatternLayer::init(int patternIndex, bool withCheckpoint) {
    if (!hop::Layer::init()) return false;
    m_patternIndex = patternIndex;
    PatternsManager* patterns = PatternsManager::getInstance();
    m_patternType = patterns->getPatternType(patternIndex);
    m_fadeInType = patterns->getPatternFadeInType(patternIndex);
    const hop::ValueVector records = patterns->getPatternTerrainCells(patternIndex);
    for (const hop::Value& value : records) {
        const hop::ValueMap& record = value.asValueMap();
        // A missing field reads as 0. For the scale that means a cell of size zero when the
        // pattern is placed at once.
        auto number = [&record](const char* key) {
            auto it = record.find(key);
            return it == record.end() ? 0.0f : it->second.asFloat();
        };
        auto found = record.find("ModelName");
        const std::string model = found == record.end() ? std::string() : found->second.asString();
        found = record.find("CellType");
        const int type = found == record.end() ? 0 : found->second.asInt();
        const hop::Vec3 position(number("PosX"), number("PosY"), number("PosZ"));
        const hop::Vec3 rotation(number("RotX"), number("RotY"), number("RotZ"));
        const hop::Vec3 scale(number("ScaleX"), number("ScaleY"), number("ScaleZ"));

        TerrainCell* cell = TerrainCell::create(model + ".c3b");
        if (!cell) {
            hop::logWarning("TerrainPatternLayer: pattern %d names the model [%s], which cannot be loaded", patternIndex,
                     model.c_str());
            return false;
        }
        cell->setType(static_cast<TerrainCell::CellType>(type));
        // Lets the cell's fading reach the decorator attached to it, both as it rises and as it
        // collapses.
        cell->setCascadeOpacityEnabled(true);
        addChild(cell);
        m_cells.emplace_back(cell);

        // Type 0 puts the cell straight into its final place. Type 1 lets it rise, and it is the
        // one type whose cells may carry decorators; the record's scale plays no part there, as
        // such cells grow to 0.985.
        if (m_fadeInType == 0) {
            cell->setPosition3D(position);
            cell->setRotation3D(rotation);
            cell->setScale3D(scale);
        } else if (m_fadeInType == 1) {
            cell->setColor(RunController::getInstance()->getRandomColorByIndex(colorIndexOf(position.x)));
            // Starts 50 below the track, unscaled to nothing and transparent. The actions below
            // bring it up in 1 to 1.5 s, while size and opacity are complete after 0.5 s, so cells
            // arrive at slightly different times.
            cell->setPosition3D(hop::Vec3(position.x, -50.0f, position.z));
            cell->setRotation3D(rotation);
            cell->setScale(0.0f);
            cell->setOpacity(0);
            cell->runAction(hop::Spawn::create(
                {hop::EaseBackInOut::create(hop::MoveTo::create(hop::randomRange(1.0f, 1.5f), position)),
                 hop::EaseSineIn::create(hop::ScaleTo::create(0.5f, 0.985f)),
                 hop::EaseSineIn::create(hop::FadeIn::create(0.5f))}));
            if (cell->getType() == TerrainCell::CELL_DECORATED) generateDecorator(cell, patternIndex);
        }
    }
    // Both conditions count: pattern number 1 has the checkpoint layout but passes false, so no
    // checkpoint appears at the very start of a run.
    if (m_patternType == PATTERN_CHECKPOINT && withCheckpoint) generateCheckPointDecorator();
    return true;
}

// Puts at most one decorator on a cell. The chances grow with the catalogue index, not with the
// pattern's number in the run.
void TerrainPatternLayer::generateDecorator(TerrainCell* cell, int patternIndex) {
    HOP_ASSERT(patternIndex != 0, "patternIndex not equal to zero");
    if (!cell || m_patternType == PATTERN_START || m_patternType == PATTERN_CHECKPOINT) return;
    const int a = patternIndex;
    const bool high = a > 11;
    // Index 20 gives gold 0.1, heart 0.002, big gold 0.01, bird 0.1 and nothing 0.788. Index 10
    // has no big gold: gold 0.05, heart 0.001, bird 0.05 and nothing 0.899.
    hop::RefPtr<AlisaMethod> sampler =
        high ? samplerWithRestLast({0.005f * a, 0.0001f * a, 0.0005f * a, 0.005f * a})
             : samplerWithRestLast({0.005f * a, 0.0001f * a, 0.005f * a});
    if (!sampler) return;
    // Big gold takes position 2 above index 11 and pushes the bird to 3; a change in the order of
    // the weights must be matched here.
    const int birdIndex = high ? 3 : 2;

    // Each test below draws afresh, on purpose: the chances chain (gold, else a heart, else …), and
    // the tuned weights of the catalogue's difficulty assume that.
    Decorator::DecoratorType type = Decorator::DECORATOR_NONE;
    // Because of the fresh draws the real chances differ from the weights. At index 20 a bird
    // needs three misses first: 0.9 * 0.998 * 0.99 * 0.1, or about 0.089 instead of 0.1.
    if (sampler->getRandomIndex() == 0) {
        type = Decorator::DECORATOR_GOLD;
    } else if (sampler->getRandomIndex() == 1) {
        type = Decorator::DECORATOR_HEART;
    } else if (high && sampler->getRandomIndex() == 2) {
        type = Decorator::DECORATOR_BIG_GOLD;
    } else if (sampler->getRandomIndex() == birdIndex) {
        type = Decorator::DECORATOR_BIRD;
    }
    if (type == Decorator::DECORATOR_NONE) return;

    if (type != Decorator::DECORATOR_BIRD) {
        Decorator* pickup = Decorator::create(type);
        if (!pickup) return;
        // As a child of the cell the pick-up rises and falls with it, and eraseDecoratorsOn finds
        // it by that parent.
        cell->addChild(pickup);
        m_decorators.emplace_back(pickup);
        pickup->runAction(hop::RepeatForever::create(hop::RotateBy::create(1.0f, hop::Vec3(0.0f, 180.0f, 0.0f))));
        return;
    }
    Decorator* bird = RunDecorator::create(type, runCellRadius());
    if (!bird) return;
    if (high && !RunController::getInstance()->getMainPlayer()) return;
    cell->addChild(bird);
    m_decorators.emplace_back(bird);
    bird->setFakeShadow(RunController::getInstance()->getTerrainLayer());
    const float delay = high ? hop::randomRange(1.0f, 2.0f) : hop::randomRange(1.0f, 3.0f);
    // The bird's updates are switched on after the delay and the half-second fade-in, so it does
    // not act before it can be seen.
    bird->runAction(hop::Sequence::create({hop::Delay::create(delay),
                                           hop::EaseSineOut::create(hop::FadeIn::create(0.5f)),
                                           hop::CallFunction::create([bird] { bird->setNeedToUpdate(true); })}));
}

// Three nodes turn or grow on their own: the holder turns about y, the checkpoint inside it grows,
// and the cube inside that spins. The holder hangs on the layer and not on a cell, so a cell
// leaving the view does not take the checkpoint along.
hop::Node* TerrainPatternLayer::generateCheckPointDecorator() {
    hop::Node* holder = hop::Node::create();
    if (!holder) return nullptr;
    if (Decorator* checkpoint = Decorator::create(Decorator::DECORATOR_CHECKPOINT)) {
        checkpoint->setScale(0.0f);
        checkpoint->setColor(UtilityHelper::randomColor(500, 80));
        holder->addChild(checkpoint);
        // Listed like the other decorators, so checkCollisionDecorator can detect the touch and
        // reset can find it afterwards.
        m_decorators.emplace_back(checkpoint);
        if (EffectSprite3D* cube = EffectSprite3D::create("3x3x3.c3b")) {
            cube->setColor(UtilityHelper::randomColor(400, 80));
            cube->addOutline(hop::Vec3(0.3f, 0.3f, 0.3f), 0.03f, 1);
            cube->runAction(hop::RepeatForever::create(hop::RotateBy::create(1.0f, hop::Vec3(270.0f, -270.0f, 0.0f))));
            checkpoint->addChild(cube);
        }
        checkpoint->runAction(hop::EaseSineOut::create(hop::ScaleTo::create(1.0f, 0.8f)));
    }
    addChild(holder);
    holder->runAction(hop::RepeatForever::create(hop::RotateBy::create(1.0f, hop::Vec3(0.0f, 90.0f, 0.0f))));
    return holder;
}

// Called when the runner enters the pattern, and sends at most one plane across the track. The
// start, checkpoints and index 0 get none.
void TerrainPatternLayer::generatePlane() {
    if (m_patternType == PATTERN_START || m_patternType == PATTERN_CHECKPOINT || m_patternIndex <= 0) return;
    // The chance grows by one percent per pattern index and is certain from index 100 on.
    const float x = std::min(1.0f, static_cast<float>(m_patternIndex) * 0.01f);
    // Index 20 gives 0.2, a plane in one entry out of five; position 0 of the draw means a plane.
    hop::RefPtr<AlisaMethod> sampler(AlisaMethod::createWithTwoPercent(x, 1.0f - x));
    if (!sampler || sampler->getRandomIndex() != 0) return;
    GameSound::play("plane.wav");
    Decorator* plane = RunDecorator::create(Decorator::DECORATOR_PLANE, runCellRadius());
    if (!plane) return;
    float offset = -100.0f;
    if (hop::randomInt(0, 1) == 1) {
        plane->setRotation3D(hop::Vec3(0.0f, 180.0f, 0.0f));
        // From the left the plane is turned round and flies from x -32 to 68; from the right it
        // goes from 32 to -68.
        plane->setPositionX(-32.0f);
        offset = 100.0f;
    } else {
        plane->setPositionX(32.0f);
    }
    // The track runs towards negative z, so the plane crosses 30 to 60 ahead of this layer's
    // origin.
    plane->setPositionZ(hop::randomRange(-30.0f, -60.0f));
    // Camera mask and batch are set by hand, because placePatternLayer gave them to the layer
    // before this plane existed.
    plane->setCameraMask(hop::CAMERA_FLAG_USER1);
    plane->setBatch(m_spriteBatch.get());
    addChild(plane);
    m_decorators.emplace_back(plane);
    // Taken after x and z are set, since the flight keeps the plane's z and changes x alone.
    const hop::Vec3 target = plane->getPosition3D() + hop::Vec3(offset, 0.0f, 0.0f);
    plane->runAction(hop::Sequence::create(
        {hop::Delay::create(hop::randomRange(1.0f, 2.5f)),
         hop::Spawn::create({hop::EaseSineOut::create(hop::FadeIn::create(0.5f)),
                             hop::MoveTo::create(hop::randomRange(1.5f, 2.5f), target)})}));
}

void TerrainPatternLayer::setSpriteBatch(EffectSpriteBatch* batch) {
    m_spriteBatch = hop::RefPtr<EffectSpriteBatch>(batch);
    // Reaches the children present at this moment; models added later must be given the batch
    // themselves, as generatePlane does.
    for (hop::Node* child : getChildren()) batchSubtree(child, batch);
}

void TerrainPatternLayer::update(float dt) {
    hop::Camera* camera = RunController::getInstance()->getMainCamera();
    // A decorator's update may erase itself or another (a smashed bird or plane): erased slots
    // stay null until the walk ends.
    ++m_walkingDecorators;
    for (size_t i = 0; i < m_decorators.size(); ++i) {
        const hop::RefPtr<Decorator> decorator = m_decorators[i];
        if (!decorator || !decorator->getParent()) continue;  // erased during this frame
        // Without a camera everything counts as visible. Otherwise a decorator outside the view is
        // erased for good, not merely skipped for this frame.
        if (!camera || camera->isVisibleInFrustum(decorator->getWorldBoundingBox())) {
            decorator->update(dt);
        } else {
            eraseDecorator(decorator.get());
        }
    }
    if (camera) {
        // Goes by iterator because cells are erased in place, and erase returns the next one. This
        // is also how collapsed cells leave the list, as beginCollapse removes none.
        for (auto it = m_cells.begin(); it != m_cells.end();) {
            if (camera->isVisibleInFrustum((*it)->getWorldBoundingBox())) {
                ++it;
                continue;
            }
            // The decorators on the cell go with it: left listed, they would be tested where the
            // detached cell no longer is.
            eraseDecoratorsOn(it->get());
            (*it)->removeFromParent();
            it = m_cells.erase(it);
        }
    }
    // Must come before compactDecorators, which does nothing while a walk is counted.
    --m_walkingDecorators;
    compactDecorators();
}

void TerrainPatternLayer::eraseDecoratorsOn(hop::Node* cell) {
    ++m_walkingDecorators;
    for (size_t i = 0; i < m_decorators.size(); ++i) {
        Decorator* decorator = m_decorators[i].get();
        // Looks at direct children of the cell; planes and the checkpoint have other parents and
        // stay.
        if (decorator && decorator->getParent() == cell) eraseDecorator(decorator);
    }
    --m_walkingDecorators;
    // Called from update this has no effect, since the outer walk is still counted; the slots are
    // then removed when update ends.
    compactDecorators();
}

void TerrainPatternLayer::compactDecorators() {
    // The flag spares a pass over the list on the many frames in which nothing was erased.
    if (m_walkingDecorators > 0 || !m_hasErasedSlots) return;
    m_decorators.erase(std::remove(m_decorators.begin(), m_decorators.end(), hop::RefPtr<Decorator>()),
                       m_decorators.end());
    m_hasErasedSlots = false;
}

void TerrainPatternLayer::eraseDecorator(Decorator* decorator) {
    if (!decorator) return;
    // The list may hold one of the last references, so this one keeps the decorator alive until it
    // has been detached below.
    hop::RefPtr<Decorator> hold(decorator);
    for (auto it = m_decorators.begin(); it != m_decorators.end(); ++it) {
        if (it->get() != decorator) continue;
        if (m_walkingDecorators > 0) {
            *it = hop::RefPtr<Decorator>();
            // During a walk the slot is only emptied, so indexes held further up the call chain
            // still point at the same entries.
            m_hasErasedSlots = true;
        } else {
            m_decorators.erase(it);
        }
        break;
    }
    // Runs even when the decorator is not in the list, so it is detached in either case.
    decorator->removeFromParent();
}

void TerrainPatternLayer::reset() {
    // Other patterns have nothing to undo on the way back from a maze level.
    if (m_patternType != PATTERN_CHECKPOINT) return;
    for (const hop::RefPtr<Decorator>& decorator : m_decorators) {
        if (!decorator || decorator->getType() != Decorator::DECORATOR_CHECKPOINT) continue;
        Decorator* checkpoint = decorator.get();
        // The wire cube stands around the runner where it touched it: it fades at once, inner cube
        // and all, or it hides the runner for the first two seconds of the resumed run.
        checkpoint->setCascadeOpacityEnabled(true);
        // Erased from the action's end and not here: the fade needs the node for another 0.35 s,
        // and the loop is still walking the list.
        checkpoint->runAction(hop::Sequence::create(
            {hop::Spawn::create({hop::EaseSineOut::create(hop::ScaleTo::create(kCheckpointFade, 0.0f)),
                                 hop::EaseSineOut::create(hop::FadeOut::create(kCheckpointFade))}),
             hop::CallFunction::create([this, checkpoint] { eraseDecorator(checkpoint); })}));
        return;
    }
}

// True means that an idle runner touches no cell of this pattern. A missing or moving runner gives
// false, so no drop is reported in the middle of a hop.
bool TerrainPatternLayer::checkRunnerDrop() {
    Runner* runner = RunController::getInstance()->getMainPlayer();
    if (!runner || runner->getState() != Runner::Idle) return false;
    const hop::AABB& box = runner->getModifyAABB();
    for (const hop::RefPtr<TerrainCell>& cell : m_cells) {
        if (cell->getWorldBoundingBox().intersects(box)) {
            // The first cell in list order that meets the runner's box is reported to it, and the
            // search ends there even if another touches too.
            runner->onCollision(cell.get());
            return false;
        }
    }
    return true;
}

// Schedules the fall of every cell still listed, row by row, starting with the row nearest the
// runner's side. It is started once, on entering the pattern.
void TerrainPatternLayer::beginCollapse() {
    if (!RunController::getInstance()->getTerrainLayer()) return;
    const float r = cellBaseRadius();
    for (const hop::RefPtr<TerrainCell>& cell : m_cells) {
        const hop::Vec3 position = cell->getPosition3D();
        // With r = 4 a cell at z 0 gets k = 2 and falls after 3.0 s, and one at z -32 gets k = 10
        // and falls after 5.0 s. Rows 8 apart therefore follow each other by 0.5 s.
        const int k = static_cast<int>(std::trunc(-position.z / r + 2.0f));
        // One duration for move, turn, scale and fade, so they end together. The fade takes the
        // second half: with d = 1.2 the cell stays opaque for 0.6 s of its fall.
        const float d = hop::randomRange(1.0f, 1.5f);
        const hop::Vec3 turn(hop::randomRange(90.0f, -90.0f), hop::randomRange(-90.0f, 90.0f), 0.0f);
        cell->runAction(hop::Sequence::create(
            {hop::Delay::create(0.25f * static_cast<float>(k) + 2.5f),
             hop::Spawn::create(
                 {hop::EaseSineOut::create(hop::MoveTo::create(d, hop::Vec3(position.x, -50.0f, position.z))),
                  hop::EaseSineIn::create(hop::RotateBy::create(d, turn)),
                  hop::EaseSineOut::create(hop::ScaleTo::create(d, 0.8f)),
                  hop::Sequence::create(
                      {hop::Delay::create(d * 0.5f), hop::EaseSineOut::create(hop::FadeOut::create(d * 0.5f))})})}));
    }
}

// Tests each armed decorator against the runner's box once per frame; TerrainLayer::update calls
// it for the current pattern alone.
void TerrainPatternLayer::checkCollisionDecorator() {
    RunController* controller = RunController::getInstance();
    Runner* runner = controller->getMainPlayer();
    if (!runner) return;
    // Handling a touch may erase decorators, so the list must keep its length until the loop is
    // done.
    ++m_walkingDecorators;
    for (size_t i = 0; i < m_decorators.size(); ++i) {
        const hop::RefPtr<Decorator> decorator = m_decorators[i];
        if (!decorator || !decorator->getNeedToCollision()) continue;
        if (!decorator->getWorldBoundingBox().intersects(runner->getModifyAABB())) continue;
        // Disarmed before it is handled: a pick-up stays in place for its half-second animation
        // and would otherwise be counted again on every frame of overlap.
        decorator->setNeedToCollision(false);
        switch (decorator->getType()) {
        case Decorator::DECORATOR_HEART:
        case Decorator::DECORATOR_GOLD:
        case Decorator::DECORATOR_BIG_GOLD: pickUp(decorator.get()); break;
        case Decorator::DECORATOR_CHECKPOINT: touchCheckpoint(decorator.get()); break;
        default: break;  // a bird or plane of the current pattern is only disarmed
        }
    }
    --m_walkingDecorators;
    compactDecorators();
}

// The defaults describe plain gold; a heart changes key, event, sound and size, while big gold
// changes worth and size alone and counts as 5.
void TerrainPatternLayer::pickUp(Decorator* decorator) {
    const char* key = KEY_USER_GOLD_NUM;
    const char* event = EVENT_GOLD_CHANGE;
    const char* sound = "pickupgold.wav";
    int worth = 1;
    float scale = 0.5f;
    if (decorator->getType() == Decorator::DECORATOR_HEART) {
        key = KEY_USER_HEART_NUM;
        event = EVENT_HEART_CHANGE;
        sound = "pickupheart.wav";
        scale = 0.6f;
    } else if (decorator->getType() == Decorator::DECORATOR_BIG_GOLD) {
        worth = 5;
        scale = 0.8f;
    }
    GameSound::play(sound);
    // Floats up by 8 in half a second and is then erased. The counter below does not wait for
    // this.
    decorator->runAction(hop::Sequence::create(
        {hop::Spawn::create(
             {hop::EaseBackInOut::create(
                  hop::MoveTo::create(0.5f, decorator->getPosition3D() + hop::Vec3(0.0f, 8.0f, 0.0f))),
              hop::EaseBackInOut::create(hop::ScaleTo::create(0.5f, scale))}),
         hop::CallFunction::create([this, decorator] { eraseDecorator(decorator); })}));
    // Stored before the event goes out, so a listener that reads the store finds the new total.
    StoredCounter::add(key, worth);
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event);
}

void TerrainPatternLayer::touchCheckpoint(Decorator* decorator) {
    RunController* controller = RunController::getInstance();
    Runner* runner = controller->getMainPlayer();
    hop::Camera* camera = controller->getMainCamera();
    if (!camera || !runner || runner->getState() == Runner::Death) return;
    if (runner->isSpeedUp()) {
        // Undoes the disarming done by checkCollisionDecorator just before this call, so the
        // checkpoint still works once the runner has slowed down.
        decorator->setNeedToCollision(true);  // a sped-up runner passes through; it stays armed
        return;
    }
    GameSound::play("fadeout.wav");
    controller->enterCheckpoint();
    // The move is laid out for 300 s but the switch comes after 0.5 s. By then the sine ease has
    // covered about 0.26 percent of the way, so the camera just begins to drift towards the
    // runner.
    camera->runAction(hop::Spawn::create(
        {hop::EaseSineOut::create(hop::MoveTo::create(300.0f, runner->getPosition3D())),
         hop::Sequence::create({hop::Delay::create(0.5f),
                                hop::CallFunction::create([] { RunController::getInstance()->switchToVellox(); })})}));
    // Starts together with the camera's actions, so the runner fades while the switch is pending.
    runner->fadeOut();
}
