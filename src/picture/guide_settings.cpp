// The document's guide records: their stored byte form (lengths checked,
// never read past the end, unusable values refused), the canvas methods that
// fill and apply them, and how the grids follow size changes, flips and
// rotations of the document.
#include "picture/guide_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "picture/canvas.h"
#include "picture/composition_grids_neighbour.h"
#include "utility/rotate_helper.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

namespace {

// Moves the canvas's guide settings between live state and a flat byte record, and adjusts the
// composition grids after the canvas has changed shape. Reading goes from read_guide_record
// through a length check and a per-type decoder into a local record, which a Restore method
// applies once its values pass; a refusal therefore leaves the canvas untouched. Writing runs the
// other way, from a Save method into a byte buffer. The resize, pad and rotate methods expect
// width and height to hold the new size already and work the old one out from their arguments.
// Symmetry plane angles are derived data, rebuilt by UpdatePlanes after their inputs change.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Big-endian (and for a few layout fields little-endian) fields of a record.
class Writer {
public:
    // The buffer starts zeroed, so bytes no field covers, such as byte 5 of the perspective
    // record, are stored as 0. Writes are not bounds checked: each offset plus its width must fit
    // in this length.
    explicit Writer(size_t length) : bytes(length, 0) {}
    void u8(size_t at, uint8_t v) { bytes[at] = v; }
    void u16(size_t at, uint16_t v) { put(at, v, 2, true); }
    void u32(size_t at, uint32_t v) { put(at, v, 4, true); }
    void f64(size_t at, double v, bool big = true) {
        uint64_t bits;
        // Copies the bit pattern of the double, so that put can order its bytes without converting
        // the value.
        std::memcpy(&bits, &v, 8);
        put(at, bits, 8, big);
    }
    void u32le(size_t at, uint32_t v) { put(at, v, 4, false); }
    std::vector<uint8_t> bytes;

private:
    // Takes the value's bytes from the least significant up and places them by byte order. With
    // 0x1234 in two bytes, big-endian puts 0x34 at `at + 1` and 0x12 at `at`; little-endian swaps
    // the two places.
    void put(size_t at, uint64_t v, int width, bool big) {
        for (int i = 0; i < width; ++i)
            bytes[at + size_t(big ? width - 1 - i : i)] = uint8_t(v >> (8 * i));
    }
};

// A bounds-checked view of the caller's bytes. It holds only the pointer, so the bytes must
// outlive it.
class Reader {
public:
    Reader(const uint8_t* data, size_t length) : data(data), length(length) {}
    uint8_t u8(size_t at) const { return at < length ? data[at] : 0; }
    uint16_t u16(size_t at) const { return uint16_t(get(at, 2, true)); }
    uint32_t u32(size_t at) const { return uint32_t(get(at, 4, true)); }
    uint32_t u32le(size_t at) const { return uint32_t(get(at, 4, false)); }
    double f64(size_t at, bool big = true) const {
        const uint64_t bits = get(at, 8, big);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }

private:
    // Every read is inside the record: the caller checked the length first,
    // and a read past it would give 0.
    uint64_t get(size_t at, int width, bool big) const {
        // The whole field has to fit: a four-byte read starting two bytes before the end gives 0,
        // not the two bytes that are there.
        if (at + size_t(width) > length) return 0;
        uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= uint64_t(data[at + size_t(big ? width - 1 - i : i)]) << (8 * i);
        return v;
    }
    const uint8_t* data;
    size_t length;
};

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Finite values within a float's range, for fields the settings keep as floats.
bool FitFloats(std::initializer_list<double> values) {
    // NaN fails this comparison and infinity exceeds the limit, so one test covers both finiteness
    // and range.
    return std::all_of(values.begin(), values.end(),
                       [](double v) { return std::fabs(v) <= double(std::numeric_limits<float>::max()); });
}

// Scales a percentage size so that it keeps its absolute length.
double KeepLength(double size, int oldExtent, int newExtent) {
    // The percentage becomes a length on the old extent, then a percentage of the new one: 50 on
    // 400 pixels is 200 pixels, which is 25 on 800. newExtent must not be 0.
    return size * double(oldExtent) / 100.0 * 100.0 / double(newExtent);
}

// Locations are fractions of the canvas measured from its middle, -0.5 at the left or top edge and
// 0.5 at the opposite one. The point is turned into old pixels, shifted by the margin added before
// it, and made a fraction again: location 0 on 400 pixels with 100 added before and a new extent
// of 500 gives 300 / 500 - 0.5 = 0.1.
double MoveLocation(double location, int before, int oldExtent, int newExtent) {
    return (double(before) + double(oldExtent) * (location + 0.5)) / double(newExtent) - 0.5;
}

// Moves a grid's centre with the picture when the canvas grows by `left` and
// `top` from oldWidth by oldHeight to width by height.
template <class Grid>
void PadGridLocation(Grid& grid, int top, int left, int oldWidth, int oldHeight, int width, int height) {
    // Only the left and top margins shift the picture's pixels; what is added at the right and
    // bottom counts through the new extent alone.
    grid.location_h = MoveLocation(grid.location_h, left, oldWidth, width);
    grid.location_v = MoveLocation(grid.location_v, top, oldHeight, height);
}

// Mirrors a grid's centre with a flip of the canvas.
template <class Grid>
void FlipGridLocation(Grid& grid, bool horizontal) {
    // Locations are measured from the canvas middle, so a change of sign is the whole mirror and
    // the extent isn't needed.
    if (horizontal)
        grid.location_h = -grid.location_h;
    else
        grid.location_v = -grid.location_v;
}

// Keeps the layout grid's cell sizes at their length when the canvas goes
// from oldWidth by oldHeight to width by height; sizes that part unlink.
void KeepLayoutSizes(LayoutGridSettings& grid, int oldWidth, int oldHeight, int width, int height) {
    grid.horizontal_size = KeepLength(grid.horizontal_size, oldWidth, width);
    grid.vertical_size = KeepLength(grid.vertical_size, oldHeight, height);
    // Equal percentages stop being equal when the two extents change by different factors: 10 and
    // 10 on 400 by 400 become 5 and 10 on 800 by 400. The link is only ever cleared here; sizes
    // that happen to meet again stay unlinked.
    if (grid.size_linked && grid.horizontal_size != grid.vertical_size) grid.size_linked = false;
}

} // namespace

