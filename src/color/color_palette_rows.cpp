// The colour controls' rows of the palette dispatch table (the colour, colour
// set and mixer controls with an action of their own, and what each reads),
// each taking its command number by the command's item name.
#include "color/color_palette_rows.h"

#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"

namespace Zantiq::Orvella::Color {
namespace {

using Commands::ItemNames::command_number;
using K = Commands::PaletteValue;
// clang-format off
constexpr Commands::PaletteActionRow kColorPaletteActionRows[] = {
    {command_number("Decrement Color Set Cols By One"), K::RefreshOnly},
    {command_number("Decrement Color Set Rows By One"), K::RefreshOnly},
    {command_number("Decrement Color Square Height By One"), K::RefreshOnly},
    {command_number("Decrement Color Square Width By One"), K::RefreshOnly},
    {command_number("Delete Color From Color Set"), K::Call},
    {command_number("Double Color Set Cols"), K::RefreshOnly},
    {command_number("Double Color Set Rows"), K::RefreshOnly},
    {command_number("Double Color Square Height"), K::RefreshOnly},
    {command_number("Double Color Square Width"), K::RefreshOnly},
    {command_number("Halve Color Set Cols"), K::RefreshOnly},
    {command_number("Halve Color Set Rows"), K::RefreshOnly},
    {command_number("Halve Color Square Height"), K::RefreshOnly},
    {command_number("Halve Color Square Width"), K::RefreshOnly},
    {command_number("Increment Color Set Cols By One"), K::RefreshOnly},
    {command_number("Increment Color Set Rows By One"), K::RefreshOnly},
    {command_number("Increment Color Square Height By One"), K::RefreshOnly},
    {command_number("Increment Color Square Width By One"), K::RefreshOnly},
    {command_number("Mixer Palette Zoom In"), K::Call},
    {command_number("Mixer Palette Zoom Out"), K::Call},
    {command_number("Set Blue"), K::Fixed},
    {command_number("Set Color Set Sort Type"), K::RefreshOnly},
    {command_number("Set Green"), K::Fixed},
    {command_number("Set Mixer Brush Size"), K::Fixed},
    {command_number("Set Mixer Tool"), K::Short},
    {command_number("Set Red"), K::Fixed},
    {command_number("Toggle Color Set Lock"), K::RefreshOnly},
    {command_number("Toggle Color Set Palette"), K::RefreshOnly},
    {command_number("Toggle Display Color Set Grid"), K::RefreshOnly},
    {command_number("Toggle Display Color Set Text"), K::RefreshOnly},
    {command_number("Launch Color Set"), K::RefreshOnly},
};
// clang-format on

} // namespace

// Hands the whole table over in one call and passes that call's answer back unchanged, so one bool
// stands for all the rows. The table is constexpr: the item names become command numbers while
// compiling, and changing a name string here changes which command its row belongs to. The second
// field says what kind of value the action reads: the three colour components and the mixer brush
// size are Fixed, the mixer tool is Short, deleting a colour and the two mixer zooms are Call, and
// the remaining rows are RefreshOnly. A new control needs its own row in the array, and nothing
// else here changes.
bool AddColorPaletteActionRows() {
    return Commands::AddPaletteActionRows(kColorPaletteActionRows);
}

} // namespace Zantiq::Orvella::Color
