// The control procedure tables: the command layer's slider rows by command
// number (the brush settings' sliders bind theirs by number) and the few
// pictures, colour rectangles, scroll bars and radio groups
// that have a procedure, each naming the procedure its owner registers.
#include "commands/control_procs.h"

#include "commands/item_name_rows.h"
#include "commands/item_names.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace Zantiq::Orvella::Commands {
namespace {

using ItemNames::command_number;

// Rows hold procedure names rather than pointers, so the table can be built at compile time and
// the pointer is looked up in ControlProcedures at each dispatch. A procedure registered or
// removed later therefore takes effect on the next lookup without touching the table.
struct SliderRow {
    short command;
    // Set in every row, unlike the stuffing name, so a slider with a row always has a change
    // procedure name to look up.
    const char* change;
    const char* stuffing; // null: the slider has no stuffing procedure
};

// By command number, each taken by the command's item name.
// clang-format off
constexpr SliderRow kSliderRows[] = {
    {command_number("Set Blue"), "blue_changeproc", "b_stuffer"},
    {command_number("Set Bucket Color Feather"), "bucket_color_feather_changeproc", "bucket_color_feather_stuffer"},
    {command_number("Set Bucket Tolerance"), "bucket_tolerance_changeproc", "bucket_tolerance_stuffer"},
    {command_number("Set Floater Feather"), "feather_floating_changeproc", "feather_floating_stuffer"},
    {command_number("Set Floater Opacity"), "opacity_floating_changeproc", nullptr},
    {command_number("Set Green"), "green_changeproc", "g_stuffer"},
    {command_number("Set Min Spread"), "min_spread_changeproc", "min_spread_stuffer"},
    {command_number("Set Mixer Brush Size"), "MixerBrushSize_changeproc", "MixerBrushSize_stuffer"},
    {command_number("Set Pattern Offset"), "pat_offset_changeproc", "pat_offset_stuffer"},
    {command_number("Set Pattern Scale"), "pat_scale_changeproc", "pat_scale_stuffer"},
    {command_number("Set Red"), "red_changeproc", "r_stuffer"},
    {command_number("Set Shape Stroke Width"), "linewidth_shape_changeproc", "linewidth_shape_stuffer"},
    {command_number("Set Text Blur"), "text_blur_change_proc", "text_blur_stuffer"},
    {command_number("Set Text Blur Direction"), "text_blur_direction_change_proc", "text_blur_direction_stuffer"},
    {command_number("Set Text Curve Centering"), "text_curve_centering_change_proc", "text_curve_centering_stuffer"},
    {command_number("Set Text Leading"), "leading_change_proc", "leading_stuffer"},
    {command_number("Set Text Opacity"), "text_opacity_change_proc", "text_opacity_stuffer"},
    {command_number("Set Text Point Size"), "point_size_change_proc", "point_size_stuffer"},
    {command_number("Set Text Tracking"), "tracking_change_proc", "tracking_stuffer"},
    {command_number("Set Wand Color Feather"), "wand_feather_changeproc", "wand_color_feather_stuffer"},
    {command_number("Set Wand Tolerance"), "wand_tolerance_changeproc", "wand_tolerance_stuffer"},
    {command_number("Set Weave H Scale"), "fiber_h_changeproc", "fiber_h_stuffer"},
    {command_number("Set Weave H Thickness"), "fiber_h_thick_changeproc", "fiber_h_thick_stuffer"},
    {command_number("Set Weave V Scale"), "fiber_v_changeproc", "fiber_v_stuffer"},
    {command_number("Set Weave V Thickness"), "fiber_v_thick_changeproc", "fiber_v_thick_stuffer"},
    {command_number("Set Rotation Angle"), "rotation_changeproc", "rotation_stuffer"},
    {command_number("Perspective Grid Spacing"), "grid_spacing_changeproc", "grid_spacing_stuffer"},
    {command_number("Set Smart Blur"), "UnderpaintingUI::SmartBlur_changeproc", "UnderpaintingUI::SmartBlur_stuffer"},
    {command_number("AutoPaint Randomness"), "AutoPainting::Randomness_changeproc", "AutoPainting::Randomness_stuffer"},
    {command_number("AutoPaint Pressure"), "AutoPainting::Pressure_changeproc", "AutoPainting::Pressure_stuffer"},
    {command_number("AutoPaint Length"), "AutoPainting::Length_changeproc", "AutoPainting::Length_stuffer"},
    {command_number("AutoPaint Direction"), "AutoPainting::Direction_changeproc", "AutoPainting::Direction_stuffer"},
    {command_number("AutoPaint Size"), "AutoPainting::Size_changeproc", "AutoPainting::Size_stuffer"},
    {command_number("AP Speed"), "AutoPainting::Speed_changeproc", "AutoPainting::Speed_stuffer"},
    {command_number("Set Edge Amount"), "UnderpaintingUI::EdgeAmount_changeproc", "UnderpaintingUI::EdgeAmount_stuffer"},
    {command_number("UP Set Hue"), "UnderpaintingUI::Hue_changeproc", "UnderpaintingUI::Hue_stuffer"},
    {command_number("UP Set Saturation"), "UnderpaintingUI::Saturation_changeproc", "UnderpaintingUI::Saturation_stuffer"},
    {command_number("UP Set Value"), "UnderpaintingUI::Value_changeproc", "UnderpaintingUI::Value_stuffer"},
    {command_number("UP Set Contrast"), "UnderpaintingUI::Contrast_changeproc", "UnderpaintingUI::Contrast_stuffer"},
    {command_number("UP Set Brightness"), "UnderpaintingUI::Brightness_changeproc", "UnderpaintingUI::Brightness_stuffer"},
    {command_number("Set Golden Size"), "golden_grid_size_changeproc", "golden_grid_size_stuffingproc"},
    {command_number("Set Golden Angle"), "golden_grid_angle_changeproc", "golden_grid_angle_stuffingproc"},
    {command_number("Set Golden Opacity"), "golden_grid_opacity_changeproc", "golden_grid_opacity_stuffingproc"},
    {command_number("Set Golden Levels"), "golden_grid_levels_changeproc", "golden_grid_levels_stuffingproc"},
    {command_number("Set Layout Grid Vertical"), "layout_grid_vertdiv_changeproc", "layout_grid_vertdiv_stuffingproc"},
    {command_number("Set Layout Grid Horizontal"), "layout_grid_horzdiv_changeproc", "layout_grid_horzdiv_stuffingproc"},
    {command_number("Set Layout Grid Opacity"), "layout_grid_opacity_changeproc", "layout_grid_opacity_stuffingproc"},
    {command_number("Set Layout Grid Angle"), "layout_grid_angle_changeproc", "layout_grid_angle_stuffingproc"},
    {command_number("Set Layout Grid Size Vertical"), "layout_grid_vert_size_changeproc", "layout_grid_vert_size_stuffingproc"},
    {command_number("Set Layout Grid Size Horizontal"), "layout_grid_horz_size_changeproc", "layout_grid_horz_size_stuffingproc"},
};
// clang-format on

// By command number: the table above is sorted.
constexpr bool sliderRowsAreSorted() {
    // Starting at 1 keeps the look back at i - 1 inside the table. The test is >=, so two rows
    // with the same number fail as well as two out of order: 7 then 7 is rejected just like 8 then
    // 7.
    for (std::size_t i = 1; i < std::size(kSliderRows); ++i)
        if (kSliderRows[i - 1].command >= kSliderRows[i].command) return false;
    return true;
}
// The binary search in sliderRow relies on this order. A row put in the wrong place stops the
// build here instead of leaving some sliders without their procedures at run time.
static_assert(sliderRowsAreSorted(), "the slider rows must stay sorted by command number");

// Finds a command's row by binary search, or null when it has none. The pointer refers to the
// constant table, so it stays valid for the life of the program.
const SliderRow* sliderRow(int command) {
    const auto found = std::lower_bound(std::begin(kSliderRows), std::end(kSliderRows), command,
                                        [](const SliderRow& row, int wanted) { return row.command < wanted; });
    // The search gives the first row not below the wanted number, which may belong to another
    // command: with rows 10 and 20, asking for 15 lands on 20, so the numbers are compared again.
    // The end test comes first because a number above the last row gives the end, which must not
    // be dereferenced.
    return found != std::end(kSliderRows) && found->command == command ? &*found : nullptr;
}

// The number has no meaning by itself: depending on the table it is an update category, a command
// number or a radio-button double-click number. Search each table only with a number from the
// matching name lookup, or an unrelated row may answer.
struct NamedProc {
    short number;
    const char* proc;
};

// By update category of the indicator's name.
constexpr NamedProc kIndicatorProcs[] = {
    {106, "color_ring_ind_proc"}, // Color Hue Ring
    {109, "triangle_ind_proc"},   // Color Triangle
    {204, "grad_ring_ind_proc"},  // Grad Angle Ring
    {212, "hue_picker_ind_proc"}, // Horizontal Hue Picker
};
// By command number of the rectangle's name (taken by that name).
constexpr NamedProc kColorDoubleClickProcs[] = {
    {command_number("Set Background Color"), "bkg_color_dblclick"},
    {command_number("Set Current Color"), "cur_color_dblclick"},
};
// By update category of the scroll bar's name.
constexpr NamedProc kScrollMetricsProcs[] = {
    {193, "flo_scroll_metrics"},  // Floater List
    {223, "mask_scroll_metrics"}, // Mask List
    {247, "scr_scroll_palette"},  // Palette Scroll
};
// By radio-button double-click number of the group's name.
constexpr NamedProc kGroupDoubleClickProcs[] = {
    {0, "tool_double_click"},             // Tool
    {1, "DoMixerPaletteToolDoubleClick"}, // Mixer Tool
};
// An update category, so it is compared with the result of categoryOf and not with a command
// number.
constexpr short kMixerPaletteClick = 225;

// Scans from the start and returns the first match, so these short tables need no order, and of
// two rows with one number the later would never be reached. The null for no match is passed
// straight on to registered.
template <std::size_t N> const char* procOf(const NamedProc (&table)[N], int number) {
    for (const NamedProc& row : table)
        if (row.number == number) return row.proc;
    return nullptr;
}

// Turns a procedure name into the pointer registered under it. The null test must come before
// find, which takes a std::string that cannot be built from a null pointer. Proc must be the very
// type used in add, since find compares the types and answers null on a mismatch.
template <class Proc> Proc registered(const char* name) {
    return name ? ControlProcedures::instance().find<Proc>(name) : nullptr;
}

// A null name becomes -1 without being read. Otherwise the length-prefixed name is converted to a
// terminated string, whose temporary lives until the lookup returns.
int commandOf(const unsigned char* name) {
    return name ? NameToCommand(ItemNames::FromLengthPrefixed(name).c_str()) : -1;
}

// The counterpart of commandOf for names in the category table. Its -1 for a null name matches no
// row of the indicator or scroll tables.
int categoryOf(const unsigned char* name) {
    return name ? NameToCategory(ItemNames::FromLengthPrefixed(name).c_str()) : -1;
}

} // namespace

