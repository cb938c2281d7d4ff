// The style records, the built-in styles and passes, the style state and the
// building of settings records from a style.
#include "autopaint/ap_styles.h"

#include "autopaint/ap_style_files.h"

#include <cstring>

#include "commands/update_dispatch.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::AutoPaint {

// Keeps the auto-painting styles in memory and turns one of them into a settings record. Two paths
// lead there: FillSettingsFromCurrentStyle starts a blank record from the current style, while
// SetAutoPaintingStyle picks a style with ChooseStyleToApply and writes it over the working
// settings. Both use the same helpers for the stroke mode and the random-stroke values, and both
// look up the smart-strokes passes by the style's number. The lists, the custom style and the
// current number live in the one state object StyleState returns, on the main thread. Built-in
// styles and passes fill in where a list is empty or a number names nothing.
void SetTextField(char (&field)[kTextFieldBytes], const std::string& text) {
    size_t n = text.size() < kTextFieldBytes - 1 ? text.size() : kTextFieldBytes - 1;
    // Never end inside a UTF-8 sequence: step back over continuation bytes.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    // Clears the whole field first, which gives the text its closing zero and leaves no bytes of a
    // longer earlier text behind it.
    std::memset(field, 0, kTextFieldBytes);
    std::memcpy(field, text.data(), n);
}

std::string TextField(const char (&field)[kTextFieldBytes]) {
    const void* end = std::memchr(field, 0, kTextFieldBytes);
    return std::string(field, end ? static_cast<const char*>(end) - field : kTextFieldBytes);
}

// Compares the brush fields as texts, so bytes after the zero don't count. A field added to the
// style must be added here too, or a difference in it goes unnoticed.
bool operator==(const AutoPaintingStyle& a, const AutoPaintingStyle& b) {
    return a.name == b.name && a.smartBlur == b.smartBlur && a.edgeEffect == b.edgeEffect &&
           a.colorScheme == b.colorScheme && a.paper == b.paper &&
           TextField(a.brushCategory) == TextField(b.brushCategory) &&
           TextField(a.brushVariant) == TextField(b.brushVariant) && a.customStrokeMode == b.customStrokeMode &&
           a.smartStrokeStyle == b.smartStrokeStyle && a.smartStrokeDetail == b.smartStrokeDetail &&
           a.shape == b.shape && a.randomness == b.randomness && a.randomPressure == b.randomPressure &&
           a.pressure == b.pressure && a.randomLength == b.randomLength && a.length == b.length &&
           a.randomRotation == b.randomRotation && a.rotation == b.rotation && a.brushSize == b.brushSize &&
           a.numberOfStrokes == b.numberOfStrokes;
}

namespace {

struct BuiltInValues {
    int32_t smartStrokeDetail;
    int16_t shape;
    int32_t randomness;
    bool randomFlags;
    int32_t pressure, length, rotation, brushSize, numberOfStrokes;
};

// What isn't set here keeps its zero or empty default. smartStrokeStyle thus stays 0, a number
// SmartStylesOrDefault answers with the default passes.
AutoPaintingStyle makeBuiltIn(const BuiltInValues& v) {
    AutoPaintingStyle s;
    s.paper = L"<str t=17500 i=001>";
    s.customStrokeMode = 2;
    s.smartStrokeDetail = v.smartStrokeDetail;
    s.shape = v.shape;
    s.randomness = v.randomness;
    s.randomPressure = s.randomLength = s.randomRotation = v.randomFlags;
    s.pressure = v.pressure;
    s.length = v.length;
    s.rotation = v.rotation;
    s.brushSize = v.brushSize;
    s.numberOfStrokes = v.numberOfStrokes;
    return s;
}

SmartStrokesStyle makeDefaultPasses() {
    struct Pass {
        int32_t avg, details, loops;
    };
    // Just the three values that differ from pass to pass; each average lies within the 0x20000 to
    // 0x80000 limits set below. The row count must agree with passCount and the loop.
    static constexpr Pass kPasses[] = {
        {0x20000, 0x10000, 0x10000}, {0x30000, 0x10000, 0x10000}, {0x40000, 0xC000, 0x10000},
        {0x50000, 0xA666, 0x20000},  {0x50000, 0x999A, 0x40000},  {0x50000, 0x8CCD, 0x70000},
        {0x50000, 0x8666, 0xB0000},  {0x50000, 0x10000, 0x100000},
    };
    SmartStrokesStyle s;
    s.passCount = 8;
    for (int i = 0; i < 8; ++i) {
        s.cloneSourceSmoothing[i] = 0x40000;
        s.avgStrokeLength[i] = kPasses[i].avg;
        s.minStrokeLength[i] = 0x20000;
        s.maxStrokeLength[i] = 0x80000;
        s.randStrokeLength[i] = 0x4000;
        s.strokeSampling[i] = 0x4000;
        s.gradientThreshold[i] = 0xF0000;
        s.detailsThreshold[i] = kPasses[i].details;
        s.loops[i] = kPasses[i].loops;
        s.color[i] = SmartStrokeColor{};
    }
    return s;
}

} // namespace

