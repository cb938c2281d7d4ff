// The classic watercolour's diffusion steps: every wet pixel hands a share of
// its water, and the same share of its suspended dye, to the neighbour of
// highest potential (water and grain differences, a random draw from the
// pre-drawn table and the wind). The 5 x 5 step looks at the 16 pixels two
// away, the 3 x 3 step at the 8 next to it. One pass over the wet rectangle on
// the calling thread: every potential and amount comes from the values the
// layer held when the step began, every change lands on the live pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "picture/paint_surface.h"
#include "platform/core/main_thread.h"
#include "wet/classic_watercolor.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_grain.h"
#include "wet/water_color_layer.h"
#include "wet/wet_buffers.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace Zantiq::Orvella::Wet::classic_watercolor {

const direction kDirections[16] = {{2, 0},  {2, 1},   {2, 2},   {1, 2},  {0, 2},  {-1, 2}, {-2, 2}, {-2, 1},
                                   {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {2, -1}};

wind_table& wind_table::instance() {
    static wind_table table;
    return table;
}

void wind_table::update(const settings& s) {
    const float theta = s.diffuse_direction, amount = s.diffuse_direction_amount;
    const bool accurate = s.diffuse_accurate;
    if (diffuse_direc_ready && theta == installed_diffuse_direc && amount == installed_diffuse_direc_amount &&
        accurate == installed_diffuse_accurate)
        return;
    std::fill(std::begin(diffuse_direc_table), std::end(diffuse_direc_table), 0.0f);
    const int step = accurate ? 2 : 1;
    const float c = std::cos(theta), sn = std::sin(theta);
    auto unit = [](int d, float& x, float& y) {
        const float len = std::sqrt(float(kDirections[d].x * kDirections[d].x + kDirections[d].y * kDirections[d].y));
        x = float(kDirections[d].x) / len;
        y = float(kDirections[d].y) / len;
    };
    for (int d = 0; d < 16; d += step) {
        const int e = (d + step) % 16;
        float ax, ay, bx, by;
        unit(d, ax, ay);
        unit(e, bx, by);
        if (!(sn * bx - c * by <= 0.00001f && c * ay - sn * ax <= 0.00001f)) continue;
        float u = std::atan2(ay, ax);
        if (u < 0.0f) u += 6.2831853f;
        float v = std::atan2(by, bx);
        if (u > v) v += 6.2831853f;
        // The angle is kept below a full turn, so f stays in 0..1; the limit
        // only guards the rounding at the sector's ends.
        const float f = std::clamp((theta - u) / (v - u), 0.0f, 1.0f);
        diffuse_direc_table[d] = 1.0f - f;
        diffuse_direc_table[e] = f;
        break;
    }
    diffuse_direc_ready = true;
    installed_diffuse_direc = theta;
    installed_diffuse_direc_amount = amount;
    installed_diffuse_accurate = accurate;
}

void diffuse(unsigned int centreDye, float centreWater, unsigned int& centreDyeOut, float& centreWaterOut,
             float neighbourWater, unsigned int& neighbourDyeOut, float& neighbourWaterOut, float diffusionAmount) {
    // Never more than the centre holds, so that no water goes below 0.
    const float amount = std::min((centreWater - neighbourWater) * diffusionAmount, centreWater);
    if (!(amount > 0.0f)) return;
    if (centreDyeOut != 0 || neighbourDyeOut != 0) {
        // Never more than the whole: the channels stay in range.
        const uint32_t share = uint32_t(std::min(amount / centreWater, 1.0f) * 65536.0f + 0.5f);
        uint32_t centre = centreDyeOut, neighbour = neighbourDyeOut;
        uint32_t outC = 0, outN = 0;
        for (int shift : {20, 10, 0}) {
            const uint32_t moved = ((centreDye >> shift & 1023u) * share) >> 16;
            const uint32_t c = centre >> shift & 1023u, n = neighbour >> shift & 1023u;
            outC |= (c > moved ? c - moved : 0u) << shift;
            outN |= std::min(n + moved, 1023u) << shift;
        }
        centreDyeOut = outC;
        neighbourDyeOut = outN;
    }
    centreWaterOut -= amount;
    neighbourWaterOut += amount;
}

float value(float waterDifference, short grainDifference, short direction, const settings& s,
            const wind_table& wind, RandomBuffer& random) {
    const float r = random.Next();
    float p = waterDifference + float(grainDifference) * s.capillary_factor;
    const float chance = wind.diffuse_direc_table[direction & 15];
    if (chance > 0.0f && chance > r) p += 40.0f * s.diffuse_direction_amount;
    return p + r;
}

} // namespace Zantiq::Orvella::Wet::classic_watercolor

