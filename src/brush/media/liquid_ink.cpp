/*
 * Paints liquid ink into two planes beside a layer, one of float heights and one of colours, by
 * laying soft-edged discs called metaballs. A render call turns brush settings into metaballs, and
 * a stroke segment carries its spacing over to the next through the vectorization state.
 * Synchronize derives a metaball's radii and bounds, which are then clipped and walked in runs
 * that stay within one tile, where a kernel changes the pixels. Pixel changes are atomic, so
 * metaballs may overlap across threads, but tiles must be made resident before a parallel region
 * starts.
 */
#include "brush/media/liquid_ink.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/color_variability.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/media/soften_layers.h"
#include "brushdef/brush_definition.h"
#include "picture/canvas.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "platform/classic/quickdraw.h"
#include "utility/random.h"
#include "utility/small_routines.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace RIP = Zantiq::Orvella::RIP;
namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Brush {

// Both render calls read their settings through here, so a brush field has to be copied into this
// struct before it can affect a metaball.
liquid_ink_settings liquid_ink_settings_of(const BrushDef::BrushDefinition& b) {
    liquid_ink_settings s;
    s.type = b.liquid_ink_type;
    s.smoothness = b.smoothness;
    s.volume = b.volume;
    s.min_volume = b.min_volume;
    s.random_volume = b.random_volume;
    s.random_size = b.random_size;
    s.bristle_fraction = b.bristle_fraction;
    s.advance = b.advance;
    s.clone_sample = b.clone_sample != 0;
    s.volume_animator = b.volume_animator;
    s.direction_volume = b.direction_volume;
    s.volume_invert = (b.behavior_flags & (1 << 20)) != 0;
    s.volume_audio = b.audio.volume.isOn();
    return s;
}

// A fraction of 0.05 with a size factor of 20 and a scale of 1 gives a radius of 1. Zero or
// negative fractions take the built-in one. The floor of 0.01 matters to RenderLiquidInkVector
// too, which multiplies this radius by the advance to get its step.
float liquid_ink_path_radius(const liquid_ink_settings& s, float size_factor, float scale) {
    const float fraction = s.bristle_fraction > 0 ? s.bristle_fraction : 0.0129852f;
    return std::max(0.01f, fraction * size_factor * scale);
}

namespace {

// Bare layer has a height of -0.5, not zero. New height planes are filled with it, erasing pulls
// heights back to it, and tiles that cannot be read count as it when softening.
constexpr uint32_t kNoInkHeight = 0xBF000000u; // -0.5f
// A top byte of 0xFF marks a pixel without colour; AddColorSoftenMetaballVector tests for it.
constexpr uint32_t kNoInkColor = 0xFF000000u;
constexpr float kInv255 = 0.003921569f;

// Heights share the 32-bit words of the plane's tiles. Copying the bytes reinterprets them without
// breaking the aliasing rules, as a pointer cast would.
float li_float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t li_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Replaces a field word by fn(word) as one atomic step, so that threads
// changing the same pixel never lose each other's change.
template <class Fn>
void li_update(uint32_t& word, Fn fn) {
    std::atomic_ref<uint32_t> a(word);
    uint32_t old = a.load(std::memory_order_relaxed);
    // A failed exchange loads the current word into old, and fn runs again on that value. So fn
    // may run several times for one pixel and must do nothing but compute its result. Relaxed
    // order is enough because each change depends on this one word alone.
    while (!a.compare_exchange_weak(old, fn(old), std::memory_order_relaxed)) {
    }
}

// The words of the field's tiles along one band of tile rows, looked up once
// per band instead of once per pixel row. Outside parallel regions each tile
// is made writable (without an undo copy: PretouchTiles makes those) and held
// until the band ends, so that what is read between its rows (the selection)
// cannot evict it; inside them only tiles made resident beforehand are used.
// A tile that cannot be had is asked for again on the next row, as each row
// counts its own failure.
class li_band_tiles {
public:
    // Whether a parallel region is running is asked once, here, so an object must not be made
    // outside such a region and then used within it.
    li_band_tiles(RIP::IPictureDatabase* db, int first_col, int last_col)
        : db_(db), first_col_(first_col), parallel_(omp_in_parallel() != 0),
          count_(size_t(std::max(0, last_col - first_col + 1))) {
        // Most metaballs span one or two tiles: those need no allocation.
        if (count_ > near_.size()) far_.resize(count_);
        tiles_ = count_ > near_.size() ? far_.data() : near_.data();
    }
    // tiles_ points into the object's own near_ or far_, and the slots record holds to give back.
    // A copy would point into the other object and release the same tiles a second time.
    li_band_tiles(const li_band_tiles&) = delete;
    li_band_tiles& operator=(const li_band_tiles&) = delete;
    ~li_band_tiles() { release(); }

    // The column must lie within the range given to the constructor, as it indexes the slots
    // directly. Asking for another band ends all pointers handed out for the last one. A null
    // answer means the tile cannot be had and the caller skips it.
    uint32_t* words(int col, int band) {
        if (band != band_) {
            // This has to come before band_ changes, because release() names the tiles to let go
            // by the old band.
            release();
            band_ = band;
        }
        slot& s = tiles_[size_t(col - first_col_)];
        if (s.words == nullptr) s = fetch(col, band);
        return s.words;
    }

private:
    struct slot {
        uint32_t* words = nullptr;
        bool held_here = false; // released when the band ends
    };

    slot fetch(int col, int band) const {
        Picture::IPaintSurface& surface = Picture::PaintSurface::get();
        // Nothing is held or made writable here; a tile that was not made resident beforehand is
        // simply skipped.
        if (parallel_) return slot{surface.held_cell(db_, col, band), false};
        slot s;
        bool was_held = false;
        uint32_t* held = nullptr;
        if (!surface.hold_cell(db_, col, band, held, &was_held)) return s;
        // A tile that somebody else already held stays held after this band; only a hold taken
        // here is given back.
        s.held_here = !was_held;
        if (surface.save_cell(db_, col, band, false, nullptr)) {
            s.words = surface.held_cell(db_, col, band);
            if (s.words != nullptr) return s;
        }
        // The tile was held but could not be made writable, so the hold taken above is undone
        // before an empty slot is answered.
        if (s.held_here) surface.release_cell(db_, col, band);
        return slot{};
    }

    void release() {
        for (size_t i = 0; i < count_; ++i) {
            if (tiles_[i].held_here) Picture::PaintSurface::get().release_cell(db_, first_col_ + int(i), band_);
            tiles_[i] = slot{};
        }
    }

    RIP::IPictureDatabase* db_;
    int first_col_;
    bool parallel_;
    // Clipped bounds start at row 0 or below it, so -1 matches no real band and the first call to
    // words() sets the band.
    int band_ = -1;
    size_t count_;
    std::array<slot, 4> near_{};
    std::vector<slot> far_;
    slot* tiles_ = nullptr;
};

// Takes the squared distance so that pixels outside or in the core need no square root. Between
// the radii the weight falls along a smooth S-curve: with radii 5 and 15 the scale is 0.1, so a
// distance of 7.5 gives t = 0.25 and a weight of 0.84375, and a distance of 10 gives exactly one
// half.
float li_weight(const metaball& m, float d2) {
    if (d2 > m.outer_radius_sq) return 0.0f;
    if (d2 < m.inner_radius_sq) return 1.0f;
    if (!(m.outer_radius > m.inner_radius)) return 0.0f; // on the edge of a hard disc
    const float t = (std::sqrt(d2) - m.inner_radius) * m.falloff_scale;
    return 1.0f - (3.0f - 2.0f * t) * t * t;
}

// Per-thread scratch: the selection row and the soften block.
struct li_scratch {
    std::vector<uint32_t> scan;
    std::vector<float> soften;
};
// The buffers stay with the thread and are reused from one metaball to the next. The selection row
// and the softened block need separate ones, since each_run refills the row while the softened
// samples are still being read.
li_scratch& li_thread_scratch() {
    thread_local li_scratch s;
    return s;
}

// Clips the metaball's bounds to its clip; false when they lie outside.
bool li_clip_bounds(metaball* m) {
    Rect& b = m->bounds;
    const Rect& c = m->clip;
    // Right and bottom are exclusive, so bounds that end at 10 share no pixel with a clip that
    // starts at 10. When this fails the bounds are left as they were, unclipped.
    if (b.right <= c.left || b.left >= c.right || b.bottom <= c.top || b.top >= c.bottom || b.left >= b.right ||
        b.top >= b.bottom)
        return false;
    b.left = std::max(b.left, c.left);
    b.top = std::max(b.top, c.top);
    b.right = std::min(b.right, c.right);
    b.bottom = std::min(b.bottom, c.bottom);
    return true;
}

// A draw from `random`, or without one from the engine's stream under the
// lock of the engine that painted `tracking`'s stroke (a state no stroke
// filled draws on the calling thread alone).
float li_draw(Utility::CRandom* random, const Brush::BrushTrackingState& tracking) {
    // The caller's own stream is used without a lock, so threads must not share it.
    if (random) return float(random->Random()) * random->scale;
    if (tracking.stroke == nullptr) return float(Utility::urand());
    std::lock_guard<std::mutex> hold(tracking.stroke->engine.shared_random_lock);
    return float(Utility::urand());
}

} // namespace

// The conversion cuts toward zero, so negative fractions need the step down: -2.5 becomes -2 and
// then -3. Clamping first keeps the conversion within int16_t, where a value out of range would be
// undefined, and NaN gives 0.
int16_t TrueFloor(float v) {
    if (std::isnan(v)) return 0;
    const float c = std::clamp(v, -32768.0f, 32767.0f);
    int16_t t = int16_t(c);
    if (float(t) > c) --t;
    return t;
}

// Here the cut toward zero is right for negatives, -2.5 giving -2, and positive fractions step up:
// 2.1 becomes 3. The clamp keeps that step from passing 32767.
int16_t TrueCeiling(float v) {
    if (std::isnan(v)) return 0;
    const float c = std::clamp(v, -32768.0f, 32767.0f);
    int16_t t = int16_t(c);
    if (c > float(t)) ++t;
    return t;
}

// A null or empty layer gets no planes, so callers go by valid() before they paint.
liquid_ink_fields::liquid_ink_fields(Picture::picture* l) : layer(l) {
    if (layer == nullptr || layer->width <= 0 || layer->height <= 0) return;
    height_db = Picture::PaintSurface::get().new_plane(layer->width, layer->height, kNoInkHeight, true);
    color_db = Picture::PaintSurface::get().new_plane(layer->width, layer->height, kNoInkColor, false);
}

// These planes belong to the caller, and the destructor leaves them alone.
liquid_ink_fields::liquid_ink_fields(Picture::picture* l, RIP::IPictureDatabase* height, RIP::IPictureDatabase* color)
    : layer(l), height_db(height), color_db(color), owns_planes_(false) {}

liquid_ink_fields::~liquid_ink_fields() {
    if (!owns_planes_) return;
    Picture::PaintSurface::get().dispose_plane(height_db);
    Picture::PaintSurface::get().dispose_plane(color_db);
}

bool liquid_ink_fields::valid() const {
    return layer && Picture::PaintSurface::get().plane_live(height_db) && Picture::PaintSurface::get().plane_live(color_db);
}

// Must run after any change to position, radius or smoothness, since the kernels read the derived
// fields. A radius of 10 with smoothness 0.3 gives radii 7 and 13 and a scale of 1/6; at x = 50
// the bounds run from 37 to 63. It also resets bounds and clip, undoing an earlier li_clip_bounds.
void liquid_ink_fields::Synchronize(metaball* m) const {
    m->inner_radius = std::max(0.0f, (1.0f - m->smoothness) * m->radius);
    m->outer_radius = (1.0f + m->smoothness) * m->radius;
    m->inner_radius_sq = m->inner_radius * m->inner_radius;
    m->outer_radius_sq = m->outer_radius * m->outer_radius;
    const float span = m->outer_radius - m->inner_radius;
    // Smoothness 0 makes both radii equal. The zero scale avoids a division by zero, and the
    // weight code treats that case as a hard disc.
    m->falloff_scale = span > 0 ? 1.0f / span : 0.0f;
    m->left = m->x - m->outer_radius;
    m->top = m->y - m->outer_radius;
    m->right = m->x + m->outer_radius;
    m->bottom = m->y + m->outer_radius;
    m->bounds = Rect{TrueFloor(m->top), TrueFloor(m->left), TrueCeiling(m->bottom), TrueCeiling(m->right)};
    m->clip = Rect{0, 0, layer ? layer->height : int16_t(0), layer ? layer->width : int16_t(0)};
}

// Walks the clipped bounds row by row in runs within one tile of the field;
// tiles that can't be had are skipped. The selection row is read once per
// row when the stroke's selection mode uses it.
template <class Run>
void liquid_ink_fields::each_run(metaball* m, bool centres, RIP::IPictureDatabase* db, Run run) {
    // Span mode 1 paints regardless of the selection, and without a canvas there is none to read.
    const bool selection = m->span_mode != 1 && target_canvas != nullptr;
    li_scratch& scratch = li_thread_scratch();
    const Rect b = m->bounds;
    const int count = b.right - b.left;
    // Colours are weighed at pixel centres, heights at whole coordinates. The same pixel therefore
    // gets slightly different weights in the two planes.
    const float offset = centres ? 0.5f : 0.0f;
    // The right edge is exclusive, so the last column of tiles is that of right - 1. The bounds
    // must already be clipped and not empty.
    li_band_tiles tiles(db, b.left / Picture::kPaintCellSize, (b.right - 1) / Picture::kPaintCellSize);
    for (int y = b.top; y < b.bottom; ++y) {
        if (selection) {
            scratch.scan.resize(size_t(count));
            // The selection lies in canvas coordinates, hence the layer's offset. A row that
            // cannot be read counts as selection value 0, which gives no weight except in span
            // mode 3, where it gives full weight.
            if (!Picture::PaintSurface::get().read_row_extended(target_canvas->pixel_db.get(), y + layer->v, b.left + layer->h,
                                                       count, scratch.scan.data()))
                std::fill(scratch.scan.begin(), scratch.scan.end(), 0u);
        }
        for (int x = b.left; x < b.right;) {
            const int col = x / Picture::kPaintCellSize;
            // If cells were 64 pixels wide, bounds from 60 to 70 would be walked as the runs 60 to
            // 64 and 64 to 70, since words of neighbouring tiles do not adjoin in memory.
            const int end = std::min<int>(b.right, (col + 1) * Picture::kPaintCellSize);
            if (uint32_t* words = tiles.words(col, y / Picture::kPaintCellSize))
                run(words + size_t(y % Picture::kPaintCellSize) * Picture::kPaintCellSize + size_t(x % Picture::kPaintCellSize),
                    float(x) + offset, float(y) + offset, end - x, x,
                    selection ? scratch.scan.data() + (x - b.left) : nullptr);
            x = end;
        }
    }
}

namespace {

// The weight of pixel i of a row run, times its selection weight.
float li_run_weight(const metaball& m, float x, float step, float y, int i, const uint32_t* selection) {
    const float dx = x + float(i) * step - m.x, dy = y - m.y;
    float w = li_weight(m, dx * dx + dy * dy);
    if (w > 0 && selection) {
        const int s = int(selection[i] >> 24);
        // The selection value sits in the top byte. A value of 51 scales the weight by 0.2, or by
        // 0.8 in span mode 3, which inverts the selection.
        w *= float(m.span_mode == 3 ? 255 - s : s) * kInv255;
    }
    return w;
}

} // namespace

void liquid_ink_fields::AddHeightMetaballVector(const metaball* m, float x, float step, float y, int count,
                                               uint32_t* heights, const uint32_t* selection) {
    // Resist uses the same sum with the sign turned, digging into the height instead of raising
    // it. Overlapping metaballs add up without a limit: bare layer at -0.5 with weight 0.5 and
    // volume 2 rises to 0.5.
    const float v = m->resist ? -m->volume : m->volume;
    for (int i = 0; i < count; ++i) {
        const float w = li_run_weight(*m, x, step, y, i, selection);
        if (w > 0) li_update(heights[i], [&](uint32_t h) { return li_bits(li_float(h) + w * v); });
    }
}

void liquid_ink_fields::AddEraseMetaballVector(const metaball* m, float x, float step, float y, int count,
                                              uint32_t* heights, const uint32_t* selection) {
    for (int i = 0; i < count; ++i) {
        const float w = li_run_weight(*m, x, step, y, i, selection);
        if (w > 0)
            li_update(heights[i], [&](uint32_t bits) {
                const float h = li_float(bits);
                // Moves the height part of the way back to bare layer. A height of 0.5 at full
                // weight and volume 0.25 drops to 0.25, and volume 1 goes straight to -0.5.
                return li_bits(h + (-0.5f - h) * w * m->volume);
            });
    }
}

void liquid_ink_fields::AddColorMetaballVector(const metaball* m, unsigned color, float strength, float x,
                                              float step, float y, int count, uint32_t* colors,
                                              const uint32_t* selection) {
    for (int i = 0; i < count; ++i) {
        const float w = li_run_weight(*m, x, step, y, i, selection);
        if (w <= 0) continue;
        // The mixing weight is 16.16 fixed point: weight 0.5 at strength 0.5 gives 16384, a
        // quarter of 65536.
        const int t = int(w * strength * 65536.0 + 0.5);
        li_update(colors[i], [&](uint32_t px) { return Utility::TransMix(color, px, t); });
    }
}

// Handles four pixels at a time and takes no selection, so AddColorMetaball must use the scalar
// kernel where a selection row is present. The weights are computed together, but the pixels are
// still changed one word at a time to keep the changes atomic.
void liquid_ink_fields::AddColorMetaballVector_SSE2(const metaball* m, unsigned color, float strength, float x,
                                                   float step, float y, int count, uint32_t* colors) {
    typedef float f4 __attribute__((vector_size(16)));
    typedef int32_t i4 __attribute__((vector_size(16)));
    const float dy = y - m->y;
    const f4 lane = {0.0f, 1.0f, 2.0f, 3.0f};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const f4 dx = (x + (float(i) + lane) * step) - m->x;
        const f4 d2 = dx * dx + dy * dy;
        // The falloff of every lane; lanes past the outer radius keep their pixel.
        f4 t;
        for (int l = 0; l < 4; ++l) t[l] = std::sqrt(d2[l]);
        // For lanes inside the core or past the outer radius t falls outside 0 to 1 and the curve
        // means nothing. Core lanes are replaced by 1 below, and outer lanes are skipped before
        // mixing.
        t = (t - m->inner_radius) * m->falloff_scale;
        f4 w = 1.0f - (3.0f - 2.0f * t) * t * t;
        const i4 inside = d2 < m->inner_radius_sq;
        const i4 outside = d2 > m->outer_radius_sq;
        w = inside ? f4{} + 1.0f : w;
        // With equal radii the scale is 0, so t is 0 and the curve would give full weight to a
        // pixel exactly on the edge. This sets it to none, as li_weight does.
        if (!(m->outer_radius > m->inner_radius)) w = inside ? w : f4{};
        // Weights in 16.16, rounded to nearest (ties to even) in single precision.
        const f4 scaled = w * strength * 65536.0f + 0.5f;
        // Near 12582912, which is 1.5 times 2 to the 23rd, floats are spaced one apart, so the
        // addition rounds to a whole number and the subtraction brings it back: 16384.8 becomes
        // 16385. Letting the compiler reorder float arithmetic could cancel the pair.
        const i4 weights = __builtin_convertvector((scaled + 12582912.0f) - 12582912.0f, i4);
        for (int l = 0; l < 4; ++l) {
            // Written as a negated test so that a NaN weight is skipped as well.
            if (outside[l] || !(w[l] > 0)) continue;
            const int tw = weights[l];
            li_update(colors[i + l],
                      [&](uint32_t px) { return Utility::TransMixExactBare(color, px, tw); });
        }
    }
    // The rest one by one, by the scalar rule.
    if (i < count) AddColorMetaballVector(m, color, strength, x + float(i) * step, step, y, count - i, colors + i,
                                          nullptr);
}

