// The palette function dispatcher: the table of command numbers with an
// action of their own and the value each reads (the command layer's rows, the
// brush settings' rows from the brush settings table and the rows the areas
// above add), the actions the areas attach, and the tool choices and resets
// the dispatcher runs itself.
#include "commands/palette_dispatch.h"

#include "brushdef/brush_settings_table.h"
#include "commands/item_name_rows.h"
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

using ItemNames::command_number;
using K = PaletteValue;
// The command layer's own rows, by number, each taking its number by the
// command's item name; one row per command number with an action of its own.
// clang-format off
constexpr PaletteActionRow kPaletteActionRows[] = {
    {command_number("Clear Path"), K::Call},
    {command_number("Close Selection"), K::Call},
    {command_number("Copy To Floater Mask"), K::Call},
    {command_number("Drop Floaters"), K::Call},
    {command_number("Interface Prefs"), K::RefreshOnly},
    {command_number("Invoke Acquire Plugin"), K::RefreshOnly},
    {command_number("Invoke AI Filter Plugin"), K::RefreshOnly},
    {command_number("Invoke AI Plugin Floater"), K::Call},
    {command_number("Invoke Export Plugin"), K::RefreshOnly},
    {command_number("Invoke Filter Plugin"), K::Call},
    {command_number("Make Selection"), K::Call},
    {command_number("Move Plugin Floater Back One Layer"), K::Call},
    {command_number("Move Plugin Floater Forwards One Layer"), K::Call},
    {command_number("Move Plugin Floater To Back"), K::Call},
    {command_number("Move Plugin Floater To Front"), K::Call},
    {command_number("Pause Script"), K::Call},
    {command_number("Play Script"), K::Bool},
    {command_number("Plugin Brush Options"), K::Call},
    {command_number("Reset Grid Position"), K::Call},
    {command_number("Set Brush Draw Style"), K::Short},
    {command_number("Set Brush Look"), K::RefreshOnly},
    {command_number("Set Brush Submethod"), K::Short},
    {command_number("Set Brush Variant"), K::RefreshOnly},
    {command_number("Set Bucket Color Feather"), K::Fixed},
    {command_number("Set Bucket Tolerance"), K::Fixed},
    {command_number("Set Crop Ratio Width"), K::Fixed},
    {command_number("Set Crop Ratio Height"), K::Fixed},
    {command_number("Set Fill With"), K::Short},
    {command_number("Set Floater Composite Depth"), K::Short},
    {command_number("Set Floater Composite Method"), K::Short},
    {command_number("Set Floater Feather"), K::Fixed},
    {command_number("Set Floater Mask View Mode"), K::Short},
    {command_number("Set Floater Opacity"), K::Fixed},
    {command_number("Set Grad"), K::Short},
    {command_number("Set Grad Order"), K::Short},
    {command_number("Set Grad Type"), K::Short},
    {command_number("Set Mask Mode"), K::Short},
    {command_number("Set Min Spread"), K::Fixed},
    {command_number("Set Palette Layout"), K::RefreshOnly},
    {command_number("Set Pattern"), K::RefreshOnly},
    {command_number("Set Pattern Offset"), K::Fixed},
    {command_number("Set Pattern Scale"), K::Fixed},
    {command_number("Set Pattern Type"), K::Short},
    {command_number("Set Plugin Floater"), K::RefreshOnly},
    {command_number("Set Plugin Floater Composite Method"), K::Short},
    {command_number("Set Plugin Floater Opacity"), K::Fixed},
    {command_number("Set Selection Style"), K::Short},
    {command_number("Set Def Shape Attributes"), K::Call},
    {command_number("Set Cur Shape Attributes"), K::Call},
    {command_number("Set Shape Stroke Width"), K::Fixed},
    {command_number("Set Text Align"), K::Short},
    {command_number("Set Text Blur"), K::Fixed},
    {command_number("Set Text Blur Direction"), K::Fixed},
    {command_number("Set Text Composite Method"), K::RefreshOnly},
    {command_number("Set Text Curve Centering"), K::Fixed},
    {command_number("Set Text Curve Style"), K::Short},
    {command_number("Set Text Font"), K::Short},
    {command_number("Set Text Leading"), K::Fixed},
    {command_number("Set Text Opacity"), K::Fixed},
    {command_number("Set Text Point Size"), K::Fixed},
    {command_number("Set Text Settings For"), K::Short},
    {command_number("Set Text Shadow State"), K::Short},
    {command_number("Set Text Tracking"), K::Fixed},
    {command_number("Set Tool"), K::Own},
    {command_number("Set Wand Color Feather"), K::Fixed},
    {command_number("Set Wand Tolerance"), K::Fixed},
    {command_number("Set Weave"), K::RefreshOnly},
    {command_number("Set Weave H Scale"), K::Fixed},
    {command_number("Set Weave H Thickness"), K::Fixed},
    {command_number("Set Weave V Scale"), K::Fixed},
    {command_number("Set Weave V Thickness"), K::Fixed},
    {command_number("Set What To Fill"), K::Short},
    {command_number("Set Zoom Factor"), K::Short},
    {command_number("Set Scale Factor"), K::Fixed},
    {command_number("Single Step Script"), K::Bool},
    {command_number("Stop Script"), K::Call},
    {command_number("Toggle 4-Point Tiling"), K::Bool},
    {command_number("Toggle Auto Select Layer"), K::Bool},
    {command_number("Toggle Bucket Antialias"), K::Bool},
    {command_number("Toggle Copy Source Selection"), K::Bool},
    {command_number("Toggle Crop Aspect Ratio"), K::Bool},
    {command_number("Toggle Display Floater Marquee"), K::Call},
    {command_number("Toggle Drop Floater With Mask"), K::Call},
    {command_number("Toggle Nozzle Use Brush Grid"), K::Bool},
    {command_number("Toggle Obey Source Selection"), K::Bool},
    {command_number("Toggle Palette Closed State"), K::RefreshOnly},
    {command_number("Toggle Pick Up Underlying Color"), K::Bool},
    {command_number("Toggle Preserve Transparency"), K::Bool},
    {command_number("Toggle Mask Antialias"), K::Bool},
    {command_number("Toggle Script Recording"), K::Call},
    {command_number("Toggle Shape Fill"), K::Bool},
    {command_number("Toggle Text Directional Blur"), K::Bool},
    {command_number("Toggle Wand Antialias"), K::Bool},
    {command_number("Toggle Wand Contiguous"), K::Bool},
    {command_number("Toggle Weaving Fiber Type"), K::UncheckedShort},
    {command_number("Unlock Floater"), K::Call},
    {command_number("Zoom Actual Pixels"), K::Call},
    {command_number("Reset Zoom"), K::Call},
    {command_number("Center Image"), K::Call},
    {command_number("Grid Perspective Options"), K::RefreshOnly},
    {command_number("Toggle Show Vertical Grid"), K::Bool},
    {command_number("Toggle Show Horizontal Grid"), K::Bool},
    {command_number("Perspective Grid Options"), K::RefreshOnly},
    {command_number("Reset Rotate"), K::Call},
    {command_number("Set Rotation Angle"), K::Fixed},
    {command_number("Set Shape Edit Tool"), K::Own},
    {command_number("Reset Selection Tool"), K::Own},
    {command_number("Set Selection Tool"), K::Own},
    {command_number("Set Selection Mode"), K::Short},
    {command_number("Reset Layer Adjuster"), K::Own},
    {command_number("Toggle PB Shape Stroke"), K::Bool},
    {command_number("Toggle PB Shape Fill"), K::Bool},
    {command_number("Toggle PB Default Shape Stroke"), K::Bool},
    {command_number("Toggle PB Default Shape Fill"), K::Bool},
    {command_number("Set Shape Design Tool"), K::Own},
    {command_number("Reset Grabber"), K::Own},
    {command_number("Set Wand Selection Mode"), K::Short},
    {command_number("Reset Perspective Grid"), K::Call},
    {command_number("Reset Paint Bucket"), K::Call},
    {command_number("Reset Magic Wand"), K::Own},
    {command_number("Reset Crop"), K::Own},
    {command_number("Reset Shape Tool"), K::Call},
    {command_number("Reset Text Tool"), K::Call},
    {command_number("Set BL Tool"), K::Own},
    {command_number("Use Command"), K::Call},
    {command_number("Set Clone Tool"), K::Short},
    {command_number("Set Rubber Stamp Mode"), K::Short},
    {command_number("Set Eraser Mode"), K::Short},
    {command_number("Reset Rubber Stamp"), K::Own},
    {command_number("Reset Eraser"), K::Own},
    {command_number("Reset Dodge"), K::Own},
    {command_number("Reset Burn"), K::Own},
    {command_number("Reset Golden"), K::Own},
    {command_number("Reset Proportional Grid"), K::Own},
    {command_number("Set Smart Blur"), K::Fixed},
    {command_number("AP Play Script"), K::Call},
    {command_number("AP Stop Script"), K::Call},
    {command_number("AutoPaint Stroke"), K::Short},
    {command_number("AutoPaint Randomness"), K::Fixed},
    {command_number("AutoPaint Pres Rnd"), K::Bool},
    {command_number("AutoPaint Pressure"), K::Fixed},
    {command_number("AutoPaint Length Rnd"), K::Bool},
    {command_number("AutoPaint Length"), K::Fixed},
    {command_number("AutoPaint Direction Rnd"), K::Bool},
    {command_number("AutoPaint Direction"), K::Fixed},
    {command_number("AutoPaint Size"), K::Fixed},
    {command_number("AP Enable Smart Stroke"), K::Bool},
    {command_number("AP Enable Smart Settings"), K::Bool},
    {command_number("AP Speed"), K::Fixed},
    {command_number("AP Random Strokes"), K::Bool},
    {command_number("Set Edge Amount"), K::Fixed},
    {command_number("Edge Effect Type"), K::Short},
    {command_number("Underpainting Style"), K::StringShort},
    {command_number("UP Add Preset"), K::Call},
    {command_number("UP Delete Preset"), K::Call},
    {command_number("UP Set Hue"), K::Fixed},
    {command_number("UP Set Saturation"), K::Fixed},
    {command_number("UP Set Value"), K::Fixed},
    {command_number("UP Set Contrast"), K::Fixed},
    {command_number("UP Set Brightness"), K::Fixed},
    {command_number("UP Color Scheme"), K::Short},
    {command_number("Toggle deformable brush"), K::Bool},
    {command_number("Enable Golden Section"), K::Bool},
    {command_number("Golden Orientation"), K::Short},
    {command_number("Set Golden Size"), K::Fixed},
    {command_number("Set Golden Angle"), K::Fixed},
    {command_number("Golden Grid"), K::Short},
    {command_number("Enable Golden Grid"), K::Bool},
    {command_number("Golden Spiral"), K::Short},
    {command_number("Enable Golden Spiral"), K::Bool},
    {command_number("Golden Axis"), K::Short},
    {command_number("Enable Golden Axis"), K::Bool},
    {command_number("Set Golden Opacity"), K::Fixed},
    {command_number("Set Golden Levels"), K::Fixed},
    {command_number("Enable Layout Grid"), K::Bool},
    {command_number("Set Layout Grid Vertical"), K::Fixed},
    {command_number("Set Layout Grid Horizontal"), K::Fixed},
    {command_number("Layout Grid Vertical Color"), K::RefreshOnly},
    {command_number("Enable Layout Grid Vertical"), K::Bool},
    {command_number("Layout Grid Horizontal Color"), K::RefreshOnly},
    {command_number("Enable Layout Grid Horizontal"), K::Bool},
    {command_number("Set Layout Grid Opacity"), K::Fixed},
    {command_number("Layout Grid Sync"), K::Bool},
    {command_number("Set Layout Grid Angle"), K::Fixed},
    {command_number("Set Layout Grid Size Vertical"), K::Fixed},
    {command_number("Set Layout Grid Size Horizontal"), K::Fixed},
    {command_number("Layout Grid Size Sync"), K::Bool},
    {command_number("Auto Painting Style"), K::StringShort},
    {command_number("Auto Painting Color"), K::StringShort},
    {command_number("Set Transformation State"), K::Short},
    {command_number("Reset Transform Tool"), K::Own},
    {command_number("Set ReferenceImage Tool"), K::Short},
    {command_number("Clear reference image"), K::Call},
    {command_number("Open reference image"), K::Call},
};
// clang-format on

