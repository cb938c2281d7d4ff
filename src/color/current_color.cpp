/*
 * Holds the working state of the main and background colours and carries each change outward.
 * Low-level setters write one word and mirror it into its data source with inUpdate raised, so
 * that the bound callbacks, which return while it is set, do not take the mirrored value for a
 * panel edit. The active colour is reached through two word pointers and two setter pointers,
 * which must be switched together. Above these setters, total_rgb_change and total_hsv_change
 * derive the companion word, and notify passes the result to the brush, neighbours, sliders and
 * recorder. The wrapper set_color does the same with a choice of immediate updates.
 */
#include "color/current_color.h"

#include "brush/engine/brush_engine.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "color/color_controls.h"
#include "color/color_neighbours.h"
#include "commands/update_dispatch.h"
#include "platform/strings/string_table.h"
#include "utility/pixel.h"

namespace Zantiq::Orvella::Color {

namespace {

// Sets inUpdate for the life of the guard and restores it afterwards.
class UpdateGuard {
public:
    explicit UpdateGuard(bool& flag) : mFlag(flag), mBefore(flag) { mFlag = true; }
    ~UpdateGuard() { mFlag = mBefore; }
    // A copy would write the flag back a second time, at the end of its own life.
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    bool& mFlag;
    // The earlier value is kept instead of assuming false, so an inner guard that ends leaves the
    // flag raised for the outer one.
    bool mBefore;
};

// A null source, or one of another value type, fails the cast and gives 0, which callers cannot
// tell from a real black.
uint32_t valueOf(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<unsigned int>*>(source);
    return typed ? typed->getValue() : 0;
}

// The brush state's word of the colour a propagation concerns.
void giveBrushState(bool main, uint32_t rgb) {
    // The colour is stored first and the printable check then runs on the same brush state, inside
    // one change call, so the check works on the new colour.
    Brush::ChosenBrush::get().change(
        [main, rgb](Brush::ActiveBrush& brush) {
            if (main)
                set_brush_state_cur_color(brush, rgb);
            else
                set_brush_state_bkg_color(brush, rgb);
            Brush::EngineColourHost::get().printable_color_check(&brush.BSR);
        },
        false);
}

// A caption of the "Colors" category; the key's first letter when the
// string table has no text for it.
std::wstring colorsText(const wchar_t* key) {
    // With no text for "S_tooltip" the result is "S". The flag decides, so a text that was found
    // is returned even when it has no characters.
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(L"Colors", key, found);
    if (found) return text;
    return std::wstring(1, key[0]);
}

} // namespace


CurrentColor& CurrentColor::instance() {
    // Built on the first call. The active pointers point into this object, which is why it cannot
    // be copied.
    static CurrentColor colors;
    return colors;
}

CurrentColor::CurrentColor()
    : mSwitchColors("OnAppSwitchPrimaryAndSecondaryColors", this,
                    &CurrentColor::onAppSwitchPrimaryAndSecondaryColors) {
    // Held for the whole constructor: a callback fired while the bindings are being attached
    // returns at once and does not propagate a half-built state.
    UpdateGuard guard(inUpdate);
    mRGBBinding.bind(&mCurrentRGB, this, &CurrentColor::onCurrentColorRGBChanged, true);
    mHSVBinding.bind(&mCurrentHSV, this, &CurrentColor::onCurrentColorHSVChanged, true);
    mPrimaryBinding.bind(&mPrimaryRGB, this, &CurrentColor::onPrimaryColorChanged, false);
    mSecondaryBinding.bind(&mSecondaryRGB, this, &CurrentColor::onSecondaryColorChanged, false);
    mTargetedBinding.bind(&mPrimaryTargeted, this, &CurrentColor::onPrimaryColorTargetedChanged, false);
    // Feeds the mode the source already holds back in, so the slider captions and tooltips get
    // their texts at construction.
    _setHSVMode(mHSVMode.getValue());
}

// Without the guard, writing mCurrentRGB here could enter onCurrentColorRGBChanged, which sets the
// colour and mirrors it again.
void CurrentColor::mirror(DataBinding::DataSource<unsigned int>& source, uint32_t value) {
    UpdateGuard guard(inUpdate);
    source.setValue(value, nullptr);
}

void CurrentColor::mirror(DataBinding::DataSource<bool>& source, bool value) {
    UpdateGuard guard(inUpdate);
    source.setValue(value, nullptr);
}

// Only the low 24 bits of the new word count. With 0xFF0000 recorded, 0x01FF0000 keeps the record
// and 0x00FF00 drops it. The recorded value is compared unmasked, so it has to be stored without a
// top byte.
void CurrentColor::forgetRecorded(std::optional<uint32_t>& recorded, uint32_t rgb) {
    if (recorded && *recorded != (rgb & 0xFFFFFFu)) recorded.reset();
}

void CurrentColor::setForeRGBNoUIUpdate(const uint32_t& rgb) {
    forgetRecorded(recordedMain, rgb);
    foreRGB = rgb;
    foreHSV = Utility::rgb2hsv(rgb);
}
// The given HSV word is kept exactly and only the RGB word is derived. The record is checked last
// because it is held in RGB and needs the derived value.
void CurrentColor::setForeHSVNoUiUpdate(const uint32_t& hsv) {
    foreHSV = hsv;
    foreRGB = Utility::hsv2rgb(hsv);
    forgetRecorded(recordedMain, foreRGB);
}
// When the background is active, activeRGB and activeHSV see the new words immediately because
// they point at them, though no source has been updated.
void CurrentColor::setBackRGBNoUIUpdate(const uint32_t& rgb) {
    forgetRecorded(recordedBack, rgb);
    backRGB = rgb;
    backHSV = Utility::rgb2hsv(rgb);
}
void CurrentColor::setBackHSVNoUIUpdate(const uint32_t& hsv) {
    backHSV = hsv;
    backRGB = Utility::hsv2rgb(hsv);
    forgetRecorded(recordedBack, backRGB);
}

// Leaves the HSV word alone, so the caller has to set that one too. The main colour's own source
// is always updated, the current-colour source only while the main colour is active.
void CurrentColor::_setForeRGB(const uint32_t& rgb) {
    forgetRecorded(recordedMain, rgb);
    foreRGB = rgb;
    mirror(mPrimaryRGB, foreRGB);
    if (activeRGB == &foreRGB) mirror(mCurrentRGB, foreRGB);
}
// There is no HSV source for each slot, so an inactive colour's HSV word changes without any
// source showing it.
void CurrentColor::_setForeHSV(const uint32_t& hsv) {
    foreHSV = hsv;
    if (activeRGB == &foreRGB) mirror(mCurrentHSV, foreHSV);
}
void CurrentColor::_setBackRGB(const uint32_t& rgb) {
    forgetRecorded(recordedBack, rgb);
    backRGB = rgb;
    mirror(mSecondaryRGB, backRGB);
    // The test is "main not active", so it also holds while activeRGB is still null.
    if (activeRGB != &foreRGB) mirror(mCurrentRGB, backRGB);
}
void CurrentColor::_setBackHSV(const uint32_t& hsv) {
    backHSV = hsv;
    if (activeRGB != &foreRGB) mirror(mCurrentHSV, backHSV);
}

// Both words are written whatever lockRGB and lockHSV say, because the slot setters do not look at
// the locks.
void CurrentColor::setForeRGB(const uint32_t& rgb, bool notifyAll) {
    _setForeRGB(rgb);
    _setForeHSV(Utility::rgb2hsv(rgb));
    if (notifyAll) total_rgb_change(kActiveColor);
}
// The RGB word is derived from the given HSV word and never converted back, so rounding cannot
// alter the hue or saturation asked for.
void CurrentColor::setForeHSV(const uint32_t& hsv) {
    _setForeHSV(hsv);
    _setForeRGB(Utility::hsv2rgb(hsv));
}
void CurrentColor::setBackRGB(const uint32_t& rgb) {
    _setBackRGB(rgb);
    _setBackHSV(Utility::rgb2hsv(rgb));
}
void CurrentColor::setBackHSV(const uint32_t& hsv) {
    _setBackHSV(hsv);
    _setBackRGB(Utility::hsv2rgb(hsv));
}

// The setter pointer starts out at the main colour's setter, so a call before the first activation
// writes the main colour. A locked word is silently left as it is.
void CurrentColor::_setRGB(const uint32_t& rgb) {
    if (!lockRGB) (this->*setActiveRGB)(rgb);
}
void CurrentColor::_setHSV(const uint32_t& hsv) {
    if (!lockHSV) (this->*setActiveHSV)(hsv);
}
// Writes both words and their sources but tells nobody else; set_color adds the propagation for
// HSV input.
void CurrentColor::setHSV(const uint32_t& hsv) {
    _setHSV(hsv);
    _setRGB(Utility::hsv2rgb(hsv));
}
// With kNoColor, total_rgb_change returns before deriving anything, so the RGB word changes and
// the HSV word keeps its old value.
void CurrentColor::setRGB(const uint32_t& rgb, e_color_selector selector) {
    _setRGB(rgb);
    total_rgb_change(selector);
}

void CurrentColor::total_rgb_change(e_color_selector selector) {
    // Nothing is active before the first activation: no active word to read.
    if (selector == kNoColor || activeRGB == nullptr) return;
    // Derived from the stored word, not from what a caller asked for: if lockRGB held a write
    // back, HSV still matches the RGB word in force.
    _setHSV(Utility::rgb2hsv(*activeRGB));
    notify(selector);
}

// The reverse direction: HSV is the word just changed and RGB follows from it. The selector check
// comes first, so kNoColor derives nothing.
void CurrentColor::total_hsv_change(e_color_selector selector) {
    if (selector == kNoColor || activeHSV == nullptr) return;
    _setRGB(Utility::hsv2rgb(*activeHSV));
    notify(selector);
}

void CurrentColor::notify(e_color_selector selector) {
    if (selector == kNoColor || activeRGB == nullptr) return;
    // kActiveColor is resolved through the active pointer: with the background active, main is
    // false, and the brush's background colour and recording slot 0 are updated.
    const bool main = selector == kMainColor || (selector == kActiveColor && activeHSV == &foreHSV);
    Color::IColorNeighbours& neighbours = Color::ColorNeighbours::get();
    giveBrushState(main, *activeRGB);
    if (main)
        neighbours.shapesMainColor(*activeRGB);
    else
        neighbours.shapesBackgroundColor(*activeRGB);
    unpack_rgb_fixed(false);
    Brush::ChosenBrush::get().colour_changed();
    // Text takes the main colour even when the background is the one that changed.
    neighbours.textColorChange(foreRGB, false);
    color_squares_update(false, false);
    color_squares_update(true, false);
    color_text_update(false);
    neighbours.gradientRampUpdate();
    // Every edit that gives the brush a colour reaches the recording here:
    // the colour panel's wheel and sliders, the dropper, the tools' picks.
    rec_color_change(main ? 1 : 0, *activeRGB);
}

void CurrentColor::set_color(uint32_t value, bool isRGB, bool immediate) {
    // The code below reads through the active pointers, so the main colour is activated when none
    // is active yet.
    if (activeRGB == nullptr) activateForeColor(false);
    if (isRGB) {
        _setRGB(value);
        // This already runs notify, with non-immediate updates. The HSV branch only writes the
        // words, so for it the calls below are the whole propagation.
        total_rgb_change(kActiveColor);
    } else {
        setHSV(value);
    }
    // The calls from here on use the caller's immediate flag. After an RGB change the recorder is
    // reached a second time, but it skips a colour equal to the slot's last recorded one, so no
    // second line appears.
    const bool main = activeRGB == &foreRGB;
    giveBrushState(main, *activeRGB);
    color_squares_update(main, immediate);
    Brush::ChosenBrush::get().colour_changed();
    Color::ColorNeighbours::get().textColorChange(foreRGB, immediate);
    if (main)
        rec_color_change(1, foreRGB);
    else
        rec_color_change(0, backRGB);
    color_text_update(immediate);
    unpack_rgb_fixed(false);
    color_squares_update(main, immediate);
    Color::ColorNeighbours::get().gradientRampUpdate();
}

void CurrentColor::set_fg_bg_colors(uint32_t fg, uint32_t bg) {
    // Both pointers and both setters are saved, because the two activations below replace all
    // four. Restoring only some would read one colour and write the other.
    uint32_t* savedHSV = activeHSV;
    uint32_t* savedRGB = activeRGB;
    const WordSetter savedSetHSV = setActiveHSV, savedSetRGB = setActiveRGB;
    activateBackColor(false);
    set_color(bg, true, false);
    activateForeColor(false);
    set_color(fg, true, false);
    activeHSV = savedHSV;
    activeRGB = savedRGB;
    setActiveHSV = savedSetHSV;
    setActiveRGB = savedSetRGB;
    // The panel shows the colour that is active again (left as the main
    // colour, the panel's next edit would change the wrong one).
    if (activeRGB != nullptr) syncDataSources();
}

void CurrentColor::activateForeColor(bool updateUI) {
    activeRGB = &foreRGB;
    activeHSV = &foreHSV;
    setActiveRGB = &CurrentColor::_setForeRGB;
    setActiveHSV = &CurrentColor::_setForeHSV;
    // Runs after the pointers are switched, since it copies the words they point at into the
    // current-colour sources.
    syncDataSources();
    if (!updateUI) return;
    unpack_rgb_fixed(false);
    update_void_dispatcher(137, false);
    update_void_dispatcher(213, false);
    update_void_dispatcher(4, false);
    update_pixel_dispatcher(137, *activeRGB, false);
    // Derives HSV again from the RGB word and passes the newly active colour to the brush state,
    // neighbours and recorder. With updateUI false none of these hears of the switch.
    total_rgb_change(kActiveColor);
}

void CurrentColor::activateBackColor(bool updateUI) {
    activeRGB = &backRGB;
    activeHSV = &backHSV;
    setActiveRGB = &CurrentColor::_setBackRGB;
    setActiveHSV = &CurrentColor::_setBackHSV;
    syncDataSources();
    if (!updateUI) return;
    unpack_rgb_fixed(false);
    // The flag sent with 137 and 213 is true for the background and false in activateForeColor;
    // the call with 4 is the same in both.
    update_void_dispatcher(137, true);
    update_void_dispatcher(213, true);
    update_void_dispatcher(4, false);
    update_pixel_dispatcher(137, *activeRGB, false);
    total_rgb_change(kActiveColor);
}

// One guard covers all the writes, so no callback acts on a partly updated set. The current HSV
// source receives the stored word, replacing a wheel position that onCurrentColorHSVChanged had
// left there.
void CurrentColor::syncDataSources() {
    UpdateGuard guard(inUpdate);
    if (activeRGB) mCurrentRGB.setValue(*activeRGB, nullptr);
    if (activeHSV) mCurrentHSV.setValue(*activeHSV, nullptr);
    mPrimaryRGB.setValue(foreRGB, nullptr);
    mSecondaryRGB.setValue(backRGB, nullptr);
    mPrimaryTargeted.setValue(isForeColorActive(), nullptr);
}

void CurrentColor::swapForeBack(bool updateUI) {
    // The brush state is exchanged directly, because the slot setters below do not reach it.
    Brush::ChosenBrush::get().change(
        [](Brush::ActiveBrush& brush) { std::swap(brush.BSR.cur_color, brush.BSR.bkg_color); }, false);
    // Both old main words are copied first, since the next two calls overwrite them. With main
    // 0xFF0000 and background 0xFFFFFF, foreRGB becomes 0xFFFFFF and the saved 0xFF0000 goes to
    // backRGB. The same slot stays active, now with the other colour.
    const uint32_t oldHSV = foreHSV, oldRGB = foreRGB;
    _setForeHSV(backHSV);
    _setForeRGB(backRGB);
    _setBackHSV(oldHSV);
    _setBackRGB(oldRGB);
    if (!updateUI) return;
    unpack_rgb_fixed(false);
    update_void_dispatcher(137, true);
    update_void_dispatcher(213, true);
    update_void_dispatcher(4, true);
    color_text_update(true);
    Brush::ChosenBrush::get().colour_changed();
    Color::IColorNeighbours& neighbours = Color::ColorNeighbours::get();
    neighbours.textColorChange(foreRGB, true);
    // Both slots are recorded, as a swap changes both whichever is active.
    rec_color_change(1, foreRGB);
    rec_color_change(0, backRGB);
    neighbours.shapesMainColor(foreRGB);
    neighbours.shapesBackgroundColor(backRGB);
}

void CurrentColor::unpack_rgb_fixed(bool lockColour) {
    if (activeRGB == nullptr) return;
    const bool savedHSV = lockHSV, savedRGB = lockRGB;
    // With the locks on, a listener that answers a slider update through _setRGB or _setHSV cannot
    // change the colour. The earlier lock values are restored at the end, so a lock set by the
    // caller survives.
    if (lockColour) lockHSV = lockRGB = true;
    // The HSV channels sit in the upper three bytes, so the shift lines them up with RGB.
    // 0x55FF8000 becomes 0x55FF80 and gives 85, 255 and 128.
    const uint32_t word = mHSVMode.getValue() ? *activeHSV >> 8 : *activeRGB;
    const int channels[3] = {int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF)};
    int* sliders[3] = {&_red_fixed, &_green_fixed, &_blue_fixed};
    const short categories[3] = {107, 104, 103};
    for (int i = 0; i < 3; ++i) {
        // 16.16 form: 255 becomes 0xFF0000, well within an int.
        const int fixed = channels[i] << 16;
        // A slider already at its value sends no update. The new value is stored before the
        // dispatch, so a listener that re-enters with the same colour finds nothing left to send.
        if (fixed == *sliders[i]) continue;
        *sliders[i] = fixed;
        update_fixed_dispatcher(categories[i], fixed, false);
    }
    lockHSV = savedHSV;
    lockRGB = savedRGB;
}