void liquid_ink_fields::AddSoftenMetaballVector(const metaball* m, float x, float step, float y, int count,
                                               uint32_t* heights, const float* softened,
                                               const uint32_t* selection) {
    // Normally the height moves toward the softened one: 1 with a softened 0.6 at weight 0.5
    // becomes 0.8. With resist set it moves away by as much, to 1.2.
    const float sign = m->resist ? -1.0f : 1.0f;
    for (int i = 0; i < count; ++i) {
        const float w = li_run_weight(*m, x, step, y, i, selection);
        if (w <= 0) continue;
        const float soft = softened[i];
        li_update(heights[i], [&](uint32_t bits) {
            const float h = li_float(bits);
            return li_bits(h + (soft - h) * w * sign);
        });
    }
}

void liquid_ink_fields::AddColorSoftenMetaballVector(const metaball* m, float strength, float x, float step,
                                                    float y, int count, uint32_t* colors, const uint32_t* softened,
                                                    const uint32_t* selection) {
    for (int i = 0; i < count; ++i) {
        const float w = li_run_weight(*m, x, step, y, i, selection);
        // Where no colour lies within reach, the softened copy holds none
        // either: mixing it in would lay black ink on bare layer.
        if (w <= 0 || (softened[i] >> 24) == 0xFF) continue;
        const int t = int(w * strength * 65536.0 + 0.5);
        // Taken from the softened copy, not from the live plane, so neighbours already mixed in
        // this pass do not feed into this pixel.
        const uint32_t soft = softened[i];
        li_update(colors[i], [&](uint32_t px) { return Utility::TransMix(soft, px, t); });
    }
}