const char* guide_record_status_text(guide_record_status status) {
    switch (status) {
    case guide_record_status::ok: return "read";
    case guide_record_status::unknown_type: return "not a guide record";
    case guide_record_status::wrong_length: return "refused: the record has the wrong length";
    case guide_record_status::out_of_range: return "refused: the record holds values out of range";
    }
    // Reached only by a value that none of the cases lists.
    return "";
}

// Brings an angle in radians into 0 to one full turn, both ends included: exactly one turn stays
// as it is, and -pi/2 becomes 3pi/2. The remainder taken for huge angles keeps their sign, so the
// second loop is still needed after it.
double normalize_guide_angle(double angle) {
    // NaN and infinity have no place within a turn and become 0.
    if (!std::isfinite(angle)) return 0.0;
    // Far outside one turn the remainder is taken at once; a loop would never end.
    if (std::fabs(angle) > 1024.0 * kTwoPi) angle = std::fmod(angle, kTwoPi);
    while (angle > kTwoPi) angle -= kTwoPi;
    while (angle < 0.0) angle += kTwoPi;
    return angle;
}

// Looks up the spiral layout that mirrors the given one. Both tables are their own inverse, so
// flipping twice restores the orientation: vertically 0 goes to 6 and 6 back to 0. They also keep
// the lowest bit, which ResizeGoldenGrid and RotateGoldenGrid use to choose between height and
// width, so a flip does not change what the size is measured against.
int8_t flip_golden_orientation(int8_t orientation, bool horizontal) {
    static constexpr int8_t kHorizontal[8] = {4, 5, 6, 7, 0, 1, 2, 3};
    static constexpr int8_t kVertical[8] = {6, 7, 4, 5, 2, 3, 0, 1};
    // Guards the table index; values outside 0 to 7 come back unchanged.
    if (orientation < 0 || orientation > 7) return orientation;
    return horizontal ? kHorizontal[orientation] : kVertical[orientation];
}

// ---------------------------------------------------------------- symmetry

CSymmetryData& CSymmetryData::operator=(const CSymmetryData& other) {
    paintingMode = other.paintingMode;
    symmetricalPainting = other.symmetricalPainting;
    angleOffset = other.angleOffset;
    planesVisibility = other.planesVisibility;
    color = other.color;
    verticalPlane = other.verticalPlane;
    horizontalPlane = other.horizontalPlane;
    segmentNumber = other.segmentNumber;
    planeCount = other.planeCount;
    planeAngles = other.planeAngles;
    centre_h = other.centre_h;
    centre_v = other.centre_v;
    // Derives the plane count and angles afresh from the copied mode and switches, so the copy's
    // table agrees with its own inputs even if the source had not been updated since its last
    // change.
    UpdatePlanes();
    return *this;
}