namespace {

using namespace Zantiq::Orvella::Wet::classic_watercolor;

// A neighbour of the 3 x 3 step: its offset and its wind direction.
struct near_neighbour {
    int8_t dc, dr;
    short direction;
};
// Up, right, down, left, up-left, up-right, down-right, down-left.
constexpr near_neighbour kNear[8] = {{0, -1, 4},  {1, 0, 0},  {0, 1, 12}, {-1, 0, 8},
                                     {-1, -1, 6}, {1, -1, 2}, {1, 1, 14}, {-1, 1, 10}};

// The rows a step works on around the current row: slot k holds row
// r - radius + k. Each slot has the row as the step began (dye, water,
// grain) and the live row the step changes, which goes back to the layer
// once no later pixel can reach it.
struct ring_row {
    uint32_t* read_dye;
    float* read_water;
    uint8_t* grain;
    uint32_t* live_dye;
    float* live_water;
    int row;
    bool ok;
    int changed_from, changed_to; // span positions; from > to: unchanged
};

class diffusion_pass {
public:
    diffusion_pass(water_color_layer& l, int radius, const Rect& area) : L(l), R(radius), area(area) {
        span = area.right - area.left + 2 * radius;
        first_column = area.left - radius;
    }

    // The step over the area; false when a row could not be read or written.
    // The settings and the wind table are the pass's own copies, which the
    // compiler keeps apart from the rows the pass writes.
    bool run(const settings s) {
        water_color_layer_buffers& b = water_color_layer_buffers::instance();
        const int slots = 2 * R + 1;
        for (int k = 0; k < slots; ++k)
            ring[k] = ring_row{b.rdbuf[k], b.rwbuf[k], b.grainbuf[k], b.wdbuf[k], b.wwbuf[k], 0, false, 0, -1};
        for (int k = 1; k < slots; ++k) load(ring[k], area.top - R - 1 + k);
        const wind_table wind = wind_table::instance();
        RandomBuffer& random = RandomBuffer::instance();
        const float bonus = 40.0f * s.diffuse_direction_amount;
        // The neighbours in the order they are drawn and evaluated.
        near_neighbour reach[16];
        const int count = R == 2 ? 16 : 8;
        for (int k = 0; k < count; ++k)
            reach[k] = R == 2 ? near_neighbour{kDirections[k].x, int8_t(-kDirections[k].y), short(k)} : kNear[k];
        for (int r = area.top; r < area.bottom; ++r) {
            const ring_row oldest = ring[0];
            for (int k = 0; k + 1 < slots; ++k) ring[k] = ring[k + 1];
            ring[slots - 1] = oldest;
            load(ring[slots - 1], r + R);
            ring_row& centre = ring[R];
            for (int i = R; i < span - R; ++i) {
                const float wc = centre.read_water[i];
                if (!(wc > 0.0f)) continue;
                const int gc = centre.grain[i];
                // All draws first, in direction order; then the potentials;
                // the highest wins, the earliest on a tie. A row that could
                // not be read (water not a number) never wins.
                float pot[16];
                for (int k = 0; k < count; ++k) pot[k] = random.Next();
                for (int k = 0; k < count; ++k) {
                    const ring_row& n = ring[R + reach[k].dr];
                    const int at = i + reach[k].dc;
                    const float r = pot[k];
                    float p = (wc - n.read_water[at]) + float(int(n.grain[at]) - gc) * s.capillary_factor;
                    const float chance = wind.diffuse_direc_table[reach[k].direction];
                    if (chance > 0.0f && chance > r) p += bonus;
                    pot[k] = p + r;
                }
                float best = -std::numeric_limits<float>::infinity();
                int chosen = -1;
                for (int k = 0; k < count; ++k)
                    if (pot[k] > best) {
                        best = pot[k];
                        chosen = k;
                    }
                if (chosen < 0) continue;
                const int best_slot = R + reach[chosen].dr, best_at = i + reach[chosen].dc;
                ring_row& n = ring[best_slot];
                const float before = centre.live_water[i];
                diffuse(centre.read_dye[i], wc, centre.live_dye[i], centre.live_water[i], n.read_water[best_at],
                        n.live_dye[best_at], n.live_water[best_at], s.diffusion_amount);
                if (centre.live_water[i] != before) {
                    mark(centre, i);
                    mark(n, best_at);
                }
            }
            store(ring[0]);
        }
        for (int k = 1; k < slots; ++k) store(ring[k]);
        return !failed;
    }

private:
    static void mark(ring_row& row, int at) {
        row.changed_from = row.changed_from > row.changed_to ? at : std::min(row.changed_from, at);
        row.changed_to = std::max(row.changed_to, at);
    }

