// A brush panel's side of the brush panels interface, linked in front of the
// panels registered before it: each call does this panel's part (what a
// panel overrides), then goes on to the next. Panels are linked at start-up
// and unlinked in reverse order at shutdown.
#pragma once

#include "brushparams/brush_interface_reset.h"

#include <cstdint>

namespace Zantiq::Orvella::BrushPanels {

class ChainedBrushPanels : public IBrushPanels {
public:
    void update_panels() override {
        if (mNext) mNext->update_panels();
    }
    void update_wind_direction() override {
        if (mNext) mNext->update_wind_direction();
    }
    void update_medium_globals() override {
        if (mNext) mNext->update_medium_globals();
    }
    bool set_particle_setting(int16_t parameter, float value) override {
        return mNext != nullptr && mNext->set_particle_setting(parameter, value);
    }

    // Registers this panel in front of those registered; false when it
    // already is linked.
    bool link() {
        if (mLinked) return false;
        mNext = BrushPanelsSlot::isRegistered() ? &BrushPanelsSlot::get() : nullptr;
        BrushPanelsSlot::set(this);
        mLinked = true;
        return true;
    }
    // Takes this panel out again (when it is the first of the chain).
    void unlink() {
        if (!mLinked) return;
        if (&BrushPanelsSlot::get() == this) BrushPanelsSlot::set(mNext);
        mNext = nullptr;
        mLinked = false;
    }
    bool linked() const { return mLinked; }

private:
    IBrushPanels* mNext = nullptr;
    bool mLinked = false;
};

} // namespace Zantiq::Orvella::BrushPanels
