// The argument records of the Woodcut and Depth of Field effects: their
// fields, defaults and the Woodcut effect's ranges, so that the dialogs, the
// script lines and the effects agree on them. Neither record can be copied.
#pragma once

#include <cstdint>
#include <string>

#include "effects/effects_manager.h"
#include "platform/core/non_copyable.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Effects {

// The most colours of each Woodcut colour table.
inline constexpr int kWoodcutColourTableSize = 256;

// The text every new Woodcut record's colour options start from ("1").
const std::wstring& woodcut_default_colour_options();

struct WoodcutArguments : TypedEffectArguments<WoodcutArguments>, Platform::_NonCopyable {
    static constexpr const char* kOutputBlackName = "woodcut-output-black";
    static constexpr const char* kOutputColorName = "woodcut-output-color";
    static constexpr const char* kColorOptionsName = "woodcut-color-options";
    static constexpr const char* kBlackEdgeName = "woodcut-black-edge";
    static constexpr const char* kErosionTimeName = "woodcut-erosion-time";
    static constexpr const char* kErosionEdgeName = "woodcut-erosion-edge";
    static constexpr const char* kHeavinessName = "woodcut-heaviness";
    static constexpr const char* kNumberOfColorsName = "woodcut-number-of-colors";
    static constexpr const char* kColorEdgeName = "woodcut-color-edge";

    WoodcutArguments() : colorOptions(woodcut_default_colour_options()) {}

    bool outputBlack = true;
    bool outputColor = true;
    // The colour source 0 to 2, as its decimal text.
    std::wstring colorOptions;
    float blackEdge = 40.0f;
    float erosionTime = 4.0f;
    float erosionEdge = 2.0f;
    float heaviness = 0.5f;
    float numberOfColors = 16.0f;
    float colorEdge = 3.0f;
    // 0x00RRGGBB, black until a run or the dialog fills the first
    // numberOfColors: a run that uses the tables as they stand reads them.
    uint32_t matchColors[kWoodcutColourTableSize] = {};
    uint32_t fillColors[kWoodcutColourTableSize] = {};
};

// The ranges the Woodcut effect takes, ends included, which its dialog's
// sliders show: the erosion time, the colours, the three edges and the
// heaviness.
inline constexpr Script::FieldRange kWoodcutErosionTimes{0, 20},
    kWoodcutColourCounts{1, kWoodcutColourTableSize}, kWoodcutEdges{1, 100},
    kWoodcutHeaviness{0, 1};

// Whether the Woodcut effect takes the record: each value within its range
// (a value that is not a number is out of range).
bool woodcut_arguments_valid(const WoodcutArguments& a);

// The values of Depth of Field's line "variable_blur_concentration".
struct DepthOfFieldValues {
    float maximum = 20.0f;
    float minimum = 1.0f;
    int16_t usingSource = 2;
};

struct DepthOfFieldArguments : TypedEffectArguments<DepthOfFieldArguments>, DepthOfFieldValues, Platform::_NonCopyable {
    using DeclaredLine = DepthOfFieldValues;
    // The dialog binds the script's "maximum" to the source named "minsize"
    // and "minimum" to "maxsize"; the layout keeps these names.
    static constexpr const char* kMaximumName = "depth-of-field-minsize";
    static constexpr const char* kMinimumName = "depth-of-field-maxsize";
    static constexpr const char* kUsingName = "depth-of-field-using";
    static constexpr const char* kUsingListName = "depth-of-field-using-combo";
};

} // namespace Zantiq::Orvella::Effects
