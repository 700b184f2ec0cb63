// Easing curves and the actions that apply them to another action's progress.
#pragma once

#include "engine/core/Action.h"

namespace hop {

/// Standard easing curves: each maps progress t in [0, 1] with f(0) = 0 and f(1) = 1.
namespace easing {
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
/// Overshoot of the back curves.
constexpr float BACK_OVERSHOOT = 1.70158f;
float backIn(float t);
float backOut(float t);
float backInOut(float t);
}  // namespace easing

/// Runs an interval action with its progress passed through a curve.
class EaseAction : public IntervalAction {
public:
    using Curve = float (*)(float);
    /// Returns null (with an assertion) for a null action or curve.
    static EaseAction* create(IntervalAction* action, Curve curve);
    ~EaseAction() override;
    EaseAction* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    IntervalAction* getInnerAction() const { return m_inner; }

protected:
    EaseAction(IntervalAction* action, Curve curve);

private:
    IntervalAction* m_inner;  // held
    Curve m_curve;
};

/// Named easings, each an EaseAction with its curve.
#define HOP_DECLARE_EASE(Name)                                   \
    class Name : public EaseAction {                             \
    public:                                                      \
        static Name* create(IntervalAction* action);             \
                                                                 \
    private:                                                     \
        using EaseAction::EaseAction;                            \
    };

HOP_DECLARE_EASE(EaseSineIn)
HOP_DECLARE_EASE(EaseSineOut)
HOP_DECLARE_EASE(EaseSineInOut)
HOP_DECLARE_EASE(EaseExponentialIn)
HOP_DECLARE_EASE(EaseExponentialOut)
HOP_DECLARE_EASE(EaseExponentialInOut)
HOP_DECLARE_EASE(EaseBackIn)
HOP_DECLARE_EASE(EaseBackOut)
HOP_DECLARE_EASE(EaseBackInOut)

#undef HOP_DECLARE_EASE

}  // namespace hop