constexpr bool rowsAscend() {
    // Starts at the second row and compares it with the one before. Using >= makes a repeated
    // number fail as well as a misplaced one.
    for (std::size_t i = 1; i < std::size(kPaletteActionRows); ++i)
        if (kPaletteActionRows[i - 1].number >= kPaletteActionRows[i].number) return false;
    return true;
}
// Checked while compiling, because the binary searches and the merge below take this order for
// granted; a row put in the wrong place stops the build instead of being missed at run time.
static_assert(rowsAscend(), "palette action rows must ascend by number");

// Ignores the kind, so two rows with one number count as equal here and add() has to compare their
// kinds itself.
bool rowBefore(const PaletteActionRow& a, const PaletteActionRow& b) { return a.number < b.number; }

// What a brush setting's control reads.
PaletteValue brushControlValue(BrushDef::BrushControlKind kind) {
    // A control that is neither slider nor pop-up is read as an on/off value.
    switch (kind) {
    case BrushDef::BrushControlKind::kSlider: return PaletteValue::Fixed;
    case BrushDef::BrushControlKind::kPopup: return PaletteValue::Short;
    default: return PaletteValue::Bool;
    }
}

// The brush settings' rows: each setting's palette control and the check
// boxes of single flag bits.
std::vector<PaletteActionRow> brushSettingRows() {
    // A setting with a negative command number has no palette control and gives no row. The order
    // and any repeats do not matter here, since add() sorts the rows and folds equal ones.
    std::vector<PaletteActionRow> rows;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings())
        if (s.control.command >= 0) rows.push_back({s.control.command, brushControlValue(s.control.kind)});
    for (const BrushDef::BrushFlagControl& f : BrushDef::brush_flag_controls()) rows.push_back({f.command, PaletteValue::Bool});
    return rows;
}