// The registry is built on the first call, so an area may register its procedures during static
// initialisation, whatever order the source files are initialised in.
ControlProcedures& ControlProcedures::instance() {
    static ControlProcedures procedures;
    return procedures;
}

// Either output pointer may be null when the caller wants only one name. Those given are written
// even when there is no row, so no old value is left in them. True means only that a row exists:
// "Set Floater Opacity" returns true with a null stuffing name.
bool slider_procedure_names(int command, const char** change, const char** stuffing) {
    const SliderRow* row = sliderRow(command);
    if (change) *change = row ? row->change : nullptr;
    if (stuffing) *stuffing = row ? row->stuffing : nullptr;
    return row != nullptr;
}

} // namespace Zantiq::Orvella::Commands

using namespace Zantiq::Orvella::Commands;

ChangeProc sldr_changeproc_dispatcher(const unsigned char* name) {
    const int command = commandOf(name);
    // A binding by number wins over the row of names, but only if its change procedure is set; one
    // bound with just a stuffer falls through to the row.
    if (const ControlProcedures::SliderProcs bound = ControlProcedures::instance().bound_slider(command); bound.change)
        return bound.change;
    const char* proc = nullptr;
    slider_procedure_names(command, &proc, nullptr);
    return registered<ChangeProc>(proc);
}