// Leaves the plane table empty, whatever the default mode and switches say; a caller that wants
// planes has to run UpdatePlanes afterwards, as ResetData does.
void CSymmetryData::InitData() {
    paintingMode = defaultPaintingMode;
    symmetricalPainting = defaultSymmetricalPainting;
    angleOffset = defaultAngleOffset;
    planesVisibility = defaultPlanesVisibility;
    color = defaultColor;
    verticalPlane = defaultVerticalPlane;
    horizontalPlane = defaultHorizontalPlane;
    segmentNumber = defaultSegmentNumber;
    planeCount = 0;
    planeAngles.fill(0.0);
    centre_h = centre_v = 0.0;
}

// Returns to the defaults but keeps the painting mode, and centres the planes on the canvas. Note
// the order of the arguments, height first. The centre is in pixels, unlike the fractional
// locations of the grids: 600 high and 800 wide gives centre_h 400 and centre_v 300.
void CSymmetryData::ResetData(short height, short width) {
    const int8_t mode = paintingMode;
    InitData();
    paintingMode = mode;
    // Has to follow the restored mode, since the mode decides which planes are derived.
    UpdatePlanes();
    centre_h = width * 0.5;
    centre_v = height * 0.5;
}

// Rebuilds planeAngles and planeCount from symmetricalPainting, paintingMode, the two plane
// switches and segmentNumber; call it after changing one of those. angleOffset is not part of the
// stored angles. Entries from planeCount on are 0.
void CSymmetryData::UpdatePlanes() {
    planeAngles.fill(0.0);
    planeCount = 0;
    // With symmetrical painting off the table stays empty, and so it does for a mode other than 0
    // and 1.
    if (!symmetricalPainting) return;
    if (paintingMode == 0) {
        // The count doubles as the next free index, so the entries have no gaps: with the
        // horizontal plane alone, its angle of pi/2 lands in entry 0.
        if (verticalPlane) planeAngles[size_t(planeCount++)] = 0.0;
        if (horizontalPlane) planeAngles[size_t(planeCount++)] = std::numbers::pi / 2;
    } else if (paintingMode == 1) {
        // Every writer keeps the number within the table; one that slipped
        // through still derives no more planes than the table holds.
        const int n = std::clamp(int(segmentNumber), 0, kMostPlanes);
        // The planes divide half a turn evenly, as a line through the centre reaches both ways: 3
        // gives 0, pi/3 and 2pi/3. The loop starts at 1 because the fill above has already put 0
        // in the first entry.
        planeCount = n;
        for (int k = 1; k < n; ++k) planeAngles[size_t(k)] = k * std::numbers::pi / n;
    }
}

// ---------------------------------------------------------------- canvas methods

bool canvas::SaveGoldenGridSettings(RIFF_Golden_Grid* record) {
    // The record is filled even while the grid is off; the returned flag is what makes
    // write_guide_record store nothing in that case.
    record->enabled = golden_grid_enabled;
    record->settings = golden_grid;
    return golden_grid_enabled;
}

void canvas::RestoreGoldenGridSettings(RIFF_Golden_Grid* record) {
    golden_grid = record->settings;
    golden_grid_enabled = record->enabled;
}

bool canvas::SaveLayoutGridSettings(RIFF_Layout_Grid* record) {
    record->enabled = layout_grid_enabled;
    record->settings = layout_grid;
    return layout_grid_enabled;
}

void canvas::RestoreLayoutGridSettings(RIFF_Layout_Grid* record) {
    layout_grid = record->settings;
    // A stored angle may be any finite number, so it is brought within one turn here, as
    // RotateLayoutGrid does with its sums.
    layout_grid.angle = normalize_guide_angle(layout_grid.angle);
    layout_grid_enabled = record->enabled;
}

// Returns false, with the record left as it was, until the document has perspective guides in use.
// That differs from their being enabled: guides switched off are still saved.
bool canvas::SavePerspectiveGridSettings(RIFF_Perspective_Grid_Data* record) {
    if (!perspective_guides.in_use) return false;
    record->data = perspective_guides;
    record->point_count = 3;
    return true;
}

