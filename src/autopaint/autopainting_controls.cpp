// The auto-painting controls: slider values, random check boxes, the
// stroke-mode switches, applying a style and a colour, and the palette
// actions that reach them by item name.
#include "autopaint/autopainting_controls.h"

#include "autopaint/ap_styles.h"
#include "autopaint/autopainting.h"
#include "autopaint/autopainting_clone.h"
#include "autopaint/autopainting_palette.h"
#include "autopaint/underpainting_behavior.h"
#include "brushlib/current_variant.h"
#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "platform/core/main_thread.h"

#include <string>

namespace Zantiq::Orvella::AutoPaint {

namespace {

namespace DB = DataBinding;

using Commands::ItemNames::command_number;

// The controls' command numbers.
enum : short {
    kCmdRandomness = command_number("AutoPaint Randomness"),
    kCmdPressureRandom = command_number("AutoPaint Pres Rnd"),
    kCmdPressure = command_number("AutoPaint Pressure"),
    kCmdLengthRandom = command_number("AutoPaint Length Rnd"),
    kCmdLength = command_number("AutoPaint Length"),
    kCmdDirectionRandom = command_number("AutoPaint Direction Rnd"),
    kCmdDirection = command_number("AutoPaint Direction"),
    kCmdSize = command_number("AutoPaint Size"),
    kCmdSmartStroke = command_number("AP Enable Smart Stroke"),
    kCmdSmartSettings = command_number("AP Enable Smart Settings"),
    kCmdSpeed = command_number("AP Speed"),
    kCmdRandomStrokes = command_number("AP Random Strokes"),
    kCmdStyle = command_number("Auto Painting Style"),
    kCmdColor = command_number("Auto Painting Color"),
};
// The update category of the random-strokes switch.
constexpr short kCatRandomStrokes = 408;

// The controls enabled exactly while smart strokes are off (not the speed).
constexpr short kRandomStrokeControls[] = {kCatStrokeFlyout, kCatStroke,         kCatRandomness, kCatPressure,
                                           kCatLength,       kCatDirection,      kCatSize,       kCatPressureRandom,
                                           kCatLengthRandom, kCatDirectionRandom};

AutoPaintingSettings& theSettings() { return AutoPainting::instance()->settings(); }

// Ties a setting, as a pointer to member, to the update category of its controls, so storing,
// showing and reading a slider share one lookup.
struct SliderRow {
    int32_t AutoPaintingSettings::*field;
    short category;
};
SliderRow sliderRow(AutoPaintSlider slider) {
    switch (slider) {
    case AutoPaintSlider::Randomness: return {&AutoPaintingSettings::randomness, kCatRandomness};
    case AutoPaintSlider::Pressure: return {&AutoPaintingSettings::pressure, kCatPressure};
    case AutoPaintSlider::Length: return {&AutoPaintingSettings::length, kCatLength};
    case AutoPaintSlider::Direction: return {&AutoPaintingSettings::rotation, kCatDirection};
    case AutoPaintSlider::Size: return {&AutoPaintingSettings::brushSize, kCatSize};
    // Speed leaves the switch for the return below it, which also gives a value outside the
    // enumeration a valid row.
    case AutoPaintSlider::Speed: break;
    }
    return {&AutoPaintingSettings::speed, kCatSpeed};
}

void setRandomFlag(bool AutoPaintingSettings::*field, short category, bool on) {
    theSettings().*field = on;
    update_bool_dispatcher(category, on, false);
}

// Attach and detach both walk this table, so a slider added here is hooked up and taken off
// without further code; its setting and category come from sliderRow.
constexpr struct {
    short number;
    AutoPaintSlider slider;
} kSliderCommands[] = {
    {kCmdRandomness, AutoPaintSlider::Randomness}, {kCmdPressure, AutoPaintSlider::Pressure},
    {kCmdLength, AutoPaintSlider::Length},         {kCmdDirection, AutoPaintSlider::Direction},
    {kCmdSize, AutoPaintSlider::Size},             {kCmdSpeed, AutoPaintSlider::Speed},
};

} // namespace

void SliderRespond(AutoPaintSlider slider, int32_t value) { theSettings().*sliderRow(slider).field = value; }

// The palette actions call only SliderRespond, so a caller that wants the other controls of the
// category to follow has to call this after storing.
void SliderChanged(AutoPaintSlider slider) {
    const SliderRow row = sliderRow(slider);
    update_fixed_dispatcher(row.category, theSettings().*row.field, true);
}

int32_t SliderValue(AutoPaintSlider slider) { return theSettings().*sliderRow(slider).field; }

void PressureRandomChanged(bool on) { setRandomFlag(&AutoPaintingSettings::randomPressure, kCatPressureRandom, on); }
void LengthRandomChanged(bool on) { setRandomFlag(&AutoPaintingSettings::randomLength, kCatLengthRandom, on); }
void DirectionRandomChanged(bool on) { setRandomFlag(&AutoPaintingSettings::randomRotation, kCatDirectionRandom, on); }

// Keeps smartStrokes and randomStrokes opposite; SetEnableRandomStrokes comes through here too, so
// a switch from either side leaves exactly one of them on.
void SetEnableSmartStroke(bool on) {
    AutoPaintingSettings& s = theSettings();
    s.smartStrokes = on;
    s.randomStrokes = !on;
    update_bool_dispatcher(kCatSmartStroke, on, false);
    update_bool_dispatcher(kCatRandomStrokes, s.randomStrokes, false);
    // Only the availability of the smart-settings switch changes. Its stored value is untouched,
    // so the earlier choice still holds when smart strokes return.
    enable_disable_objects_in_updt_cat(on, kCatSmartSettings, false);
    update_bool_dispatcher(kCatSmartSettings, s.smartSettings, false);
    for (short category : kRandomStrokeControls) enable_disable_objects_in_updt_cat(!on, category, false);
}

void SetEnableSmartSettings(bool on) {
    theSettings().smartSettings = on;
    update_bool_dispatcher(kCatSmartSettings, on, false);
    // The result is dropped: the setting and its control stay on whatever the brush selection
    // answers. Switching off leaves the selected brush alone.
    if (on) (void)BrushLib::goto_brush_by_key(L"Smart Strokes", std::wstring());
}

void SetEnableRandomStrokes(bool on) {
    // A run copies the source instead of painting while source copy is on:
    // random strokes leave it.
    if (on) theSettings().sourceCopy = false;
    // The value is inverted: on = true becomes SetEnableSmartStroke(false), which sets
    // randomStrokes to true. Switching off brings smart strokes back but does not restore
    // sourceCopy.
    SetEnableSmartStroke(!on);
}

// SetAutoPaintingStyle has to run first, since the stroke, the list and the controls are then
// taken from the settings it fills in. Shape is 1-based: 3 gives stroke 2 and list index 2, while
// 0 gives index -1 and so no selection.
void ApplyCurrentStyle(bool useCustom) {
    ORVELLA_ASSERT_MAIN_THREAD();
    AutoPainting* engine = AutoPainting::instance();
    SetAutoPaintingStyle(useCustom);
    const AutoPaintingSettings& s = engine->settings();
    // The stroke the style names becomes the engine's; the strokes list
    // shows it, or nothing when the list has no such entry.
    engine->set_stroke(short(s.shape - 1));
    // Once the palette exists it listens to this list, so a new selection comes back through
    // set_stroke with the same index. Its handler ignores a cleared selection, which leaves the
    // stroke set above.
    DB::ListDataSource<short>& strokes = AutopaintingStrokes();
    const long index = long(s.shape) - 1;
    strokes.setSelectedIndex(index >= 0 && (unsigned long)index < strokes.count() ? (unsigned long)index
                                                                                   : DB::NoSelection);
    ShowControlValues();
    // showCurrentStyle holds up the palette's own style handler while it selects the entry;
    // otherwise the selection would lead back into ChooseListedStyle and from there to here.
    AutopaintingPalette::Instance()->showCurrentStyle();
}

void ChooseListedStyle(int number) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Leaving the custom style lowers the current number by one; the number
    // chosen is set afterwards, so it names the listed style itself.
    RemoveCustomAPStyle();
    // Held to 1 to 32767 before the cast, because 40000 would otherwise turn into -25536; 0
    // becomes 1. Whether the list is that long is left to ApplyCurrentStyle.
    AutoPainting::setCurrentAutopaintingStyleId(short(number < 1 ? 1 : number > 32767 ? 32767 : number));
    ApplyCurrentStyle(false);
}