const AutoPaintingStyle& AutoPaintingInitStyle() {
    static const AutoPaintingStyle s =
        makeBuiltIn({0x6666, 12, 0x6666, false, 0x6666, 0x6666, 0x28354, 0x6666, 0x6666});
    return s;
}

// Rotation 0x32440 is about 3.1416 in 16.16, half a turn. Shape is 0 here, which names no stroke;
// FillSettingsFromCurrentStyle puts 1 in its place.
const AutoPaintingStyle& AutoPaintingDefaultStyle() {
    static const AutoPaintingStyle s =
        makeBuiltIn({0x10000, 0, 0xCCCD, true, 0xD99A, 0xC000, 0x32440, 0xC000, 0x10000});
    return s;
}

const SmartStrokesStyle& DefaultSmartStrokesPasses() {
    static const SmartStrokesStyle s = makeDefaultPasses();
    return s;
}

// With 5 styles, 0 gives the first and 9 the fifth. The number is clamped for this lookup alone;
// currentStyle keeps its value.
const AutoPaintingStyle& AutoPaintingStyleState::styleOrInit(int n) const {
    if (styles.count <= 0) return AutoPaintingInitStyle();
    if (n < 1) n = 1;
    if (n > styles.count) n = styles.count;
    return styles.entries[n - 1];
}

const AutoPaintingStyle& AutoPaintingStyleState::currentStyleValues() const {
    return isCustomStyle ? customStyle : styleOrInit(currentStyle);
}

AutoPaintingState& AutoPaintingOfProgram() {
    static AutoPaintingState* const state = new AutoPaintingState;
    return *state;
}

AutoPaintingStyleState& StyleState() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return AutoPaintingOfProgram().styles.get();
}

bool GetCurrentAutoPaintingStyle(AutoPaintingStyle& out, short n) {
    const AutoPaintingStyle* s = StyleState().styles.number(n);
    if (s == nullptr) return false;
    out = *s;
    return true;
}

bool GetCurrentSmartStrokesStyle(SmartStrokesStyle& out, short n) {
    const SmartStrokesStyle* s = StyleState().smartStyles.number(n);
    if (s == nullptr) return false;
    out = *s;
    return true;
}

bool StringToBool(const char* text) { return text != nullptr && std::strcmp(text, "True") == 0; }

const SmartStrokesStyle& SmartStylesOrDefault(int n) {
    const SmartStrokesStyle* s = StyleState().smartStyles.number(n);
    return s ? *s : DefaultSmartStrokesPasses();
}

namespace {

void copyText(char (&to)[kTextFieldBytes], const char (&from)[kTextFieldBytes]) {
    SetTextField(to, TextField(from));
}

// Modes 1 to 3 switch one kind of stroke on and the others off; smartSettings follows
// smartStrokes. For any other mode, such as 0, leaveOthers decides whether the flags stay as they
// were or are cleared.
void setStrokeMode(AutoPaintingSettings& s, int mode, bool leaveOthers) {
    if (mode < 1 || mode > 3) {
        if (!leaveOthers) s.sourceCopy = s.smartStrokes = s.smartSettings = s.randomStrokes = false;
        return;
    }
    s.sourceCopy = mode == 1;
    s.smartStrokes = s.smartSettings = mode == 2;
    s.randomStrokes = mode == 3;
}

void copyRandomStrokeValues(const AutoPaintingStyle& w, AutoPaintingSettings& s) {
    s.shape = w.shape;
    s.randomness = w.randomness;
    s.randomPressure = w.randomPressure;
    s.pressure = w.pressure;
    s.randomLength = w.randomLength;
    s.length = w.length;
    s.randomRotation = w.randomRotation;
    s.rotation = w.rotation;
    s.brushSize = w.brushSize;
    s.numberOfStrokes = w.numberOfStrokes;
}

} // namespace