void liquid_ink_fields::AddHeightMetaball(metaball* m) {
    if (!valid() || !li_clip_bounds(m)) return;
    each_run(m, false, height_db, [&](uint32_t* words, float x, float y, int count, int, const uint32_t* sel) {
        AddHeightMetaballVector(m, x, 1.0f, y, count, words, sel);
    });
}

void liquid_ink_fields::AddEraseMetaball(metaball* m) {
    if (!valid() || !li_clip_bounds(m)) return;
    each_run(m, false, height_db, [&](uint32_t* words, float x, float y, int count, int, const uint32_t* sel) {
        AddEraseMetaballVector(m, x, 1.0f, y, count, words, sel);
    });
}

void liquid_ink_fields::AddColorMetaball(const Brush::processor_options& processor, metaball* m,
                                         unsigned color, float strength) {
    // Grows the radius by half a pixel for colour, so it reaches slightly past the height. With
    // smoothness 0.2 a radius of 10 reaches 12.6 instead of 12.
    m->radius += 0.5f;
    Synchronize(m);
    // The tests wrap the painting instead of returning early, because the radius must be set back
    // below in all cases. A resisting metaball lays no colour.
    if (valid() && !m->resist && li_clip_bounds(m)) {
        const bool sse = processor.sse != 0;
        each_run(m, true, color_db, [&](uint32_t* words, float x, float y, int count, int, const uint32_t* sel) {
            if (sse && sel == nullptr)
                AddColorMetaballVector_SSE2(m, color, strength, x, 1.0f, y, count, words);
            else
                AddColorMetaballVector(m, color, strength, x, 1.0f, y, count, words, sel);
        });
    }
    m->radius -= 0.5f;
    // The bounds are whole again after this, no longer clipped; code that uses them next has to
    // clip them itself.
    Synchronize(m);
}

