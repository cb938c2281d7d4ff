// The pixel operations that anti-aliased lines use on a watercolour layer:
// each covered pixel deposits pigment into the packed density word (red in
// bits 20-29, green 10-19, blue 0-9, each 0..1023) and water into the
// float water plane, instead of mixing a colour. The method table finds them
// by name ("WCGrainyWetBuildup" ...) and puts the one of the current method
// into the stroke's method binding, whose line slot the lines draw with.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Brush {

struct brush_engine;

// The variant's watercolour settings the operations read; the brush
// parameters fill it when the variant's media tools are chosen.
struct wc_line_settings {
    float grainy_wetness = 0.0f; // "wetness" of the dab application parameters
    float lattice_wetness = 0.0f; // "wetness" of the lattice watercolour parameters
    float concentration = 0.0f;   // "concentration" of the lattice watercolour parameters
    float opacity = 1.0f;         // "opacity" of the dab application parameters
};
extern wc_line_settings g_wc_line_settings;

// All four: the brush's absorption table (null: the colour converter's),
// `color` (0x00RRGGBB), the density word and the water (the bits
// of a float) of one pixel, changed in place, and the coverage (16.16,
// 65536 the whole pixel).
// Adds the colour's densities (darkens) and water.
void WCGrainyWetBuildup(const int16_t* absorption, uint32_t color, uint32_t* density,
                        uint32_t* water, int coverage);
// Moves the densities toward the colour's and adds water.
void WCGrainyWetAbrasive(const int16_t* absorption, uint32_t color, uint32_t* density,
                         uint32_t* water, int coverage);
// Mixes pigment into the water present and raises the water toward 100.
void WCRealWetBuildup(const int16_t* absorption, uint32_t color, uint32_t* density, uint32_t* water,
                      int coverage);
// Raises each density toward the colour's (never lowers one) and the water
// toward 100.
void WCRealWetCover(const int16_t* absorption, uint32_t color, uint32_t* density, uint32_t* water,
                    int coverage);

// Registers the four with the method table under their names.
void register_wc_line_ops(Zantiq::Orvella::Brush::brush_engine& e);

} // namespace Zantiq::Orvella::Brush
