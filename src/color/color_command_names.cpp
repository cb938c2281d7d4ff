// The names of the colour commands, with their command numbers, and the
// colour controls' rows of the palette dispatch table; the names are stored in
// files (custom palettes, proxy source names), so each is kept exactly as
// written.
#include "color/color_command_names.h"

#include "commands/item_names.h"
#include "commands/palette_dispatch.h"

namespace Zantiq::Orvella::Color {
namespace {

// clang-format off
constexpr Commands::ItemNames::NameNumber kColorCommandNames[] = {
    {"Add Current Color To Color Set", 5},
    {"Display Name", 101},
    {"HLS", 347},
    {"LHS", 348},
    {"Make Image Color Set", 182},
    {"Make Layer Color Set", 183},
    {"Make Selection Color Set", 191},
    {"New Color Set", 213},
    {"New Empty Swatch Set", 213},
    {"New Swatch Set from Image", 182},
    {"New Swatch Set from Layer", 183},
    {"New Swatch Set from Selection", 191},
    {"SHL", 350},
    {"Saved", 349},
    {"Set Paper Color", 438},
    {"Show Grid", 47},
    {"Swap Colors", 508},
    {"Toggle HSV RGB Square", 547},
};
// clang-format on

using ColorAction = Commands::PaletteValue;
// The colour, colour set and mixer controls, by number.
// clang-format off
constexpr Commands::PaletteActionRow kColorPaletteActionRows[] = {
    {87, ColorAction::RefreshOnly}, // Decrement Color Set Cols By One
    {88, ColorAction::RefreshOnly}, // Decrement Color Set Rows By One
    {89, ColorAction::RefreshOnly}, // Decrement Color Square Height By One
    {90, ColorAction::RefreshOnly}, // Decrement Color Square Width By One
    {92, ColorAction::Call}, // Delete Color From Color Set
    {104, ColorAction::RefreshOnly}, // Double Color Set Cols
    {105, ColorAction::RefreshOnly}, // Double Color Set Rows
    {106, ColorAction::RefreshOnly}, // Double Color Square Height
    {107, ColorAction::RefreshOnly}, // Double Color Square Width
    {150, ColorAction::RefreshOnly}, // Halve Color Set Cols
    {151, ColorAction::RefreshOnly}, // Halve Color Set Rows
    {152, ColorAction::RefreshOnly}, // Halve Color Square Height
    {153, ColorAction::RefreshOnly}, // Halve Color Square Width
    {158, ColorAction::RefreshOnly}, // Increment Color Set Cols By One
    {159, ColorAction::RefreshOnly}, // Increment Color Set Rows By One
    {160, ColorAction::RefreshOnly}, // Increment Color Square Height By One
    {161, ColorAction::RefreshOnly}, // Increment Color Square Width By One
    {197, ColorAction::Call}, // Mixer Palette Zoom In
    {198, ColorAction::Call}, // Mixer Palette Zoom Out
    {297, ColorAction::Fixed}, // Set Blue
    {351, ColorAction::RefreshOnly}, // Set Color Set Sort Type
    {403, ColorAction::Fixed}, // Set Green
    {414, ColorAction::Fixed}, // Set Mixer Brush Size
    {415, ColorAction::Short}, // Set Mixer Tool
    {451, ColorAction::Fixed}, // Set Red
    {518, ColorAction::RefreshOnly}, // Toggle Color Set Lock
    {519, ColorAction::RefreshOnly}, // Toggle Color Set Palette
    {526, ColorAction::RefreshOnly}, // Toggle Display Color Set Grid
    {527, ColorAction::RefreshOnly}, // Toggle Display Color Set Text
    {702, ColorAction::RefreshOnly}, // Launch Color Set
};
// clang-format on

} // namespace

bool AddColorCommandNames() {
    return Commands::ItemNames::AddCommandNames(kColorCommandNames);
}

bool AddColorPaletteActionRows() {
    return Commands::AddPaletteActionRows(kColorPaletteActionRows);
}

} // namespace Zantiq::Orvella::Color