void canvas::RestorePerspectiveGridSettings(RIFF_Perspective_Grid_Data* record) {
    const PerspectiveGuidesData& stored = record->data;
    PerspectiveGuidesData& p = perspective_guides;
    // Restoring a record marks the guides as in use even when the record has them disabled, so
    // that the next save writes them again.
    p.in_use = true;
    p.enabled = stored.enabled;
    p.snap = stored.snap;
    p.primary_visible = stored.primary_visible;
    p.secondary_visible = stored.secondary_visible;
    p.horizon_visible = stored.horizon_visible;
    p.primary_line_color = stored.primary_line_color;
    p.primary_line_opacity = stored.primary_line_opacity;
    p.secondary_line_color = stored.secondary_line_color;
    p.secondary_line_opacity = stored.secondary_line_opacity;
    p.secondary_line_density = stored.secondary_line_density;
    p.horizon_line_color = stored.horizon_line_color;
    p.horizon_line_opacity = stored.horizon_line_opacity;
    // Limits the copy to the three points there is room for. Points beyond the count keep their
    // present values.
    const int n = std::clamp(record->point_count, 0, 3);
    for (int i = 0; i < n; ++i) p.points[i] = stored.points[i];
    // The number of points in use may not exceed the number just copied: a record that claims 3
    // but carries 2 ends up with 2.
    p.num_points = std::min(stored.num_points, n);
}

// The mode goes into the record's own field as well as into the data;
// RestoreSymmetryPaintingSettings reads the former. The result tells whether symmetrical painting
// is on, and without it no record is written.
bool canvas::SaveSymmetryPaintingSettings(RIFF_Symmetry_Data* record) {
    record->paintingMode = symmetry.paintingMode;
    record->data = symmetry;
    return symmetry.symmetricalPainting;
}

void canvas::RestoreSymmetryPaintingSettings(RIFF_Symmetry_Data* record) {
    const CSymmetryData& stored = record->data;
    // A mode other than 0 and 1 is passed over, and the document keeps the mode it has while the
    // remaining settings are still applied.
    if (record->paintingMode == 0 || record->paintingMode == 1)
        symmetry.paintingMode = int8_t(record->paintingMode);
    symmetry.symmetricalPainting = stored.symmetricalPainting;
    symmetry.planesVisibility = stored.planesVisibility;
    symmetry.verticalPlane = stored.verticalPlane;
    symmetry.horizontalPlane = stored.horizontalPlane;
    symmetry.angleOffset = stored.angleOffset;
    symmetry.color = stored.color;
    // Clamped before UpdatePlanes, so that segmentNumber itself, and not just the derived count,
    // stays within the plane table.
    symmetry.segmentNumber = std::clamp(stored.segmentNumber, 0, int32_t(CSymmetryData::kMostPlanes));
    symmetry.UpdatePlanes();
    symmetry.centre_h = stored.centre_h;
    symmetry.centre_v = stored.centre_v;
}

// Keeps the grid's length in pixels after the canvas has changed by these margins. Its location is
// left alone; PadGoldenGrid adds that step and the refresh of the controls.
void canvas::ResizeGoldenGrid(short top, short left, short bottom, short right) {
    if (!golden_grid_enabled) return;
    // width and height are the new size, so taking off the margins gives the old one: 600 wide
    // now, with 50 added left and 150 right, was 400.
    const int16_t oldW = int16_t(width - left - right), oldH = int16_t(height - top - bottom);
    // Odd orientations measure the size against the canvas height, even ones against the width.
    if (golden_grid.orientation & 1)
        golden_grid.size = KeepLength(golden_grid.size, oldH, height);
    else
        golden_grid.size = KeepLength(golden_grid.size, oldW, width);
}

// The layout grid has a size for each direction, so both are rescaled, each against its own
// extent, and may lose their link.
void canvas::ResizeLayoutGrid(short top, short left, short bottom, short right) {
    if (!layout_grid_enabled) return;
    const int16_t oldW = int16_t(width - left - right), oldH = int16_t(height - top - bottom);
    KeepLayoutSizes(layout_grid, oldW, oldH, width, height);
}

void canvas::PadGoldenGrid(short top, short left, short bottom, short right) {
    if (!golden_grid_enabled) return;
    // Size and location are worked out independently from the same old extent; the controls are
    // told only after both hold their final values.
    ResizeGoldenGrid(top, left, bottom, right);
    const int16_t oldW = int16_t(width - left - right), oldH = int16_t(height - top - bottom);
    PadGridLocation(golden_grid, top, left, oldW, oldH, width, height);
    Registered<ICompositionGrids>::get().update_golden_grid_controls(true);
}