// Entry `item` of the combined colour list (photo-enhance presets, then
// colour schemes) is what a style's colour value one lower applies.
void SetAutoPaintingColor(short item) {
    // Items count from 1 and colour values from 0. Item 14 gives value 13, the last photo-enhance
    // preset; item 15 gives value 14, which is colour scheme 1.
    if (item < 1) return;
    ApplyStyleColour(int16_t(item - 1));
    update_short_dispatcher(kCatColor, short(item), false);
}

void ShowControlValues() {
    AutoPainting* engine = AutoPainting::instance();
    engine->updateUI(true);
    update_bool_dispatcher(kCatRandomStrokes, engine->settings().randomStrokes, false);
}

void AttachAutoPaintingControls() {
    using Commands::PaletteCall;
    // Each action reads the member of the call that suits its control: sliders take c.fixed, the
    // switches c.on and the colour c.value.
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    for (const auto& row : kSliderCommands) {
        const AutoPaintSlider slider = row.slider;
        actions.attach(row.number, [slider](const PaletteCall& c) { SliderRespond(slider, c.fixed); });
    }
    actions.attach(kCmdPressureRandom, [](const PaletteCall& c) { PressureRandomChanged(c.on); });
    actions.attach(kCmdLengthRandom, [](const PaletteCall& c) { LengthRandomChanged(c.on); });
    actions.attach(kCmdDirectionRandom, [](const PaletteCall& c) { DirectionRandomChanged(c.on); });
    actions.attach(kCmdSmartStroke, [](const PaletteCall& c) { SetEnableSmartStroke(c.on); });
    actions.attach(kCmdSmartSettings, [](const PaletteCall& c) { SetEnableSmartSettings(c.on); });
    actions.attach(kCmdRandomStrokes, [](const PaletteCall& c) { SetEnableRandomStrokes(c.on); });
    // The style item applies the current style, whatever number it carries.
    actions.attach(kCmdStyle, [](const PaletteCall&) { ApplyCurrentStyle(false); });
    actions.attach(kCmdColor, [](const PaletteCall& c) { SetAutoPaintingColor(c.value); });
}

void DetachAutoPaintingControls() {
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    for (const auto& row : kSliderCommands) actions.detach(row.number);
    // The commands attached outside the slider table. One added to AttachAutoPaintingControls has
    // to be added here as well, or its action stays attached after shut-down.
    for (short n : {kCmdPressureRandom, kCmdLengthRandom, kCmdDirectionRandom, kCmdSmartStroke, kCmdSmartSettings,
                    kCmdRandomStrokes, kCmdStyle, kCmdColor})
        actions.detach(n);
}

} // namespace Zantiq::Orvella::AutoPaint
