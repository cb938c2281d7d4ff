// The gradient ramp engine: the current gradient turned into a table of 8192
// colours and laid into 32-bit pixel rows as a linear, circular, radial or
// spiral ramp over a rectangle, a bit mask or the pixels of a selection, with
// the preview squares and the panel preview's private copy of the settings.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Content {

class Gradient;

// Ramp types (`ramp_type_index`); any other value renders nothing.
enum : int16_t { kRampLinear = 0, kRampCircular = 1, kRampRadial = 2, kRampSpiral = 3 };

inline constexpr int kRampTableSize = 8192;
// The entry of the end of the ramp: entries 0 .. kRampEnd follow the order,
// the rest hold the end colour.
inline constexpr int kRampEnd = 4096;
inline constexpr int kAtanTableSize = 4097;
// A quarter turn in 16.16 radians, the initial angle.
inline constexpr int32_t kRampQuarterTurn = 102944;

// What the ramp engine needs of the program above it: the current colours
// and the control points of a gradient the edit-gradient dialog holds.
// Default: black on white, no control points (a control-point gradient then
// runs from the background to the main colour).
class IRampColours {
public:
    virtual ~IRampColours() = default;
    // The current main and background colours, 0x00RRGGBB.
    virtual uint32_t main_colour() { return 0x000000u; }
    virtual uint32_t background_colour() { return 0xFFFFFFu; }
    // The colour of a control-point gradient at a 16.16 position 0 .. 65536,
    // the order applied; false when no control points are loaded.
    virtual bool ramp_from_frac(int32_t /*position*/, uint32_t& /*colour*/) { return false; }
};

inline IRampColours& RampColours() {
    return Registered<IRampColours>::get();
}

// The gradient settings, ramp table and extents, kept by the content
// library (main thread only).
class GradientRampState {
public:
    GradientRampState();
    GradientRampState(const GradientRampState&) = delete;
    GradientRampState& operator=(const GradientRampState&) = delete;

    // Settings.
    int16_t type_index = kRampCircular;
    int32_t angle = kRampQuarterTurn;
    int32_t spirality = 65536;
    bool changed = true;

    // The table (empty until the first rebuild) and its bookkeeping.
    std::vector<uint32_t> table;
    bool current_color = false;
    uint32_t fg_color = 0, bg_color = 0;
    int16_t grad_order = 0;
    // Set only around the building of one gradient icon.
    Gradient* lib_item = nullptr;
    // Test hook: the next table allocation fails (then clears itself).
    bool fail_next_allocation = false;

    std::vector<uint16_t> atan_table;

    // Extents.
    Fract k1 = 0, k2 = 0;
    Fixed v1 = 0, v2 = 0;
    bool v_initialized = false;
    int32_t c1 = 0, c2 = 0, c3 = 0;
    Fixed maxlength = 0;
    int16_t center_x = 0, center_y = 0;
    int32_t angle_offset = 0;

    // Inputs the fill sets before each fill.
    Rect totrect{0, 0, 0, 0};
    int16_t gseedx = 0, gseedy = 0;
    const unsigned char* bitset = nullptr;
    long bitrowbytes = 0;
};

// The process's ramp state.
GradientRampState& GradientRamp();

// ---- the settings and table under their own names
inline int16_t& ramp_type_index() { return GradientRamp().type_index; }
inline int32_t& ramp_angle() { return GradientRamp().angle; }
inline int32_t& ramp_spirality() { return GradientRamp().spirality; }
inline bool& ramp_changed() { return GradientRamp().changed; }
inline Gradient*& ramp_lib_item() { return GradientRamp().lib_item; }
// The table's 8192 entries, or null before the first rebuild.
const uint32_t* sample_ramp();

// Rebuilds the table when the gradient, its order or (for a two-colour
// gradient) the current colours changed.
void test_update_ramp();

// `ramp_angle` in turn units (65536 a full turn).
int32_t ramp_turn_offset(int32_t angle);

// ---- extents of the region a fill covers (totrect, seed and mask set first)
void rectextents();
void bitsetextents();
// The pixels whose top (mask) byte is not 255 in rows read by `row` (a row
// of `totrect`'s width at (totrect.left, y), in the same coordinates as
// totrect); false when the scratch row cannot be had or a row read fails.
using RampRowReader = bool (*)(void* context, int y, int left, int count, uint32_t* out);
bool frisketextents(RampRowReader row, void* context);
void add_extents(short h, short v);

// ---- rendering
// `count` ramp colours for (h, v) .. (h + count - 1, v) of the current extents.
void ramp_scan(uint32_t* dst, short h, short v, short count);
// The angle of (dx, dy) in turn units (taken modulo 65536).
int32_t frac_atan2(short dy, short dx);
// The 64-wide preview square of 32 or 64 rows; false (nothing written)
// otherwise or without a table.
bool render_grad_square(uint32_t* dst, short rows, short width);
// A horizontal ramp over a width x rows block: column k takes entry
// trunc(k x 4096 / width).
bool compute_linear_grad(uint32_t* dst, short rows, short width);

// The settings and extents copied for one private rendering (the panel's
// preview strip), in the fields' order.
class RampRender {
public:
    RampRender() = default;
    void loadCurrentGlobalOptions(bool recompute_offset);
    // Makes r the bounds and computes the extents over the whole of it.
    void move_extents(Rect r);
    void render_ramp_scanline(uint32_t* dst, short h, short v, short count) const;

    Rect bounds{0, 0, 0, 0};
    int16_t center_x = 0, center_y = 0, type = kRampCircular;
    int32_t maxlength = 0, angle_offset = 0, spirality = 0, proj_min = 0, proj_max = 0, dir_cos = 0, dir_sin = 0,
            step_h = 0, step_v = 0, origin_value = 0, angle = kRampQuarterTurn;
};

// The rows of one fill, laid as ramp_scan lays them from the settings,
// extents and table as they stand when it is made (none may change while it
// is used). A linear ramp whose value does not change down the region lays
// one row and copies it to every later row asked for over the same span.
class RampRows {
public:
    RampRows();
    void scan(uint32_t* dst, short h, short v, short count);

private:
    RampRender mRender;
    bool mAlike = false;
    short mH = 0, mCount = 0;
    std::vector<uint32_t> mRow;
};

} // namespace Zantiq::Orvella::Content
