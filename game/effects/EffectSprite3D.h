// The game's 3D model node: a model with ordered draw effects before and after it, and an
// optional default effect that takes the place of the model's own drawing.
#pragma once

#include "effects/BaseEffect3D.h"
#include "effects/EffectSpriteBatch.h"

#include "engine/render/RenderCommands.h"
#include "engine/scene3d/Model.h"

#include <string>
#include <vector>

class OutlineEffect3D;

class EffectSprite3D : public hop::Model {
public:
    /// A model from a file ("bird.c3b"); null when it cannot be loaded. A name shorter than four
    /// characters is reported through the assertion and still tried.
    static EffectSprite3D* create(const std::string& modelPath);
    /// The same without the length check, then the texture from a file when one is named.
    static EffectSprite3D* create(const std::string& modelPath, const std::string& texturePath);
    ~EffectSprite3D() override;

    // ---- Effects --------------------------------------------------------------------------------
    /// Makes the effect the default effect (the sprite keeps a reference) and its program state
    /// the model's. The effect already set changes nothing.
    void setEffect(BaseEffect3D* effect);
    BaseEffect3D* getDefaultEffect() const { return m_defaultEffect; }
    /// Adds an effect at an order: below 0 it draws before the model, above 0 after it, at 0 never.
    /// Null is ignored; the same effect added twice is two entries.
    void addEffect(BaseEffect3D* effect, int order);
    /// Adds a new outline of this colour and width at an order (the usual one: (0.3, 0.3, 0.3),
    /// 0.03, 1); nothing when the outline's shaders cannot be found.
    void addOutline(const hop::Vec3& color, float width, int order);
    /// Removes the first entry of this effect; an effect not held is logged and changes nothing.
    void eraseEffect(BaseEffect3D* effect);
    /// Entries of every order.
    int getEffectCount() const { return static_cast<int>(m_effects.size()); }
    /// The effect of an entry in ascending order; null past the end.
    BaseEffect3D* getEffect(int index) const;

    // ---- Batched drawing ------------------------------------------------------------------------
    /// Hands the sprite's own drawing (its model and outline; its children draw as ever) to a
    /// batch that draws it with the other sprites of its model in a few calls (held; null draws
    /// it alone again). A sprite the batch cannot take, or one given `batchedWhenTranslucent`
    /// false while its opacity is below 255, draws itself in its place: the batch first submits
    /// what it holds, so it blends over the batched models drawn before it in the tree, as
    /// without a batch (translucent copies of the batch draw after all its opaque ones).
    void setBatch(EffectSpriteBatch* batch, bool batchedWhenTranslucent = true);
    EffectSpriteBatch* getBatch() const { return m_batch.get(); }
    /// Whether a batch can draw it: no default effect, and no effect but one outline after the model.
    bool isBatchable() const { return m_batchable; }
    /// That outline (null when it has none).
    const OutlineEffect3D* getBatchOutline() const { return m_batchOutline; }

    /// Submits, in this order: the effects below order 0 (ascending), the default effect or the
    /// model itself, the effects above order 0 (ascending); or, with a batch that takes it, hands
    /// the model and outline to the batch.
    void draw(hop::RenderQueue& queue, const hop::Mat4& transform, uint32_t flags) override;

protected:
    EffectSprite3D() = default;

private:
    struct EffectEntry {
        int order;
        BaseEffect3D* effect;  // one reference held per entry
        hop::CustomCommand command;
    };

    void submit(hop::RenderQueue& queue, EffectEntry& entry, const hop::Mat4& transform);
    /// The commands' draw function: the effect draws the sprite (no capture, so no allocation).
    static void drawEffect(void* sprite, void* effect, const hop::Mat4& transform);

    /// Works out isBatchable() and the outline after the effects change (not per frame).
    void updateBatchable();

    std::vector<EffectEntry> m_effects;  // sorted by ascending order
    BaseEffect3D* m_defaultEffect = nullptr;  // one reference held
    hop::CustomCommand m_defaultCommand;
    hop::RefPtr<EffectSpriteBatch> m_batch;
    bool m_batchable = true;
    bool m_batchedWhenTranslucent = true;
    const OutlineEffect3D* m_batchOutline = nullptr;  // an entry of m_effects, held by it
};