// The table of the process: the command layer's rows, the brush settings'
// and those the areas added, by number.
class PaletteActionTable {
public:
    // Copies the constant rows, already proved ascending, so add() can search them at once. If a
    // brush row disagrees with one of them about the kind, add() reports it and none of the brush
    // rows go in.
    PaletteActionTable() : mRows(std::begin(kPaletteActionRows), std::end(kPaletteActionRows)) {
        add(brushSettingRows());
    }
    // The view points into mRows, and a later add() may move that storage, so it must not be kept
    // across one.
    std::span<const PaletteActionRow> rows() const { return mRows; }

    // Takes rows in any order and adds them as a whole or not at all: new rows gather in a
    // separate list, and mRows is touched after the last check has passed. A row that repeats a
    // known number with the same kind is skipped and still counts as success.
    bool add(std::span<const PaletteActionRow> rows) {
        std::vector<PaletteActionRow> added(rows.begin(), rows.end());
        // Brings equal numbers together, so comparing a row with its neighbour is enough to find
        // repeats within the input.
        std::stable_sort(added.begin(), added.end(), rowBefore);
        std::vector<PaletteActionRow> fresh;
        for (size_t i = 0; i < added.size(); ++i) {
            const PaletteActionRow& row = added[i];
            // For a number given as Bool, Bool, Short, the second row is skipped and the third
            // causes the refusal, before anything has been inserted.
            if (i > 0 && added[i - 1].number == row.number) {
                if (added[i - 1].kind != row.kind) return refuse(row.number);
                continue;
            }
            // Finds the first row whose number is not below the wanted one, which is a match just
            // when the numbers are equal; hence both the end test and the number test.
            const auto at = std::lower_bound(mRows.begin(), mRows.end(), row, rowBefore);
            if (at != mRows.end() && at->number == row.number) {
                if (at->kind != row.kind) return refuse(row.number);
                continue;
            }
            fresh.push_back(row);
        }
        // The insert may move the storage, so the boundary is taken from its result. Both halves
        // are sorted at that point: 3, 9, 12 followed by 5, 10 merges into 3, 5, 9, 10, 12. With
        // no new rows the second half is empty and the merge changes nothing.
        const auto middle = mRows.insert(mRows.end(), fresh.begin(), fresh.end());
        std::inplace_merge(mRows.begin(), middle, mRows.end(), rowBefore);
        return true;
    }

private:
    // Returns false so that add() can report and leave in one statement.
    static bool refuse(short number) {
        CommandHost().Report("palette action " + std::to_string(number) +
                             " already reads another kind of value; the area's rows were not added");
        return false;
    }
    std::vector<PaletteActionRow> mRows;
};

