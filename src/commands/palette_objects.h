// The controls of an update category themselves, beside the values pushed to
// them: the first control of a kind (a slider, a pop-up, a check box...),
// every pop-up's items rebuilt, every slider's tool tip set, all of them
// moved out of view or back; and the classic radio-button groups kept
// consistent (the button of a value selected, a group or one button enabled
// or disabled). Only classic palette controls take part: a registered object
// that is not one (a data-binding proxy) is passed over.
#pragma once

#include "databinding/palette_object_proxy.h"

#include <cstdint>
#include <string>
#include <vector>

struct popup_record;

namespace Zantiq::Orvella::Commands {

// Type codes of the classic controls, as GetType answers them.
enum ClassicControlType : short {
    kNotClassic = 0,
    kMasked24BitPicture = 1,
    kRadioButton = 2,
    kSlider = 8,
    kPopup = 9,
    kQuickDrawRect = 20,
    kCheckBox = 23,
    kPictureButton = 24,
    kContainer = 28,
    kOtherRadioButton = 30,
};

class IClassicControl;

// A classic radio-button group: its value, the base added to a wanted value
// before buttons are compared (unless kCompareValueItself), the button now
// current and a name (for the double-click lookup).
struct RadioGroup {
    static constexpr uint16_t kPictureButtons = 0x8000;     // buttons of type kPictureButton
    static constexpr uint16_t kCompareValueItself = 0x2000; // buttons hold the value itself
    short value = 0;
    short base = 0;
    uint16_t flags = 0;
    IClassicControl* current = nullptr;
    std::string name;
};

// What a classic palette control adds for these operations; the palette
// layer's controls implement it.
class IClassicControl : public DataBinding::IPaletteObject {
public:
    // ---- buttons (radio and picture buttons) and containers
    // The value the button stands for.
    virtual short buttonValue() const { return 0; }
    virtual bool highlighted() const { return false; }
    virtual void setHighlighted(bool) {}
    virtual bool disabled() const { return false; }
    virtual void setDisabled(bool) {}
    // The button's group, and a second group that shows the same choice.
    virtual RadioGroup* group() const { return nullptr; }
    virtual RadioGroup* linkedGroup() const { return nullptr; }
    // Whether the control sits in a palette, and whether that palette looks
    // for radio buttons inside containers.
    virtual bool hasPalette() const { return false; }
    virtual bool paletteSearchesContainers() const { return false; }
    // The list the control sits in (its palette state's, else its
    // container's, else its palette's), in order; a container's own list.
    virtual std::vector<IClassicControl*> siblings() const { return {}; }
    virtual std::vector<IClassicControl*> containedControls() const { return {}; }

    // Moves every rectangle of the control.
    virtual void translate(short dx, short dy) = 0;
    // The left edge of the rectangle the control redraws.
    virtual short redrawLeft() const = 0;
    // A slider's tool tip (at most 255 characters are kept).
    virtual void setToolTip(const std::string&) {}
    // A pop-up's record, null for other controls.
    virtual popup_record* popupRecord() { return nullptr; }
};

// The horizontal distance a hidden control is moved out of view.
inline constexpr short kHiddenOffset = 10000;

} // namespace Zantiq::Orvella::Commands

// The first registered control of the type under the category, in slot
// order, or null. The name given with a picture does not narrow the choice.
Zantiq::Orvella::Commands::IClassicControl* get_checkbox_object(short category);
Zantiq::Orvella::Commands::IClassicControl* get_m24_object_using_hit_proc(short category,
                                                                         const unsigned char* name);
Zantiq::Orvella::Commands::IClassicControl* get_popup_object(short category);
Zantiq::Orvella::Commands::IClassicControl* get_qdraw_rect_object(short category);
Zantiq::Orvella::Commands::IClassicControl* get_slider_object(short category);

// Calls rebuild with the record of every pop-up of the category.
void rebuild_updt_cat_popups(short category, void (*rebuild)(popup_record*));
// Sets the tool tip (length-prefixed) of every slider of the category.
void set_slider_tt_in_updt_cat(short category, const unsigned char* text);
// Asks every control its type and changes nothing: slider titles do not
// follow.
void set_slider_title_in_updt_cat(short category, const unsigned char* text);
// Moves every classic control of the category out of view (hide: by
// kHiddenOffset to the right, redrawn before and after) or back (show); a
// control already there stays.
void show_hide_objects_in_updt_cat(bool show, short category, bool flag);
// The control's Enable; nothing for null.
void enable_disable_palette_object(bool enable, Zantiq::Orvella::DataBinding::IPaletteObject* object,
                                   bool flag);

// Radio-button groups. Selects the button of the value (nothing for a null
// group, the group's own value or a group without a current button); when
// no button has it, the old one stays current, unhighlighted.
void update_rb_group(Zantiq::Orvella::Commands::RadioGroup* group, short value, bool flag);
// Enables or disables every button of the group; buttons already so are not
// redrawn.
void enable_disable_rb_group(bool enable, Zantiq::Orvella::Commands::RadioGroup* group, bool flag);
// Enables or disables the button of the value in the groups of the
// category's radio buttons (redrawn whatever its state was).
void enable_disable_rb_index(bool enable, short category, short value, bool flag);
