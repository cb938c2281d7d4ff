// Bilinear neighbourhoods of any plane and bilinear samples of the layer
// composite at 16.16 positions: the canvas's 2 x 2 words with every visible
// pixel layer (or only those below one layer) composited over them by the
// layers model's per-thread composite set-up.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "resample/bilinear.h"

// The two rows of two words of one plane and the 15-bit fractions; the rows
// stay unwritten when the plane can't be read.
void pb_get_tmap_neighborhood(Zantiq::Orvella::Picture::picture* p, int kind, int x, int y, unsigned int* top,
                              unsigned int* bottom, unsigned short* fx, unsigned short* fy,
                              FixRect* bounds, int offset);
// All four bytes interpolated, vertically first.
uint32_t interpolate_neighborhood(unsigned int* top, unsigned int* bottom, unsigned short fx,
                                  unsigned short fy);
// Red, green and blue times 128.
void interpolate_neighborhood_frac(unsigned int* top, unsigned int* bottom, unsigned short fx,
                                   unsigned short fy, int* red, int* green, int* blue);
void pb_get_tmap_composited_neighborhood(Zantiq::Orvella::Picture::canvas* c, int x, int y, unsigned int* top,
                                         unsigned int* bottom, unsigned short* fx,
                                         unsigned short* fy, FixRect* bounds, int offset);
void pb_get_tmap_composited_neighborhood_below_floater(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::cruiser* floater, int x, int y,
                                                       unsigned int* top, unsigned int* bottom,
                                                       unsigned short* fx, unsigned short* fy,
                                                       FixRect* bounds, int offset);
uint32_t pb_get_tmap_composited(Zantiq::Orvella::Picture::canvas* c, int x, int y);
uint32_t pb_get_tmap_composited_below_floater(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::cruiser* floater, int x, int y);
void pb_get_tmap_color_composited(Zantiq::Orvella::Picture::canvas* c, int x, int y, short* out);
