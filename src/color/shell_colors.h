// The current colours and the colour state as the shell calls on them: the
// colour area registers its owner of both (RegisterColorArea), and without
// it the headless defaults answer as a program without colour controls. The
// shell starts the engine on the owner's colour words, keeps the colours in
// its preference record, and asks about unsaved colour sets and the mixer
// pad when it quits.
#pragma once

#include "brush/engine/brush_forward.h"
#include "platform/core/registered.h"
#include "platform/services/framework_forward.h"

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Color {

// The brush engine is handed the addresses of the current colours' words
// when it starts, the colour picker is set up early in start-up, the saved
// colours of the preference record are applied with the workspace, and the
// colours go back into the record at quit. Without an owner the engine keeps
// its own words and the services object's colour questions get the answers
// of a program without colour controls.
class ICurrentColours {
public:
    virtual ~ICurrentColours() = default;
    // Points the context's colour words and colour-variability callback at
    // the owner's, before the engine takes the context.
    virtual void bindEngineColours(Brush::EngineContext&) {}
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

// The colour set and the mixer. Default: no pending colour-set changes and
// nothing to save for the mixer.
class IColorState {
public:
    virtual ~IColorState() = default;
    // False when the user cancels the question about colour-set changes.
    virtual bool test_color_set_changes() { return true; }
    // Saves the mixer pad; false when that failed and the quit must stop.
    virtual bool ColorMixPersistData() { return true; }
    // The application's finalisation: the colours let go of what they hold.
    virtual void finalizeColors() {}
    // Flips the colour mixer's brush loading (off when the program starts)
    // and tells its controls; the workspace's start-up does it once.
    virtual void toggleMixerBrushLoading() {}
};

// The framework's dialogs the colour sets open by layout name (the new
// colour set's name and colour limit). The shell registers the loaded
// framework's; the headless default has none, so no dialog opens.
class IColorDialogs {
public:
    virtual ~IColorDialogs() = default;
    // The dialog of that layout, given back with release(), or null.
    virtual Framework::IDialog* openDialog(const std::wstring& /*layout*/) { return nullptr; }
};
using ColorDialogs = Registered<IColorDialogs>;

} // namespace Zantiq::Orvella::Color