void FillSettingsFromCurrentStyle(AutoPaintingSettings& s) {
    // Blanked first, so the return before loading has finished hands back a record with no passes.
    s = AutoPaintingSettings();
    update_void_dispatcher(kStyleCategory, true);
    AutoPaintingStyleState& state = StyleState();
    if (!state.appLoaded) return;
    IAutoPaintingStyleHooks& hooks = Registered<IAutoPaintingStyleHooks>::get();
    if (ReadAutoPaintingStyles()) {
        // A copy, because the hooks called next could change the list or the custom style while
        // the values are still being read.
        const AutoPaintingStyle w = state.currentStyleValues();
        hooks.underpaintingValuesChosen(w.smartBlur, w.edgeEffect);
        hooks.updateUnderPaintingSettings(w);
        copyText(s.brushCategory, w.brushCategory);
        copyText(s.brushVariant, w.brushVariant);
        setStrokeMode(s, w.customStrokeMode, false);
        hooks.setEnableRandomStrokes(s.randomStrokes);
        s.smartStrokeStyle = w.smartStrokeStyle;
        s.smartStrokeDetail = w.smartStrokeDetail;
        copyRandomStrokeValues(w, s);
        s.strokeName[0] = 0;
        s.speed = 0x10000;
    } else {
        s.smartStrokes = s.smartSettings = true;
        s.smartStrokeStyle = 1;
        s.smartStrokeDetail = 0x10000;
        copyRandomStrokeValues(AutoPaintingDefaultStyle(), s);
        // Must follow the copy, which has just set shape to the default style's 0.
        s.shape = 1;
        s.speed = 0x10000;
    }
    // Uses the smartStrokeStyle set by either branch above, so it has to come after them.
    s.smartStrokesStyle = ReadSmartStrokesStyles() ? SmartStylesOrDefault(s.smartStrokeStyle)
                                                   : DefaultSmartStrokesPasses();
}

AutoPaintingSettings MakeAutoPaintingSettings() {
    AutoPaintingSettings s;
    FillSettingsFromCurrentStyle(s);
    return s;
}

void CreateCustomAPStyle(bool copyCurrent) {
    AutoPaintingStyleState& state = StyleState();
    // When the custom style is already current, its values are kept. The copy needs the old
    // currentStyle, so it comes before the number is set to 1.
    if (copyCurrent && !state.isCustomStyle) {
        // A current number outside the list (a stale stored number) has no
        // style to copy: the custom style keeps what it holds.
        if (const AutoPaintingStyle* s = state.styles.number(state.currentStyle)) state.customStyle = *s;
    }
    state.isCustomStyle = true;
    state.currentStyle = 1;
    update_void_dispatcher(kStyleCategory, true);
}

void RemoveCustomAPStyle() {
    AutoPaintingStyleState& state = StyleState();
    if (!state.isCustomStyle) return;
    state.customStyle = AutoPaintingInitStyle();
    state.isCustomStyle = false;
    // For example 3 becomes 2, while 1 stays 1. The update is sent after the state has changed, so
    // its receivers can read the new one.
    state.currentStyle = state.currentStyle > 1 ? state.currentStyle - 1 : 1;
    update_void_dispatcher(kStyleCategory, true);
}

// Not a plain lookup: with styles in the list and useCustom false, it drops the custom style and
// stores a clamped number back. The reference points into the state or to a built-in style.
const AutoPaintingStyle& ChooseStyleToApply(bool useCustom) {
    AutoPaintingStyleState& state = StyleState();
    if (state.styles.count <= 0) return AutoPaintingDefaultStyle();
    if (useCustom) return state.customStyle;
    RemoveCustomAPStyle();
    // In a list of 12, a current number of 40 becomes 12 and 0 becomes 1. The count was checked
    // above, so the lookup that follows can't be null.
    if (state.styles.number(state.currentStyle) == nullptr)
        state.currentStyle = state.currentStyle < 1 ? 1 : state.styles.count;
    return *state.styles.number(state.currentStyle);
}

void ApplyStyleToSettings(const AutoPaintingStyle& style, AutoPaintingSettings& s) {
    copyText(s.brushCategory, style.brushCategory);
    copyText(s.brushVariant, style.brushVariant);
    // A mode outside 1 to 3 leaves the earlier flags in force, unlike in
    // FillSettingsFromCurrentStyle.
    setStrokeMode(s, style.customStrokeMode, true);
    s.smartStrokeStyle = style.smartStrokeStyle;
    s.smartStrokeDetail = style.smartStrokeDetail;
    s.strokeName[0] = 0;
    copyRandomStrokeValues(style, s);
    s.speed = 0x10000;
    s.smartStrokesStyle = SmartStylesOrDefault(style.smartStrokeStyle);
}

void SetAutoPaintingStyle(bool useCustom) {
    const AutoPaintingStyle style = ChooseStyleToApply(useCustom);
    IAutoPaintingStyleHooks& hooks = Registered<IAutoPaintingStyleHooks>::get();
    hooks.underpaintingValuesChosen(style.smartBlur, style.edgeEffect);
    hooks.updateUnderPaintingSettings(style);
    ApplyStyleToSettings(style, StyleState().settings);
}

} // namespace Zantiq::Orvella::AutoPaint
