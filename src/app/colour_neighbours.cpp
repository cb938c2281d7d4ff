// The current colours' neighbours in the program.
#include "app/colour_neighbours.h"

#include "shapes/shape_attributes.h"

namespace Zantiq::Orvella::App {

// Either colour may be the current one: the shape defaults read which.
void ProgramColourNeighbours::shapesMainColor(uint32_t) { Shapes::follow_current_colour(); }
void ProgramColourNeighbours::shapesBackgroundColor(uint32_t) { Shapes::follow_current_colour(); }

void install_colour_neighbours() {
    // Lives as long as the process: the registration outlasts a shell.
    static ProgramColourNeighbours headless;
    if (!Color::ColorNeighbours::isRegistered()) Color::ColorNeighbours::set(&headless);
    Shapes::follow_current_colour();
}

} // namespace Zantiq::Orvella::App
