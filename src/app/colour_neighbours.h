// What the current colours tell the program's areas above them, headless and
// on screen (the on-screen colour picker builds on it): new shapes fill with
// the current colour.
#pragma once

#include "color/color_neighbours.h"

namespace Zantiq::Orvella::App {

class ProgramColourNeighbours : public Color::IColorNeighbours {
public:
    void shapesMainColor(uint32_t rgb) override;
    void shapesBackgroundColor(uint32_t rgb) override;
};

// Registers the program's neighbours unless the windows registered theirs,
// and lets the shape defaults take the colour current now.
void install_colour_neighbours();

} // namespace Zantiq::Orvella::App