void canvas::PadLayoutGrid(short top, short left, short bottom, short right) {
    if (!layout_grid_enabled) return;
    ResizeLayoutGrid(top, left, bottom, right);
    const int16_t oldW = int16_t(width - left - right), oldH = int16_t(height - top - bottom);
    PadGridLocation(layout_grid, top, left, oldW, oldH, width, height);
    Registered<ICompositionGrids>::get().update_layout_grid_controls(true);
}

void canvas::FlipGoldenGrid(bool horizontal) {
    if (!golden_grid_enabled) return;
    FlipGridLocation(golden_grid, horizontal);
    // The orientation is mirrored along with the centre, since moving the centre alone would leave
    // the spiral turning the old way.
    golden_grid.orientation = flip_golden_orientation(golden_grid.orientation, horizontal);
    Registered<ICompositionGrids>::get().update_golden_grid_controls(true);
}

void canvas::FlipLayoutGrid(bool horizontal) {
    if (!layout_grid_enabled) return;
    FlipGridLocation(layout_grid, horizontal);
    Registered<ICompositionGrids>::get().update_layout_grid_controls(true);
}

namespace {

// The grid centre rotated with the document, as a location on the new canvas.
void RotateLocation(double& location_h, double& location_v, double angle, int oldWidth,
                    int oldHeight, int newWidth, int newHeight, int& dx, int& dy) {
    // The location in pixels from the old canvas's top left corner, because the turn has to be
    // made in pixels: fractions of unequal sides would distort it.
    double rx = (location_h + 0.5) * oldWidth, ry = (location_v + 0.5) * oldHeight;
    // The picture turns by `angle` the other way round from the helper.
    Utility::CRotateHelper turn;
    turn.SetRotateAngle(-angle);
    turn.SetRotateCenter(oldWidth / 2.0, oldHeight / 2.0);
    turn.Rotate(rx, ry);
    // Half the growth on each axis, negative where the canvas shrank, places the old canvas in the
    // middle of the new one. From 400 by 200 to 200 by 400, dx is -100 and dy is 100, and a
    // centred grid stays centred: (200 - 100) / 200 - 0.5 = 0. The callers use both values again
    // to find the old size.
    dx = (newWidth - oldWidth) / 2;
    dy = (newHeight - oldHeight) / 2;
    location_h = (rx + dx) / newWidth - 0.5;
    location_v = (ry + dy) / newHeight - 0.5;
}

} // namespace

// Expects the canvas to have its new width and height already; the size before the rotation comes
// in as arguments.
void canvas::RotateGoldenGrid(double angle, short old_width, short old_height) {
    if (!golden_grid_enabled) return;
    int dx = 0, dy = 0;
    RotateLocation(golden_grid.location_h, golden_grid.location_v, angle, old_width, old_height,
                   width, height, dx, dy);
    // Taking twice the shift off the new extent gives back the old one, within a pixel, as the
    // halving drops an odd remainder: from 200 to 401, dy is 100 and the result is 201.
    if (golden_grid.orientation & 1)
        golden_grid.size = KeepLength(golden_grid.size, int16_t(height - 2 * dy), height);
    else
        golden_grid.size = KeepLength(golden_grid.size, int16_t(width - 2 * dx), width);
    golden_grid.angle = normalize_guide_angle(golden_grid.angle + angle);
    Registered<ICompositionGrids>::get().update_golden_grid_controls(true);
}

void canvas::RotateLayoutGrid(double angle, short old_width, short old_height) {
    if (!layout_grid_enabled) return;
    int dx = 0, dy = 0;
    RotateLocation(layout_grid.location_h, layout_grid.location_v, angle, old_width, old_height,
                   width, height, dx, dy);
    // Both sizes are rescaled as in a resize, so rotating onto a canvas of other proportions can
    // unlink them too.
    KeepLayoutSizes(layout_grid, int16_t(width - 2 * dx), int16_t(height - 2 * dy), width, height);
    layout_grid.angle = normalize_guide_angle(layout_grid.angle + angle);
    Registered<ICompositionGrids>::get().update_layout_grid_controls(true);
}

// ---------------------------------------------------------------- stored form

