// Filling and copying rectangles of pictures, the grey border beyond a
// picture's edge, screen invalidation and conversion, the block grid of the
// area-averaged display, and a canvas's brush-ghost switch.
#pragma once

#include "picture/canvas.h"

namespace Zantiq::Orvella::Picture {

// Fills a rectangle (clipped to the picture): whole pixels, or the colour
// only with each pixel's mask byte kept; the data planes are cleared to
// their empty value by kind of layer. False when a row could not be written
// (the fill stops there) or nothing could be done.
bool fill_picture_rect(picture* p, Rect* r, unsigned int colour, bool whole_pixels, bool progress);
// Copies a rectangle of `source` to (dest_h, dest_v) of `dest` through a bit
// mask, clipped against both pictures; overlapping copies within one picture
// are safe. False when a row could not be written (the copy stops there) or
// its buffers could not be had; an empty clipped copy is done at once.
bool blit_pd(Rect* source_rect, int dest_h, int dest_v, unsigned int bit_mask, picture* source,
             picture* dest);
void gray_border(picture* p);
void inval_picture_rect(canvas* c, Rect* r);
void convert_to_global(canvas* c, Point* point);
// Widens a picture rectangle to the block grid of the area-averaged display.
void adjust_rect_for_areaav(Rect& r, int zoom);
// The block side of the area-averaged display at the zoom (16.16); 0 where it does not reduce.
int area_averaging_step(int zoom);

void create_ghost_info(canvas* c);
void destroy_ghost_info(canvas* c);
// Whether the canvas has a ghost record with its switch on (1), off (0), or
// none (-1).
int ghost_switch(canvas* c);
void set_ghost_switch(canvas* c, int on);
void draw_ghosts(canvas* c);

} // namespace Zantiq::Orvella::Picture
