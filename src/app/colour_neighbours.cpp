// The current colours' neighbours in the program.
#include "app/colour_neighbours.h"

#include "app/shell_parts.h"
#include "shapes/shape_attributes.h"

namespace Zantiq::Orvella::App {

// Either colour may be the current one: the shape defaults read which.
void ProgramColourNeighbours::shapesMainColor(uint32_t) { Shapes::follow_current_colour(); }
void ProgramColourNeighbours::shapesBackgroundColor(uint32_t) { Shapes::follow_current_colour(); }

void install_colour_neighbours() {
    // Kept by the shell's parts, which last as long as the process: the
    // registration outlasts a shell and answers while statics are torn down.
    if (!Color::ColorNeighbours::isRegistered())
        Color::ColorNeighbours::set(&TheShellParts().held<ProgramColourNeighbours>());
    Shapes::follow_current_colour();
}

} // namespace Zantiq::Orvella::App