// Reads the clipped bounds of a field into `block`, row after row; pixels
// of tiles that can't be had read as `missing`.
static void li_read_block(RIP::IPictureDatabase* db, const Rect& b, uint32_t* block, uint32_t missing) {
    const int cols = b.right - b.left;
    li_band_tiles tiles(db, b.left / Picture::kPaintCellSize, (b.right - 1) / Picture::kPaintCellSize);
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right;) {
            const int col = x / Picture::kPaintCellSize;
            const int end = std::min<int>(b.right, (col + 1) * Picture::kPaintCellSize);
            uint32_t* out = block + size_t(y - b.top) * size_t(cols) + size_t(x - b.left);
            uint32_t* words = tiles.words(col, y / Picture::kPaintCellSize);
            // Each word is loaded atomically because other threads may be changing the same pixels
            // while the block is copied.
            for (int i = 0; i < end - x; ++i)
                out[i] = words ? std::atomic_ref<uint32_t>(words[size_t(y % Picture::kPaintCellSize) * Picture::kPaintCellSize +
                                                                 size_t(x % Picture::kPaintCellSize) + size_t(i)])
                                     .load(std::memory_order_relaxed)
                               : missing;
            x = end;
        }
}

// Reads block `b` of `db` (cells that cannot be had read as `missing`) into
// the calling thread's soften buffer and softens it there with `radius` as a
// `Layer` of `Sample`s; answers the softened samples, b's width a row. A
// block larger than the usual buffer is softened whole in a larger one:
// shrinking the metaball would change the stroke's look unseen.
template <class Layer, class Sample>
static const Sample* li_softened_block(RIP::IPictureDatabase* db, const Rect& b, uint32_t missing, float radius) {
    static_assert(sizeof(Sample) == sizeof(float) && sizeof(float) == sizeof(uint32_t));
    const int rows = b.bottom - b.top, cols = b.right - b.left;
    const size_t n = size_t(rows) * size_t(cols);
    std::vector<float>& buf = li_thread_scratch().soften;
    // The first n values hold the samples and the next n are the scratch space Soften works with,
    // hence twice the pixel count. The buffer grows when needed and does not shrink here.
    const size_t size = std::max<size_t>(2 * n, liquid_ink_fields::kSoftenBufSize);
    if (buf.size() < size) buf.resize(size);
    Sample* samples = reinterpret_cast<Sample*>(buf.data());
    li_read_block(db, b, reinterpret_cast<uint32_t*>(samples), missing);
    Layer block;
    // The block is clipped to the layer, whose sides are int16_t values, so these conversions lose
    // nothing.
    block.rows = int16_t(rows);
    block.columns = int16_t(cols);
    block.samples = samples;
    block.scratch = samples + n;
    block.Soften(radius);
    block.samples = nullptr;
    // The samples live in the thread's buffer and last until this thread softens another block,
    // which overwrites them and may move the buffer.
    return samples;
}

