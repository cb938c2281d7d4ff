// The classic watercolour's deposit step: on every wet pixel part of the water
// evaporates and pigment settles from the water into the paper in proportion,
// slowed by low paper grain; pickup first lifts settled pigment back into the
// water. The rows of the wet rectangle are shared statically among the OpenMP
// threads, and the box around what stays wet becomes the new wet rectangle.
// Also the brush settings both classic steps read, and their undo saving.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <omp.h>

#include "brushdef/brush_definition.h"
#include "picture/paint_surface.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/classic/quickdraw.h"
#include "wet/classic_watercolor.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_grain.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"
#include "wet/wet_buffers.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace RIP = Zantiq::Orvella::RIP;

namespace Wet = Zantiq::Orvella::Wet;

namespace Zantiq::Orvella::Wet::classic_watercolor {

namespace {

float Limited(float v, float low, float high) {
    if (!(v >= low)) return low; // also a value that is not a number
    return v > high ? high : v;
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

} // namespace

settings settings_of(const BrushDef::BrushDefinition& b) {
    constexpr float kTwoPi = 6.2831853f;
    settings s;
    s.pickup = Limited(b.pickup, 0.0f, 1.0f);
    s.evaporation_threshold = Limited(b.evaporation_threshold, 0.0f, 1e30f);
    s.dry_rate = Limited(b.dry_rate, 0.0f, 1.0f);
    s.grain_soak_in = Limited(b.grain_soak_in, 0.0f, 1.0f);
    s.diffusion_amount = Limited(b.diffusion_amount, 0.0f, 1.0f);
    s.capillary_factor = Finite(b.capillary_factor);
    s.diffuse_direction_amount = Finite(b.diffuse_direction_amount);
    // The wind angle is taken modulo a turn; an angle within the sector test's
    // tolerance below a full turn is the full turn, 0.
    float angle = std::fmod(Finite(b.diffuse_direction), kTwoPi);
    if (angle < 0.0f) angle += kTwoPi;
    if (!(angle < kTwoPi - 0.00002f)) angle = 0.0f;
    s.diffuse_direction = angle;
    s.diffuse_accurate = b.diffuse_accurate != 0;
    return s;
}

void clampRect(Rect& rect, short width, short height) {
    if (rect.top < 0) rect.top = 0;
    if (rect.left < 0) rect.left = 0;
    if (rect.bottom > height) rect.bottom = height;
    if (rect.right > width) rect.right = width;
}

bool touch_rect_tile_proc(water_color_layer& l, const Rect& r, std::initializer_list<plane> planes) {
    const lattice_saved saved = lattice_saved_of(lattice_undo_entry(&l));
    const int top = std::max<int>(r.top, 0), left = std::max<int>(r.left, 0);
    const int bottom = std::min<int>(r.bottom, l.height), right = std::min<int>(r.right, l.width);
    if (bottom <= top || right <= left) return true;
    bool all = true;
    for (plane p : planes) {
        RIP::IPictureDatabase* live = p == plane::sus_dye ? l.sus_dye() : p == plane::paper_dye ? l.paper_dye() : l.water();
        RIP::IPictureDatabase* copy = p == plane::sus_dye     ? saved.sus_dye
                                 : p == plane::paper_dye ? saved.paper_dye
                                                         : saved.water;
        if (copy == nullptr) continue;
        for (int row = top / RIP::kTileSize; row <= (bottom - 1) / RIP::kTileSize; ++row)
            for (int col = left / RIP::kTileSize; col <= (right - 1) / RIP::kTileSize; ++col)
                all = Picture::touch_tile(live, short(col), short(row), true, copy) == 0 && all;
    }
    return all;
}

} // namespace Zantiq::Orvella::Wet::classic_watercolor

namespace {

using Wet::classic_watercolor::settings;

// The grain factor's scale: the step's own constant, a little above 1/255.
constexpr float kGrainScale = 0.0039216f;

uint32_t Channel(uint32_t w, int shift) { return w >> shift & 1023u; }
uint32_t Pack(const int32_t c[3]) {
    auto limit = [](int32_t v) { return uint32_t(std::clamp(v, 0, 1023)); };
    return limit(c[0]) << 20 | limit(c[1]) << 10 | limit(c[2]);
}

// One wet pixel: pickup, evaporation and settling. False when it dried.
bool DepositPixel(float& water, uint32_t& paper, uint32_t& sus, uint8_t grain, const settings& s) {
    const float w = water;
    int32_t P[3] = {int32_t(Channel(paper, 20)), int32_t(Channel(paper, 10)), int32_t(Channel(paper, 0))};
    int32_t S[3] = {int32_t(Channel(sus, 20)), int32_t(Channel(sus, 10)), int32_t(Channel(sus, 0))};
    bool changed = false;
    if (s.pickup > 0.0f) {
        for (int k = 0; k < 3; ++k) {
            const int32_t m = int32_t(float(P[k]) * s.pickup);
            P[k] -= m;
            S[k] += m;
        }
        changed = true;
    }
    float e, share;
    if (w < s.evaporation_threshold) {
        e = w;
        share = 1.0f;
    } else {
        e = s.evaporation_threshold + (w - s.evaporation_threshold) * s.dry_rate;
        const float q = e / w;
        if (q < 0.0f) {
            share = 0.0f;
        } else {
            share = std::min(1.0f, q);
            if (share != 1.0f) share *= 1.0f + s.grain_soak_in * (float(grain) * kGrainScale - 1.0f);
        }
    }
    if (share > 0.0f) {
        share = std::min(share, 1.0f);
        for (int k = 0; k < 3; ++k) {
            const int32_t m = int32_t(float(S[k]) * share);
            S[k] -= m;
            P[k] += m;
        }
        changed = true;
    }
    if (changed) {
        paper = Pack(P);
        sus = Pack(S);
    }
    water = w - e;
    return water > 0.0f;
}

} // namespace

bool water_color_layer::deposit_step(const BrushDef::BrushDefinition& brush) {
    using namespace Zantiq::Orvella::Wet::classic_watercolor;
    const Rect wr = wet_rect;
    // Nothing can be wet outside the layer.
    const int top = std::max<int>(wr.top, 0), left = std::max<int>(wr.left, 0);
    const int bottom = std::min<int>(wr.bottom, height), right = std::min<int>(wr.right, width);
    water_color_layer_buffers& buffers = water_color_layer_buffers::instance();
    const int span = right - left;
    if (span > int(water_color_layer_buffers::max_line_size) || !buffers.ready) return true;
    if (span <= 0 || bottom <= top) {
        // Nothing is wet.
        dry = 1;
        wet_rect = Rect{32767, 32767, -32768, -32768};
        return true;
    }
    bool saved = touch_rect_tile_proc(*this, Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)},
                                      {plane::sus_dye, plane::paper_dye, plane::water});
    const settings s = settings_of(brush);
    const int threads = std::max(1, std::min(omp_get_max_threads(), buffers.thread_count()));
    std::vector<Rect> bounds(size_t(threads), Rect{0, 1, 0, 0});
    // A row that could not be read or written stays in the wet rectangle.
    std::vector<uint8_t> lost(size_t(bottom - top), 0);
    ILatticeGrain& grain_source = LatticeGrain::get();
    RIP::IPictureDatabase* paper_db = paper_dye();
    RIP::IPictureDatabase* sus_db = sus_dye();
    RIP::IPictureDatabase* water_db_ = water();
    const int gh = h, gv = v;
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    bool failed = false;
#pragma omp parallel num_threads(threads) reduction(|| : failed)
    {
        const int t = std::min(omp_get_thread_num(), threads - 1);
        uint8_t* grain = new (std::nothrow) uint8_t[size_t(span)];
        uint32_t* paper = buffers.get_paper_dye_scan();
        uint32_t* sus = buffers.get_sus_dye_scan();
        float* water_row = buffers.get_sus_water_scan();
        auto* water_words = reinterpret_cast<uint32_t*>(water_row);
        int low_row = height, high_row = 0, low_col = width, high_col = 0;
        // The thread's own copy: the compiler keeps it in registers, as the
        // water the loop writes could otherwise alias the shared one.
        const settings mine = s;
        const bool usable = grain && paper && sus && water_row;
        failed = failed || !usable;
#pragma omp for schedule(static)
        for (int y = top; y < bottom; ++y) {
            if (!usable) {
                lost[size_t(y - top)] = 1;
                continue;
            }
            if (!surface.read_row(water_db_, y, left, span, water_words) ||
                !surface.read_row(paper_db, y, left, span, paper) ||
                !surface.read_row(sus_db, y, left, span, sus)) {
                lost[size_t(y - top)] = 1;
                failed = true;
                continue;
            }
            // The paper source may keep state of its own: one thread reads it at a time.
#pragma omp critical(classic_deposit_grain)
            grain_source.paper_grain(y + gv, left + gh, span, grain);
            int first = -1, last = -1, first_kept = span, last_kept = -1;
            for (int i = 0; i < span; ++i) {
                if (!(water_row[i] > 0.0f)) continue;
                if (first < 0) first = i;
                last = i;
                if (DepositPixel(water_row[i], paper[i], sus[i], grain[i], mine)) {
                    first_kept = std::min(first_kept, i);
                    last_kept = i;
                }
            }
            const bool wet_row = last_kept >= 0;
            if (wet_row) {
                low_col = std::min(low_col, left + first_kept);
                high_col = std::max(high_col, left + last_kept);
                low_row = std::min(low_row, y);
                high_row = std::max(high_row, y);
            }
            if (first < 0) continue;
            // Only the run from the first to the last wet pixel changed.
            const int n = last - first + 1;
            if (!surface.write_row(water_db_, y, left + first, n, water_words + first) ||
                !surface.write_row(paper_db, y, left + first, n, paper + first) ||
                !surface.write_row(sus_db, y, left + first, n, sus + first)) {
                lost[size_t(y - top)] = 1;
                failed = true;
            }
        }
        if (high_row >= low_row && high_col >= low_col)
            bounds[size_t(t)] = Rect{int16_t(low_row), int16_t(low_col), int16_t(high_row + 1), int16_t(high_col + 1)};
        delete[] grain;
    }
    dry = 1;
    wet_rect = Rect{32767, 32767, -32768, -32768};
    auto unite = [this](const Rect& b) {
        wet_rect = UnitedRects(wet_rect, b);
        dry = 0;
    };
    for (const Rect& b : bounds)
        if (b.left < b.right) unite(b);
    for (int y = top; y < bottom; ++y)
        if (lost[size_t(y - top)]) unite(Rect{int16_t(y), int16_t(left), int16_t(y + 1), int16_t(right)});
    return saved && !failed;
}
