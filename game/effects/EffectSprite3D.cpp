// The game's 3D model node: a model with ordered draw effects before and after it, and an
// optional default effect that takes the place of the model's own drawing.
#include "effects/EffectSprite3D.h"

#include "effects/EffectSpriteBatch.h"
#include "effects/OutlineEffect3D.h"

#include "engine/core/Log.h"
#include "engine/render/RenderQueue.h"

#include <algorithm>

// Builds a model node that submits drawing work in ordered steps instead of drawing at once.
// Adding, erasing or setting an effect changes the counted references and then reruns
// updateBatchable(), whose cached answer draw() reads every frame. In draw() the sprite is first
// offered to its batch, if it has one; when the batch declines, the sprite queues its own
// commands, and drawEffect() later passes each one back to its effect.
EffectSprite3D* EffectSprite3D::create(const std::string& modelPath) {
    HOP_ASSERT(modelPath.length() >= 4, "improper name specified when creating Sprite3D");
    return hop::createAutoreleased(new EffectSprite3D(), [&](EffectSprite3D* sprite) {
        return sprite->init() && sprite->initWithFile(modelPath);
    });
}

EffectSprite3D* EffectSprite3D::create(const std::string& modelPath, const std::string& texturePath) {
    EffectSprite3D* sprite = hop::createAutoreleased(new EffectSprite3D(), [&](EffectSprite3D* s) {
        return s->init() && s->initWithFile(modelPath);
    });
    if (sprite && !texturePath.empty()) sprite->setTexture(texturePath);
    return sprite;
}

// References are counted per entry, so an effect added twice is released twice here. The batch is
// let go by its own RefPtr.
EffectSprite3D::~EffectSprite3D() {
    for (EffectEntry& entry : m_effects) entry.effect->release();
    m_effects.clear();
    if (m_defaultEffect) m_defaultEffect->release();
}

// Null returns early, so a default effect can be replaced but not removed, and a sprite given one
// stays unbatchable.
void EffectSprite3D::setEffect(BaseEffect3D* effect) {
    HOP_ASSERT(effect != nullptr, "EffectSprite3D::setEffect needs an effect");
    if (!effect || effect == m_defaultEffect) return;
    effect->retain();
    if (m_defaultEffect) m_defaultEffect->release();
    m_defaultEffect = effect;
    setProgramState(effect->getGLProgramState());
    updateBatchable();
}

void EffectSprite3D::addEffect(BaseEffect3D* effect, int order) {
    if (!effect) return;
    effect->retain();
    m_effects.push_back(EffectEntry{order, effect, hop::CustomCommand()});
    // Insertion is rare; drawing only walks the sorted list. Equal orders keep no defined order.
    std::sort(m_effects.begin(), m_effects.end(),
              [](const EffectEntry& a, const EffectEntry& b) { return a.order < b.order; });
    updateBatchable();
}

void EffectSprite3D::addOutline(const hop::Vec3& color, float width, int order) {
    if (OutlineEffect3D* outline = OutlineEffect3D::create()) {
        outline->setOutlineColor(color);
        outline->setOutlineWidth(width);
        addEffect(outline, order);
    }
}

void EffectSprite3D::eraseEffect(BaseEffect3D* effect) {
    auto it = std::find_if(m_effects.begin(), m_effects.end(),
                           [effect](const EffectEntry& entry) { return entry.effect == effect; });
    if (it == m_effects.end()) {
        hop::logWarning("%s : %s", "eraseEffect", "Cannot find the effect in EffectSprite3D");
        return;
    }
    // The cached outline may point to the effect released here, so updateBatchable() must run
    // before anything reads it again.
    it->effect->release();
    m_effects.erase(it);
    updateBatchable();
}

// A sprite with no effects is batchable with a null outline, and one outline at order 1 is
// batchable too. An outline at order 0 or -1, a second entry of whatever kind, or a default effect
// makes it false.
void EffectSprite3D::updateBatchable() {
    m_batchOutline = nullptr;
    m_batchable = !m_defaultEffect && m_effects.size() <= 1;
    if (!m_batchable || m_effects.empty()) return;
    const auto* outline = dynamic_cast<const OutlineEffect3D*>(m_effects.front().effect);
    m_batchable = outline && m_effects.front().order > 0;
    if (m_batchable) m_batchOutline = outline;
}

void EffectSprite3D::setBatch(EffectSpriteBatch* batch, bool batchedWhenTranslucent) {
    m_batch = hop::RefPtr<EffectSpriteBatch>(batch);
    m_batchedWhenTranslucent = batchedWhenTranslucent;
    // Preparing now spares the first draw from building the batch's groups. It uses the effects
    // held at this moment, so an outline added afterwards gets its group during drawing.
    if (batch) batch->prepare(*this);
}

BaseEffect3D* EffectSprite3D::getEffect(int index) const {
    HOP_ASSERT(index >= 0, "EffectSprite3D::getEffect needs an index of 0 or more");
    if (index < 0 || index >= getEffectCount()) return nullptr;
    return m_effects[static_cast<size_t>(index)].effect;
}

void EffectSprite3D::submit(hop::RenderQueue& queue, EffectEntry& entry, const hop::Mat4& transform) {
    // The command does not hold the effect: this sprite's reference keeps it alive for the frame.
    entry.command.setDrawFunction(&EffectSprite3D::drawEffect, this, entry.effect, transform);
    queue.addCommand(entry.command);
}

// The void pointers carry no type, so submit() and draw() must pass exactly an EffectSprite3D and
// a BaseEffect3D pointer for these casts to be valid.
void EffectSprite3D::drawEffect(void* sprite, void* effect, const hop::Mat4& transform) {
    static_cast<BaseEffect3D*>(effect)->drawWithSprite3D(static_cast<EffectSprite3D*>(sprite), transform);
}

void EffectSprite3D::draw(hop::RenderQueue& queue, const hop::Mat4& transform, uint32_t flags) {
    if (m_batch) {
        const bool batched = m_batchedWhenTranslucent || getDisplayedOpacity() == 255;
        // True also covers a sprite the batch skipped because its opacity is 0 or it lies outside
        // the frustum; nothing more is submitted then.
        if (batched && m_batchable && m_batch->add(*this, transform, queue)) return;
        // Blending, it must come after what the tree drew before it; opaque, depth sorts it out.
        if (getDisplayedOpacity() < 255) m_batch->flush(queue);
    }
    for (EffectEntry& entry : m_effects) {
        // Stopping at the first order of 0 or more relies on the ascending sort.
        if (entry.order >= 0) break;
        submit(queue, entry, transform);
    }
    if (!m_defaultEffect) {
        hop::Model::draw(queue, transform, flags);
    } else {
        BaseEffect3D* effect = m_defaultEffect;
        m_defaultCommand.init(getGlobalZOrder());
        m_defaultCommand.setDrawFunction(&EffectSprite3D::drawEffect, this, effect, transform);
        queue.addCommand(m_defaultCommand);
        if (effect->isUseSpriteSelfDraw()) hop::Model::draw(queue, transform, flags);
    }
    for (EffectEntry& entry : m_effects) {
        if (entry.order > 0) submit(queue, entry, transform);
    }
}