// Built at the first call, so the command layer's and brush settings' rows are in place before an
// area's rows are added or looked up.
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
constexpr unsigned int kZoomToFitCommand = command_number("Zoom To Fit Screen");
constexpr unsigned int kGeneralStateChange = 842;
// One as a fixed-point number with sixteen fraction bits, that is 65536.
constexpr int kFixedOne = 0x10000;

// The tools a pop-up's value chooses, by value.
constexpr short kShapeEditTools[] = {20, 19, 18, 17, 16};
// The position is the pop-up's value and the entry is the tool number, so reordering a list
// changes which tool a choice selects.
constexpr short kSelectionTools[] = {7, 6, 5, 4};
// Not in descending order like the two lists above: value 2 chooses tool 14 and value 3 tool 13.
constexpr short kShapeDesignTools[] = {12, 11, 14, 13};

IPaletteNeighbours& neighbours() { return Registered<IPaletteNeighbours>::get(); }

// A number without an attached action is passed over silently. The pointer refers to the stored
// action, so an action must not detach its own number while it runs.
void runAttached(short number, const PaletteCall& call) {
    if (const PaletteAction* action = PaletteActions::instance().find(number)) (*action)(call);
}

// Selects a tool as the toolbox does (by toolbox index, one less than the
// tool number); the toolbox's category then shows the tool now current.
void selectToolboxTool(short index) {
    // The index counts from 0 and tool numbers from 1, so index 4 sets tool 5.
    Tools::set_tool(short(index + 1));
    // The category is fed from the tool that is current after the call, not from the requested
    // index, so the toolbox shows the actual result. A number of 0 or less leaves the category
    // unchanged.
    const int current = Tools::g_Tool().number();
    if (current > 0) update_short_dispatcher(kCurrentToolCategory, short(current - 1), false);
}

