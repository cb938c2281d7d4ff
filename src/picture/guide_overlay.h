// Drawing the guides over a document view: the application's rectangular
// grid and its one-point perspective grid, the document's symmetry planes and
// perspective guides, as anti-aliased lines into a span of 32-bit window
// pixels.
//
// How it joins the display: the edit area's display composes a span of window
// pixels (canvas image, then tracing paper) and, unless that span is marked
// to be drawn without guides, calls render_grid with the span's buffer and
// its window rectangle before it draws the text selection. The buffer is the
// caller's: rows top down, (right - left) words a row, colour in the low
// three bytes (0x00RRGGBB); the guides change the colour bytes only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/classic/mac_types.h"
#include "utility/aa_line.h"

namespace Zantiq::Orvella::Picture {

class canvas;

// The application-wide grid (one for all documents). Spacings and origins
// are in picture pixels; colours 0x00RRGGBB; points are (v, h).
struct grid_record {
    float h_origin = 0.0f;
    float v_origin = 0.0f;
    float h_spacing = 40.0f;
    float v_spacing = 40.0f;
    uint32_t grid_color = 0x0000FF;
    // 1 lines both ways, 2 vertical lines, 3 horizontal lines, 4 dots.
    int16_t grid_type = 1;
    bool perspective_on = false;
    Point vanish = {0, 0};
    Point edges = {0, 0};
    bool horizontal_visible = true; // the floor
    bool vertical_visible = true;   // the wall
    bool horizon_visible = true;
    int16_t perspective_spacing = 10;
    uint32_t horizontal_color = 0x0000FF;
    uint32_t vertical_color = 0xFF0000;
    // Place vanishing point and near corner afresh at the next drawing.
    bool perspective_reset = true;
};
const grid_record& global_grid_read();
grid_record& global_grid_data();
// Whether the grid is shown.
extern bool grid_tracing;

// What the line procedures draw with.
struct guide_draw_context {
    const canvas* area;
    uint32_t* pixels;
    int16_t top, left, bottom, right; // the buffer's window rectangle
    Zantiq::Orvella::Utility::CAALine* line;
};

// A line procedure: two points (x then y, 16.16 picture coordinates), colour
// 0x00RRGGBB and a 16.16 width, which the one-pixel line draws as its
// strength (0x10000 full colour, less a fainter line). Both ends on one point
// draw a dash of the line's width.
using guide_line_proc = void (*)(guide_draw_context& context, const int32_t* p1,
                                 const int32_t* p2, uint32_t colour, int32_t width);
// Maps the points through the view in 16.16 integers.
void render_line_proc(guide_draw_context& context, const int32_t* p1, const int32_t* p2,
                      uint32_t colour, int32_t width);
// The same in double precision.
void render_line_proc_prgrid(guide_draw_context& context, const int32_t* p1, const int32_t* p2,
                             uint32_t colour, int32_t width);

// Draws every visible guide over the pixels of window rectangle `rect` of the
// document's view.
void render_grid(const canvas& area, uint32_t* pixels, const Rect& rect);
// Calls `draw` with a context whose line draws, clipped, into the pixels of
// window rectangle `rect` (the caller's buffer as render_grid takes it);
// nothing when the buffer is missing or the rectangle empty.
void draw_on_guide_span(const canvas& area, uint32_t* pixels, const Rect& rect,
                        const std::function<void(guide_draw_context&)>& draw);

// The line producers; `picture_rect` is the part of the picture in view.
// The grid lines and, whether or not the grid is shown, the document guides.
void enumerate_grid_lines(const canvas& area, guide_draw_context& context,
                          const Rect& picture_rect, guide_line_proc proc);
// May write the grid record: default points when asked to place them afresh,
// and a spacing of 10 in place of 0.
void enumerate_perspective_grid_lines(const canvas& area, guide_draw_context& context,
                                      const Rect& picture_rect, guide_line_proc proc);
void draw_symmetry_planes(const canvas& area, guide_draw_context& context, guide_line_proc proc);
void draw_perspective_guides(const canvas& area, guide_draw_context& context,
                             guide_line_proc proc);

// The perspective-guides tool's pick: what a drawing highlights while that
// tool is current.
struct perspective_pick {
    int state = 0;   // 1 to 6; 0 nothing picked
    int point = -1;  // picked vanishing point
    int control = -1; // picked control point of it
};

} // namespace Zantiq::Orvella::Picture