// Changes the mode and texts only. The slider values follow when unpack_rgb_fixed next runs and
// reads the mode.
void CurrentColor::_setHSVMode(bool hsv) {
    mHSVMode.setValue(hsv, nullptr);
    const bool mode = mHSVMode.getValue();
    // Columns match the targets below: in HSV mode, index 4 picks "S_tooltip" for mTooltipGS.
    // Reordering one array means reordering the other.
    static const wchar_t* const keys[2][6] = {
        {L"R_caption", L"G_caption", L"B_caption", L"R_tooltip", L"G_tooltip", L"B_tooltip"},
        {L"H_caption", L"S_caption", L"V_caption", L"H_tooltip", L"S_tooltip", L"V_tooltip"}};
    DataBinding::DataSource<std::wstring>* targets[6] = {&mLabelRH,   &mLabelGS,   &mLabelBV,
                                                         &mTooltipRH, &mTooltipGS, &mTooltipBV};
    for (int i = 0; i < 6; ++i)
        targets[i]->setValue(colorsText(keys[mode ? 1 : 0][i]), nullptr);
}

void CurrentColor::ValidateGrayscaleColorMode() {
    mGrayscaleMode.setValue(is_grayscale_color_mode(), nullptr);
}

// The opposite state has a source of its own, so the two have to be written together to stay
// complementary.
void CurrentColor::SetClonesourceColorMode(bool on) {
    mClonesourceMode.setValue(on, nullptr);
    mNotClonesourceMode.setValue(!on, nullptr);
}