StuffingProc sldr_stuffingproc_dispatcher(const unsigned char* name) {
    const int command = commandOf(name);
    // The stuffer is tested separately from the change procedure, so one slider may take its
    // change procedure from the binding and its stuffer from the row, or the reverse.
    if (const ControlProcedures::SliderProcs bound = ControlProcedures::instance().bound_slider(command); bound.stuffer)
        return bound.stuffer;
    const char* proc = nullptr;
    slider_procedure_names(command, nullptr, &proc);
    // For a row without a stuffing name, proc is still null here and so is the answer.
    return registered<StuffingProc>(proc);
}

// The name becomes a category, the category a procedure name, and that the registered pointer:
// category 204 gives "grad_ring_ind_proc". A miss at any step ends in null.
IndicatorProc indicator_proc_dispatcher(const unsigned char* name) {
    return registered<IndicatorProc>(procOf(kIndicatorProcs, categoryOf(name)));
}

// Needs no registered procedure, only the category. A null name gives -1, which differs from 225,
// and so answers false.
bool m24_handles_optionkey_dispatcher(const unsigned char* name) {
    return categoryOf(name) == kMixerPaletteClick;
}

// Goes by command number, unlike the picture and scroll bar lookups. ColorDoubleClickProc and
// ChangeProc are the same function type, so the type check in find cannot tell them apart; only
// distinct procedure names do.
ColorDoubleClickProc rect_prog_dblclick_proc_dispatcher(const unsigned char* name) {
    return registered<ColorDoubleClickProc>(procOf(kColorDoubleClickProcs, commandOf(name)));
}

ScrollMetricsProc sb_metrics_proc_dispatcher(const unsigned char* name) {
    return registered<ScrollMetricsProc>(procOf(kScrollMetricsProcs, categoryOf(name)));
}

GroupDoubleClickProc rb_dblclick_proc_dispatcher(const unsigned char* name) {
    // The fallback for a null name has to be -1, because 0 is a real row here and would answer
    // with the "Tool" group's procedure.
    const int number =
        name ? NameToRadioButtonDoubleClick(ItemNames::FromLengthPrefixed(name).c_str()) : -1;
    return registered<GroupDoubleClickProc>(procOf(kGroupDoubleClickProcs, number));
}
