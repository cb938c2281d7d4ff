// The magic wand's settings, their property-bar functions and Reset Magic Wand.
// Tolerance, colour feather, anti-aliasing and contiguous with the values
// derived from them, their update categories, and the reset of the cubes.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Masks {

// Update categories of the wand's controls.
inline constexpr short kWandAntialiasCategory = 333, kWandContiguousCategory = 334,
                       kWandFeatherCategory = 335, kWandToleranceCategory = 337,
                       kWandSelectionModeCategory = 392;

// Each stores its value (16.16 for tolerance and feather, brought into 0 to
// 255.0), pushes it to its category without the notify flag and, for the two
// numbers, recomputes the derived bleeds and decays.
void set_wand_tolerance(int fixed_value);
void set_wand_color_feather(int fixed_value);
void set_wand_antialias(bool on);
void set_wand_contiguous(bool on);
// Bleeds R(tolerance) / 4 and decays 255 - R(feather); copied into the
// sample cube and the map cube marked for a rebuild.
void recompute_wand_derived();
// Pushes all five values to their categories.
void update_wand_info();
// Clears (or makes) the sample and map cubes and forgets the seed and the
// limit; a cube that cannot be made stays null. The settings stay.
void reset_wand_internals();
// "Reset Magic Wand": tolerance 32, anti-aliasing and contiguous on,
// selection mode 2, the main canvas's selection removed, the cubes reset;
// the feather stays.
void reset_magic_wand();

// Attaches the property bar's wand functions to the palette dispatcher.
void attach_wand_settings();
// At start-up: the tables, the cubes, the control functions, the two
// script lines and the wand tool.
void install_magic_wand();

} // namespace Zantiq::Orvella::Masks