namespace {

// Decodes into a local record and hands it to the canvas only after the checks. The offsets must
// match those in write_guide_record.
guide_record_status ReadGolden(canvas& c, const Reader& r) {
    RIFF_Golden_Grid record{};
    GoldenGridSettings& g = record.settings;
    record.enabled = r.u32(0) != 0;
    g.orientation = int8_t(r.u32(4) & 0xFF);
    g.size = r.f64(8);
    g.angle = r.f64(16);
    // Only the low byte of this 32-bit flag counts, which in big-endian order is the last of its
    // four bytes; the enabled flag above tests the whole word.
    g.grid_on = (r.u32(24) & 0xFF) != 0;
    g.grid_color = r.u32(28);
    g.spiral_on = (r.u32(32) & 0xFF) != 0;
    g.spiral_color = r.u32(36);
    g.axis_on = (r.u32(40) & 0xFF) != 0;
    g.axis_color = r.u32(44);
    g.location_h = r.f64(48);
    g.location_v = r.f64(56);
    g.opacity = int16_t(r.u16(64));
    g.levels = int16_t(r.u16(66));
    // Only orientations 0 to 7 name a spiral layout.
    const uint32_t orientation = r.u32(4);
    if (!Finite({g.size, g.angle, g.location_h, g.location_v}) || orientation > 7)
        return guide_record_status::out_of_range;
    c.RestoreGoldenGridSettings(&record);
    return guide_record_status::ok;
}

// This record mixes byte orders: the size link and the five doubles are little-endian, the other
// fields big-endian. write_guide_record makes the same split, and the two have to change together.
guide_record_status ReadLayout(canvas& c, const Reader& r) {
    RIFF_Layout_Grid record{};
    LayoutGridSettings& l = record.settings;
    record.enabled = r.u32(0) != 0;
    l.vertical_divisions = int16_t(r.u16(4));
    l.horizontal_divisions = int16_t(r.u16(6));
    l.divisions_linked = (r.u32(8) & 0xFF) != 0;
    // Read little-endian, the low byte is byte 12 itself, not byte 15 as it would be for the flags
    // around it.
    l.size_linked = (r.u32le(12) & 0xFF) != 0;
    l.vertical_size = r.f64(16, false);
    l.horizontal_size = r.f64(24, false);
    l.location_h = r.f64(32, false);
    l.location_v = r.f64(40, false);
    l.angle = r.f64(48, false);
    l.vertical_on = (r.u32(56) & 0xFF) != 0;
    l.vertical_color = r.u32(60);
    l.horizontal_on = (r.u32(64) & 0xFF) != 0;
    l.horizontal_color = r.u32(68);
    l.opacity = int16_t(r.u16(72));
    if (!Finite({l.vertical_size, l.horizontal_size, l.location_h, l.location_v, l.angle}))
        return guide_record_status::out_of_range;
    c.RestoreLayoutGridSettings(&record);
    return guide_record_status::ok;
}

// The fixed fields end here, with the stored point count in the last four bytes.
constexpr size_t kPointRecords = 58;
// One byte for the switch, one skipped, then seven 32-bit fields: 2 + 7 * 4 = 30.
constexpr size_t kPointBytes = 30;

// The one record of variable length: fixed fields, then up to three point records. It needs a
// length of at least kPointRecords, or the subtraction below would wrap around.
guide_record_status ReadPerspective(canvas& c, const Reader& r, size_t length) {
    RIFF_Perspective_Grid_Data record{};
    PerspectiveGuidesData& p = record.data;
    p.enabled = r.u8(0) != 0;
    p.snap = r.u8(1) != 0;
    p.primary_visible = r.u8(2) != 0;
    p.secondary_visible = r.u8(3) != 0;
    p.horizon_visible = r.u8(4) != 0;
    p.num_points = int32_t(r.u32(6));
    p.primary_line_color = r.u32(10);
    // Stored as doubles but kept as floats, so they wait in locals until the range check:
    // converting a double beyond a float's range is undefined.
    const double primary = r.f64(14), secondary = r.f64(26), density = r.f64(34),
                 horizon = r.f64(46);
    p.secondary_line_color = r.u32(22);
    p.horizon_line_color = r.u32(42);
    const int32_t stored = int32_t(r.u32(54));
    if (p.num_points < 0 || stored < 0 || !FitFloats({primary, secondary, density, horizon}))
        return guide_record_status::out_of_range;
    p.primary_line_opacity = float(primary);
    p.secondary_line_opacity = float(secondary);
    p.secondary_line_density = float(density);
    p.horizon_line_opacity = float(horizon);
    // No more point records than the length holds, and never more than three.
    const size_t held = (length - kPointRecords) / kPointBytes;
    record.point_count = int32_t(std::min<size_t>({size_t(stored), held, 3}));
    for (int i = 0; i < record.point_count; ++i) {
        const size_t at = kPointRecords + size_t(i) * kPointBytes;
        VanishingPoint& v = p.points[i];
        v.enable = r.u8(at) != 0;
        v.num_control_points = int32_t(r.u32(at + 2));
        // VanishingPoint's two control points are both read below whatever this count says; the
        // count itself must stay within 0 to 2. A refusal at a later point still changes nothing
        // on the canvas, as the earlier ones are only in the local record.
        if (v.num_control_points < 0 || v.num_control_points > 2)
            return guide_record_status::out_of_range;
        v.position = {int32_t(r.u32(at + 6)), int32_t(r.u32(at + 10))};
        v.control_points[0] = {int32_t(r.u32(at + 14)), int32_t(r.u32(at + 18))};
        v.control_points[1] = {int32_t(r.u32(at + 22)), int32_t(r.u32(at + 26))};
    }
    c.RestorePerspectiveGridSettings(&record);
    return guide_record_status::ok;
}

guide_record_status ReadSymmetry(canvas& c, const Reader& r) {
    RIFF_Symmetry_Data record{};
    CSymmetryData& s = record.data;
    // Not range checked here: a mode other than 0 and 1 does not refuse the record, and the
    // restore keeps the document's present mode.
    record.paintingMode = int16_t(r.u16(0));
    s.symmetricalPainting = r.u16(2) != 0;
    s.angleOffset = r.f64(4);
    s.planesVisibility = r.u16(12) != 0;
    s.color = r.u32(14);
    s.verticalPlane = r.u16(18) != 0;
    s.horizontalPlane = r.u16(20) != 0;
    s.segmentNumber = int32_t(r.u32(22));
    s.centre_h = r.f64(26);
    s.centre_v = r.f64(34);
    // The owner of the record mends a segment number beyond the plane table
    // before it gets here; read raw, such a record is refused.
    if (s.segmentNumber < 0 || s.segmentNumber > CSymmetryData::kMostPlanes ||
        !Finite({s.angleOffset, s.centre_h, s.centre_v}))
        return guide_record_status::out_of_range;
    c.RestoreSymmetryPaintingSettings(&record);
    return guide_record_status::ok;
}

} // namespace

