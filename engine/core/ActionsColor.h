// Timed actions on a node's opacity and colour: fades and tints.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/Types.h"

namespace hop {

/// Changes the opacity to a value.
class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t opacity);
    uint8_t m_to;
    uint8_t m_from = 255;
};

/// Fades to fully opaque (255).
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

/// Fades to fully transparent (0).
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

/// Changes the colour to a value.
class TintTo : public IntervalAction {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo(float duration, const Color3B& color);
    Color3B m_to;
    Color3B m_from;
};

/// Changes each colour channel by an amount; every channel stays within [0, 255].
class TintBy : public IntervalAction {
public:
    static TintBy* create(float duration, int deltaR, int deltaG, int deltaB);
    TintBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintBy(float duration, int dr, int dg, int db);
    int m_delta[3];
    int m_from[3] = {255, 255, 255};
};

}  // namespace hop
