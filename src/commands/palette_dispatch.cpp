// The palette function dispatcher: the table of command numbers with an
// action of their own and the value each reads (the command layer's rows, the
// brush settings' rows from the brush settings table and the rows the areas
// above add), the actions the areas attach, and the tool choices and resets
// the dispatcher runs itself.
#include "commands/palette_dispatch.h"

#include "brushdef/brush_settings_table.h"
#include "commands/item_names.h"
#include "commands/update_dispatch.h"
#include "databinding/palette_object_proxy.h"
#include "picture/canvas.h"
#include "platform/core/registered.h"
#include "platform/services/app_services.h"
#include "tools/tool_selector.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Commands {
namespace {

using K = PaletteValue;
// The command layer's own rows, by number; one row per command number with
// an action of its own.
// clang-format off
constexpr PaletteActionRow kPaletteActionRows[] = {
    {53, K::Call}, // Clear Path
    {58, K::Call}, // Close Selection
    {76, K::Call}, // Copy To Floater Mask
    {111, K::Call}, // Drop Floaters
    {163, K::RefreshOnly}, // Interface Prefs
    {166, K::RefreshOnly}, // Invoke Acquire Plugin
    {167, K::RefreshOnly}, // Invoke AI Filter Plugin
    {168, K::Call}, // Invoke AI Plugin Floater
    {170, K::RefreshOnly}, // Invoke Export Plugin
    {171, K::Call}, // Invoke Filter Plugin
    {190, K::Call}, // Make Selection
    {207, K::Call}, // Move Plugin Floater Back One Layer
    {208, K::Call}, // Move Plugin Floater Forwards One Layer
    {209, K::Call}, // Move Plugin Floater To Back
    {210, K::Call}, // Move Plugin Floater To Front
    {244, K::Call}, // Pause Script
    {248, K::Bool}, // Play Script
    {250, K::Call}, // Plugin Brush Options
    {275, K::Call}, // Reset Grid Position
    {316, K::Short}, // Set Brush Draw Style
    {323, K::RefreshOnly}, // Set Brush Look
    {337, K::Short}, // Set Brush Submethod
    {339, K::RefreshOnly}, // Set Brush Variant
    {342, K::Fixed}, // Set Bucket Color Feather
    {343, K::Fixed}, // Set Bucket Tolerance
    {356, K::Fixed}, // Set Crop Ratio Width
    {357, K::Fixed}, // Set Crop Ratio Height
    {392, K::Short}, // Set Fill With
    {393, K::Short}, // Set Floater Composite Depth
    {394, K::Short}, // Set Floater Composite Method
    {395, K::Fixed}, // Set Floater Feather
    {396, K::Short}, // Set Floater Mask View Mode
    {397, K::Fixed}, // Set Floater Opacity
    {399, K::Short}, // Set Grad
    {400, K::Short}, // Set Grad Order
    {401, K::Short}, // Set Grad Type
    {411, K::Short}, // Set Mask Mode
    {413, K::Fixed}, // Set Min Spread
    {435, K::RefreshOnly}, // Set Palette Layout
    {441, K::RefreshOnly}, // Set Pattern
    {442, K::Fixed}, // Set Pattern Offset
    {443, K::Fixed}, // Set Pattern Scale
    {444, K::Short}, // Set Pattern Type
    {445, K::RefreshOnly}, // Set Plugin Floater
    {446, K::Short}, // Set Plugin Floater Composite Method
    {447, K::Fixed}, // Set Plugin Floater Opacity
    {453, K::Short}, // Set Selection Style
    {455, K::Call}, // Set Def Shape Attributes
    {456, K::Call}, // Set Cur Shape Attributes
    {459, K::Fixed}, // Set Shape Stroke Width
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
    {487, K::Short}, // Set What To Fill
    {488, K::Short}, // Set Zoom Factor
    {489, K::Fixed}, // Set Scale Factor
    {499, K::Bool}, // Single Step Script
    {504, K::Call}, // Stop Script
    {510, K::Bool}, // Toggle 4-Point Tiling
    {512, K::Bool}, // Toggle Auto Select Layer
    {515, K::Bool}, // Toggle Bucket Antialias
    {522, K::Bool}, // Toggle Copy Source Selection
    {523, K::Bool}, // Toggle Crop Aspect Ratio
    {528, K::Call}, // Toggle Display Floater Marquee
    {531, K::Call}, // Toggle Drop Floater With Mask
    {556, K::Bool}, // Toggle Nozzle Use Brush Grid
    {557, K::Bool}, // Toggle Obey Source Selection
    {560, K::RefreshOnly}, // Toggle Palette Closed State
    {563, K::Bool}, // Toggle Pick Up Underlying Color
    {565, K::Bool}, // Toggle Preserve Transparency
    {569, K::Bool}, // Toggle Mask Antialias
    {571, K::Call}, // Toggle Script Recording
    {573, K::Bool}, // Toggle Shape Fill
    {580, K::Bool}, // Toggle Text Directional Blur
    {587, K::Bool}, // Toggle Wand Antialias
    {588, K::Bool}, // Toggle Wand Contiguous
    {589, K::UncheckedShort}, // Toggle Weaving Fiber Type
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
    {704, K::Call}, // Use Command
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

bool rowBefore(const PaletteActionRow& a, const PaletteActionRow& b) { return a.number < b.number; }

// What a brush setting's control reads.
PaletteValue brushControlValue(Brush::BrushControlKind kind) {
    switch (kind) {
    case Brush::BrushControlKind::kSlider: return PaletteValue::Fixed;
    case Brush::BrushControlKind::kPopup: return PaletteValue::Short;
    default: return PaletteValue::Bool;
    }
}

// The brush settings' rows: each setting's palette control and the check
// boxes of single flag bits.
std::vector<PaletteActionRow> brushSettingRows() {
    std::vector<PaletteActionRow> rows;
    for (const Brush::BrushSetting& s : Brush::brush_settings())
        if (s.control.command >= 0) rows.push_back({s.control.command, brushControlValue(s.control.kind)});
    for (const Brush::BrushFlagControl& f : Brush::brush_flag_controls()) rows.push_back({f.command, PaletteValue::Bool});
    return rows;
}

// The table of the process: the command layer's rows, the brush settings'
// and those the areas added, by number.
class PaletteActionTable {
public:
    PaletteActionTable() : mRows(std::begin(kPaletteActionRows), std::end(kPaletteActionRows)) {
        add(brushSettingRows());
    }
    std::span<const PaletteActionRow> rows() const { return mRows; }

    bool add(std::span<const PaletteActionRow> rows) {
        std::vector<PaletteActionRow> added(rows.begin(), rows.end());
        std::stable_sort(added.begin(), added.end(), rowBefore);
        std::vector<PaletteActionRow> fresh;
        for (size_t i = 0; i < added.size(); ++i) {
            const PaletteActionRow& row = added[i];
            if (i > 0 && added[i - 1].number == row.number) {
                if (added[i - 1].kind != row.kind) return refuse(row.number);
                continue;
            }
            const auto at = std::lower_bound(mRows.begin(), mRows.end(), row, rowBefore);
            if (at != mRows.end() && at->number == row.number) {
                if (at->kind != row.kind) return refuse(row.number);
                continue;
            }
            fresh.push_back(row);
        }
        const auto middle = mRows.insert(mRows.end(), fresh.begin(), fresh.end());
        std::inplace_merge(mRows.begin(), middle, mRows.end(), rowBefore);
        return true;
    }

private:
    static bool refuse(short number) {
        CommandHost().Report("palette action " + std::to_string(number) +
                             " already reads another kind of value; the area's rows were not added");
        return false;
    }
    std::vector<PaletteActionRow> mRows;
};

PaletteActionTable& paletteActionTable() {
    static PaletteActionTable table;
    return table;
}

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
        if (!scope.AcceptStateChange(kGeneralStateChange) || !Picture::canvas::GetCanvasMainBuffer())
            return false;
        Tools::set_tool(2);
        return true;
    }
    case 171: // Invoke Filter Plugin
        return params.menuId != 0 && params.itemIndex != 0 && Picture::canvas::GetCanvasMainBuffer();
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
    const std::span<const PaletteActionRow> rows = paletteActionTable().rows();
    const auto found = std::lower_bound(
        rows.begin(), rows.end(), number,
        [](const PaletteActionRow& row, short wanted) { return row.number < wanted; });
    if (found == rows.end() || found->number != number) return std::nullopt;
    return found->kind;
}

std::span<const PaletteActionRow> PaletteActionRows() { return paletteActionTable().rows(); }

bool AddPaletteActionRows(std::span<const PaletteActionRow> rows) { return paletteActionTable().add(rows); }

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