// The context holds a pointer to the procedure pointer, and either level may be null. Callers must
// test the result before calling it.
Brush::color_modify_proc standard_variability(const Brush::EngineContext& context) {
    return context.standard_colormodifyproc ? *context.standard_colormodifyproc : nullptr;
}

OwnersVariability owners_variability() {
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    return {hand.color_variability(), hand.tracking_state()};
}

// A changed state is published. If variability was on and still is, listeners are notified anyway,
// because the value alone would not show that something behind it changed. Off and still off does
// nothing.
void CurrentColor::onColorVarialityChanged() {
    CurrentColor& self = instance();
    const bool on = owners_variability().active();
    if (on != self.mVariabilityMode.getValue())
        self.mVariabilityMode.setValue(on, nullptr);
    else if (on)
        self.mVariabilityMode.notify(nullptr);
}

void CurrentColor::savePreferences(uint32_t& main, uint32_t& background) const {
    background = backRGB;
    main = foreRGB;
}

void CurrentColor::finalize() {
    mCurrentRGB.finalize();
    mCurrentHSV.finalize();
    mPaperColor.finalize();
    mPrimaryRGB.finalize();
    mSecondaryRGB.finalize();
    mPrimaryTargeted.finalize();
}

void CurrentColor::onCurrentColorRGBChanged(const DataBinding::IDataSource* source) {
    if (inUpdate) return;
    _setRGB(valueOf(source));
    total_rgb_change(kActiveColor);
}

