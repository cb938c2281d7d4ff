/*
 * Finds and changes the classic controls registered under a category number, and keeps radio
 * groups in step with their buttons. The category functions walk the registered objects through
 * one visitor, which passes over whatever is not an IClassicControl. The radio functions mostly
 * start from a group's current button and search the lists reachable from it, so a group without a
 * current button is left alone. Changes to highlight, position or disabled state are followed by
 * Update with the caller's flag.
 */
#include "commands/palette_objects.h"

#include "commands/item_names.h"
#include "commands/update_dispatch.h"

#include <algorithm>
#include <initializer_list>

namespace {

using Zantiq::Orvella::Commands::IClassicControl;
using Zantiq::Orvella::Commands::kHiddenOffset;
using Zantiq::Orvella::DataBinding::IPaletteObject;

// Visits the classic controls of the category in slot order, reading each
// slot as it is reached (a visit may change the table).
template <class Visit> void forEachClassic(short category, Visit visit) {
    // The count is taken before the first visit, so slots added by a visit are not reached; the
    // size is tested again each round in case a visit shortens the table. Empty slots fail the
    // cast and are skipped. A visit returns false to end the walk.
    const auto& slots = Zantiq::Orvella::Commands::registered_objects(category);
    const std::size_t count = slots.size();
    for (std::size_t i = 0; i < count && i < slots.size(); ++i)
        if (auto* control = dynamic_cast<IClassicControl*>(slots[i]))
            if (!visit(*control)) return;
}

// Gives the earliest slot's control of that type, or null when the category has none, so callers
// of the getters below must test the result.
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
    // Converted once before the walk, since every slider gets the same text.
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

// Hiding moves a control right by kHiddenOffset instead of removing it, and its left edge tells
// which state it is in. With an offset above 40, a control at 40 goes to kHiddenOffset + 40;
// hiding it again does nothing, and showing it subtracts the offset to return it to 40.
void show_hide_objects_in_updt_cat(bool show, short category, bool flag) {
    forEachClassic(category, [&](IClassicControl& control) {
        const short left = control.redrawLeft();
        if (show && left > kHiddenOffset) {
            control.translate(short(-kHiddenOffset), 0);
            control.Update(flag);
        } else if (!show && left < kHiddenOffset) {
            // Must come before the move, because it updates the control while it is still at its
            // visible position.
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

namespace {

using Zantiq::Orvella::Commands::RadioGroup;
namespace KC = Zantiq::Orvella::Commands;

// The type and the button value must both match; with duplicates the earliest in the list wins.
// Null entries are allowed.
IClassicControl* firstIn(const std::vector<IClassicControl*>& list, short value,
                         std::initializer_list<short> types) {
    for (IClassicControl* control : list) {
        if (!control) continue;
        const short type = control->GetType();
        if (std::find(types.begin(), types.end(), type) != types.end() && control->buttonValue() == value)
            return control;
    }
    return nullptr;
}

// The first container of the control's list that holds the control.
IClassicControl* containerOf(const IClassicControl& control) {
    for (IClassicControl* candidate : control.siblings()) {
        if (!candidate || candidate->GetType() != KC::kContainer) continue;
        const auto held = candidate->containedControls();
        if (std::find(held.begin(), held.end(), &control) != held.end()) return candidate;
    }
    return nullptr;
}

void highlight(IClassicControl& button, bool on, bool flag) {
    button.setHighlighted(on);
    button.Update(flag);
}

} // namespace

// Moves the group's selection to the button for the value. Nothing happens if the group already
// holds that value. When no button matches, current and value keep their old contents, so the next
// call still starts from the same button.
void update_rb_group(RadioGroup* group, short value, bool flag) {
    if (!group || group->value == value || !group->current) return;
    IClassicControl& old = *group->current;
    const bool itself = (group->flags & RadioGroup::kCompareValueItself) != 0;
    // Buttons normally carry base + value: with base 100, value 2 looks for button value 102. With
    // kCompareValueItself it looks for 2.
    const short wanted = short(itself ? value : group->base + value);
    if (group->flags & RadioGroup::kPictureButtons) {
        if (!old.hasPalette()) return;
        highlight(old, false, flag);
        // Picture buttons are matched by base + value even when kCompareValueItself is set.
        if (IClassicControl* button = firstIn(old.siblings(), short(group->base + value), {KC::kPictureButton})) {
            highlight(*button, true, flag);
            group->current = button;
            group->value = value;
        }
        return;
    }
    highlight(old, false, flag);
    IClassicControl* button = nullptr;
    // The palette and the flag decide where to look: inside the old button's container, or among
    // its siblings. The second radio type is accepted only in the last case.
    if (itself && old.paletteSearchesContainers()) {
        if (IClassicControl* container = containerOf(old))
            button = firstIn(container->containedControls(), value, {KC::kRadioButton});
    } else if (itself) {
        button = firstIn(old.siblings(), value, {KC::kRadioButton});
    } else if (old.paletteSearchesContainers()) {
        button = firstIn(old.siblings(), wanted, {KC::kRadioButton});
    } else {
        button = firstIn(old.siblings(), wanted, {KC::kRadioButton, KC::kOtherRadioButton});
    }
    if (!button) return;
    highlight(*button, true, flag);
    group->current = button;
    // A button can belong to a second group, which must follow the selection. That group stores
    // the button's own value, so in the example above it gets 102 while this group gets 2.
    if (RadioGroup* linked = button->linkedGroup(); linked && linked->current != button) {
        linked->current = button;
        linked->value = button->buttonValue();
    }
    group->value = value;
}

void enable_disable_rb_group(bool enable, RadioGroup* group, bool flag) {
    if (!group || !group->current) return;
    const short type = (group->flags & RadioGroup::kPictureButtons) ? KC::kPictureButton : KC::kRadioButton;
    for (IClassicControl* control : group->current->siblings()) {
        // The sibling list can hold buttons of other groups, so membership is checked as well as
        // type.
        if (!control || control->GetType() != type || control->group() != group) continue;
        // Buttons already in the requested state are skipped, which spares them an Update.
        if (control->disabled() == !enable) continue;
        control->setDisabled(!enable);
        control->Update(flag);
    }
}

// Each grouped radio button in the category leads to a search near it for the button with this
// value, so the button changed is often not the one visited, and one button can be set and updated
// several times. The value is compared directly, without a group's base.
void enable_disable_rb_index(bool enable, short category, short value, bool flag) {
    forEachClassic(category, [&](IClassicControl& control) {
        if (control.GetType() != KC::kRadioButton || !control.group()) return true;
        IClassicControl* button = nullptr;
        if (control.paletteSearchesContainers()) {
            if (IClassicControl* container = containerOf(control))
                button = firstIn(container->containedControls(), value, {KC::kRadioButton});
        } else {
            button = firstIn(control.siblings(), value, {KC::kRadioButton});
        }
        if (button) {
            button->setDisabled(!enable);
            button->Update(flag);
        }
        return true;
    });
}
