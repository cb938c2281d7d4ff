#include "commands/palette_objects.h"

#include "commands/item_names.h"
#include "commands/update_dispatch.h"

namespace {

using Zantiq::Orvella::Commands::IClassicControl;
using Zantiq::Orvella::Commands::kHiddenOffset;
using Zantiq::Orvella::DataBinding::IPaletteObject;

// Visits the classic controls of the category in slot order, reading each
// slot as it is reached (a visit may change the table).
template <class Visit> void forEachClassic(short category, Visit visit) {
    const auto& slots = Zantiq::Orvella::Commands::registered_objects(category);
    const std::size_t count = slots.size();
    for (std::size_t i = 0; i < count && i < slots.size(); ++i)
        if (auto* control = dynamic_cast<IClassicControl*>(slots[i]))
            if (!visit(*control)) return;
}

IClassicControl* firstOfType(short category, short type) {
    IClassicControl* found = nullptr;
    forEachClassic(category, [&](IClassicControl& control) {
        if (control.GetType() != type) return true;
        found = &control;
        return false;
    });
    return found;
}

} // namespace

IClassicControl* get_checkbox_object(short category) {
    return firstOfType(category, Zantiq::Orvella::Commands::kCheckBox);
}
IClassicControl* get_m24_object_using_hit_proc(short category, const unsigned char*) {
    return firstOfType(category, Zantiq::Orvella::Commands::kMasked24BitPicture);
}
IClassicControl* get_popup_object(short category) {
    return firstOfType(category, Zantiq::Orvella::Commands::kPopup);
}
IClassicControl* get_qdraw_rect_object(short category) {
    return firstOfType(category, Zantiq::Orvella::Commands::kQuickDrawRect);
}
IClassicControl* get_slider_object(short category) {
    return firstOfType(category, Zantiq::Orvella::Commands::kSlider);
}

void rebuild_updt_cat_popups(short category, void (*rebuild)(popup_record*)) {
    if (!rebuild) return;
    forEachClassic(category, [&](IClassicControl& control) {
        if (control.GetType() == Zantiq::Orvella::Commands::kPopup) rebuild(control.popupRecord());
        return true;
    });
}

void set_slider_tt_in_updt_cat(short category, const unsigned char* text) {
    const std::string tip = Zantiq::Orvella::Commands::ItemNames::FromLengthPrefixed(text);
    forEachClassic(category, [&](IClassicControl& control) {
        if (control.GetType() == Zantiq::Orvella::Commands::kSlider) control.setToolTip(tip);
        return true;
    });
}

void set_slider_title_in_updt_cat(short category, const unsigned char*) {
    forEachClassic(category, [](IClassicControl& control) {
        (void)control.GetType();
        return true;
    });
}

void show_hide_objects_in_updt_cat(bool show, short category, bool flag) {
    forEachClassic(category, [&](IClassicControl& control) {
        const short left = control.redrawLeft();
        if (show && left > kHiddenOffset) {
            control.translate(short(-kHiddenOffset), 0);
            control.Update(flag);
        } else if (!show && left < kHiddenOffset) {
            control.Update(false);
            control.translate(kHiddenOffset, 0);
            control.Update(flag);
        }
        return true;
    });
}

void enable_disable_palette_object(bool enable, IPaletteObject* object, bool flag) {
    if (object) object->Enable(enable, flag);
}