void CurrentColor::onCurrentColorHSVChanged(const DataBinding::IDataSource* source) {
    if (inUpdate) return;
    // The wheel's edit becomes the colour's RGB word, and the HSV word the
    // brush paints with is derived from that RGB word, as for a colour from
    // a script's colour line, the dropper or a colour set: a stroke painted
    // after a wheel edit replays from the same HSV word. The source keeps
    // the wheel's own word, so the wheel stays where the painter left it (a
    // grey keeps its hue there). The HSV word is set first, for the
    // listeners the RGB word's sources notify.
    const uint32_t rgb = Utility::hsv2rgb(valueOf(source));
    // Written through the pointer, not _setHSV, which would mirror the derived word over the
    // wheel's own.
    if (activeHSV != nullptr && !lockHSV) *activeHSV = Utility::rgb2hsv(rgb);
    _setRGB(rgb);
    // What the propagation derives again must not move the wheel.
    const bool savedHSV = lockHSV;
    lockHSV = true;
    notify(kActiveColor);
    lockHSV = savedHSV;
}

void CurrentColor::onPrimaryColorChanged(const DataBinding::IDataSource* source) {
    if (inUpdate) return;
    // Read before any activation: activateForeColor syncs the sources and would overwrite this one
    // with the old main colour.
    const uint32_t value = valueOf(source);
    if (mPrimaryTargeted.getValue()) {
        set_color(value, true, true);
        return;
    }
    // The background is targeted, so the main colour is made active just for the edit. Activating
    // the background afterwards points the setters and the current-colour sources back at it.
    activateForeColor(false);
    set_color(value, true, true);
    activateBackColor(false);
}

void CurrentColor::onSecondaryColorChanged(const DataBinding::IDataSource* source) {
    if (inUpdate) return;
    // As for the primary source, the value must be taken before activateBackColor writes the old
    // background over it.
    const uint32_t value = valueOf(source);
    if (!mPrimaryTargeted.getValue()) {
        set_color(value, true, true);
        return;
    }
    activateBackColor(false);
    set_color(value, true, true);
    activateForeColor(false);
}

void CurrentColor::onPrimaryColorTargetedChanged(const DataBinding::IDataSource* source) {
    if (inUpdate) return;
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(source);
    // A source that is not a bool counts as "not targeted" and activates the background.
    if (typed && typed->getValue())
        activateForeColor(true);
    else
        activateBackColor(true);
}

void CurrentColor::onAppSwitchPrimaryAndSecondaryColors(const DataBinding::IEventSender*,
                                                        const DataBinding::IEventArguments*) {
    if (inUpdate) return;
    swapForeBack(true);
}

} // namespace Zantiq::Orvella::Color
