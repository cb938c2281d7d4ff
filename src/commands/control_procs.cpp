// The control procedure tables: the command layer's slider rows by command
// number (the brush settings' sliders bind theirs by number) and the few
// pictures, colour rectangles, scroll bars and radio groups
// that have a procedure, each naming the procedure its owner registers.
#include "commands/control_procs.h"

#include "commands/item_names.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace Zantiq::Orvella::Commands {
namespace {

struct SliderRow {
    short command;
    const char* change;
    const char* stuffing; // null: the slider has no stuffing procedure
};

// By command number.
// clang-format off
constexpr SliderRow kSliderRows[] = {
    {297, "blue_changeproc", "b_stuffer"}, // Set Blue
    {342, "bucket_color_feather_changeproc", "bucket_color_feather_stuffer"}, // Set Bucket Color Feather
    {343, "bucket_tolerance_changeproc", "bucket_tolerance_stuffer"}, // Set Bucket Tolerance
    {395, "feather_floating_changeproc", "feather_floating_stuffer"}, // Set Floater Feather
    {397, "opacity_floating_changeproc", nullptr}, // Set Floater Opacity
    {403, "green_changeproc", "g_stuffer"}, // Set Green
    {413, "min_spread_changeproc", "min_spread_stuffer"}, // Set Min Spread
    {414, "MixerBrushSize_changeproc", "MixerBrushSize_stuffer"}, // Set Mixer Brush Size
    {442, "pat_offset_changeproc", "pat_offset_stuffer"}, // Set Pattern Offset
    {443, "pat_scale_changeproc", "pat_scale_stuffer"}, // Set Pattern Scale
    {451, "red_changeproc", "r_stuffer"}, // Set Red
    {459, "linewidth_shape_changeproc", "linewidth_shape_stuffer"}, // Set Shape Stroke Width
    {463, "text_blur_change_proc", "text_blur_stuffer"}, // Set Text Blur
    {464, "text_blur_direction_change_proc", "text_blur_direction_stuffer"}, // Set Text Blur Direction
    {466, "text_curve_centering_change_proc", "text_curve_centering_stuffer"}, // Set Text Curve Centering
    {469, "leading_change_proc", "leading_stuffer"}, // Set Text Leading
    {470, "text_opacity_change_proc", "text_opacity_stuffer"}, // Set Text Opacity
    {471, "point_size_change_proc", "point_size_stuffer"}, // Set Text Point Size
    {474, "tracking_change_proc", "tracking_stuffer"}, // Set Text Tracking
    {477, "wand_feather_changeproc", "wand_color_feather_stuffer"}, // Set Wand Color Feather
    {479, "wand_tolerance_changeproc", "wand_tolerance_stuffer"}, // Set Wand Tolerance
    {481, "fiber_h_changeproc", "fiber_h_stuffer"}, // Set Weave H Scale
    {482, "fiber_h_thick_changeproc", "fiber_h_thick_stuffer"}, // Set Weave H Thickness
    {483, "fiber_v_changeproc", "fiber_v_stuffer"}, // Set Weave V Scale
    {484, "fiber_v_thick_changeproc", "fiber_v_thick_stuffer"}, // Set Weave V Thickness
    {625, "rotation_changeproc", "rotation_stuffer"}, // Set Rotation Angle
    {666, "grid_spacing_changeproc", "grid_spacing_stuffer"}, // Perspective Grid Spacing
    {733, "UnderpaintingUI::SmartBlur_changeproc", "UnderpaintingUI::SmartBlur_stuffer"}, // Set Smart Blur
    {741, "AutoPainting::Randomness_changeproc", "AutoPainting::Randomness_stuffer"}, // AutoPaint Randomness
    {743, "AutoPainting::Pressure_changeproc", "AutoPainting::Pressure_stuffer"}, // AutoPaint Pressure
    {745, "AutoPainting::Length_changeproc", "AutoPainting::Length_stuffer"}, // AutoPaint Length
    {747, "AutoPainting::Direction_changeproc", "AutoPainting::Direction_stuffer"}, // AutoPaint Direction
    {748, "AutoPainting::Size_changeproc", "AutoPainting::Size_stuffer"}, // AutoPaint Size
    {751, "AutoPainting::Speed_changeproc", "AutoPainting::Speed_stuffer"}, // AP Speed
    {754, "UnderpaintingUI::EdgeAmount_changeproc", "UnderpaintingUI::EdgeAmount_stuffer"}, // Set Edge Amount
    {759, "UnderpaintingUI::Hue_changeproc", "UnderpaintingUI::Hue_stuffer"}, // UP Set Hue
    {760, "UnderpaintingUI::Saturation_changeproc", "UnderpaintingUI::Saturation_stuffer"}, // UP Set Saturation
    {761, "UnderpaintingUI::Value_changeproc", "UnderpaintingUI::Value_stuffer"}, // UP Set Value
    {762, "UnderpaintingUI::Contrast_changeproc", "UnderpaintingUI::Contrast_stuffer"}, // UP Set Contrast
    {763, "UnderpaintingUI::Brightness_changeproc", "UnderpaintingUI::Brightness_stuffer"}, // UP Set Brightness
    {778, "golden_grid_size_changeproc", "golden_grid_size_stuffingproc"}, // Set Golden Size
    {779, "golden_grid_angle_changeproc", "golden_grid_angle_stuffingproc"}, // Set Golden Angle
    {786, "golden_grid_opacity_changeproc", "golden_grid_opacity_stuffingproc"}, // Set Golden Opacity
    {787, "golden_grid_levels_changeproc", "golden_grid_levels_stuffingproc"}, // Set Golden Levels
    {789, "layout_grid_vertdiv_changeproc", "layout_grid_vertdiv_stuffingproc"}, // Set Layout Grid Vertical
    {790, "layout_grid_horzdiv_changeproc", "layout_grid_horzdiv_stuffingproc"}, // Set Layout Grid Horizontal
    {795, "layout_grid_opacity_changeproc", "layout_grid_opacity_stuffingproc"}, // Set Layout Grid Opacity
    {797, "layout_grid_angle_changeproc", "layout_grid_angle_stuffingproc"}, // Set Layout Grid Angle
    {798, "layout_grid_vert_size_changeproc", "layout_grid_vert_size_stuffingproc"}, // Set Layout Grid Size Vertical
    {799, "layout_grid_horz_size_changeproc", "layout_grid_horz_size_stuffingproc"}, // Set Layout Grid Size Horizontal
};
// clang-format on

// By command number: the table above is sorted.
constexpr bool sliderRowsAreSorted() {
    for (std::size_t i = 1; i < std::size(kSliderRows); ++i)
        if (kSliderRows[i - 1].command >= kSliderRows[i].command) return false;
    return true;
}
static_assert(sliderRowsAreSorted(), "the slider rows must stay sorted by command number");

const SliderRow* sliderRow(int command) {
    const auto found = std::lower_bound(std::begin(kSliderRows), std::end(kSliderRows), command,
                                        [](const SliderRow& row, int wanted) { return row.command < wanted; });
    return found != std::end(kSliderRows) && found->command == command ? &*found : nullptr;
}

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
// By command number of the rectangle's name.
constexpr NamedProc kColorDoubleClickProcs[] = {
    {296, "bkg_color_dblclick"}, // Set Background Color
    {358, "cur_color_dblclick"}, // Set Current Color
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
constexpr short kMixerPaletteClick = 225;

template <std::size_t N> const char* procOf(const NamedProc (&table)[N], int number) {
    for (const NamedProc& row : table)
        if (row.number == number) return row.proc;
    return nullptr;
}

template <class Proc> Proc registered(const char* name) {
    return name ? ControlProcedures::instance().find<Proc>(name) : nullptr;
}

int commandOf(const unsigned char* name) {
    return name ? NameToCommand(ItemNames::FromLengthPrefixed(name).c_str()) : -1;
}

int categoryOf(const unsigned char* name) {
    return name ? NameToCategory(ItemNames::FromLengthPrefixed(name).c_str()) : -1;
}

} // namespace

ControlProcedures& ControlProcedures::instance() {
    static ControlProcedures procedures;
    return procedures;
}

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
    if (const ControlProcedures::SliderProcs bound = ControlProcedures::instance().bound_slider(command); bound.change)
        return bound.change;
    const char* proc = nullptr;
    slider_procedure_names(command, &proc, nullptr);
    return registered<ChangeProc>(proc);
}