// Clips first, so that the block and the walk cover the same rectangle. The whole block is read
// and softened before any pixel is changed, which keeps the result independent of the order of the
// runs.
template <class Layer, class Sample, class Add>
void liquid_ink_fields::each_softened_run(metaball* m, bool centres, RIP::IPictureDatabase* db,
                                          uint32_t missing, float radius, Add add) {
    if (!valid() || !li_clip_bounds(m)) return;
    const Rect b = m->bounds;
    const int cols = b.right - b.left;
    const Sample* block = li_softened_block<Layer, Sample>(db, b, missing, radius);
    each_run(m, centres, db,
             [&](uint32_t* words, float x, float y, int count, int first, const uint32_t* sel) {
                 // The cast drops the half pixel added for colour centres: 12.5 is row 12, which
                 // with a top of 10 is the third row of the block.
                 add(words, x, y, count,
                     block + size_t(int(y) - b.top) * size_t(cols) + size_t(first - b.left), sel);
             });
}

// Pixels that cannot be read enter the softening as bare height, so they pull their surroundings
// toward -0.5.
void liquid_ink_fields::AddSoftenMetaball(metaball* m, float soften_radius) {
    each_softened_run<CFloatLayer, float>(
        m, false, height_db, kNoInkHeight, soften_radius,
        [&](uint32_t* words, float x, float y, int count, const float* soft, const uint32_t* sel) {
            AddSoftenMetaballVector(m, x, 1.0f, y, count, words, soft, sel);
        });
}

