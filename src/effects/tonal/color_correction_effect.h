// Correct Colours as an effect of the framework, under the name
// "ColorCorrection": its argument record with the four curves, the routine
// that performs each request of the dialog on them and previews the transfer
// tables they make, and the step that applies the tables with undo and
// records them as the line "correct_colors" (token 220). Its declaration
// (tonal/color_correction_declaration.cpp) makes the line, its registration
// and its menu item. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "effects/effect_declaration.h"
#include "imaging/color_correction_curves.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kColorCorrectionName = "ColorCorrection";
inline constexpr short kColorCorrectionToken = 220;

// Editing methods and presets (the enumeration the dialog's lists show).
inline constexpr int16_t kCorrectByCurve = 1, kCorrectFreehand = 2, kCorrectBySpline = 3;
inline constexpr int16_t kPresetNone = 8;

// What the next run is to do.
enum ColorCorrectionRequest : int16_t {
    kCorrectionNoChange = -1, // rebuild the tables and the preview only
    kCorrectionCancel = 0,    // all four curves back to the identity
    kCorrectionPointer = 1,   // a pointer step on the curve control
    kCorrectionEndDragFirst = 3,
    kCorrectionEndDragLast = 6,
    kCorrectionAutomatic = 9, // black and white points from the target's histograms
    kCorrectionBlackPoint = 10,
    kCorrectionWhitePoint = 11,
    kCorrectionContrast = 14,
    kCorrectionBrightness = 15,
    kCorrectionFirstTone = 24,
    kCorrectionLastTone = 28,
};

struct ColorCorrectionArguments : TypedEffectArguments<ColorCorrectionArguments> {
    ColorCorrectionArguments();

    int16_t method = kCorrectByCurve;
    int16_t preset = kPresetNone;
    int16_t channel = Imaging::kCurveMaster; // 0 red, 1 green, 2 blue, 3 master
    Imaging::CorrectionCurves curves;
    int16_t request = kCorrectionNoChange;
    bool pressed = false;   // a press on the curve control is in progress
    int16_t dragPhase = -1; // -1 no drag, 0 the press, 1 every later step
    int16_t pressLevel = 0; // written by the run at the press of a curve drag
    int16_t pickedPoint = 0; // written by the run at the press of a spline drag
    double brightnessValue = 0; // -1 to 1
    double contrastValue = 0;   // -1 to 1; the record is valid only inside
    int32_t radius = 128;       // reach of a curve drag, in input levels
    int32_t pointX = 0;         // input level 0..255
    int32_t pointY = 0;         // row 0..255 from the top; the level is 255 - pointY
    std::array<int32_t, 5> toneValues{};
    // The keys held and the current colour (0RGB), written by the dialog
    // before each run.
    bool shiftKey = false;
    bool optionKey = false;
    uint32_t currentColour = 0;
    // Set by a black or white point request with Option held: the dialog
    // makes `currentColour` the current colour.
    bool takeCurrentColour = false;
};

// Whether the record is valid: its contrast value within -1 and 1 (not NaN).
bool ParamsIsValid(const ColorCorrectionArguments* args);

// How Correct Colours' tables reach the document: previewed on the display
// and applied to the target with undo, progress and cancel. The transfer
// tables register it (correction_transfer.h).
class ICorrectionTransfer {
public:
    enum class Applied : int8_t { applied, cancelled, unavailable };
    virtual ~ICorrectionTransfer() = default;
    // The tables the display previews from now on; the target is redrawn.
    virtual void preview(const Imaging::CorrectionTables&) {}
    // Applies the tables to the current target as one undo step of `undoCode`.
    virtual Applied apply(const Imaging::CorrectionTables&, short) { return Applied::unavailable; }
    // The display's tables back to the identity; the target is redrawn.
    virtual void reset() {}
};
using CorrectionTransfer = Registered<ICorrectionTransfer>;

// Applies `tables` through the transfer tables' module with undo, writes the
// "correct_colors" token into every running recording and resets the
// display's tables. False, with nothing recorded, when the user cancelled
// the application or nothing could apply them.
bool rec_color_correction(const Imaging::CorrectionTables& tables);

// The values of a "correct_colors" line: the four transfer tables the run
// applied, red, green, blue and alpha, 256 bytes each as they stand; the
// line's text gives them after its keyword as "hex_data" lines, eight of 32
// bytes a table. The effect's record holds curves, not its line; the
// declaration is made over the line.
struct CorrectColorsLine {
    std::string red, green, blue, alpha;
};

template <> const EffectDeclaration<CorrectColorsLine>& declaration<CorrectColorsLine>();
extern template class EffectDeclaration<CorrectColorsLine>;

// Writes the "correct_colors" token of `tables` into `channel`, or into
// every running recording when it is null.
void put_correct_colors_token(session_channel* channel, const Imaging::CorrectionTables& tables);

// Image-wide brightness and contrast (0 to 100 each, 50 unchanged) over
// `area` of the target of `args`, blended through the selection when
// `maskBySelection`: the colours go through the master curve of four curves
// of this call's own, so a dialog's curves and the process-wide transfer
// tables stay as they are. No undo step and no report. False when a row could
// not be read or written.
bool do_brightness_contrast(IEffectArguments& args, const Rect& area, bool maskBySelection, int brightness,
                            int contrast);

// Performs the requests of one Correct Colours session on its record's
// curves, keeping the state of a drag, the last freehand point and the black
// and white points between runs.
class ColorCorrectionWindow {
public:
    // Performs the record's request and previews the tables of its curves.
    void run(ColorCorrectionArguments& args, const Rect* rect);
    // The tables of the last run.
    const Imaging::CorrectionTables& tables() const { return mTables; }
    const Imaging::CurveEditor& editor() const { return mEditor; }

private:
    void pointerStep(ColorCorrectionArguments& args);
    void automaticPoints(ColorCorrectionArguments& args, const Rect* rect);

    Imaging::CurveEditor mEditor;
    Imaging::CorrectionTables mTables = Imaging::CorrectionTables::identity();
};

class ColorCorrectionEffect : public Effect {
public:
    // The end of a run enables the menus its runs disabled.
    void finalize() override;
    // Performs the record's request; false, changing nothing, for an invalid record.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Applies the tables of the last run and records them: true only when the
    // token was written.
    bool record(IEffectArguments* args) override;
    // A tonal change of each pixel: a layer keeps its coverage.
    LayerPixels layerPixels() const override { return LayerPixels::kPerPixel; }
    bool acceptsArguments(const IEffectArguments* args) override;

    ColorCorrectionWindow& window() { return mWindow; }

private:
    ColorCorrectionWindow mWindow;
};

} // namespace Zantiq::Orvella::Effects