// Checks the length by type before anything is decoded. Three types need their exact length; the
// perspective record needs only its minimum, as the number of points it carries may vary.
guide_record_status read_guide_record(canvas& c, FourCharCode type, const uint8_t* bytes,
                                      size_t length) {
    // Null bytes count as an empty record whatever length was passed, so a known type is then
    // refused for its length.
    const Reader r(bytes, bytes ? length : 0);
    const size_t usable = bytes ? length : 0;
    switch (type) {
    case kGoldenGridType:
        if (usable != kGoldenGridBytes) return guide_record_status::wrong_length;
        return ReadGolden(c, r);
    case kLayoutGridType:
        if (usable != kLayoutGridBytes) return guide_record_status::wrong_length;
        return ReadLayout(c, r);
    case kPerspectiveGridType:
        if (usable < kPerspectiveGridMinimum) return guide_record_status::wrong_length;
        return ReadPerspective(c, r, usable);
    case kSymmetryType:
        if (usable != kSymmetryBytes) return guide_record_status::wrong_length;
        return ReadSymmetry(c, r);
    default:
        return guide_record_status::unknown_type;
    }
}

// Returns false and leaves `out` alone for an unknown type or when the Save method reports nothing
// to store; otherwise replaces its whole content. The offsets and byte orders mirror the Read
// functions.
bool write_guide_record(canvas& c, FourCharCode type, std::vector<uint8_t>& out) {
    // Gives the full 32-bit word 0 or 1, which puts the flag in the low byte that the readers look
    // at.
    auto flag = [](bool b) { return uint32_t(b ? 1 : 0); };
    switch (type) {
    case kGoldenGridType: {
        RIFF_Golden_Grid record{};
        if (!c.SaveGoldenGridSettings(&record)) return false;
        const GoldenGridSettings& g = record.settings;
        Writer w(kGoldenGridBytes);
        w.u32(0, flag(record.enabled));
        // Widened with its sign, so a negative orientation is stored as a large word and refused
        // on reading, not mistaken for a valid one.
        w.u32(4, uint32_t(int32_t(g.orientation)));
        w.f64(8, g.size);
        w.f64(16, g.angle);
        w.u32(24, flag(g.grid_on));
        w.u32(28, g.grid_color);
        w.u32(32, flag(g.spiral_on));
        w.u32(36, g.spiral_color);
        w.u32(40, flag(g.axis_on));
        w.u32(44, g.axis_color);
        w.f64(48, g.location_h);
        w.f64(56, g.location_v);
        w.u16(64, uint16_t(g.opacity));
        w.u16(66, uint16_t(g.levels));
        out = std::move(w.bytes);
        return true;
    }
    case kLayoutGridType: {
        RIFF_Layout_Grid record{};
        if (!c.SaveLayoutGridSettings(&record)) return false;
        const LayoutGridSettings& l = record.settings;
        Writer w(kLayoutGridBytes);
        w.u32(0, flag(record.enabled));
        w.u16(4, uint16_t(l.vertical_divisions));
        w.u16(6, uint16_t(l.horizontal_divisions));
        w.u32(8, flag(l.divisions_linked));
        w.u32le(12, flag(l.size_linked));
        w.f64(16, l.vertical_size, false);
        w.f64(24, l.horizontal_size, false);
        w.f64(32, l.location_h, false);
        w.f64(40, l.location_v, false);
        w.f64(48, l.angle, false);
        w.u32(56, flag(l.vertical_on));
        w.u32(60, l.vertical_color);
        w.u32(64, flag(l.horizontal_on));
        w.u32(68, l.horizontal_color);
        w.u16(72, uint16_t(l.opacity));
        out = std::move(w.bytes);
        return true;
    }
    case kPerspectiveGridType: {
        RIFF_Perspective_Grid_Data record{};
        if (!c.SavePerspectiveGridSettings(&record)) return false;
        const PerspectiveGuidesData& p = record.data;
        // Written at one fixed length with room for all three points, whether or not they are in
        // use; num_points carries the number in use.
        Writer w(kPerspectiveGridBytes);
        w.u8(0, p.enabled);
        w.u8(1, p.snap);
        w.u8(2, p.primary_visible);
        w.u8(3, p.secondary_visible);
        w.u8(4, p.horizon_visible);
        w.u32(6, uint32_t(p.num_points));
        w.u32(10, p.primary_line_color);
        w.f64(14, p.primary_line_opacity);
        w.u32(22, p.secondary_line_color);
        // Opacities and density widen from float to double without loss, so reading them back
        // gives the same floats.
        w.f64(26, p.secondary_line_opacity);
        w.f64(34, p.secondary_line_density);
        w.u32(42, p.horizon_line_color);
        w.f64(46, p.horizon_line_opacity);
        w.u32(54, uint32_t(record.point_count));
        for (int i = 0; i < 3; ++i) {
            const size_t at = kPointRecords + size_t(i) * kPointBytes;
            const VanishingPoint& v = p.points[i];
            w.u8(at, v.enable);
            w.u32(at + 2, uint32_t(v.num_control_points));
            w.u32(at + 6, uint32_t(v.position.x));
            w.u32(at + 10, uint32_t(v.position.y));
            w.u32(at + 14, uint32_t(v.control_points[0].x));
            w.u32(at + 18, uint32_t(v.control_points[0].y));
            w.u32(at + 22, uint32_t(v.control_points[1].x));
            w.u32(at + 26, uint32_t(v.control_points[1].y));
        }
        out = std::move(w.bytes);
        return true;
    }
    case kSymmetryType: {
        RIFF_Symmetry_Data record{};
        if (!c.SaveSymmetryPaintingSettings(&record)) return false;
        const CSymmetryData& s = record.data;
        Writer w(kSymmetryBytes);
        // The mode is taken from the record's own field, the one ReadSymmetry fills and the
        // restore uses.
        w.u16(0, uint16_t(int16_t(record.paintingMode)));
        w.u16(2, uint16_t(s.symmetricalPainting ? 1 : 0));
        w.f64(4, s.angleOffset);
        w.u16(12, uint16_t(s.planesVisibility ? 1 : 0));
        w.u32(14, s.color);
        w.u16(18, uint16_t(s.verticalPlane ? 1 : 0));
        w.u16(20, uint16_t(s.horizontalPlane ? 1 : 0));
        w.u32(22, uint32_t(s.segmentNumber));
        w.f64(26, s.centre_h);
        w.f64(34, s.centre_v);
        out = std::move(w.bytes);
        return true;
    }
    default:
        return false;
    }
}

} // namespace Zantiq::Orvella::Picture
