// A document's own composition guides (golden-ratio grid, layout grid,
// perspective guides, symmetry planes), the records that carry them in the
// native document file, and how the two grids follow size changes, flips and
// rotations of the document. Stored records are outside input: a record of
// the wrong length or with values the program can't use is refused whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Picture {

struct GoldenGridSettings {
    int8_t orientation = 2;
    double size = 100.0;
    double angle = 0.0;
    bool grid_on = true;
    uint32_t grid_color = 0x0176BC;
    bool spiral_on = true;
    uint32_t spiral_color = 0x02993C;
    bool axis_on = true;
    uint32_t axis_color = 0xE11E2E;
    double location_h = 0.0;
    double location_v = 0.0;
    int16_t opacity = 75;
    int16_t levels = 15;
};

struct LayoutGridSettings {
    bool divisions_linked = false;
    int16_t vertical_divisions = 3;
    int16_t horizontal_divisions = 3;
    bool size_linked = false;
    double vertical_size = 100.0;
    double horizontal_size = 100.0;
    double location_h = 0.0;
    double location_v = 0.0;
    double angle = 0.0;
    bool vertical_on = true;
    uint32_t vertical_color = 0x45398C;
    bool horizontal_on = true;
    uint32_t horizontal_color = 0x016F3E;
    int16_t opacity = 100;
};

struct Fixed2DPoint {
    int32_t x = 0, y = 0; // 16.16
};

struct VanishingPoint {
    bool enable = false;
    int32_t num_control_points = 0; // 0 to 2
    Fixed2DPoint position;
    Fixed2DPoint control_points[2];
};

struct PerspectiveGuidesData {
    bool in_use = false;
    bool enabled = false;
    bool snap = false;
    bool primary_visible = false;
    bool secondary_visible = false;
    bool horizon_visible = true;
    int32_t num_points = 0; // 0 to 3
    uint32_t primary_line_color = 0x00FF00;
    float primary_line_opacity = 0.5f;
    uint32_t secondary_line_color = 0x00FF00;
    float secondary_line_opacity = 0.15f;
    float secondary_line_density = 0.19634954f; // pi / 16
    uint32_t horizon_line_color = 0xFF8000;
    float horizon_line_opacity = 0.25f;
    VanishingPoint points[3];
};

// A document's symmetry settings: mirror planes or kaleidoscope segments
// through a centre, turned by a rotation. From the editable fields the record
// derives the planes in use (UpdatePlanes), which the stroke code hands the
// brush engine for every point and the overlay draws. The plane table holds
// 12 entries: the segment number is kept within 0 to 12.
struct CSymmetryData {
    static constexpr int kMostPlanes = 12;
    static constexpr int8_t defaultPaintingMode = 0; // mirror
    static constexpr bool defaultSymmetricalPainting = false;
    static constexpr double defaultAngleOffset = 0.0;
    static constexpr bool defaultPlanesVisibility = true;
    static constexpr uint32_t defaultColor = 0x008ECB2E;
    static constexpr bool defaultVerticalPlane = true;
    static constexpr bool defaultHorizontalPlane = false;
    static constexpr int32_t defaultSegmentNumber = 3;
    // Half-size in screen pixels of the centre handle and of a plane's hit.
    static constexpr int32_t nodeSize = 4;

    CSymmetryData() { InitData(); }
    CSymmetryData(const CSymmetryData& other) { *this = other; }
    // Copies every field, then derives the planes again.
    CSymmetryData& operator=(const CSymmetryData& other);

    // Every editable field to its default, no planes, the centre at 0, 0.
    void InitData();
    // The defaults (the painting mode kept) centred on a picture of this size.
    void ResetData(short height, short width);
    // Derives planeCount and planeAngles from the editable fields.
    void UpdatePlanes();

    int8_t paintingMode = 0; // 0 mirror, 1 kaleidoscope
    bool symmetricalPainting = false;
    double angleOffset = 0.0; // rotation of every plane, radians
    bool planesVisibility = true;
    uint32_t color = defaultColor; // 0x00RRGGBB
    bool verticalPlane = true;
    bool horizontalPlane = false;
    int32_t segmentNumber = defaultSegmentNumber; // 0 to 12
    int32_t planeCount = 0;                       // derived
    std::array<double, kMostPlanes> planeAngles{}; // derived; 0 beyond planeCount
    double centre_h = 0.0;                        // document pixels
    double centre_v = 0.0;
};

// The stored records, in host order (the byte form is read and written by
// read_guide_record and write_guide_record).
struct RIFF_Golden_Grid {
    bool enabled;
    GoldenGridSettings settings;
};
struct RIFF_Layout_Grid {
    bool enabled;
    LayoutGridSettings settings;
};
struct RIFF_Perspective_Grid_Data {
    PerspectiveGuidesData data;
    int32_t point_count; // point records held (at most 3 are kept)
};
struct RIFF_Symmetry_Data {
    int16_t paintingMode;
    CSymmetryData data;
};

// Resource types and lengths of the stored records.
constexpr FourCharCode kGoldenGridType = FourCC("GGIO");
constexpr FourCharCode kLayoutGridType = FourCC("LGIO");
constexpr FourCharCode kPerspectiveGridType = FourCC("3PPG");
constexpr FourCharCode kSymmetryType = FourCC("SPIO");
constexpr size_t kGoldenGridBytes = 68;
constexpr size_t kLayoutGridBytes = 74;
constexpr size_t kPerspectiveGridBytes = 148;
constexpr size_t kPerspectiveGridMinimum = 88;
constexpr size_t kSymmetryBytes = 42;

// What reading a stored guide record came to.
enum class guide_record_status {
    ok,            // read and applied
    unknown_type,  // not a guide record
    wrong_length,  // refused: not the record's length
    out_of_range,  // refused: a value the program can't use (not a number,
                   // an infinite value, a negative or impossible count)
};
const char* guide_record_status_text(guide_record_status status);

// Brings an angle into 0 to 2 pi (2 pi itself stays).
double normalize_guide_angle(double angle);

// The flip of a golden-ratio orientation (values outside 0 to 7 stay).
int8_t flip_golden_orientation(int8_t orientation, bool horizontal);

class canvas;
// Reads a stored guide record of the given resource type into the canvas;
// anything but ok leaves that guide as it was.
guide_record_status read_guide_record(canvas& c, FourCharCode type, const uint8_t* bytes,
                                      size_t length);
// The stored form of a guide record; false (nothing written) when the guide
// is not stored with the document.
bool write_guide_record(canvas& c, FourCharCode type, std::vector<uint8_t>& out);

} // namespace Zantiq::Orvella::Picture