StuffingProc sldr_stuffingproc_dispatcher(const unsigned char* name) {
    const int command = commandOf(name);
    if (const ControlProcedures::SliderProcs bound = ControlProcedures::instance().bound_slider(command); bound.stuffer)
        return bound.stuffer;
    const char* proc = nullptr;
    slider_procedure_names(command, nullptr, &proc);
    return registered<StuffingProc>(proc);
}

IndicatorProc indicator_proc_dispatcher(const unsigned char* name) {
    return registered<IndicatorProc>(procOf(kIndicatorProcs, categoryOf(name)));
}

bool m24_handles_optionkey_dispatcher(const unsigned char* name) {
    return categoryOf(name) == kMixerPaletteClick;
}

ColorDoubleClickProc rect_prog_dblclick_proc_dispatcher(const unsigned char* name) {
    return registered<ColorDoubleClickProc>(procOf(kColorDoubleClickProcs, commandOf(name)));
}

ScrollMetricsProc sb_metrics_proc_dispatcher(const unsigned char* name) {
    return registered<ScrollMetricsProc>(procOf(kScrollMetricsProcs, categoryOf(name)));
}

GroupDoubleClickProc rb_dblclick_proc_dispatcher(const unsigned char* name) {
    const int number =
        name ? NameToRadioButtonDoubleClick(ItemNames::FromLengthPrefixed(name).c_str()) : -1;
    return registered<GroupDoubleClickProc>(procOf(kGroupDoubleClickProcs, number));
}