// Unlike AddColorMetaball this keeps the metaball's own radius, so softening colour needs no wider
// bounds in reach().
void liquid_ink_fields::AddColorSoftenMetaball(metaball* m, float soften_radius, float strength) {
    each_softened_run<CPixelLayer, uint32_t>(
        m, true, color_db, kNoInkColor, soften_radius,
        [&](uint32_t* run, float x, float y, int count, const uint32_t* soft, const uint32_t* sel) {
            AddColorSoftenMetaballVector(m, strength, x, 1.0f, y, count, run, soft, sel);
        });
}

void liquid_ink_fields::PretouchTiles(const BrushDef::BrushDefinition& brush, float x, float y, float radius) {
    // The same outer radius as Synchronize works out, so the rectangle holds the metaball's whole
    // falloff.
    const float r = radius * (1.0f + brush.smoothness);
    PretouchTiles(Rect{TrueFloor(y - r), TrueFloor(x - r), TrueCeiling(y + r), TrueCeiling(x + r)});
}

void liquid_ink_fields::PretouchTiles(const BrushDef::BrushDefinition& brush, const TSpeckleDef& def, float radius) {
    // Without speckles the limits below would stay at their inverted starting values and describe
    // no rectangle.
    if (def.speckles == nullptr || def.count <= 0) return;
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (int i = 0; i < def.count; ++i) {
        // The first four floats of a speckle are read as two points, and both widen the rectangle.
        // A stride below 4 is raised to 4 so that one speckle's points do not run into the next.
        const float* s = def.speckles + size_t(i) * size_t(std::max(def.stride, 4));
        left = std::min({left, s[0], s[2]});
        right = std::max({right, s[0], s[2]});
        top = std::min({top, s[1], s[3]});
        bottom = std::max({bottom, s[1], s[3]});
    }
    const float r = radius * (1.0f + brush.smoothness);
    PretouchTiles(Rect{TrueFloor(top - r), TrueFloor(left - r), TrueCeiling(bottom + r), TrueCeiling(right + r)});
}

// Has to run before metaballs are laid in a parallel region, where missing tiles are skipped and
// not fetched. It covers the layer's own pixels as well as the two planes.
void liquid_ink_fields::PretouchTiles(const Rect& r) {
    if (!valid()) return;
    // Undo copies need an undo for the main drawing and a canvas that has not suspended it. The
    // planes further need a saved plane to copy into. Without a copy the cells are still passed to
    // save_cell, with saving turned off.
    const bool copy = Brush::BrushHost::get().main_drawing_undo() &&
                      !(target_canvas && target_canvas->undo_suspended);
    const liquid_ink_undo_planes saved = LiquidInkLayers::get().latest_undo(target_canvas);
    struct pass {
        RIP::IPictureDatabase* db;
        bool save;
        RIP::IPictureDatabase* into;
    } passes[] = {{height_db, copy && saved.height != nullptr, saved.height},
                  {color_db, copy && saved.color != nullptr, saved.color},
                  {layer->pixel_db.get(), copy, nullptr}};
    for (const pass& p : passes) {
        if (!Picture::PaintSurface::get().plane_live(p.db)) continue;
        const int cols = Picture::PaintSurface::get().cells_across(p.db), rows = Picture::PaintSurface::get().cells_down(p.db);
        const int c0 = std::max(0, r.left / Picture::kPaintCellSize), c1 = std::min(cols - 1, (r.right - 1) / Picture::kPaintCellSize);
        const int r0 = std::max(0, r.top / Picture::kPaintCellSize), r1 = std::min(rows - 1, (r.bottom - 1) / Picture::kPaintCellSize);
        // Division cuts toward zero, so a right edge of 0 gives (0 - 1) / size = 0 and would touch
        // column 0. Rectangles wholly above or left of the layer are dropped here; those past the
        // far edges leave the loops empty.
        if (r.right <= 0 || r.bottom <= 0) continue;
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                // A cell that cannot be saved is counted by the surface and
                // reported with the stroke.
                if (!Picture::PaintSurface::get().save_cell(p.db, col, row, p.save, p.into)) continue;
    }
}

// Values outside the listed types change nothing. The soften radii and strength are used by the
// soften kinds, and colour and strength by those that lay new colour.
void liquid_ink_fields::apply(const Brush::processor_options& processor, int type, metaball* m,
                              unsigned color, float strength, float soften_height,
                              float soften_color, float soften_strength) {
    switch (type) {
    case kLiquidInkPlusColor:
        AddHeightMetaball(m);
        AddColorMetaball(processor, m, color, strength);
        break;
    case kLiquidInkOnly: AddHeightMetaball(m); break;
    case kLiquidColorOnly:
        AddColorMetaball(processor, m, color, strength);
        break;
    case kLiquidSoftenInkPlusColor:
        AddSoftenMetaball(m, soften_height);
        AddColorSoftenMetaball(m, soften_color, soften_strength);
        break;
    case kLiquidSoftenInkOnly: AddSoftenMetaball(m, soften_height); break;
    case kLiquidSoftenColorOnly: AddColorSoftenMetaball(m, soften_color, soften_strength); break;
    // Shares the height code; the resist flag that apply_with_copies sets beforehand is what turns
    // adding into subtracting.
    case kLiquidResist: AddHeightMetaball(m); break;
    case kLiquidErase: AddEraseMetaball(m); break;
    case kLiquidPresoftenedInkPlusColor:
        // Softening comes first so that it works on the ink already there and leaves the new
        // metaball's shape sharp.
        AddSoftenMetaball(m, soften_height);
        AddHeightMetaball(m);
        AddColorMetaball(processor, m, color, strength);
        break;
    default: break;
    }
}

