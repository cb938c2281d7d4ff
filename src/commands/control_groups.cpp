// The control-group enablers and rectangle readouts: tables of update
// categories walked with the enable and change dispatchers.
#include "commands/control_groups.h"

#include "commands/update_dispatch.h"
#include "platform/core/registered.h"
#include "tools/tool_selector.h"

#include <algorithm>
#include <initializer_list>

namespace {

using Zantiq::Orvella::Commands::IControlGroupNeighbours;

IControlGroupNeighbours& groupNeighbours() { return Registered<IControlGroupNeighbours>::get(); }

void switchCategories(std::initializer_list<short> categories, bool enable, bool flag) {
    for (short category : categories) enable_disable_objects_in_updt_cat(enable, category, flag);
}

// Update categories by the names the category table gives them.
constexpr short k4PointTiling = 0;
constexpr short kInfoReadouts[] = {362, 363, 364, 365}; // Info XY, WH, TL, BR

void readout(std::initializer_list<short> tools, const Rect& rect, bool flag) {
    const int current = Zantiq::Orvella::Tools::g_Tool().number();
    if (std::find(tools.begin(), tools.end(), current) == tools.end()) return;
    groupNeighbours().InfoPal_SetSelRect(rect);
    groupNeighbours().SetNavigatorRect(rect);
    for (short category : kInfoReadouts) update_void_dispatcher(category, flag);
}

} // namespace

void enable_disable_rake_controls(bool enable, bool flag) {
    // Rake Brush Scale, Contact Angle, Spread Bristles, Soften Bristle Edge, Turn Amount.
    switchCategories({284, 285, 286, 287, 288}, enable, flag);
}

void enable_disable_wet_controls(bool enable, bool flag) {
    // Brush Wetness, Pickup, Dry Rate, Evaporation Threshold, Diffusion Amount,
    // Capillary Factor, Grain Soak In, Wind Direction Indicator, Diffuse
    // Direction Amount, Diffuse Accurate, Delayed Diffuse.
    switchCategories({90, 77, 43, 44, 26, 19, 50, 351, 25, 23, 24}, enable, flag);
}

void enable_disable_clone_controls(bool enable, bool flag) {
    // Clone Location Text, Location Randomness, How Often Randomness, Source
    // Random, Clone Type, Obey Source Selection, Copy Source Selection.
    switchCategories({99, 98, 101, 100, 102, 245, 115}, enable, flag);
    enable_disable_objects_in_updt_cat(enable && groupNeighbours().clone_max() == 4, k4PointTiling,
                                       flag);
    groupNeighbours().SetClonesourceColorMode(enable);
}

void enable_disable_bristle_controls(bool enable, bool flag) {
    // Bristle Clumpiness, Hair Scale, Scale Size, Thickness.
    switchCategories({5, 6, 7, 8}, enable, flag);
}

void enable_disable_floater_controls(bool enable, bool flag) {
    // Auto Select Layer, Active Floater, Floater Composite Depth, Composite
    // Method, Mask View Mode, Show Marquee, Opacity, Group, Preserve
    // Transparency, Pick Up Underlying Color.
    switchCategories({3, 184, 186, 187, 194, 198, 196, 190, 282, 277}, enable, flag);
}

void update_floater_rect_info(Rect rect, bool flag) { readout({2, 13, 14}, rect, flag); }

void update_selection_rect_info(Rect rect, bool flag) { readout({4, 5, 9, 10}, rect, flag); }

void update_path_rect_info(Rect rect, bool flag) { readout({10}, rect, flag); }