    void load(ring_row& slot, int y) {
        slot.row = y;
        slot.changed_from = 0;
        slot.changed_to = -1;
        Picture::IPaintSurface& surface = Picture::PaintSurface::get();
        slot.ok = surface.read_row_extended(L.sus_dye(), y, first_column, span, slot.read_dye) &&
                  surface.read_row_extended(L.water(), y, first_column, span,
                                            reinterpret_cast<uint32_t*>(slot.read_water));
        if (!slot.ok) {
            // A row that could not be read neither gives nor takes: a water
            // that is not a number loses every comparison.
            failed = true;
            std::fill_n(slot.read_water, span, std::numeric_limits<float>::quiet_NaN());
        }
        std::memcpy(slot.live_dye, slot.read_dye, size_t(span) * 4);
        std::memcpy(slot.live_water, slot.read_water, size_t(span) * 4);
        LatticeGrain::get().paper_grain(y + L.v, first_column + L.h, span, slot.grain);
    }

    // Writes back the part of a row that changed and lies in the layer;
    // what moved outside the layer is lost.
    void store(ring_row& slot) {
        if (!slot.ok || slot.row < 0 || slot.row >= L.height || slot.changed_from > slot.changed_to) return;
        const int from = std::max(slot.changed_from, -first_column);
        const int to = std::min(slot.changed_to, L.width - 1 - first_column);
        if (to < from) return;
        const int n = to - from + 1, column = first_column + from;
        Picture::IPaintSurface& surface = Picture::PaintSurface::get();
        if (!surface.write_row(L.sus_dye(), slot.row, column, n, slot.live_dye + from) ||
            !surface.write_row(L.water(), slot.row, column, n, reinterpret_cast<const uint32_t*>(slot.live_water + from)))
            failed = true;
        slot.changed_from = 0;
        slot.changed_to = -1;
    }

    water_color_layer& L;
    const int R;
    const Rect area;
    int span = 0, first_column = 0;
    ring_row ring[5] = {};
    bool failed = false;
};

// A step of either size: undo saving, buffers, wind table, the pass, and the
// wet rectangle grown by the reach of a move.
bool DiffusionStep(water_color_layer& l, const BrushDef::BrushDefinition& brush, int radius) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (l.dry) return true;
    Rect area = l.wet_rect;
    clampRect(area, l.width, l.height);
    if (area.bottom <= area.top || area.right <= area.left) return true;
    Rect touched{int16_t(area.top - radius), int16_t(area.left - radius), int16_t(area.bottom + radius),
                 int16_t(area.right + radius)};
    clampRect(touched, l.width, l.height);
    const bool saved = touch_rect_tile_proc(l, touched, {plane::sus_dye, plane::water});
    const int need = std::max<int>(l.width, area.right - area.left) + 2 * radius;
    if (need > 32767) return saved;
    if (!water_color_layer_buffers::instance().use_diffusion_buffers(int16_t(need))) return saved;
    const settings s = settings_of(brush);
    wind_table::instance().update(s);
    diffusion_pass pass(l, radius, area);
    const bool done = pass.run(s);
    l.wet_rect = touched;
    return saved && done;
}

} // namespace

bool water_color_layer::diffuse_step(const BrushDef::BrushDefinition& brush) { return DiffusionStep(*this, brush, 2); }

bool water_color_layer::diffuse_step_small(const BrushDef::BrushDefinition& brush) {
    return DiffusionStep(*this, brush, 1);
}

void water_color_layer::use_directional_diffusion_tables(const BrushDef::BrushDefinition& brush) {
    wind_table::instance().update(settings_of(brush));
}
