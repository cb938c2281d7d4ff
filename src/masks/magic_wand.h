// The magic wand's selection by colour, written into the canvas's selection
// in one undo step. Colours sampled under the pointer go into the bit cube,
// the map cube is built from them with the tolerance and the feather, the
// picture is searched (the region connected to the seed or every pixel) and
// the new edge is optionally smoothed. The wand tool calls
// magic_wand_mouse_process; script playback calls wand_select_at.
#pragma once

#include <cstdint>

#include "masks/wand_cube.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document {
class DocEvent;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Masks {

// The one wand of the process (main thread only): its cubes, the current
// operation, and the settings with the values derived from them.
struct magic_wand_state {
    Color_cube* sample_cube = nullptr; // bit cube of the colours sampled since the last click
    Color_cube* map_cube = nullptr;    // byte cube: membership of every cell
    int32_t map_cube_valid = 0;
    int16_t max_bleed = 64;
    int16_t wand_sel_style = 0; // 0 replace, 1 add, 2 subtract
    Point seed_point = {0, 0};
    bool seed_fill_done = false;
    // The limit rectangle a shift + option drag of the wand tool sets: the
    // searches keep inside `wand_rt_limit` (picture coordinates of the
    // sampled picture) while `wand_rt_limited`. The drag's anchor, its
    // rectangle in window coordinates and whether a non-empty one is being
    // dragged go with it.
    bool wand_rt_limited = false;
    Rect wand_rt_limit = {0, 0, 0, 0};
    Point wandloc = {0, 0};
    Rect wand_rt_limit_rect = {0, 0, 0, 0};
    uint8_t wand_rt_limit_onscreen = 0;
    // A press of the tool landed on the picture, so its release selects.
    bool press_taken = false;
    bool doTheTracking = false;
    Point lpt = {0, 0};
    // Settings (16.16 for tolerance and feather).
    int32_t wand_tolerance = 32 << 16;
    int32_t wand_feather = 0;
    int16_t wand_antialias = 1;
    int16_t wand_contiguous = 1;
    // Derived; bleeds of 4 until the tolerance or the feather is first set.
    int32_t hue_bleed = 4, sat_bleed = 4, val_bleed = 4;
    int32_t hue_decay = 255, sat_decay = 255, val_decay = 255;
    // Set when the connected search stopped early (its span stack could not grow).
    bool fill_incomplete = false;
};
magic_wand_state& wand_state();

// Adds the cell of one pixel's colour (already composited where it comes
// from a layer) to the sample cube; nothing without a sample cube.
void add_to_set(uint32_t pixel);
// Starts a new sample at (h, v) of `pic`: the seed, the bleeds and the cells
// of the pixel and its four neighbours inside the picture. False without a
// sample cube or outside the picture.
bool wand_new_sample(Picture::picture* pic, int h, int v);
// Adds the pixel at (h, v) (clamped to the picture) and its four in-picture
// neighbours to the sample.
void wand_sample_more(Picture::picture* pic, int h, int v);

// Rebuilds the map cube from the sample and the settings; false (the map
// cleared and not valid) when a cube is missing or memory is short.
bool build_map_cube();
// Whether the pixel's colour cell has a non-zero membership (the map cube
// rebuilt first when it is not valid); false without cubes.
bool c_in_set(uint32_t pixel);
// Replaces the pixel's mask byte by the selection value for its colour
// under the current style (255 - m for replace and add, m for subtract).
void map_cube_to_mask(uint32_t* pixel);

// What a wand selection came to.
enum class wand_outcome {
    selected,      // the selection was written, one undo step
    nothing,       // no canvas, no picture, seed outside: nothing changed
    out_of_memory, // alert 11 shown, nothing changed, no undo step left open
};

// The search and the writing of a release: the undo entry (code 252), the
// colour search from `seed_point` (connected when `contiguous`), the new
// mask values in the canvas's selection with the style, the edge smoothed
// when anti-aliasing is on, the marquee shown and the drawing mode set to
// inside. Uses the current sample and `wand_sel_style`.
wand_outcome wand_search_and_select(Picture::canvas* c, Picture::picture* pic, bool contiguous);
// A whole wand selection at (h, v) of the main canvas's current picture with
// the current settings and `style`: a new sample there, then the search.
// Missing cubes are made first (reset_wand_internals).
wand_outcome wand_select_at(int h, int v, short style);

// The picture the wand samples and searches, of `c` or (null) the main
// canvas: the canvas without a current layer; a current image, watercolour
// or liquid-ink layer that holds pixels (a floating selection held by an
// image layer is dropped onto it first, and the layer it went into is
// answered); null for any other kind of layer, where the wand does nothing.
Picture::picture* get_picture(Picture::canvas* c);

// Smooths the selection edge inside `r` (canvas coordinates) with the map
// cube blurred.
void antialias_mask_edge(Picture::canvas* c, Rect r);

// The wand tool's gesture: phase 1 press, 2 drag, 3 release. A press
// beside the picture starts nothing, and its release selects nothing. With
// `new_sample` false the press keeps the colour sample of the last one (the
// search is run again, as after a limit drag).
void magic_wand_mouse_process(const Zantiq::Orvella::Document::DocEvent& event, short sel_style, bool new_sample,
                              int phase);
// Kept for the command tables; does nothing.
void magic_wand();

} // namespace Zantiq::Orvella::Masks