namespace {

// Must name the same types for which apply() calls AddColorMetaball, or reach() would report too
// small a rectangle.
bool li_lays_colour(int type) {
    return type == kLiquidInkPlusColor || type == kLiquidColorOnly || type == kLiquidPresoftenedInkPlusColor;
}

void li_union(Rect& r, const Rect& b, bool& first) {
    // The first rectangle replaces r, which still holds the no-rectangle value and must not be
    // joined with real bounds.
    if (first) {
        r = b;
        first = false;
        return;
    }
    r = UnitedRects(r, b);
}

} // namespace

Rect liquid_ink_fields::reach(const metaball& m, int type) const {
    Rect b = m.bounds;
    if (!li_lays_colour(type)) return b;
    // The colour is laid half a pixel further out than the metaball's own
    // bounds reach: the rectangle reported must hold it too.
    metaball wider = m;
    wider.radius += 0.5f;
    Synchronize(&wider);
    // The wider metaball lies outside the layer, so no colour was laid and its own bounds are
    // enough.
    if (!li_clip_bounds(&wider)) return b;
    b.left = std::min(b.left, wider.bounds.left);
    b.top = std::min(b.top, wider.bounds.top);
    b.right = std::max(b.right, wider.bounds.right);
    b.bottom = std::max(b.bottom, wider.bounds.bottom);
    return b;
}

void liquid_ink_fields::apply_with_copies(const Brush::processor_options& processor, int type,
                                          metaball* m, float x, float y, unsigned color,
                                          float strength, float soften_height, float soften_color,
                                          float soften_strength, Rect& r, bool& first) {
    // NextWrapAroundAlias keeps its place in index and writes the next position to px and py. The
    // metaball is laid at its own position first, then at each alias until the call answers false.
    short index = 0;
    float px = x, py = y;
    for (;;) {
        m->resist = type == kLiquidResist;
        m->x = px, m->y = py;
        // Needed for each copy: the position has moved, and the last application may have clipped
        // the bounds.
        Synchronize(m);
        apply(processor, type, m, color, strength, soften_height, soften_color, soften_strength);
        li_union(r, reach(*m, type), first);
        if (!Brush::CBrush::NextWrapAroundAlias(index, px, py, target_canvas)) break;
    }
}

// Lays a single metaball with its wrap-around copies, without spacing or random draws. Volume,
// strength and soften radii all scale with amount: 0.5 halves the volume and softens with a radius
// of 5. An unknown type leaves r as the no-rectangle value.
void liquid_ink_fields::RenderLiquidInk(Brush::brush_engine& engine,
                                        const Brush::ActiveBrush& brush, float x, float y,
                                        float radius, unsigned color, float amount, Rect& r) {
    const liquid_ink_settings s = liquid_ink_settings_of(brush.bdef);
    r = kLiquidInkNoRect;
    if (s.type < 1 || s.type > 9) return;
    metaball m;
    m.x = x, m.y = y, m.radius = radius, m.smoothness = s.smoothness, m.volume = s.volume * amount;
    m.span_mode = brush.BSR.span_mode;
    Synchronize(&m);
    PretouchTiles(brush.bdef, x, y, radius);
    bool first = true;
    apply_with_copies(engine.processor, s.type, &m, x, y, color, amount, 10.0f * amount,
                      10.0f * amount, amount, r, first);
}

