// The application-wide grid: showing it, snapping points to it, the
// perspective grid's points, line sets and spacing, and keeping its settings
// from one run of the program to the next.
//
// The grid record itself (`grid_record`, global_grid_data()) belongs to the
// guide drawing; the settings it doesn't draw with (line thickness,
// background colour, spacing units and the bytes the grid paper dialog and
// the perspective tools keep) live beside it in `grid_extras()`.
//
// The saved form is 68 bytes in host (little-endian) order, the preset record
// of type "GRST" named "CurrentGrid":
//    0 float offset x        4 float offset y       8 float spacing x
//   12 float spacing y      16 float thickness     20 uint32 line colour
//   24 uint32 background    28 int16 kind          30/32/34 int16 units x, y,
//   thickness               36 byte (grid paper)   37 byte perspective on
//   38 Point vanishing point (v, h)                42 Point edges point (v, h)
//   46 byte perspective horizontal lines shown     47 byte vertical lines shown
//   48 byte perspective tool active  49 pad        50 int16 perspective spacing
//   52 uint32 horizontal colour  56 uint32 vertical colour
//   60 int16 (perspective tools)  62 byte placement reset  63 pad
//   64 int16 (perspective tools)  66 two bytes pad
// Read back it is outside input: a record of another length or with a value
// out of range is refused whole and the grid keeps its settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/guide_overlay.h"
#include "platform/core/registered.h"
#include "picture/guide_settings.h"

struct grid_extra_settings {
    float thickness = 1.0f;
    uint32_t background_color = 0x00FFFFFF;
    int16_t units_x = 1;
    int16_t units_y = 1;
    int16_t thickness_units = 1;
    uint8_t grid_paper_byte = 0;
    uint8_t perspective_tool_active = 0;
    int16_t perspective_tool_value = -250;
    int16_t perspective_tool_flag = 1;
};
grid_extra_settings& grid_extras();

constexpr FourCharCode kGridSettingsType = FourCC("GRST");
constexpr const char* kGridSettingsName = "CurrentGrid";
constexpr size_t kGridSettingsBytes = 68;
// Limits of the stored values: those the grid paper command and its script
// editor accept. A spacing below one pixel is refused: the overlay would draw
// a line for every fraction of a pixel.
constexpr float kGridMinSpacing = 1.0f;
constexpr float kGridMaxSpacing = 100000.0f;
constexpr float kGridMaxThickness = 10000.0f;
constexpr int16_t kGridMaxKind = 10;

// Snap to grid (on at start).
extern bool grid_snapping;

bool is_grid_enabled();
void toggle_snap_to_grid();
// Snaps a 16.16 picture point (horizontal first) to the nearest grid line of
// each direction the grid kind draws, only while the grid shows and snapping
// is on: x for kinds 1, 2 and 4, y for kinds 1, 3 and 4.
void snap_point_to_grid(int* p);

// The perspective grid counts as on only while the grid shows.
bool get_perspective_grid_on();
// Stores a new vanishing or edges point, shows it on the bar and redraws the
// current edit area; false (nothing done) when it is the stored one.
bool set_grid_vanish(Point p);
bool set_grid_edges(Point p);
Point get_grid_vanish();
Point get_grid_edges();
// Show the stored point on the bar.
void update_grid_vanish();
void update_grid_edges();
// The perspective line spacing from a 16.16 value, rounded to whole pixels;
// false when unchanged or not a positive 16-bit number of pixels.
bool grid_spacing_changeproc(int32_t fixed_spacing);
int32_t grid_spacing_value();
// Shows the stored spacing on its controls and the bar.
void update_grid_spacing(bool passOn);

// The 68-byte saved form of the grid settings.
std::vector<uint8_t> pack_grid_settings();
Zantiq::Orvella::Picture::guide_record_status unpack_grid_settings(const uint8_t* bytes, size_t length);
// Saves to and restores from the preset store ("GRST", "CurrentGrid"); a
// missing or refused record leaves the settings as they are.
bool save_grid_settings();
Zantiq::Orvella::Picture::guide_record_status restore_grid_settings();

// What showing the grid touches above this layer; headless: nothing.
class IGridHost {
public:
    virtual ~IGridHost() = default;
    // Whether there is a current edit area to show the grid in.
    virtual bool hasCurrentEditArea() { return false; }
    // Menu update category (91 grid or perspective grid on, 92 grid shown).
    virtual void updateMenuCategory(int /*category*/, bool /*state*/) {}
    // Every open document is redrawn.
    virtual void invalidateAllDocuments() {}
    virtual bool tracingPaperOn() { return false; }
    virtual void turnTracingPaperOff() {}
    // The perspective grid tool (25) becomes current.
    virtual void setTool(int /*tool*/) {}
    // The current edit area's window is redrawn.
    virtual void invalidateCurrentEditArea() {}
    // A control category is refreshed from the settings (357 and 356 the
    // horizontal and vertical line colours, 355 and 354 their visibility).
    virtual void refreshControl(int /*category*/) {}
    // The perspective bar shows a line set's colour.
    virtual void perspectiveColorShown(bool /*horizontal*/, uint32_t /*colour*/) {}
    // The perspective bar shows the grid's on state, its 16.16 spacing (the
    // spacing controls are refreshed with it and the front document is
    // redrawn), or its vanishing point (else its edges point).
    virtual void perspectiveOnShown(bool /*on*/) {}
    virtual void perspectiveSpacingShown(int32_t /*fixed*/, bool /*passOn*/) {}
    virtual void perspectivePointShown(bool /*vanish*/, Point /*p*/) {}
    // The bounds' height and width of the canvas the current edit area shows;
    // false when there is none.
    virtual bool currentCanvasSize(int& /*height*/, int& /*width*/) { return false; }
};
// The program registers its host; by default the headless one answers.
using GridHost = Registered<IGridHost>;
inline IGridHost& grid_host() { return GridHost::get(); }

constexpr int kPerspectiveGridTool = 25;

// Shows or hides the grid; with the perspective grid on, turns that off and
// keeps the grid shown. Showing it turns tracing paper off.
void toggle_grid();
// Turns the perspective grid on (showing the grid) or off (hiding it); the
// perspective grid tool becomes current while the grid shows.
void set_perspective_grid_on(bool on);
void toggle_perspective_grid();

// The perspective grid's horizontal (floor) and vertical (wall) line sets:
// their colours (0x00RRGGBB) and whether they show. A setter given the stored
// value does nothing; otherwise the current edit area is redrawn and the
// set's controls refreshed. The toggles always flip and refresh.
void set_horizontal_grid_color(uint32_t colour);
void set_vertical_grid_color(uint32_t colour);
void set_horizontal_grid_visible(bool visible);
void set_vertical_grid_visible(bool visible);
void toggle_horizontal_grid_visible();
void toggle_vertical_grid_visible();
uint32_t get_horizontal_grid_color();
uint32_t get_vertical_grid_color();
bool get_horizontal_grid_visible();
bool get_vertical_grid_visible();
// Push the stored colour to the controls.
void update_horizontal_grid_color();
void update_vertical_grid_color();