// Values outside the list are ignored, and the sign is tested before the cast to unsigned.
// Selection value 2 reads tool 5, becomes toolbox index 4, and selectToolboxTool() adds the one
// back to set tool 5.
template <std::size_t N> void selectToolOfValue(const short (&tools)[N], short value) {
    if (value >= 0 && std::size_t(value) < N) selectToolboxTool(short(tools[value] - 1));
}

// "Set Tool" and "Set BL Tool": a tool name where the interface names tools,
// else the toolbox index.
void setTool(DataBinding::IPaletteObject* object) {
    if (!object) return;
    // The name is used when the feature is on and the object carries a string; if either is
    // missing, the 16-bit toolbox index is tried instead.
    if (_AppServices()->FeatureEnabled("Zezezuzi-UI") && object->HasString()) {
        TKvoStringUTF8 name;
        object->GetString(name);
        // The id found is used as a toolbox index, and a result of 0 or less selects nothing.
        const short index = Tools::gToolNamesAndIds().getId(name.GetUTF8());
        if (index > 0) {
            selectToolboxTool(index);
            neighbours().SetSketchPadBrush(999);
        }
        // Runs even when the name matched no tool.
        neighbours().UpdateBrushContextUI();
    } else if (object->HasShort()) {
        // The index goes on without a range check, unlike the pop-up values that pass through
        // selectToolOfValue().
        selectToolboxTool(object->GetShort());
        neighbours().UpdateBrushContextUI();
    }
}

