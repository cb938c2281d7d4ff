// The wand's settings, their derived values and their controls, and the reset
// of its cubes.
#include "masks/wand_settings.h"

#include <algorithm>
#include <cstring>

#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "document/edit_commands.h"
#include "masks/magic_wand.h"
#include "masks/magic_wand_tool.h"
#include "masks/wand_scripts.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "selection/whole_selection.h"

namespace Zantiq::Orvella::Masks {

namespace {

// Keeps the wand's settings in the shared wand_state and its controls in step with them. A setter
// stores its value and pushes it to the control's category; tolerance and feather then go through
// recompute_wand_derived, which refreshes the bleeds and decays and marks the map cube stale. The
// palette handlers and Reset Magic Wand use the same setters, so they follow the same path.
// install_magic_wand prepares the tables and cubes before it attaches anything that could use
// them.
constexpr int32_t kWandSettingMax = 255 << 16;
using Zantiq::Orvella::Commands::ItemNames::command_number;
constexpr short kSetFeather = command_number("Set Wand Color Feather"),
                kSetTolerance = command_number("Set Wand Tolerance"),
                kToggleAntialias = command_number("Toggle Wand Antialias"),
                kToggleContiguous = command_number("Toggle Wand Contiguous"),
                kSetSelectionMode = command_number("Set Wand Selection Mode"),
                kResetMagicWand = command_number("Reset Magic Wand");

// R(x): a 16.16 value wand_rounded to a whole number.
int32_t wand_rounded(int32_t fixed) { return int32_t((int64_t(fixed) + 32768) >> 16); }

// Out-of-range input is held, not refused: 300.0 is stored as 255.0 and a negative value as 0.
int32_t wand_in_range(int fixed_value) { return std::clamp<int32_t>(fixed_value, 0, kWandSettingMax); }

} // namespace

void recompute_wand_derived() {
    magic_wand_state& w = wand_state();
    // Rounding comes before the whole-number division: tolerance 34.5 rounds to 35 and gives a
    // bleed of 8, and the full 255 gives 63.
    const int32_t bleed = wand_rounded(w.wand_tolerance) / 4;
    // Feather works inversely: 0 gives a decay of 255, while 255 gives 0, so neighbouring values
    // do not fall off at all.
    const int32_t decay = 255 - wand_rounded(w.wand_feather);
    w.hue_bleed = w.sat_bleed = w.val_bleed = bleed;
    w.hue_decay = w.sat_decay = w.val_decay = decay;
    // The sample cube holds its own copy of the bleeds and may be null when it could not be made;
    // reset_wand_internals hands them to a cube created later.
    if (w.sample_cube != nullptr) {
        w.sample_cube->bleed_hue = bleed;
        w.sample_cube->bleed_sat = bleed;
        w.sample_cube->bleed_val = bleed;
    }
    w.map_cube_valid = 0;
}

void set_wand_tolerance(int fixed_value) {
    // Stored first, because recompute_wand_derived reads the state rather than an argument. The
    // push below sends the value after clamping, so the control shows what was kept.
    wand_state().wand_tolerance = wand_in_range(fixed_value);
    update_fixed_dispatcher(kWandToleranceCategory, wand_state().wand_tolerance, false);
    recompute_wand_derived();
}

void set_wand_color_feather(int fixed_value) {
    wand_state().wand_feather = wand_in_range(fixed_value);
    update_fixed_dispatcher(kWandFeatherCategory, wand_state().wand_feather, false);
    recompute_wand_derived();
}

void set_wand_antialias(bool on) {
    // Neither this flag nor contiguous enters the bleeds or decays, so the map cube keeps its
    // validity.
    wand_state().wand_antialias = on ? 1 : 0;
    update_bool_dispatcher(kWandAntialiasCategory, on, false);
}

void set_wand_contiguous(bool on) {
    wand_state().wand_contiguous = on ? 1 : 0;
    update_bool_dispatcher(kWandContiguousCategory, on, false);
}

void update_wand_info() {
    const magic_wand_state& w = wand_state();
    update_fixed_dispatcher(kWandToleranceCategory, w.wand_tolerance, false);
    update_fixed_dispatcher(kWandFeatherCategory, w.wand_feather, false);
    update_bool_dispatcher(kWandAntialiasCategory, w.wand_antialias != 0, false);
    update_bool_dispatcher(kWandContiguousCategory, w.wand_contiguous != 0, false);
    // The selection mode is asked of the document side, unlike the four values above, which come
    // from the wand's state.
    update_short_dispatcher(kWandSelectionModeCategory, Zantiq::Orvella::Document::GetWandSelectionMode(), false);
}

// An existing cube is zeroed in place and keeps its allocation. One that is null is requested
// again at each call, so a reset after a failed allocation can still supply it.
void reset_wand_internals() {
    magic_wand_state& w = wand_state();
    if (w.map_cube != nullptr) {
        std::memset(w.map_cube->cells, 0, size_t(w.map_cube->byte_count));
    } else if ((w.map_cube = create_color_cube(0)) != nullptr) {
        w.max_bleed = 64;
    }
    if (w.sample_cube != nullptr) {
        std::memset(w.sample_cube->cells, 0, size_t(w.sample_cube->byte_count));
    } else if ((w.sample_cube = create_color_cube(1)) != nullptr) {
        w.max_bleed = 64;
        // A new cube starts with zero bleeds. The three in the state are set to one value
        // together, so hue_bleed serves for all axes.
        w.sample_cube->bleed_hue = w.sample_cube->bleed_sat = w.sample_cube->bleed_val = w.hue_bleed;
    }
    w.map_cube_valid = 0;
    w.seed_point = Point{0, 0};
    w.wand_rt_limited = false;
    w.seed_fill_done = false;
}

void reset_magic_wand() {
    Zantiq::Orvella::Document::SetWandSelectionMode(2);
    update_short_dispatcher(kWandSelectionModeCategory, 2, false);
    // Also recomputes the decays from the feather, which is left as the user had it; the bleeds
    // become 32 / 4 = 8.
    set_wand_tolerance(32 << 16);
    set_wand_antialias(true);
    set_wand_contiguous(true);
    // Without a main canvas there is no selection to remove, but the settings and cubes are still
    // reset.
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) {
        (void)Selection::do_selection_remove(c);
        // The window follows at once: the marquee and the selection go.
        if (Zantiq::Orvella::Document::EditArea* area = c->GetEditArea())
            Registered<Picture::IDocumentWindows>::get().invalidate(area);
    }
    reset_wand_internals();
}

void attach_wand_settings() {
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    actions.attach(kSetTolerance, [](const PaletteCall& call) { set_wand_tolerance(call.fixed); });
    actions.attach(kSetFeather, [](const PaletteCall& call) { set_wand_color_feather(call.fixed); });
    actions.attach(kToggleAntialias, [](const PaletteCall& call) { set_wand_antialias(call.on); });
    actions.attach(kToggleContiguous, [](const PaletteCall& call) { set_wand_contiguous(call.on); });
    actions.attach(kSetSelectionMode, [](const PaletteCall& call) {
        // Clamped here before it is passed on, so 5 becomes 2 and -1 becomes 0; the tolerance and
        // feather handlers leave that to their setters.
        Zantiq::Orvella::Document::SetWandSelectionMode(short(std::clamp<int>(call.value, 0, 2)));
    });
    actions.attach(kResetMagicWand, [](const PaletteCall&) { reset_magic_wand(); });
}

void install_magic_wand() {
    wand_init();
    reset_wand_internals();
    attach_wand_settings();
    attach_wand_scripts(true);
    Zantiq::Orvella::Tools::install_magic_wand_tool();
}

} // namespace Zantiq::Orvella::Masks
