// Auto-painting styles and the settings one run paints with: the style and
// smart-strokes style records, their two lists, the custom style and the
// current style number, kept in one state object that the program's
// auto-painting state owns, and the settings record built from the current
// style.
#pragma once

#include "platform/core/owned_part.h"
#include "platform/core/registered.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zantiq::Orvella::AutoPaint {

// A zero-ended UTF-8 text of at most 255 bytes.
inline constexpr std::size_t kTextFieldBytes = 256;
inline constexpr int kMaxAutoPaintingStyles = 30;
inline constexpr int kMaxSmartStrokesStyles = 20;
inline constexpr int kMaxSmartStrokePasses = 20;
// The update category of the style controls.
inline constexpr short kStyleCategory = 410;

// Copies text into a text field, cut to 255 bytes at a character boundary.
void SetTextField(char (&field)[kTextFieldBytes], const std::string& text);
// The text of a field up to its zero byte (the whole field when it has none).
std::string TextField(const char (&field)[kTextFieldBytes]);

struct AutoPaintingStyle {
    std::wstring name;
    int32_t smartBlur = 0;
    int16_t edgeEffect = 0;
    int16_t colorScheme = 0;
    std::wstring paper;
    char brushCategory[kTextFieldBytes] = {};
    char brushVariant[kTextFieldBytes] = {};
    int16_t customStrokeMode = 0; // 1 source copy, 2 smart strokes, 3 random strokes
    int16_t smartStrokeStyle = 0; // 1-based; 0 when none
    int32_t smartStrokeDetail = 0;
    int16_t shape = 0;            // 1-based stroke number
    int32_t randomness = 0;
    bool randomPressure = false;
    int32_t pressure = 0;
    bool randomLength = false;
    int32_t length = 0;
    bool randomRotation = false;
    int32_t rotation = 0; // radians, 16.16
    int32_t brushSize = 0;
    int32_t numberOfStrokes = 0;
};
bool operator==(const AutoPaintingStyle& a, const AutoPaintingStyle& b);

// How a pass chooses its colour: the clone rule in value (0 off, 1 on,
// 2 unchanged) when fromClone is 1, else the fixed colour value.
struct SmartStrokeColor {
    uint8_t fromClone = 1;
    uint8_t padding[3] = {};
    uint32_t value = 2;
};
static_assert(sizeof(SmartStrokeColor) == 8);

// Up to twenty painting passes as parallel arrays; a fixed layout, stored
// inside the settings record of a document.
struct SmartStrokesStyle {
    int16_t passCount = 0;
    uint8_t padding[2] = {};
    int32_t cloneSourceSmoothing[kMaxSmartStrokePasses] = {};
    int32_t avgStrokeLength[kMaxSmartStrokePasses] = {};
    int32_t minStrokeLength[kMaxSmartStrokePasses] = {};
    int32_t maxStrokeLength[kMaxSmartStrokePasses] = {};
    int32_t randStrokeLength[kMaxSmartStrokePasses] = {};
    int32_t strokeSampling[kMaxSmartStrokePasses] = {};
    int32_t gradientThreshold[kMaxSmartStrokePasses] = {};
    int32_t detailsThreshold[kMaxSmartStrokePasses] = {};
    int32_t loops[kMaxSmartStrokePasses] = {};
    char brushCategory[kMaxSmartStrokePasses][kTextFieldBytes] = {};
    char brushVariant[kMaxSmartStrokePasses][kTextFieldBytes] = {};
    int32_t brushSize[kMaxSmartStrokePasses] = {};
    SmartStrokeColor color[kMaxSmartStrokePasses] = {};
};
static_assert(sizeof(SmartStrokesStyle) == 11204);

// The working settings of one auto-painting run; a fixed layout of 11872
// bytes, the document's stored settings record.
struct AutoPaintingSettings {
    char brushCategory[kTextFieldBytes] = {};
    char brushVariant[kTextFieldBytes] = {};
    bool sourceCopy = false;
    bool smartStrokes = false;
    bool smartSettings = false;
    uint8_t padding1 = 0;
    int16_t smartStrokeStyle = 0;
    uint8_t padding2[2] = {};
    int32_t smartStrokeDetail = 0;
    SmartStrokesStyle smartStrokesStyle;
    bool randomStrokes = false;
    uint8_t strokeName[101] = {}; // length byte, then up to 100 characters
    int16_t shape = 0;
    int32_t randomness = 0;
    bool randomPressure = false;
    uint8_t padding3[3] = {};
    int32_t pressure = 0;
    bool randomLength = false;
    uint8_t padding4[3] = {};
    int32_t length = 0;
    bool randomRotation = false;
    uint8_t padding5[3] = {};
    int32_t rotation = 0;
    int32_t brushSize = 0;
    int32_t speed = 0;
    int32_t numberOfStrokes = 0;

    // An all-zero record (no style applied, pass count 0).
    AutoPaintingSettings() = default;
};
static_assert(sizeof(AutoPaintingSettings) == 11872);