// The dispatcher's own logic (rows of kind Own): tool choices, and resets
// that push their defaults to the controls around the owner's share.
void runOwn(short number, const PaletteCall& call) {
    // May be null: the tool choices below test it before use, and the resets do not read it.
    DataBinding::IPaletteObject* object = call.object;
    switch (number) {
    case command_number("Set Tool"):
    case command_number("Set BL Tool"):
        setTool(object);
        break;
    case command_number("Set Shape Edit Tool"):
        if (object) selectToolOfValue(kShapeEditTools, object->GetShort());
        break;
    case command_number("Set Selection Tool"):
        if (object) selectToolOfValue(kSelectionTools, object->GetShort());
        break;
    case command_number("Set Shape Design Tool"):
        if (object) selectToolOfValue(kShapeDesignTools, object->GetShort());
        break;
    case command_number("Reset Selection Tool"): // the selection mode and the selection are the owner's
        // The owner's part runs before the update, so the value 2 is sent to the mode control
        // after the owner has done its reset. The layer adjuster, magic wand and crop resets keep
        // the same order.
        runAttached(number, call);
        update_short_dispatcher(kSelectionModeUpdate, 2, false);
        break;
    case command_number("Reset Layer Adjuster"):
        runAttached(number, call);
        update_bool_dispatcher(kAutoSelectLayer, false, false);
        break;
    case command_number("Reset Grabber"): // zoom to fit
        // Runs another command with the caller's brush instead of an attached action, which is why
        // ownRowTakesAction() does not list this number.
        execute_command(kZoomToFitCommand, CMDParams(0, 0, std::string(), std::string(), std::string(), call.params.brush));
        break;
    case command_number("Reset Magic Wand"):
        runAttached(number, call);
        update_short_dispatcher(kWandSelectionMode, 2, false);
        break;
    case command_number("Reset Crop"):
        runAttached(number, call);
        // Equal height and width give a ratio of 1 to 1, and the last update switches the
        // aspect-ratio option off.
        update_fixed_dispatcher(kCropRatioHeight, kFixedOne, false);
        update_fixed_dispatcher(kCropRatioWidth, kFixedOne, false);
        update_bool_dispatcher(kCropAspectRatio, false, false);
        break;
    case command_number("Reset Rubber Stamp"):
    case command_number("Reset Eraser"):
    case command_number("Reset Dodge"):
    case command_number("Reset Burn"):
    case command_number("Reset Golden"):
    case command_number("Reset Proportional Grid"):
        // These six numbers act alike: whichever tool is current is reset, and the number itself
        // plays no part. Without a current tool nothing happens.
        if (Tools::CTool* tool = Tools::g_Tool().GetCurrentTool()) tool->ResetTool();
        break;
    case command_number("Reset Transform Tool"):
        // Here the control is updated before the owner's part, the reverse of the other resets
        // that have one.
        update_short_dispatcher(kTransformationState, 5, false);
        runAttached(number, call);
        break;
    default:
        break;
    }
}

