// The current colours as the shell meets them: the brush engine is handed
// the addresses of their words when it starts, the colour picker is set up
// early in start-up, the saved colours of the preference record are applied
// with the workspace, and the colours go back into the record at quit. The
// colour area registers the owner; the headless default has none, and the
// engine then keeps its own words and the services object's colour
// questions get the answers of a program without colour controls.
#pragma once

#include "platform/core/registered.h"

#include <cstdint>

struct EngineContext;

namespace Zantiq::Orvella::App {

class ICurrentColours {
public:
    virtual ~ICurrentColours() = default;
    // Points the context's colour words and colour-variability callback at
    // the owner's, before the engine takes the context.
    virtual void bindEngineColours(EngineContext&) {}
    // Once the engine has its context: the picker's and the brush state's
    // first colours.
    virtual void preinitColorPicker() {}
    // The main and background colours of the preference record, with the
    // workspace's stored colour sets.
    virtual void applySavedColours(uint32_t /*main*/, uint32_t /*background*/) {}
    // The main and background colours alone (a pen end's, a brush variant's
    // own): the colour sets stay as they are.
    virtual void setCurrentColours(uint32_t /*main*/, uint32_t /*background*/) {}
    // The colours the preference record keeps; false: nothing to keep.
    virtual bool coloursToSave(uint32_t& /*main*/, uint32_t& /*background*/) { return false; }
    // The services object's colour questions that the owner answers: the
    // system picker (none: cancelled), colour variability over a run of
    // colours (none: unchanged) and the sliders' HSV mode (off).
    virtual bool chooseColor(uint32_t& /*colour*/) { return false; }
    virtual void applyVariability(uint32_t* /*words*/, int /*count*/) {}
    virtual bool isHSVMode() { return false; }
};
using CurrentColours = Registered<ICurrentColours>;

// Offsets of the two colour words in the general preference record.
constexpr unsigned kPrefsMainColour = 678;
constexpr unsigned kPrefsBackgroundColour = 682;

} // namespace Zantiq::Orvella::App
