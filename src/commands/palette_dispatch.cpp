// The palette function dispatcher: the table of command numbers with an
// action of their own and the value each reads, the actions the areas attach,
// and the tool choices and resets the dispatcher runs itself.
#include "commands/palette_dispatch.h"

#include "commands/item_names.h"
#include "commands/update_dispatch.h"
#include "databinding/palette_object_proxy.h"
#include "picture/canvas.h"
#include "platform/core/registered.h"
#include "platform/services/app_services.h"
#include "tools/tool_selector.h"

#include <algorithm>
#include <iterator>

namespace Zantiq::Orvella::Commands {
namespace {

struct ActionRow {
    short number;
    PaletteValue kind;
};

using K = PaletteValue;
// By number; one row per command number with an action of its own.
// clang-format off
constexpr ActionRow kPaletteActionRows[] = {
    {53, K::Call}, // Clear Path
    {58, K::Call}, // Close Selection
    {76, K::Call}, // Copy To Floater Mask
    {87, K::RefreshOnly}, // Decrement Color Set Cols By One
    {88, K::RefreshOnly}, // Decrement Color Set Rows By One
    {89, K::RefreshOnly}, // Decrement Color Square Height By One
    {90, K::RefreshOnly}, // Decrement Color Square Width By One
    {92, K::Call}, // Delete Color From Color Set
    {104, K::RefreshOnly}, // Double Color Set Cols
    {105, K::RefreshOnly}, // Double Color Set Rows
    {106, K::RefreshOnly}, // Double Color Square Height
    {107, K::RefreshOnly}, // Double Color Square Width
    {111, K::Call}, // Drop Floaters
    {123, K::Call}, // Expand Floater
    {150, K::RefreshOnly}, // Halve Color Set Cols
    {151, K::RefreshOnly}, // Halve Color Set Rows
    {152, K::RefreshOnly}, // Halve Color Square Height
    {153, K::RefreshOnly}, // Halve Color Square Width
    {158, K::RefreshOnly}, // Increment Color Set Cols By One
    {159, K::RefreshOnly}, // Increment Color Set Rows By One
    {160, K::RefreshOnly}, // Increment Color Square Height By One
    {161, K::RefreshOnly}, // Increment Color Square Width By One
    {163, K::RefreshOnly}, // Interface Prefs
    {166, K::RefreshOnly}, // Invoke Acquire Plugin
    {167, K::RefreshOnly}, // Invoke AI Filter Plugin
    {168, K::Call}, // Invoke AI Plugin Floater
    {170, K::RefreshOnly}, // Invoke Export Plugin
    {171, K::Call}, // Invoke Filter Plugin
    {190, K::Call}, // Make Selection
    {197, K::Call}, // Mixer Palette Zoom In
    {198, K::Call}, // Mixer Palette Zoom Out
    {207, K::Call}, // Move Plugin Floater Back One Layer
    {208, K::Call}, // Move Plugin Floater Forwards One Layer
    {209, K::Call}, // Move Plugin Floater To Back
    {210, K::Call}, // Move Plugin Floater To Front
    {244, K::Call}, // Pause Script
    {248, K::Bool}, // Play Script
    {250, K::Call}, // Plugin Brush Options
    {275, K::Call}, // Reset Grid Position
    {297, K::Fixed}, // Set Blue
    {298, K::Fixed}, // Set Boost
    {299, K::Fixed}, // Set Bristle Clumpiness
    {300, K::Fixed}, // Set Bristle Hair Scale
    {301, K::Fixed}, // Set Bristle Number
    {302, K::Fixed}, // Set Bristle Scale Size
    {303, K::Fixed}, // Set Bristle Thickness
    {305, K::Fixed}, // Set Brush Angle
    {306, K::Fixed}, // Set Brush Angle Range
    {307, K::Fixed}, // Set Brush Angle Squeeze
    {308, K::Fixed}, // Set Brush Angle Step
    {309, K::Fixed}, // Set Brush Bleed
    {310, K::Fixed}, // Set Brush Bristle Fraction
    {311, K::Fixed}, // Set Brush Bristle Random Size
    {312, K::Fixed}, // Set Brush Bristle Random Volume
    {313, K::Fixed}, // Set Brush Capillary Factor
    {314, K::Fixed}, // Set Brush Diffuse Direction Amount
    {315, K::Fixed}, // Set Brush Diffusion Amount
    {316, K::Short}, // Set Brush Draw Style
    {317, K::Fixed}, // Set Brush Dryout
    {318, K::Fixed}, // Set Brush Dry Rate
    {319, K::Fixed}, // Set Brush Evaporation Threshold
    {320, K::Fixed}, // Set Brush Grain
    {321, K::Fixed}, // Set Brush Grain Soak In
    {322, K::Short}, // Set Brush Liquid Ink Type
    {323, K::RefreshOnly}, // Set Brush Look
    {324, K::Short}, // Set Brush Method
    {325, K::Fixed}, // Set Brush Min Feature Size
    {326, K::Fixed}, // Set Brush Min Volume
    {327, K::Fixed}, // Set Brush Opacity
    {328, K::Fixed}, // Set Brush Pickup
    {329, K::Fixed}, // Set Brush Random Size
    {330, K::Fixed}, // Set Brush Random Volume
    {331, K::Fixed}, // Set Brush Resaturation
    {332, K::Fixed}, // Set Brush Size
    {333, K::Fixed}, // Set Brush Size Plus Minus
    {334, K::Fixed}, // Set Brush Size Step
    {335, K::Fixed}, // Set Brush Smoothness
    {336, K::Short}, // Set Brush Source
    {337, K::Short}, // Set Brush Submethod
    {338, K::Short}, // Set Brush Tip
    {339, K::RefreshOnly}, // Set Brush Variant
    {340, K::Fixed}, // Set Brush Volume
    {341, K::Fixed}, // Set Brush Wetness
    {342, K::Fixed}, // Set Bucket Color Feather
    {343, K::Fixed}, // Set Bucket Tolerance
    {344, K::Fixed}, // Set Clone Location Randomness
    {345, K::Fixed}, // Set Clone Time Randomness
    {346, K::Short}, // Set Clone Type
    {351, K::RefreshOnly}, // Set Color Set Sort Type
    {352, K::Fixed}, // Set Color Variability Hue
    {353, K::Fixed}, // Set Color Variability Saturation
    {354, K::Short}, // Set Color Variability Type
    {355, K::Fixed}, // Set Color Variability Value
    {356, K::Fixed}, // Set Crop Ratio Width
    {357, K::Fixed}, // Set Crop Ratio Height
    {360, K::Fixed}, // Set Dab Min Spacing
    {361, K::Fixed}, // Set Dab Placement Randomness
    {362, K::Fixed}, // Set Dab Spacing Size
    {363, K::Short}, // Set Dab Type
    {364, K::Fixed}, // Set Damping
    {365, K::Fixed}, // Set Direction Angle
    {366, K::Fixed}, // Set Direction Bleed
    {367, K::Fixed}, // Set Direction Color
    {368, K::Fixed}, // Set Direction Depth
    {369, K::Fixed}, // Set Direction Feature
    {370, K::Fixed}, // Set Direction Flow
    {371, K::Fixed}, // Set Direction Grain
    {372, K::Fixed}, // Set Direction Jitter
    {373, K::Fixed}, // Set Direction Opacity
    {374, K::Fixed}, // Set Direction Rank
    {375, K::Fixed}, // Set Direction Resaturation
    {376, K::Fixed}, // Set Direction Size
    {377, K::Fixed}, // Set Direction Volume
    {379, K::Short}, // Set Expression Angle
    {380, K::Short}, // Set Expression Bleed
    {381, K::Short}, // Set Expression Color
    {382, K::Short}, // Set Expression Depth
    {383, K::Short}, // Set Expression Feature Size
    {384, K::Short}, // Set Expression Flow
    {385, K::Short}, // Set Expression Grain
    {386, K::Short}, // Set Expression Jitter
    {387, K::Short}, // Set Expression Opacity
    {388, K::Short}, // Set Expression Resaturation
    {389, K::Short}, // Set Expression Size
    {390, K::Short}, // Set Expression Volume
    {391, K::Fixed}, // Set Feature Size
    {392, K::Short}, // Set Fill With
    {393, K::Short}, // Set Floater Composite Depth
    {394, K::Short}, // Set Floater Composite Method
    {395, K::Fixed}, // Set Floater Feather
    {396, K::Short}, // Set Floater Mask View Mode
    {397, K::Fixed}, // Set Floater Opacity
    {398, K::Fixed}, // Set Flow
    {399, K::Short}, // Set Grad
    {400, K::Short}, // Set Grad Order
    {401, K::Short}, // Set Grad Type
    {403, K::Fixed}, // Set Green
    {405, K::Fixed}, // Set Impasto Depth
    {406, K::Short}, // Set Impasto Depth Method
    {407, K::Short}, // Set Impasto Draw To
    {408, K::Fixed}, // Set Impasto Smoothing
    {409, K::Fixed}, // Set Impasto Plow
    {411, K::Short}, // Set Mask Mode
    {412, K::Fixed}, // Set Min Flow
    {413, K::Fixed}, // Set Min Spread
    {414, K::Fixed}, // Set Mixer Brush Size
    {415, K::Short}, // Set Mixer Tool
    {416, K::Fixed}, // Set Mouse Bearing
    {417, K::Fixed}, // Set Mouse Pressure
    {418, K::Fixed}, // Set Mouse Tilt
    {419, K::Fixed}, // Set Mouse Wheel
    {421, K::Fixed}, // Set N Cubic Intermediates
    {422, K::Short}, // Set Nozzle Rank 1
    {423, K::Short}, // Set Nozzle Rank 2
    {424, K::Short}, // Set Nozzle Rank 3
    {427, K::Fixed}, // Set Oil Load
    {428, K::Fixed}, // Set Oil Viscosity
    {429, K::Fixed}, // Set Oil Blend
    {430, K::Fixed}, // Set Oil Bristling
    {431, K::Fixed}, // Set Oil Clumpiness
    {432, K::Fixed}, // Set Oil Trail-off
    {433, K::Fixed}, // Set Oil Wetness
    {435, K::RefreshOnly}, // Set Palette Layout
    {441, K::RefreshOnly}, // Set Pattern
    {442, K::Fixed}, // Set Pattern Offset
    {443, K::Fixed}, // Set Pattern Scale
    {444, K::Short}, // Set Pattern Type
    {445, K::RefreshOnly}, // Set Plugin Floater
    {446, K::Short}, // Set Plugin Floater Composite Method
    {447, K::Fixed}, // Set Plugin Floater Opacity
    {448, K::Fixed}, // Set Rake Brush Scale
    {449, K::Fixed}, // Set Rake Contact Angle
    {450, K::Fixed}, // Set Rake Turn Amount
    {451, K::Fixed}, // Set Red
    {453, K::Short}, // Set Selection Style
    {455, K::Call}, // Set Def Shape Attributes
    {456, K::Call}, // Set Cur Shape Attributes
    {459, K::Fixed}, // Set Shape Stroke Width
    {460, K::Fixed}, // Set Spread
    {461, K::Short}, // Set Stroke Type
    {462, K::Short}, // Set Text Align
    {463, K::Fixed}, // Set Text Blur
    {464, K::Fixed}, // Set Text Blur Direction
    {465, K::RefreshOnly}, // Set Text Composite Method
    {466, K::Fixed}, // Set Text Curve Centering
    {467, K::Short}, // Set Text Curve Style
    {468, K::Short}, // Set Text Font
    {469, K::Fixed}, // Set Text Leading
    {470, K::Fixed}, // Set Text Opacity
    {471, K::Fixed}, // Set Text Point Size
    {472, K::Short}, // Set Text Settings For
    {473, K::Short}, // Set Text Shadow State
    {474, K::Fixed}, // Set Text Tracking
    {475, K::Own}, // Set Tool
    {477, K::Fixed}, // Set Wand Color Feather
    {479, K::Fixed}, // Set Wand Tolerance
    {480, K::RefreshOnly}, // Set Weave
    {481, K::Fixed}, // Set Weave H Scale
    {482, K::Fixed}, // Set Weave H Thickness
    {483, K::Fixed}, // Set Weave V Scale
    {484, K::Fixed}, // Set Weave V Thickness
    {485, K::Fixed}, // Set Wet Brush Diffusion
    {486, K::Fixed}, // Set Wet Brush Fringe
    {487, K::Short}, // Set What To Fill
    {488, K::Short}, // Set Zoom Factor
    {489, K::Fixed}, // Set Scale Factor
    {499, K::Bool}, // Single Step Script
    {504, K::Call}, // Stop Script
    {510, K::Bool}, // Toggle 4-Point Tiling
    {512, K::Bool}, // Toggle Auto Select Layer
    {515, K::Bool}, // Toggle Bucket Antialias
    {518, K::RefreshOnly}, // Toggle Color Set Lock
    {519, K::RefreshOnly}, // Toggle Color Set Palette
    {520, K::Bool}, // Toggle Continuous Time Deposition
    {522, K::Bool}, // Toggle Copy Source Selection
    {523, K::Bool}, // Toggle Crop Aspect Ratio
    {526, K::RefreshOnly}, // Toggle Display Color Set Grid
    {527, K::RefreshOnly}, // Toggle Display Color Set Text
    {528, K::Call}, // Toggle Display Floater Marquee
    {529, K::Bool}, // Toggle Diffuse Accurate
    {530, K::Bool}, // Toggle Delayed Diffuse
    {531, K::Call}, // Toggle Drop Floater With Mask
    {532, K::Bool}, // Toggle Expression Angle Invert
    {533, K::Bool}, // Toggle Expression Bleed Invert
    {534, K::Bool}, // Toggle Expression Color Invert
    {535, K::Bool}, // Toggle Expression Depth Invert
    {536, K::Bool}, // Toggle Expression Feature Invert
    {537, K::Bool}, // Toggle Expression Flow Invert
    {538, K::Bool}, // Toggle Expression Grain Invert
    {539, K::Bool}, // Toggle Expression Jitter Invert
    {540, K::Bool}, // Toggle Expression Opacity Invert
    {541, K::Bool}, // Toggle Expression Resaturation Invert
    {542, K::Bool}, // Toggle Expression Size Invert
    {543, K::Bool}, // Toggle Expression Volume Invert
    {549, K::Bool}, // Toggle Impasto Invert
    {550, K::Bool}, // Toggle Impasto Negative Depth
    {553, K::Bool}, // Toggle Nozzle Rank 1 Invert
    {554, K::Bool}, // Toggle Nozzle Rank 2 Invert
    {555, K::Bool}, // Toggle Nozzle Rank 3 Invert
    {556, K::Bool}, // Toggle Nozzle Use Brush Grid
    {557, K::Bool}, // Toggle Obey Source Selection
    {559, K::Bool}, // Toggle Oil Dirty Mode
    {560, K::RefreshOnly}, // Toggle Palette Closed State
    {563, K::Bool}, // Toggle Pick Up Underlying Color
    {565, K::Bool}, // Toggle Preserve Transparency
    {566, K::Bool}, // Toggle Random Brush Stroke Grain
    {567, K::Bool}, // Toggle Random Clone Source
    {569, K::Bool}, // Toggle Mask Antialias
    {571, K::Call}, // Toggle Script Recording
    {573, K::Bool}, // Toggle Shape Fill
    {578, K::Bool}, // Toggle Soften Rake Bristle Edge
    {579, K::Bool}, // Toggle Spread Bristles
    {580, K::Bool}, // Toggle Text Directional Blur
    {582, K::Bool}, // Toggle Two-Dimensional Well
    {583, K::Bool}, // Toggle Subtractive Color
    {585, K::Bool}, // Toggle Use Clone Color 2
    {587, K::Bool}, // Toggle Wand Antialias
    {588, K::Bool}, // Toggle Wand Contiguous
    {589, K::UncheckedShort}, // Toggle Weaving Fiber Type
    {594, K::Call}, // Trim Floater
    {599, K::Call}, // Unlock Floater
    {613, K::Call}, // Zoom Actual Pixels
    {614, K::Call}, // Reset Zoom
    {615, K::Call}, // Center Image
    {617, K::RefreshOnly}, // Grid Perspective Options
    {621, K::Bool}, // Toggle Show Vertical Grid
    {622, K::Bool}, // Toggle Show Horizontal Grid
    {623, K::RefreshOnly}, // Perspective Grid Options
    {624, K::Call}, // Reset Rotate
    {625, K::Fixed}, // Set Rotation Angle
    {626, K::Own}, // Set Shape Edit Tool
    {627, K::Own}, // Reset Selection Tool
    {628, K::Own}, // Set Selection Tool
    {629, K::Short}, // Set Selection Mode
    {630, K::Own}, // Reset Layer Adjuster
    {661, K::Bool}, // Toggle PB Shape Stroke
    {662, K::Bool}, // Toggle PB Shape Fill
    {663, K::Bool}, // Toggle PB Default Shape Stroke
    {664, K::Bool}, // Toggle PB Default Shape Fill
    {665, K::Own}, // Set Shape Design Tool
    {667, K::Own}, // Reset Grabber
    {668, K::Short}, // Set Wand Selection Mode
    {686, K::Call}, // Reset Perspective Grid
    {687, K::Call}, // Reset Paint Bucket
    {688, K::Own}, // Reset Magic Wand
    {689, K::Own}, // Reset Crop
    {690, K::Call}, // Reset Shape Tool
    {691, K::Call}, // Reset Text Tool
    {692, K::Own}, // Set BL Tool
    {702, K::RefreshOnly}, // Launch Color Set
    {704, K::Call}, // Use Command
    {710, K::Short}, // Set Artists Oils Brush Tip
    {714, K::Short}, // Set Clone Tool
    {715, K::Short}, // Set Rubber Stamp Mode
    {716, K::Short}, // Set Eraser Mode
    {717, K::Own}, // Reset Rubber Stamp
    {718, K::Own}, // Reset Eraser
    {719, K::Own}, // Reset Dodge
    {720, K::Own}, // Reset Burn
    {721, K::Own}, // Reset Golden
    {722, K::Own}, // Reset Proportional Grid
    {733, K::Fixed}, // Set Smart Blur
    {738, K::Call}, // AP Play Script
    {739, K::Call}, // AP Stop Script
    {740, K::Short}, // AutoPaint Stroke
    {741, K::Fixed}, // AutoPaint Randomness
    {742, K::Bool}, // AutoPaint Pres Rnd
    {743, K::Fixed}, // AutoPaint Pressure
    {744, K::Bool}, // AutoPaint Length Rnd
    {745, K::Fixed}, // AutoPaint Length
    {746, K::Bool}, // AutoPaint Direction Rnd
    {747, K::Fixed}, // AutoPaint Direction
    {748, K::Fixed}, // AutoPaint Size
    {749, K::Bool}, // AP Enable Smart Stroke
    {750, K::Bool}, // AP Enable Smart Settings
    {751, K::Fixed}, // AP Speed
    {752, K::Bool}, // AP Random Strokes
    {754, K::Fixed}, // Set Edge Amount
    {755, K::Short}, // Edge Effect Type
    {756, K::StringShort}, // Underpainting Style
    {757, K::Call}, // UP Add Preset
    {758, K::Call}, // UP Delete Preset
    {759, K::Fixed}, // UP Set Hue
    {760, K::Fixed}, // UP Set Saturation
    {761, K::Fixed}, // UP Set Value
    {762, K::Fixed}, // UP Set Contrast
    {763, K::Fixed}, // UP Set Brightness
    {764, K::Short}, // UP Color Scheme
    {765, K::Bool}, // Toggle deformable brush
    {766, K::Fixed}, // Set Brush DM Fanness
    {767, K::Fixed}, // Set Brush DM Roundness
    {768, K::Fixed}, // Set Brush DM Profile
    {769, K::Fixed}, // Set Brush DM Length
    {770, K::Fixed}, // Set Brush DM Rigidity
    {771, K::Fixed}, // Set Brush DM Friction
    {772, K::Fixed}, // Set Brush DM Height Min
    {776, K::Bool}, // Enable Golden Section
    {777, K::Short}, // Golden Orientation
    {778, K::Fixed}, // Set Golden Size
    {779, K::Fixed}, // Set Golden Angle
    {780, K::Short}, // Golden Grid
    {781, K::Bool}, // Enable Golden Grid
    {782, K::Short}, // Golden Spiral
    {783, K::Bool}, // Enable Golden Spiral
    {784, K::Short}, // Golden Axis
    {785, K::Bool}, // Enable Golden Axis
    {786, K::Fixed}, // Set Golden Opacity
    {787, K::Fixed}, // Set Golden Levels
    {788, K::Bool}, // Enable Layout Grid
    {789, K::Fixed}, // Set Layout Grid Vertical
    {790, K::Fixed}, // Set Layout Grid Horizontal
    {791, K::RefreshOnly}, // Layout Grid Vertical Color
    {792, K::Bool}, // Enable Layout Grid Vertical
    {793, K::RefreshOnly}, // Layout Grid Horizontal Color
    {794, K::Bool}, // Enable Layout Grid Horizontal
    {795, K::Fixed}, // Set Layout Grid Opacity
    {796, K::Bool}, // Layout Grid Sync
    {797, K::Fixed}, // Set Layout Grid Angle
    {798, K::Fixed}, // Set Layout Grid Size Vertical
    {799, K::Fixed}, // Set Layout Grid Size Horizontal
    {800, K::Bool}, // Layout Grid Size Sync
    {805, K::StringShort}, // Auto Painting Style
    {806, K::StringShort}, // Auto Painting Color
    {812, K::Fixed}, // Set VMin Squeeze
    {813, K::Fixed}, // Set VMax Squeeze
    {814, K::Fixed}, // Set HMin Squeeze
    {815, K::Fixed}, // Set HMax Squeeze
    {816, K::Fixed}, // Set HMSqueeze Step
    {817, K::Fixed}, // Set Transition Start
    {818, K::Fixed}, // Set Transition Finish
    {819, K::Short}, // Set Transformation State
    {823, K::Own}, // Reset Transform Tool
    {838, K::Short}, // Set ReferenceImage Tool
    {839, K::Call}, // Clear reference image
    {840, K::Call}, // Open reference image
};
// clang-format on

constexpr bool rowsAscend() {
    for (std::size_t i = 1; i < std::size(kPaletteActionRows); ++i)
        if (kPaletteActionRows[i - 1].number >= kPaletteActionRows[i].number) return false;
    return true;
}
static_assert(rowsAscend(), "palette action rows must ascend by number");

// Update categories and command numbers the dispatcher's own logic uses.
constexpr short kCurrentToolCategory = 148;  // "Current Tool"
constexpr short kSelectionModeUpdate = 391;  // "Selection Mode Update"
constexpr short kWandSelectionMode = 392;    // "Wand Selection Mode"
constexpr short kAutoSelectLayer = 3;        // "Auto Select Layer"
constexpr short kCropAspectRatio = 125;      // "Crop Aspect Ratio"
constexpr short kCropRatioHeight = 126;      // "Crop Ratio Height"
constexpr short kCropRatioWidth = 127;       // "Crop Ratio Width"
constexpr short kTransformationState = 483;  // "Transformation State"
constexpr unsigned int kZoomToFitCommand = 612;
constexpr unsigned int kGeneralStateChange = 842;
constexpr int kFixedOne = 0x10000;

// The tools a pop-up's value chooses, by value.
constexpr short kShapeEditTools[] = {20, 19, 18, 17, 16};
constexpr short kSelectionTools[] = {7, 6, 5, 4};
constexpr short kShapeDesignTools[] = {12, 11, 14, 13};

IPaletteNeighbours& neighbours() { return Registered<IPaletteNeighbours>::get(); }

void runAttached(short number, const PaletteCall& call) {
    if (const PaletteAction* action = PaletteActions::instance().find(number)) (*action)(call);
}

// Selects a tool as the toolbox does (by toolbox index, one less than the
// tool number); the toolbox's category then shows the tool now current.
void selectToolboxTool(short index) {
    Tools::set_tool(short(index + 1));
    const int current = Tools::g_Tool().number();
    if (current > 0) update_short_dispatcher(kCurrentToolCategory, short(current - 1), false);
}

template <std::size_t N> void selectToolOfValue(const short (&tools)[N], short value) {
    if (value >= 0 && std::size_t(value) < N) selectToolboxTool(short(tools[value] - 1));
}

// "Set Tool" and "Set BL Tool": a tool name where the interface names tools,
// else the toolbox index.
void setTool(DataBinding::IPaletteObject* object) {
    if (!object) return;
    if (_AppServices()->FeatureEnabled("Zezezuzi-UI") && object->HasString()) {
        TKvoStringUTF8 name;
        object->GetString(name);
        const short index = Tools::gToolNamesAndIds().getId(name.GetUTF8());
        if (index > 0) {
            selectToolboxTool(index);
            neighbours().SetSketchPadBrush(999);
        }
        neighbours().UpdateBrushContextUI();
    } else if (object->HasShort()) {
        selectToolboxTool(object->GetShort());
        neighbours().UpdateBrushContextUI();
    }
}

// The dispatcher's own logic (rows of kind Own): tool choices, and resets
// that push their defaults to the controls around the owner's share.
void runOwn(short number, const PaletteCall& call) {
    DataBinding::IPaletteObject* object = call.object;
    switch (number) {
    case 475: // Set Tool
    case 692: // Set BL Tool
        setTool(object);
        break;
    case 626: // Set Shape Edit Tool
        if (object) selectToolOfValue(kShapeEditTools, object->GetShort());
        break;
    case 628: // Set Selection Tool
        if (object) selectToolOfValue(kSelectionTools, object->GetShort());
        break;
    case 665: // Set Shape Design Tool
        if (object) selectToolOfValue(kShapeDesignTools, object->GetShort());
        break;
    case 627: // Reset Selection Tool: the selection mode and the selection are the owner's
        runAttached(number, call);
        update_short_dispatcher(kSelectionModeUpdate, 2, false);
        break;
    case 630: // Reset Layer Adjuster
        runAttached(number, call);
        update_bool_dispatcher(kAutoSelectLayer, false, false);
        break;
    case 667: // Reset Grabber: zoom to fit
        execute_command(kZoomToFitCommand, CMDParams(0, 0, std::string(), std::string(), std::string()));
        break;
    case 688: // Reset Magic Wand
        runAttached(number, call);
        update_short_dispatcher(kWandSelectionMode, 2, false);
        break;
    case 689: // Reset Crop
        runAttached(number, call);
        update_fixed_dispatcher(kCropRatioHeight, kFixedOne, false);
        update_fixed_dispatcher(kCropRatioWidth, kFixedOne, false);
        update_bool_dispatcher(kCropAspectRatio, false, false);
        break;
    case 717: // Reset Rubber Stamp
    case 718: // Reset Eraser
    case 719: // Reset Dodge
    case 720: // Reset Burn
    case 721: // Reset Golden
    case 722: // Reset Proportional Grid
        if (Tools::CTool* tool = Tools::g_Tool().GetCurrentTool()) tool->ResetTool();
        break;
    case 823: // Reset Transform Tool
        update_short_dispatcher(kTransformationState, 5, false);
        runAttached(number, call);
        break;
    default:
        break;
    }
}

// Own rows whose owner's share is attached like any other action.
bool ownRowTakesAction(short number) {
    switch (number) {
    case 627:
    case 630:
    case 688:
    case 689:
    case 823:
        return true;
    default:
        return false;
    }
}

// The 16-bit value an action receives, after the number's own adjustment.
short adjustedShort(short number, short value) {
    switch (number) {
    case 462: // Set Text Align
    case 473: // Set Text Shadow State
        return short(2 - value);
    case 472: // Set Text Settings For
        return short(1 - value);
    default:
        return value;
    }
}

// The guards of the actions that need a document, a feature or the current
// tool's consent before their owner runs.
bool guardAllows(short number, const CMDParams& params) {
    switch (number) {
    case 168: { // Invoke AI Plugin Floater
        if (!_AppServices()->FeatureEnabled("PluginsCode")) return false;
        CommandStateScope scope;
        if (!scope.AcceptStateChange(kGeneralStateChange) || !canvas::GetCanvasMainBuffer())
            return false;
        Tools::set_tool(2);
        return true;
    }
    case 171: // Invoke Filter Plugin
        return params.menuId != 0 && params.itemIndex != 0 && canvas::GetCanvasMainBuffer();
    default:
        return true;
    }
}

void runNumbered(short number, PaletteValue kind, DataBinding::IPaletteObject* object,
                 const CMDParams& params) {
    PaletteCall call{params, object, 0, 0, false, TKvoStringUTF8()};
    switch (kind) {
    case PaletteValue::Fixed:
        if (!object || !object->HasFixed()) return;
        call.fixed = object->GetFixed();
        break;
    case PaletteValue::Short:
        if (!object || !object->HasShort()) return;
        call.value = adjustedShort(number, object->GetShort());
        break;
    case PaletteValue::Bool:
        if (!object || !object->HasBool()) return;
        call.on = object->GetBool();
        break;
    case PaletteValue::UncheckedShort:
        if (!object) return;
        call.value = object->GetShort();
        break;
    case PaletteValue::StringShort:
        if (!object || !object->HasString() || !object->HasShort()) return;
        object->GetString(call.text);
        call.value = object->GetShort();
        break;
    case PaletteValue::Call:
        if (!guardAllows(number, params)) return;
        break;
    case PaletteValue::RefreshOnly:
        return;
    case PaletteValue::Own:
        runOwn(number, call);
        return;
    }
    runAttached(number, call);
}

} // namespace

std::optional<PaletteValue> palette_action_kind(short number) {
    const auto found = std::lower_bound(
        std::begin(kPaletteActionRows), std::end(kPaletteActionRows), number,
        [](const ActionRow& row, short wanted) { return row.number < wanted; });
    if (found == std::end(kPaletteActionRows) || found->number != number) return std::nullopt;
    return found->kind;
}

PaletteActions& PaletteActions::instance() {
    static PaletteActions actions;
    return actions;
}

bool PaletteActions::attach(short number, PaletteAction action) {
    const auto kind = palette_action_kind(number);
    if (!action || !kind || *kind == PaletteValue::RefreshOnly) return false;
    if (*kind == PaletteValue::Own && !ownRowTakesAction(number)) return false;
    mActions[number] = std::move(action);
    return true;
}

void PaletteActions::detach(short number) { mActions.erase(number); }

const PaletteAction* PaletteActions::find(short number) const {
    const auto found = mActions.find(number);
    return found == mActions.end() ? nullptr : &found->second;
}

} // namespace Zantiq::Orvella::Commands

void function_dispatcher(const char* name, Zantiq::Orvella::DataBinding::IPaletteObject* object,
                         int itemCode, short value) {
    using namespace Zantiq::Orvella::Commands;
    if (!name) return;
    const int number = NameToCommand(name);
    const auto code = uint32_t(itemCode);
    CMDParams params(short(code >> 16), short(code & 0xFFFF), std::string(), std::string(),
                     std::string());
    params.value = value;
    if (number < 0) {
        execute_command(std::string(name), params);
        return;
    }
    if (const auto kind = palette_action_kind(short(number)))
        runNumbered(short(number), *kind, object, params);
    else
        execute_command(unsigned(number), params);
    CommandHost().MenuUpdate();
}

void function_dispatcher(const unsigned char* name,
                         Zantiq::Orvella::DataBinding::IPaletteObject* object, int itemCode,
                         short value) {
    if (!name) return;
    const std::string text = Zantiq::Orvella::Commands::ItemNames::FromLengthPrefixed(name);
    function_dispatcher(text.c_str(), object, itemCode, value);
}
