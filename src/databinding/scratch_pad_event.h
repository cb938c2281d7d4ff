// What a scratch pad tells its responder about a stroke drawn on it: the
// phase (the pen touching down, moving, lifting), where the pen is in the
// pad's own pixels, its pressure and the time in ticks. A responder that
// counts the sample answers with the dab the pad draws there.
#pragma once

#include "platform/binding/data_binding_events.h"

#include <cstdint>
#include <optional>

namespace Zantiq::Orvella::DataBinding {

class ScratchPadEventArgs : public IEventArguments {
public:
    enum class Phase { Down, Drag, Up };
    // The dab to draw: centre, diameter in pad pixels and a 0x00RRGGBB colour.
    struct Dab {
        double h = 0, v = 0, size = 0;
        uint32_t color = 0;
    };

    ScratchPadEventArgs(Phase phase, double h, double v, double pressure, int32_t ticks)
        : mPhase(phase), mH(h), mV(v), mPressure(pressure), mTicks(ticks) {}

    Phase phase() const { return mPhase; }
    double h() const { return mH; }
    double v() const { return mV; }
    // 0 to 1; a mouse presses with 1.
    double pressure() const { return mPressure; }
    // Sixtieths of a second.
    int32_t ticks() const { return mTicks; }

    // The responder's answer; the arguments travel as constant.
    void answer(const Dab& dab) const { mDab = dab; }
    const std::optional<Dab>& dab() const { return mDab; }

private:
    Phase mPhase;
    double mH, mV, mPressure;
    int32_t mTicks;
    mutable std::optional<Dab> mDab;
};

} // namespace Zantiq::Orvella::DataBinding