// The built-in style that stands in for one not read yet, and the one the
// controls apply while no style file was read.
const AutoPaintingStyle& AutoPaintingInitStyle();
const AutoPaintingStyle& AutoPaintingDefaultStyle();
// The eight passes used while no smart-strokes style was read.
const SmartStrokesStyle& DefaultSmartStrokesPasses();

// A list of styles read from disk: count entries in use of a fixed room.
template <class Style, int Capacity>
struct StyleList {
    static constexpr int kCapacity = Capacity;
    int16_t count = 0;
    Style entries[Capacity] = {};
    // Style number n (1-based), or null when n is not between 1 and count.
    const Style* number(int n) const { return n >= 1 && n <= count ? &entries[n - 1] : nullptr; }
    bool full() const { return count >= Capacity; }
    // Appends a style; false (and nothing changes) when the list is full.
    bool append(const Style& s) {
        if (full()) return false;
        entries[count++] = s;
        return true;
    }
};
using AutoPaintingStylesList = StyleList<AutoPaintingStyle, kMaxAutoPaintingStyles>;
using SmartStrokesStylesList = StyleList<SmartStrokesStyle, kMaxSmartStrokesStyles>;

// What choosing a style asks of the areas that show and use it: the
// underpainting's smart blur and edge, the engine's underpainting update and
// random-stroke switch. Default (headless): nothing more to tell.
// Waiting for: the auto-painting and underpainting panels.
class IAutoPaintingStyleHooks {
public:
    virtual ~IAutoPaintingStyleHooks() = default;
    // A style's underpainting values were taken (smart blur 16.16, edge type).
    virtual void underpaintingValuesChosen(int32_t /*smartBlur*/, int16_t /*edgeEffect*/) {}
    // The engine takes the style's underpainting settings.
    virtual void updateUnderPaintingSettings(const AutoPaintingStyle&) {}
    virtual void setEnableRandomStrokes(bool) {}
};

// The process's style state: the two lists, the custom style, which style
// is current and whether loading has finished. Main thread only.
class AutoPaintingStyleState {
public:
    AutoPaintingStylesList styles;
    SmartStrokesStylesList smartStyles;
    AutoPaintingStyle customStyle;
    bool isCustomStyle = false;
    int32_t currentStyle = 1; // 1-based; 1 while the custom style is current
    bool appLoaded = false;
    // The engine's working settings.
    AutoPaintingSettings settings;

    // The style number n of the list, clamped into it; the built-in initial
    // style when the list is empty.
    const AutoPaintingStyle& styleOrInit(int n) const;
    // The style the current number names, clamped; the custom style while it
    // is current.
    const AutoPaintingStyle& currentStyleValues() const;
};

// What auto-painting keeps while the program runs, beside its engine (which
// is made again whenever its behaviour is chosen anew): the style state,
// made on first use; tests lend their own.
class AutoPaintingState {
public:
    OwnedPart<AutoPaintingStyleState> styles;
};

// The program's auto-painting state. Never destroyed, so that calls made
// while static objects are torn down at exit still find it.
AutoPaintingState& AutoPaintingOfProgram();

// The style state the program uses: the one a test lent, else the
// program's own.
AutoPaintingStyleState& StyleState();

// Copies style number n of the list into out; false (out untouched) when n
// is not a style of the list.
bool GetCurrentAutoPaintingStyle(AutoPaintingStyle& out, short n);
bool GetCurrentSmartStrokesStyle(SmartStrokesStyle& out, short n);

// True exactly for the text "True".
bool StringToBool(const char* text);

// Fills a settings record from the current style, as a new document's or the
// engine's record starts.
void FillSettingsFromCurrentStyle(AutoPaintingSettings& settings);
// A settings record filled from the current style.
AutoPaintingSettings MakeAutoPaintingSettings();

// Makes the custom style current, copied from the current listed style when
// copyCurrent (a number outside the list copies nothing).
void CreateCustomAPStyle(bool copyCurrent);
// Drops the custom style (the number counts one fewer); nothing when not current.
void RemoveCustomAPStyle();
// The style applying one would use: the default while the list is empty,
// the custom one when useCustom, else the listed style of the current
// number (the custom style is dropped first), that number clamped into the
// list.
const AutoPaintingStyle& ChooseStyleToApply(bool useCustom);
// Applies a style to the working settings: brush, stroke mode, random-stroke
// values, speed 1.0, and the passes of its smart-strokes style (the default
// passes when it names none of the list).
void ApplyStyleToSettings(const AutoPaintingStyle& style, AutoPaintingSettings& settings);
// SetAutoPaintingStyle: chooses (above) and applies to the state's settings.
void SetAutoPaintingStyle(bool useCustom);

// The smart-strokes passes a style number names, the default passes when it
// names none of the list.
const SmartStrokesStyle& SmartStylesOrDefault(int n);

} // namespace Zantiq::Orvella::AutoPaint
