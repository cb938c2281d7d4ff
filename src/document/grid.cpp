/*
 * Keeps the grid's settings, snaps points to its lines, and packs the settings into a fixed-size
 * byte record for the preset store. The settings live in two shared places, the Picture grid
 * record and grid_extras. The setters compare with the stored value, return early when nothing
 * changes, and otherwise write first and then tell grid_host(), because the refresh helpers read
 * the record back. Picture::grid_tracing is the master switch: the perspective grid counts as on
 * only when its own flag and grid_tracing are both set.
 */
#include "document/grid.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/classic/memory.h"
#include "resources/preset_records.h"

namespace Picture = Zantiq::Orvella::Picture;

// Independent of whether the grid is shown: snapping needs both this and grid_tracing. It is not
// part of the packed settings.
bool grid_snapping = true;

namespace {

// Writes the low byte first whatever the machine's byte order: 0x1234 in two bytes becomes 34 12.
// Bits above the given width are dropped.
void GridPutLE(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}
uint32_t GridGetLE(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
void GridPutFloat(uint8_t* at, float f) {
    uint32_t u;
    // Copying the bits with memcpy keeps the float exact and avoids reading it through a pointer
    // of another type.
    std::memcpy(&u, &f, 4);
    GridPutLE(at, u, 4);
}
float GridGetFloat(const uint8_t* p) {
    const uint32_t u = GridGetLE(p, 4);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// The cast restores the sign: bytes FF FF read as 0xFFFF and become -1.
int16_t GridGetShort(const uint8_t* p) { return int16_t(GridGetLE(p, 2)); }
bool IsGridFlag(uint8_t b) { return b <= 1; }
bool IsGridUnit(int16_t u) { return u >= 1 && u <= 7; }

// One coordinate to the nearest line offset + n * spacing; false when the
// result does not fit a 16.16 number.
bool SnapCoordinate(int32_t& fixed, float offset, float spacing) {
    // Written as a negated test so that a NaN spacing is refused along with zero and negative
    // ones.
    if (!(spacing > 0.0f) || !std::isfinite(offset)) return false;
    const double q = (fixed / 65536.0 - offset) / spacing;
    // Finds the nearest line number, with exact halves going towards zero. With offset 0 and
    // spacing 10, the coordinate 27 gives q = 2.7 and snaps to 30, while 25 gives 2.5 and snaps to
    // 20.
    double n = std::trunc(q);
    if (q - n > 0.5)
        n += 1;
    else if (n - q > 0.5)
        n -= 1;
    const double v = std::trunc((offset + n * spacing) * 65536.0 + 0.5);
    // The negated form also catches NaN, which arises when an infinite spacing is multiplied by n
    // = 0. On failure the coordinate keeps its old value.
    if (!(v >= double(std::numeric_limits<int32_t>::min()) && v <= double(std::numeric_limits<int32_t>::max())))
        return false;
    fixed = int32_t(v);
    return true;
}

// The bytes of the last record handed to the preset store's unpacker.
Picture::guide_record_status gRestoreStatus = Picture::guide_record_status::ok;
// The unpacker returns nothing, so its outcome travels through these two variables. This one
// staying false tells restore_grid_settings that no record was handed over.
bool gRestoreSeen = false;

// Callback for save_resource: a null handle, or one smaller than the record, is left untouched.
void PackGridHandle(char** h) {
    const std::vector<uint8_t> bytes = pack_grid_settings();
    if (h != nullptr && *h != nullptr && size_t(GetHandleSize(h)) >= bytes.size())
        std::memcpy(*h, bytes.data(), bytes.size());
}

void UnpackGridHandle(char** h) {
    gRestoreSeen = true;
    if (h == nullptr || *h == nullptr) {
        gRestoreStatus = Picture::guide_record_status::wrong_length;
        return;
    }
    gRestoreStatus = unpack_grid_settings(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
}

} // namespace

grid_extra_settings& grid_extras() {
    static grid_extra_settings extras;
    return extras;
}

bool is_grid_enabled() { return Picture::grid_tracing; }

void toggle_snap_to_grid() { grid_snapping = !grid_snapping; }

// Expects p[0] across and p[1] down, both 16.16. Grid types 1 and 4 snap both coordinates, 2 only
// the first and 3 only the second; other types move nothing. Each coordinate stands alone, so one
// that can't be snapped doesn't stop the other.
void snap_point_to_grid(int* p) {
    if (p == nullptr || !Picture::grid_tracing || !grid_snapping) return;
    const Picture::grid_record& g = Picture::global_grid_read();
    const int16_t kind = g.grid_type;
    if (kind == 1 || kind == 2 || kind == 4) SnapCoordinate(p[0], g.h_origin, g.h_spacing);
    if (kind == 1 || kind == 3 || kind == 4) SnapCoordinate(p[1], g.v_origin, g.v_spacing);
}

bool get_perspective_grid_on() { return Picture::global_grid_read().perspective_on && Picture::grid_tracing; }

// Returns whether the point changed; an unchanged point causes no notice and no repaint. The first
// argument of perspectivePointShown tells the two points apart: true for the vanish point, false
// for the edges point.
bool set_grid_vanish(Point p) {
    Picture::grid_record& g = Picture::global_grid_data();
    if (g.vanish.h == p.h && g.vanish.v == p.v) return false;
    g.vanish = p;
    grid_host().perspectivePointShown(true, p);
    grid_host().invalidateCurrentEditArea();
    return true;
}

bool set_grid_edges(Point p) {
    Picture::grid_record& g = Picture::global_grid_data();
    if (g.edges.h == p.h && g.edges.v == p.v) return false;
    g.edges = p;
    grid_host().perspectivePointShown(false, p);
    grid_host().invalidateCurrentEditArea();
    return true;
}

Point get_grid_vanish() { return Picture::global_grid_read().vanish; }
Point get_grid_edges() { return Picture::global_grid_read().edges; }
void update_grid_vanish() { grid_host().perspectivePointShown(true, Picture::global_grid_read().vanish); }
void update_grid_edges() { grid_host().perspectivePointShown(false, Picture::global_grid_read().edges); }

bool grid_spacing_changeproc(int32_t fixed_spacing) {
    // Rounds 16.16 to a whole number: 0x18000 (1.5) becomes 2. The sum is made in 64 bits because
    // adding the half could overflow near the top of the range. Anything below one half rounds to
    // 0 and is refused, as is a result above 32767.
    const int64_t spacing = (int64_t(fixed_spacing) + 0x8000) >> 16;
    if (spacing <= 0 || spacing > std::numeric_limits<int16_t>::max()) return false;
    Picture::grid_record& g = Picture::global_grid_data();
    if (g.perspective_spacing == spacing) return false;
    g.perspective_spacing = int16_t(spacing);
    grid_host().perspectiveSpacingShown(grid_spacing_value(), false);
    return true;
}

int32_t grid_spacing_value() { return int32_t(Picture::global_grid_read().perspective_spacing) << 16; }

void update_grid_spacing(bool passOn) { grid_host().perspectiveSpacingShown(grid_spacing_value(), passOn); }

std::vector<uint8_t> pack_grid_settings() {
    const Picture::grid_record& g = Picture::global_grid_read();
    const grid_extra_settings& x = grid_extras();
    // Starting from zeros gives the bytes no field covers, such as 49 and 63, a fixed value, so
    // equal settings pack to equal bytes. The offsets below must stay in step with
    // unpack_grid_settings.
    std::vector<uint8_t> out(kGridSettingsBytes, 0);
    uint8_t* b = out.data();
    GridPutFloat(b + 0, g.h_origin);
    GridPutFloat(b + 4, g.v_origin);
    GridPutFloat(b + 8, g.h_spacing);
    GridPutFloat(b + 12, g.v_spacing);
    GridPutFloat(b + 16, x.thickness);
    GridPutLE(b + 20, g.grid_color, 4);
    GridPutLE(b + 24, x.background_color, 4);
    GridPutLE(b + 28, uint16_t(g.grid_type), 2);
    GridPutLE(b + 30, uint16_t(x.units_x), 2);
    GridPutLE(b + 32, uint16_t(x.units_y), 2);
    GridPutLE(b + 34, uint16_t(x.thickness_units), 2);
    b[36] = x.grid_paper_byte;
    b[37] = g.perspective_on ? 1 : 0;
    GridPutLE(b + 38, uint16_t(g.vanish.v), 2);
    GridPutLE(b + 40, uint16_t(g.vanish.h), 2);
    GridPutLE(b + 42, uint16_t(g.edges.v), 2);
    GridPutLE(b + 44, uint16_t(g.edges.h), 2);
    b[46] = g.horizontal_visible ? 1 : 0;
    b[47] = g.vertical_visible ? 1 : 0;
    b[48] = x.perspective_tool_active;
    GridPutLE(b + 50, uint16_t(g.perspective_spacing), 2);
    GridPutLE(b + 52, g.horizontal_color, 4);
    GridPutLE(b + 56, g.vertical_color, 4);
    GridPutLE(b + 60, uint16_t(x.perspective_tool_value), 2);
    b[62] = g.perspective_reset ? 1 : 0;
    GridPutLE(b + 64, uint16_t(x.perspective_tool_flag), 2);
    return out;
}

Picture::guide_record_status unpack_grid_settings(const uint8_t* b, size_t length) {
    if (b == nullptr || length != kGridSettingsBytes) return Picture::guide_record_status::wrong_length;
    const float ox = GridGetFloat(b + 0), oy = GridGetFloat(b + 4);
    const float sx = GridGetFloat(b + 8), sy = GridGetFloat(b + 12), t = GridGetFloat(b + 16);
    const int16_t kind = GridGetShort(b + 28);
    const int16_t ux = GridGetShort(b + 30), uy = GridGetShort(b + 32), ut = GridGetShort(b + 34);
    const int16_t perspectiveSpacing = GridGetShort(b + 50);
    // The whole record is checked before anything is stored, so a refused one leaves the current
    // settings as they were. NaN fails the range comparisons by itself; the origins have no range,
    // hence their isfinite tests.
    const bool sound = std::isfinite(ox) && std::isfinite(oy) && sx >= kGridMinSpacing && sx <= kGridMaxSpacing &&
                       sy >= kGridMinSpacing && sy <= kGridMaxSpacing && t >= 0.0f && t <= kGridMaxThickness &&
                       kind >= 0 && kind <= kGridMaxKind && IsGridUnit(ux) && IsGridUnit(uy) && IsGridUnit(ut) &&
                       IsGridFlag(b[37]) && IsGridFlag(b[46]) && IsGridFlag(b[47]) && IsGridFlag(b[48]) &&
                       IsGridFlag(b[62]) && perspectiveSpacing > 0;
    if (!sound) return Picture::guide_record_status::out_of_range;

    Picture::grid_record& g = Picture::global_grid_data();
    grid_extra_settings& x = grid_extras();
    g.h_origin = ox;
    g.v_origin = oy;
    g.h_spacing = sx;
    g.v_spacing = sy;
    x.thickness = t;
    g.grid_color = GridGetLE(b + 20, 4);
    x.background_color = GridGetLE(b + 24, 4);
    g.grid_type = kind;
    x.units_x = ux;
    x.units_y = uy;
    x.thickness_units = ut;
    x.grid_paper_byte = b[36];
    g.perspective_on = b[37] != 0;
    // Point takes its vertical value first, which matches the packed order: v at 38, h at 40.
    g.vanish = {GridGetShort(b + 38), GridGetShort(b + 40)};
    g.edges = {GridGetShort(b + 42), GridGetShort(b + 44)};
    g.horizontal_visible = b[46] != 0;
    g.vertical_visible = b[47] != 0;
    x.perspective_tool_active = b[48];
    g.perspective_spacing = perspectiveSpacing;
    g.horizontal_color = GridGetLE(b + 52, 4);
    g.vertical_color = GridGetLE(b + 56, 4);
    x.perspective_tool_value = GridGetShort(b + 60);
    g.perspective_reset = b[62] != 0;
    x.perspective_tool_flag = GridGetShort(b + 64);
    return Picture::guide_record_status::ok;
}

bool save_grid_settings() {
    return save_resource(kGridSettingsType, TKvoStringUTF8(kGridSettingsName), int(kGridSettingsBytes),
                         PackGridHandle, false);
}

Picture::guide_record_status restore_grid_settings() {
    // Both are reset first because they may still hold the result of an earlier restore. If the
    // unpacker is not called, the answer is unknown_type rather than ok.
    gRestoreSeen = false;
    gRestoreStatus = Picture::guide_record_status::ok;
    restore_resource(kGridSettingsType, TKvoStringUTF8(kGridSettingsName), UnpackGridHandle, false);
    return gRestoreSeen ? gRestoreStatus : Picture::guide_record_status::unknown_type;
}

namespace {
// Menus, every document redrawn, and tracing paper off under a shown grid.
void GridShownChanged(bool category91) {
    // Reads grid_tracing for the menu and the tracing paper, so callers set it before calling.
    IGridHost& host = grid_host();
    host.updateMenuCategory(91, category91);
    host.updateMenuCategory(92, Picture::grid_tracing);
    host.invalidateAllDocuments();
    if (Picture::grid_tracing && host.tracingPaperOn()) host.turnTracingPaperOff();
}
} // namespace

void toggle_grid() {
    if (!grid_host().hasCurrentEditArea()) return;
    Picture::grid_record& g = Picture::global_grid_data();
    // Starting from a shown perspective grid, the first call leaves the plain grid, the second
    // hides it and the third shows the plain grid again.
    if (g.perspective_on)
        g.perspective_on = false; // the plain grid stays shown
    else
        Picture::grid_tracing = !Picture::grid_tracing;
    GridShownChanged(Picture::grid_tracing);
    grid_host().perspectiveOnShown(get_perspective_grid_on());
}

void set_perspective_grid_on(bool on) {
    if (get_perspective_grid_on() == on) return;
    if (grid_host().hasCurrentEditArea()) {
        Picture::grid_record& g = Picture::global_grid_data();
        g.perspective_on = on;
        // Switching the perspective grid off hides the grid altogether, unlike toggle_grid, which
        // falls back to the plain one.
        Picture::grid_tracing = on;
        // Points waiting to be placed are placed now, as the first drawing
        // would place them, so that the bar shows the points drawn.
        int height = 0, width = 0;
        if (on && g.perspective_reset && grid_host().currentCanvasSize(height, width)) {
            // A canvas 800 high and 600 wide puts the vanish point at v 200, h 150 and the edges
            // point at v 600, h 450. If the canvas size can't be had, perspective_reset stays set
            // and the points go on waiting.
            g.vanish = {int16_t(height / 4), int16_t(width / 4)};
            g.edges = {int16_t(3 * (height / 4)), int16_t(3 * (width / 4))};
            g.perspective_reset = false;
            update_grid_vanish();
            update_grid_edges();
        }
        GridShownChanged(on);
        grid_host().perspectiveOnShown(on);
    }
    // After a switch off above, grid_tracing is false and the current tool is kept. Without a
    // current edit area the flags are unchanged, but the tool is still chosen if the grid is
    // showing.
    if (Picture::grid_tracing) grid_host().setTool(kPerspectiveGridTool);
}

void toggle_perspective_grid() { set_perspective_grid_on(!get_perspective_grid_on()); }

namespace {
// The controls of one line set: its colour category, its visibility
// category, and the bar's colour.
void RefreshLineSet(bool horizontal) {
    // Passes on what the record holds now, so a new colour or visibility must be stored before
    // this runs.
    IGridHost& host = grid_host();
    const Picture::grid_record& g = Picture::global_grid_read();
    host.refreshControl(horizontal ? 357 : 356);
    host.refreshControl(horizontal ? 355 : 354);
    host.perspectiveColorShown(horizontal, horizontal ? g.horizontal_color : g.vertical_color);
}

void LineSetChanged(bool horizontal) {
    grid_host().invalidateCurrentEditArea();
    RefreshLineSet(horizontal);
}
} // namespace

// Setting the colour already in use returns before any repaint or control refresh.
void set_horizontal_grid_color(uint32_t colour) {
    Picture::grid_record& g = Picture::global_grid_data();
    if (g.horizontal_color == colour) return;
    g.horizontal_color = colour;
    LineSetChanged(true);
}

void set_vertical_grid_color(uint32_t colour) {
    Picture::grid_record& g = Picture::global_grid_data();
    if (g.vertical_color == colour) return;
    g.vertical_color = colour;
    LineSetChanged(false);
}

// A visibility change goes through the same refresh as a colour change, so the bar is sent the
// unchanged colour again.
void set_horizontal_grid_visible(bool visible) {
    Picture::grid_record& g = Picture::global_grid_data();
    if (g.horizontal_visible == visible) return;
    g.horizontal_visible = visible;
    LineSetChanged(true);
}

void set_vertical_grid_visible(bool visible) {
    Picture::grid_record& g = Picture::global_grid_data();
    if (g.vertical_visible == visible) return;
    g.vertical_visible = visible;
    LineSetChanged(false);
}

// The toggles go through the setters, so they bring the same repaint and control refresh as
// setting the value directly.
void toggle_horizontal_grid_visible() { set_horizontal_grid_visible(!Picture::global_grid_read().horizontal_visible); }
void toggle_vertical_grid_visible() { set_vertical_grid_visible(!Picture::global_grid_read().vertical_visible); }

uint32_t get_horizontal_grid_color() { return Picture::global_grid_read().horizontal_color; }
uint32_t get_vertical_grid_color() { return Picture::global_grid_read().vertical_color; }
bool get_horizontal_grid_visible() { return Picture::global_grid_read().horizontal_visible; }
bool get_vertical_grid_visible() { return Picture::global_grid_read().vertical_visible; }

// Sends the stored colour to the bar without changing it or repainting the edit area.
void update_horizontal_grid_color() { grid_host().perspectiveColorShown(true, Picture::global_grid_read().horizontal_color); }
void update_vertical_grid_color() { grid_host().perspectiveColorShown(false, Picture::global_grid_read().vertical_color); }