// Own rows whose owner's share is attached like any other action.
bool ownRowTakesAction(short number) {
    // Must list exactly the cases of runOwn() that call runAttached(). A case missing here makes
    // attach() refuse its action; a number listed without such a call would accept an action that
    // does not run.
    switch (number) {
    case command_number("Reset Selection Tool"):
    case command_number("Reset Layer Adjuster"):
    case command_number("Reset Magic Wand"):
    case command_number("Reset Crop"):
    case command_number("Reset Transform Tool"):
        return true;
    default:
        return false;
    }
}

// The 16-bit value an action receives, after the number's own adjustment.
short adjustedShort(short number, short value) {
    // Applied to rows of kind Short; UncheckedShort and StringShort values reach their action
    // unadjusted.
    switch (number) {
    case command_number("Set Text Align"):
    case command_number("Set Text Shadow State"):
        // Mirrors the range 0 to 2: 0 becomes 2, 1 stays 1 and 2 becomes 0.
        return short(2 - value);
    case command_number("Set Text Settings For"):
        // Swaps 0 and 1.
        return short(1 - value);
    default:
        return value;
    }
}

// The guards of the actions that need a document, a feature or the current
// tool's consent before their owner runs.
bool guardAllows(short number, const CMDParams& params) {
    // Asked for rows of kind Call; a number without a guard passes.
    switch (number) {
    case command_number("Invoke AI Plugin Floater"): {
        if (!_AppServices()->FeatureEnabled("PluginsCode")) return false;
        // Lives until this case returns, so the tool change below happens inside the same scope.
        CommandStateScope scope;
        // The state change is asked for before the document is looked up, so a missing document is
        // noticed after the change was accepted.
        if (!scope.AcceptStateChange(kGeneralStateChange) || !Picture::canvas::GetCanvasMainBuffer())
            return false;
        // Sets the tool directly, without the update of the current-tool category that
        // selectToolboxTool() makes.
        Tools::set_tool(2);
        return true;
    }
    case command_number("Invoke Filter Plugin"):
        // Needs both the menu id and the item index to be nonzero, besides a document.
        return params.menuId != 0 && params.itemIndex != 0 && Picture::canvas::GetCanvasMainBuffer();
    default:
        return true;
    }
}

void runNumbered(short number, PaletteValue kind, DataBinding::IPaletteObject* object,
                 const CMDParams& params) {
    // The value fields start at zero, false and empty, and the switch fills just what the row's
    // kind calls for. An action that reads another field sees that starting value, so its code
    // must match the kind in the table.
    PaletteCall call{params, object, 0, 0, false, TKvoStringUTF8()};
    switch (kind) {
    case PaletteValue::Fixed:
        // An object that is missing or carries another kind of value ends the call quietly, before
        // the action runs.
        if (!object || !object->HasFixed()) return;
        call.fixed = object->GetFixed();
        break;
    case PaletteValue::Short:
        if (!object || !object->HasShort()) return;
        // The action receives the adjusted value, so for the text alignment it sees 2 when the
        // control holds 0.
        call.value = adjustedShort(number, object->GetShort());
        break;
    case PaletteValue::Bool:
        if (!object || !object->HasBool()) return;
        call.on = object->GetBool();
        break;
    case PaletteValue::UncheckedShort:
        // Reads the short without asking HasShort(), which is the difference from kind Short; a
        // null object is still refused.
        if (!object) return;
        call.value = object->GetShort();
        break;
    case PaletteValue::StringShort:
        // Both parts must be present before either is read, so an action does not get a text
        // without its number.
        if (!object || !object->HasString() || !object->HasShort()) return;
        object->GetString(call.text);
        call.value = object->GetShort();
        break;
    case PaletteValue::Call:
        // No value is read, so a null object is acceptable here and reaches the action as null.
        if (!guardAllows(number, params)) return;
        break;
    case PaletteValue::RefreshOnly:
        // Nothing to run; what remains is the menu refresh that function_dispatcher() makes
        // afterwards.
        return;
    case PaletteValue::Own:
        // Returns instead of breaking, because runOwn() calls the attached action itself where
        // there is one and the line after the switch would run it twice.
        runOwn(number, call);
        return;
    }
    runAttached(number, call);
}

} // namespace

