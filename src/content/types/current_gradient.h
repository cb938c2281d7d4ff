// The current gradient: the gradient library's edit item, which a selected
// gradient is copied into and every gradient option is written into, kept in
// step with the ramp engine's settings, the gradient controls, the gradient
// selector and the paint bucket's fill source; and the missing icons of
// library gradients.
#pragma once

#include "content/types/gradient_item.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {

// Update categories of the gradient controls.
inline constexpr short kGradNameCategory = 206, kGradOrderCategory = 207, kGradTypeCategory = 210,
                       kGradPreviewCategory = 208, kLinearGradCategory = 141, kGradFillWithCategory = 182,
                       kGradFillPreviewCategory = 139, kGradAngleCategory = 203, kCurrentGradCategory = 140,
                       kFillSelectorCategory = 370;
// The menu update category of the gradient menu items.
inline constexpr short kGradientMenuCategory = 95;
// The paint bucket's fill source value of the gradient.
inline constexpr short kFillSourceGradient = 1;

// What the current gradient needs of the program above content: the update
// dispatchers, the paint bucket's fill source, the gradients panel's
// preview, the edit-gradient dialog's control points and the brushes.
// Default: no controls, no panel, a fill source kept here.
class IGradientControls {
public:
    virtual ~IGradientControls() = default;
    virtual void update_void(short /*category*/, bool /*flag*/) {}
    virtual void update_short(short /*category*/, short /*value*/, bool /*flag*/) {}
    virtual void update_fixed(short /*category*/, int32_t /*value*/, bool /*flag*/) {}
    virtual void update_text(short /*category*/, const std::string& /*text*/, bool /*flag*/) {}
    virtual void update_menu_category(short /*category*/, bool /*enable*/) {}
    // The process's in_moveable_modal flag.
    virtual bool in_moveable_modal() { return false; }
    // The paint bucket's and fill command's fill source.
    virtual void set_fill_with(short value) { mFillWith = value; }
    virtual short fill_with() { return mFillWith; }
    // The gradients panel's preview strip.
    virtual void needUpdatePreview() {}
    virtual void setGradientAngle(int32_t /*angle*/) {}
    virtual void setGradientSpirality(int32_t /*spirality*/) {}
    // Loads a control-point gradient's points into the edit-gradient dialog.
    virtual void loadNewRampDefinition(Gradient& /*g*/) {}
    // Sets the engine brushes up again.
    virtual void set_up_new_brushes() {}
    // The angle field's format ("{1}" stands for the degrees).
    virtual std::string degree_format() { return "{1}\xC2\xB0"; }

private:
    short mFillWith = 0;
};

// Where gradient choices and options are recorded (the script recorder).
// Default: nothing is recorded.
class IGradientRecorder {
public:
    virtual ~IGradientRecorder() = default;
    // rec_gradation_change: the library's key and the gradient's key.
    virtual void recordGradientChange(const std::wstring& /*library*/, const std::wstring& /*gradient*/) {}
    // The gradation_options token: type and order of the edit item.
    virtual void recordGradientOptions(int16_t /*type*/, int16_t /*order*/) {}
};

inline IGradientControls& GradientControls() {
    return Registered<IGradientControls>::get();
}
inline IGradientRecorder& GradientRecorder() {
    return Registered<IGradientRecorder>::get();
}

// The gradient library's edit item: the current gradient.
Gradient& GetEditItem();

// The refresh after every change of the current gradient.
void update_ramp_statics(Gradient& g);
// Installs the edit item after an item copied itself into it.
void set_ramp_internal(Gradient* g);
// The start-up's current gradient: the item copied into the edit item and its
// settings made the ramp's, without switching the fill source or recording.
void install_startup_gradient(Gradient& item);
// Selects item `index` of the current gradient library unless it is the
// current gradient already.
void set_ramp_by_index(short index);
void set_grad_angle(int32_t angle, bool flag);
void set_grad_spirality(int32_t spirality, bool flag);
void external_set_ramp_type(short type);
void external_set_ramp_grad_order(short order);
short get_global_ramp_type();
short get_global_ramp_grad_order();
// After the current colours changed: a two-colour gradient takes them.
void update_global_ramp();
// The angle in degrees (16.16) and its text, as the angle field shows them.
int32_t grad_angle_degrees(int32_t angle);
std::string grad_angle_text(int32_t angle);
void grad_angle_update_proc(bool flag);
// The knob of the angle ring: its rectangle moved onto the ellipse inside
// the ring rectangle at `ramp_angle`, keeping its size.
Rect grad_ring_knob(const Rect& ring, const Rect& knob);
void update_grad_selector();
void init_grads();
// Gives every item of the current gradient library that has no icon one.
void build_ramp_icons();
// The icon of a gradient: its 64 x 64 square with its own type, angle and
// spirality, reduced to 30 x 30; false without a table.
bool render_gradient_icon(const Gradient& item, std::vector<uint32_t>& pixels64);

// The gradient selector: the selected visible index of the current library.
class CCompIntfGradSelector {
public:
    virtual ~CCompIntfGradSelector() = default;
    static CCompIntfGradSelector& getInstance(bool create = true);
    bool SelectByKey(const std::wstring& key);
    bool SelectByIndex(int index);
    void OnSelectionChanged();
    static void finalize();
    int32_t index = 0;
};

// The gradient being edited and the selector, kept by the content library.
struct CurrentGradientState {
    Gradient edit;
    std::unique_ptr<CCompIntfGradSelector> selector;
};

} // namespace Zantiq::Orvella::Content
