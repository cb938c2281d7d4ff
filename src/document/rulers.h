// The rulers along the top and left edges of an edit area: their unit table,
// the spacing of major and minor ticks at a zoom, and snapping of guide
// positions to the ticks.
//
// A canvas's ruler record (`ruler_record`, kept by the canvas) holds whether
// the rulers show, the unit (1 pixels, 2 inches, 3 centimetres, 4 points,
// 5 picas), the origin as a 16.16 picture point and, in `flag`, whether
// dragged guides snap to the ticks.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

constexpr int kRulerWidth = 15;

struct ruler_unit_info {
    double major;          // major interval in the unit
    int min_label_spacing; // window pixels between labels at the least
};
// Any unit outside 1 to 5 has major value 1 and label spacing 54.
ruler_unit_info ruler_unit_table(int16_t unit);

// The smallest of 1, 2, 5, 10, 20, 50, ... not less than x; 1 for x <= 1.
double ceilToScaleSequence(double x);

// The major interval of a ruler at a zoom (1.0 is 100 %). Below 100 %, when
// the labels would come closer than the unit's label spacing, the interval
// is multiplied by 2, 2.5, 2, 2, 2.5, ... until they don't, and the
// half-inch fraction is not drawn.
struct ruler_interval {
    double major;         // in the unit: what the labels count in
    double major_pixels;  // in picture pixels
    double on_screen;     // in window pixels
    bool fraction_allowed;
};
ruler_interval ruler_major_interval(int16_t unit, double resolution, double zoom);

// The minor ticks of one major interval `length` window pixels long: each at
// a distance from the interval's start, with its length, and the number of
// minor divisions used.
struct ruler_tick {
    int distance;
    int length;
};
struct ruler_minor_ticks {
    std::vector<ruler_tick> ticks;
    int16_t divisions = 0;
    bool half_inch_fraction = false; // the "1/2" label at the half tick
};
ruler_minor_ticks ruler_minor_ticks_for(int16_t unit, double length, bool fraction_allowed);

// The rulers' spacing drawn last, used by snapping: the major interval and
// the minor step in picture pixels, and the minor divisions.
extern double drawing_increment_no_zoom;
extern double ruler_spacing;
extern int16_t num_sub_ticks;
// Records the spacing of a ruler as its drawing does.
void note_ruler_drawn(int16_t unit, double resolution, double zoom);

// The snapping step for a major interval at a zoom; 0.1 for a unit outside 1
// to 5.
double compute_sub_increment(double zoom, double major, int16_t unit);

// Snaps a 16.16 picture point (horizontal first) to the ruler ticks when the
// canvas's rulers show and snap; nothing otherwise. The horizontal coordinate
// goes to the minor tick on its origin side, the vertical one to the nearest.
void snap_to_ruler_ticks(const Zantiq::Orvella::Document::EditArea& area, int* p);

// The window rectangles of the rulers and of the corner box where they meet.
struct ruler_rects {
    Rect horizontal;
    Rect vertical;
    Rect corner;
};
ruler_rects get_ruler_rects(const Zantiq::Orvella::Document::EditArea& area);

// Flips "snap to ruler ticks" and marks the canvas changed.
void toggle_snap_to_rulers(Zantiq::Orvella::Picture::canvas* c);

namespace Zantiq::Orvella::Document {
class IOverlayContext;
}
// Draws both rulers and the corner box where they meet (white, with black
// borders and ticks, labels counting in the ruler unit from the origin, and
// the markers of the guides when they show).
void draw_rulers(const Zantiq::Orvella::Document::EditArea& area, Zantiq::Orvella::Document::IOverlayContext& ctx);

// Shows or hides the rulers of the area's document: the overlay redrawn, the
// view transform recomputed (the rulers take room), the navigator told and
// the document marked changed.
void toggle_rulers(Zantiq::Orvella::Document::EditArea* area);
// The ruler origin moves to the picture position under a window point.
void set_new_ruler_origin(const Zantiq::Orvella::Document::EditArea& area, Point windowPoint);

// Double clicks on the rulers: a click counts as the second of a double click
// when it comes within the double-click time of the previous one and lies
// less than 3 window pixels from it both ways. Every click is remembered.
struct ruler_click_memory {
    uint32_t time = 0xFFFFFFFF;
    Point where = {0, 0};
};
extern ruler_click_memory last_ruler_click;
bool ruler_click_is_double(uint32_t time, Point where, uint32_t doubleClickTime);

namespace Zantiq::Orvella::Document {
class DocEvent;
}
// A press on the rulers (they must show): in the top ruler it picks up the
// unlocked vertical guide whose marker lies under it, or a new guide at the
// pointer, and starts its drag (a double click on a marker opens the guide's
// options; with the option key the ruler options open instead); the left
// ruler does the same for horizontal guides; the corner box starts the origin
// drag, or resets the origin on a double click.
void ruler_hit(const Zantiq::Orvella::Document::DocEvent& e);
// The drags the tool layer runs for the rulers.
constexpr int kVerticalGuideDrag = 20;
constexpr int kHorizontalGuideDrag = 21;
constexpr int kRulerOriginDrag = 22;
