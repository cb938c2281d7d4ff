// The weave editor's operations on the current weaving: the fibre type, the
// four fibre settings (scales and thicknesses), the draft update after its
// texts or tie-up changed, "Edit Weave", the colour exchange with the colour
// sets and "Save Weave". Each ends by bringing the weave controls in step
// through the hosts the program registers.
#pragma once

#include "content/types/weave_item.h"
#include "platform/core/registered.h"

#include <array>
#include <cstdint>
#include <string>

struct slider_object;

namespace Zantiq::Orvella::Content {

class weaving;

// Update categories of the weave controls this editor pushes beside the ones
// the weave item names.
enum : int16_t {
    kWeavePreviewCategory = 344, // "Weave Preview"
    kWeaveRowsCategory = 345,    // "Weave Rows"
    kWeaveColumnsCategory = 338, // "Weave Columns"
};

// Script parameters of the fibre settings and the colour exchange.
enum : int16_t {
    kParamWeaveHScale = 67,
    kParamWeaveVScale = 68,
    kParamWeaveHThickness = 69,
    kParamWeaveVThickness = 70,
    kParamWeaveFiberType = 71,
    kParamWeavePutColorSet = 72,
    kParamWeaveGetColorSet = 73,
};

// The controls and questions of the editor (the program registers them).
// Default: no controls, nobody to ask.
class IWeaveEditorHost {
public:
    virtual ~IWeaveEditorHost() = default;
    // The update dispatchers, with their pass-through flag.
    virtual void updateShort(int16_t /*category*/, int16_t /*value*/, bool /*flag*/) {}
    virtual void updateFixed(int16_t /*category*/, int32_t /*value*/, bool /*flag*/) {}
    virtual void updateBool(int16_t /*category*/, bool /*value*/, bool /*flag*/) {}
    virtual void updateVoid(int16_t /*category*/, bool /*flag*/) {}
    // The panel's fibre type (0 flat, 1 shaded) and its mark of the selected
    // weave.
    virtual void setPanelFiberType(int /*type*/) {}
    virtual void markSelectedWeave() {}
    // "Save Weave": the name to save under (empty: cancelled), and whether
    // to replace the weave of that name (1 yes).
    virtual std::wstring askWeaveName(const std::wstring& /*offered*/) { return {}; }
    virtual int askReplaceWeave(const std::wstring& /*name*/) { return 0; }
};
inline IWeaveEditorHost& WeaveEditorHost() {
    return Registered<IWeaveEditorHost>::get();
}

// The colour sets a weave's colours go to (the colour area registers them).
// Default: no set can be made.
class IWeaveColorSets {
public:
    virtual ~IWeaveColorSets() = default;
    // A new empty set that the next colours go into; false when none could be
    // made.
    virtual bool newColorSet() { return false; }
    virtual void addColor(uint32_t /*colour*/, const std::wstring& /*name*/) {}
};
inline IWeaveColorSets& WeaveColorSets() {
    return Registered<IWeaveColorSets>::get();
}

// Where the editor's changes are recorded (the script recorder registers
// it). Default: nothing is recorded.
class IWeaveEditRecorder {
public:
    virtual ~IWeaveEditRecorder() = default;
    virtual void recordLong(int16_t /*parameter*/, int32_t /*value*/) {}
    virtual void recordShort(int16_t /*parameter*/, int16_t /*value*/) {}
    // The whole draft of the weaving.
    virtual void recordDraft(const weaving& /*w*/) {}
};
inline IWeaveEditRecorder& WeaveEditRecorder() {
    return Registered<IWeaveEditRecorder>::get();
}

// ---- fibre settings arithmetic

// A 16.16 scale rounded to whole pixels (halves up), within 16 bits.
int16_t fiber_cell_size(int32_t scale);
// The thread of a cell: trunc(thickness x scale) rounded to whole pixels,
// at least 1, within 16 bits (thickness and scale 16.16).
int16_t fiber_thread_size(int32_t scale, int32_t thickness);

// ---- the operations behind the weave controls

// The fibre type: shaded or flat. The first also sets the panel's fibre type
// and serves "Toggle Weaving Fiber Type"; the second serves the panel's own
// change. Choosing the type already set changes and records nothing.
void fiber_type_changeproc(bool shaded);
void fiber_type_change_work(bool shaded);

// Store a 16.16 setting and push it to its control.
void set_fiber_h_scale(int32_t value);
void set_fiber_v_scale(int32_t value);
void set_fiber_h_thickness(int32_t value);
void set_fiber_v_thickness(int32_t value);

// Apply the stored setting to the current weaving and record it.
void fiber_h_respond_proc();
void fiber_v_respond_proc();
void fiber_h_thick_respond_proc();
void fiber_v_thick_respond_proc();

// The classic sliders: the setting they edit in place, and the change that
// applies it without recording.
int32_t* fiber_h_stuffer(slider_object* slider);
int32_t* fiber_v_stuffer(slider_object* slider);
int32_t* fiber_h_thick_stuffer(slider_object* slider);
int32_t* fiber_v_thick_stuffer(slider_object* slider);
void fiber_h_changeproc();
void fiber_v_changeproc();
void fiber_h_thick_changeproc();
void fiber_v_thick_changeproc();

// Pushes the preview, the rows and columns, the panel's size and the fill
// preview (the panel's preview re-rendered when `panelPreview`).
void refresh_weave_controls(bool flag, bool panelPreview);

// Re-expands the current weaving's texts, rebuilds its drawdown for the new
// sequence lengths and refreshes the controls.
void weaving_draft_update();

// A draft as the editor and the scripts exchange it: the four texts (each at
// most 1,023 bytes are kept) and the whole 32 x 32 tie-up.
struct WeaveDraft {
    std::string threading, treadling, warpColors, weftColors;
    std::array<uint8_t, 1024> tieup{};
};
WeaveDraft current_draft(const weaving& w);
// Whether each text of the draft expands (to at least one element) in its
// alphabet, the colour texts in the weaving's letters; when one does not,
// `which` names it ("threading", "treadling", "warp colour", "weft colour")
// and `error` receives the pattern language's error number (0: none given).
bool draft_expands(const WeaveDraft& draft, const weaving& w, std::string* which = nullptr,
                   int16_t* error = nullptr);
// Replaces the current weaving's texts and tie-up and updates the draft;
// false when there is no current weaving.
bool apply_weaving_draft(const WeaveDraft& draft);

// "Edit Weave": rebuilds the drawdown, refreshes and records the draft.
void edit_weaving();
// "Get Weave Color Set": a new colour set of the weave's colours, each named
// by its letter; false when no set could be made.
bool get_weaving_color_set();
// The letters of the weaving's colour texts in order of first appearance
// (lower case taken as upper case).
std::string weaving_color_set_letters(weaving& w);
// "Put Color Set In Weave": the colours of the current colour set replace
// the palette entries their names' first letters name.
void put_weaving_color_set();
// "Save Weave": asks for a name and stores the current weaving into the
// current weave library as a new weave (replacing one of that name when the
// user agrees); false when nothing was saved.
bool save_weaving_btn();

// The captions of the weave's size: "<n> rows" / "<n> columns" in pixels.
std::wstring weave_rows_text();
std::wstring weave_cols_text();

} // namespace Zantiq::Orvella::Content