// Lays metaballs from the state's last point to the tracking point, where state->distance is how
// far to go before the next one. With distance 3, a steady step of 2 and a segment of 8 they fall
// at 3, 5 and 7, and a distance of 1 is carried over, so spacing stays even across segments.
// Missing input returns with the state unchanged.
void liquid_ink_fields::RenderLiquidInkVector(
    Brush::brush_engine& engine, const Brush::ActiveBrush& brush, TVectorizationState* state,
    Brush::BrushTrackingState* tracking, float fx, float fy, float volume_factor, float size_factor,
    float scale, unsigned color, Rect& r, Utility::CRandom* random) {
    const liquid_ink_settings s = liquid_ink_settings_of(brush.bdef);
    r = kLiquidInkNoRect;
    if (state == nullptr || tracking == nullptr || tracking->point == nullptr) return;
    const Utility::BrushSavePnt& P = *tracking->point;
    const float ex = float(P.x) / 65536.0f, ey = float(P.y) / 65536.0f, ep = float(P.pressure) / 65536.0f;
    const float dx = ex - state->x, dy = ey - state->y;
    const float d = std::sqrt(dx * dx + dy * dy);
    float step = state->distance;
    float remaining = d;
    // With a distance of zero or more this also rules out a segment of length zero, so the
    // divisions by d are sound. A segment exactly as long as the distance lays nothing and leaves
    // 0, which puts the next metaball at the start of the following segment.
    if (d > step) {
        const float ux = dx / d, uy = dy / d;
        float travelled = 0;
        const float opacity = float(brush.BSR.opacity) / 65536.0f;
        bool first = true;
        for (int placed = 0;;) {
            travelled += step;
            remaining -= step;
            // Pressure runs evenly along the segment: from 0.2 to 0.6, three eighths of the way
            // along, it is 0.35.
            const float pressure = state->pressure + (ep - state->pressure) * (travelled / d);
            const float mx = state->x + ux * travelled, my = state->y + uy * travelled;
            const float base = liquid_ink_path_radius(s, size_factor, scale);
            // The spacing follows the radius before its random change, so randomly small metaballs
            // do not crowd together.
            step = s.advance * base;
            // Both draws are made for each metaball, even when the random settings are zero, so
            // changing those settings does not shift these draws in the stream. Size takes the
            // first and volume the second.
            const float u1 = li_draw(random, *tracking), u2 = li_draw(random, *tracking);
            metaball m;
            m.x = mx, m.y = my;
            // Randomness shrinks the radius: a base of 10 with random size 0.4 and a draw of 0.5
            // gives 8.
            m.radius = base * (1.0f - s.random_size + u1 * s.random_size);
            m.smoothness = s.smoothness;
            m.span_mode = brush.BSR.span_mode;
            Brush::OwnedTrackingState at;
            static_cast<Brush::BrushTrackingState&>(at) = *tracking;
            // The copied state still points at the caller's point. It is aimed at its own one
            // before position and pressure are written, so the caller's tracking state stays as it
            // was.
            at.point = &at.pnt;
            // The colour of a cloned sample varies by the brush painting.
            at.brush = &brush;
            at.pnt = P;
            at.pnt.x = int32_t(std::lround(double(mx) * 65536.0));
            at.pnt.y = int32_t(std::lround(double(my) * 65536.0));
            at.pnt.pressure = int32_t(pressure * 65536.0f + 0.5f);
            // Without an expression the volume is whole, unless the sound
            // drives it and the point carries a sound level.
            const bool by_sound = s.volume_audio && P.audio_level >= 0.0f;
            const float v = s.volume_animator == 1 && !by_sound
                                ? 1.0f
                                : float(get_animation_fraction(engine, brush.bdef,
                                                               s.volume_animator, s.volume_invert,
                                                               s.direction_volume, 0, &at, 16)) /
                                      65536.0f;
            // The minimum volume is a floor the expression works above: v = 0.5 with a minimum of
            // 0.2 and a volume of 2 gives (0.4 + 0.2) * 2 = 1.2.
            const float a = (v * (1.0f - s.min_volume) + s.min_volume) * s.volume;
            unsigned ink = color;
            if (s.clone_sample) {
                const Brush::clone_source_info clone = Brush::BrushHost::get().get_clone_info();
                if (clone.source != nullptr) {
                    // Sampled at fx, fy and not at the metaball, so the metaballs of one call
                    // share a sample position; GetRandomRGBColor may still vary their colour.
                    int at_fixed[2] = {int(std::lround(double(fx) * 65536.0)), int(std::lround(double(fy) * 65536.0))};
                    if (layer != static_cast<Picture::picture*>(target_canvas)) {
                        // The sample position is in layer coordinates; the offset, shifted to
                        // 16.16, brings it to those of the canvas.
                        at_fixed[0] += int(layer->h) * 65536;
                        at_fixed[1] += int(layer->v) * 65536;
                    }
                    int src[2] = {0, 0};
                    // The sample maps through the clone mapping of the
                    // engine whose stroke the bristle paints.
                    Brush::map_clone_fixed(Brush::state_engine(&at), at_fixed, src);
                    unsigned pixel = 0;
                    // Shifting right by 16 drops the fraction to get a whole pixel. If the read
                    // fails, the ink keeps the colour passed in.
                    if (Picture::PaintSurface::get().read_row_extended(clone.source->pixel_db.get(), src[1] >> 16, src[0] >> 16, 1, &pixel))
                        ink = GetRandomRGBColor(pixel, &at);
                }
            }
            m.volume = a * volume_factor * (1.0f - s.random_volume + u2 * s.random_volume);
            m.resist = false;
            Synchronize(&m);
            // Other types lay nothing, but the walk still goes on and the state moves along.
            if (s.type >= 1 && s.type <= 9) {
                // The presoftened kind uses the pressure at the segment's end for all its
                // metaballs, the others the pressure at each one. Colour softening below uses the
                // end pressure for all kinds.
                const float soften_height = s.type == kLiquidPresoftenedInkPlusColor ? ep * 10.0f : 10.0f * pressure;
                apply_with_copies(engine.processor, s.type, &m, mx, my, ink, opacity, soften_height,
                                  ep * 10.0f, opacity, r, first);
            }
            ++placed;
            // At most 10001 metaballs are laid for a segment. The limit also ends the walk when an
            // advance of zero makes the step zero, as remaining would then not shrink.
            if (!(placed < 10001 && remaining > step)) break;
        }
        // Stopped by the count with more of the segment left: its end stays
        // bare, and the next metaball falls one step into the next segment.
        // (Carrying step - remaining, below zero, would send the next
        // segment's walk back over this one.)
        state->distance = remaining > step ? step : step - remaining;
    } else {
        // Too short for a metaball: the length still counts toward the next one, so a distance of
        // 5 after a segment of 2 becomes 3.
        state->distance = step - d;
    }
    // Moved on even when nothing was laid, since the next segment starts here. It must come after
    // the loop, which measures from the old position and pressure.
    state->x = ex;
    state->y = ey;
    state->pressure = ep;
    state->tilt = float(P.tilt) / 65536.0f;
    state->bearing = float(P.bearing) / 65536.0f;
    state->wheel = float(P.wheel) / 65536.0f;
}

} // namespace Zantiq::Orvella::Brush