// An empty result means the number has no palette row, and function_dispatcher() then runs it as
// an ordinary command. The kind is returned by value, so it stays good when rows are added later.
std::optional<PaletteValue> palette_action_kind(short number) {
    const std::span<const PaletteActionRow> rows = paletteActionTable().rows();
    const auto found = std::lower_bound(
        rows.begin(), rows.end(), number,
        [](const PaletteActionRow& row, short wanted) { return row.number < wanted; });
    if (found == rows.end() || found->number != number) return std::nullopt;
    return found->kind;
}

// Ascending by number; the view is good until rows are added.
std::span<const PaletteActionRow> PaletteActionRows() { return paletteActionTable().rows(); }

// False means that none of the given rows were added, not just the conflicting one.
bool AddPaletteActionRows(std::span<const PaletteActionRow> rows) { return paletteActionTable().add(rows); }

PaletteActions& PaletteActions::instance() {
    static PaletteActions actions;
    return actions;
}

// The number's row must already be in the table, so an area adds its rows before attaching to
// them. Attaching again replaces the earlier action.
bool PaletteActions::attach(short number, PaletteAction action) {
    const auto kind = palette_action_kind(number);
    // An empty action is refused here, so what find() returns can be called without a further
    // test. The missing-row test stands before the kind is read from the optional.
    if (!action || !kind || *kind == PaletteValue::RefreshOnly) return false;
    // Other Own rows are run entirely by runOwn(), so an action attached to them would not be
    // called.
    if (*kind == PaletteValue::Own && !ownRowTakesAction(number)) return false;
    mActions[number] = std::move(action);
    return true;
}

// Detaching a number that has no action does nothing.
void PaletteActions::detach(short number) { mActions.erase(number); }

// Null when nothing is attached. Otherwise the pointer leads to the stored action itself and is
// good until that number is detached.
const PaletteAction* PaletteActions::find(short number) const {
    const auto found = mActions.find(number);
    return found == mActions.end() ? nullptr : &found->second;
}

} // namespace Zantiq::Orvella::Commands

void function_dispatcher(const char* name, Zantiq::Orvella::DataBinding::IPaletteObject* object,
                         int itemCode, short value) {
    using namespace Zantiq::Orvella::Commands;
    // Without a name nothing happens, not even the menu refresh.
    if (!name) return;
    // Three ways lead on from here: a negative number runs the command by name, a number with a
    // palette row goes through runNumbered(), and any other number runs as a plain command.
    const int number = NameToCommand(name);
    // Made unsigned so that the shift brings in no sign bits. The code 0x00120003 splits into 18
    // from the high half and 3 from the low half.
    const auto code = uint32_t(itemCode);
    // A palette's click hands the commands the shell's brush session.
    CMDParams params(short(code >> 16), short(code & 0xFFFF), std::string(), std::string(),
                     std::string(), CommandHost().BrushToHand());
    // Reaches commands and actions through params; the value that a row's kind asks for comes from
    // the object instead.
    params.value = value;
    if (number < 0) {
        execute_command(std::string(name), params);
        // Leaves before the menu refresh at the end, which is made for numbered commands.
        return;
    }
    if (const auto kind = palette_action_kind(short(number)))
        runNumbered(short(number), *kind, object, params);
    else
        execute_command(unsigned(number), params);
    // Also reached when runNumbered() ended early for want of a value or because a guard refused.
    CommandHost().MenuUpdate();
}

// Takes a name that begins with its length and hands it on as a zero-terminated one. The local
// string must outlive the call because the other overload gets a pointer into it.
void function_dispatcher(const unsigned char* name,
                         Zantiq::Orvella::DataBinding::IPaletteObject* object, int itemCode,
                         short value) {
    if (!name) return;
    const std::string text = Zantiq::Orvella::Commands::ItemNames::FromLengthPrefixed(name);
    function_dispatcher(text.c_str(), object, itemCode, value);
}
