#include "brush/engine/cbrush.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_def_extras.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/color_variability.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/perlin_noise.h"
#include "brush/particles/deformable/weights_grid.h"
#include "picture/canvas.h"
#include "picture/mip_levels.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"

namespace Zantiq::Orvella::Brush {

const noise_table& engine_noise() {
    // Filled from the program-wide stream; the padding stays zero.
    static const std::unique_ptr<const noise_table> table = [] {
        auto t = std::make_unique<noise_table>();
        for (int i = 0; i < kNoiseEntries; ++i) {
            Utility::rnd();
            t->values[i] = float(0.5 - double(Utility::seed) / 2147483647.0);
        }
        return std::unique_ptr<const noise_table>(std::move(t));
    }();
    return *table;
}

namespace {

// The table is built when the program is loaded, so that it takes the same
// steps of the program-wide stream as it always has, before anything else
// draws from the stream.
[[maybe_unused]] const noise_table& g_noise_at_load = engine_noise();

constexpr float kTwoPiF = 6.2831855f;

// Keeps an angle within 0..2 pi after one subtraction.
float wrap_turn(float a) {
    if (a < 0.0f) return a + kTwoPiF;
    if (a >= kTwoPiF) return a - kTwoPiF;
    return a;
}

float next_unit_random(Utility::CRandom& r) {
    return float(double(r.Random()) * double(r.scale));
}

int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Two neighbouring pixels mixed by a 16-bit fraction, channel by channel.
uint32_t lerp_pixel(uint32_t a, uint32_t b, int32_t f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
        out |= uint32_t(ca + (((cb - ca) * f) >> 16)) << shift;
    }
    return out;
}

} // namespace

// The grid's table is static data: nothing is fitted at start-up.
void InitDeformableMediaWeights(brush_engine& engine) { engine.deformable_grid.FastInitialize(); }

bool IBrushToolHost::mip_sample(Picture::picture* source, int32_t h, int32_t v, int32_t level, uint32_t& out) {
    if (source == nullptr || source->mip == nullptr || source->mip->LevelCount() < 1) return false;
    out = source->mip->MipSample(h, v, level, 0);
    return true;
}

uint32_t IBrushToolHost::tmap_alpha(Picture::picture* source, int32_t h, int32_t v) {
    if (source == nullptr || source->pixel_db.get() == nullptr || source->width <= 0 ||
        source->height <= 0)
        return 0;
    const int w = source->width, ht = source->height;
    const int x = std::clamp(h >> 16, 0, w - 1), y = std::clamp(v >> 16, 0, ht - 1);
    const int x1 = std::min(x + 1, w - 1), y1 = std::min(y + 1, ht - 1);
    // Inside the picture the fractions count; on its edge the edge pixel repeats.
    const int32_t fx = (h >> 16) == x ? (h & 0xFFFF) : 0, fy = (v >> 16) == y ? (v & 0xFFFF) : 0;
    unsigned top[2] = {0, 0}, bottom[2] = {0, 0};
    RIP::IPictureDatabase* db = source->pixel_db.get();
    if (!Picture::PaintSurface::get().read_row(db, y, x, 1, &top[0]) || !Picture::PaintSurface::get().read_row(db, y, x1, 1, &top[1]) ||
        !Picture::PaintSurface::get().read_row(db, y1, x, 1, &bottom[0]) ||
        !Picture::PaintSurface::get().read_row(db, y1, x1, 1, &bottom[1]))
        return 0;
    return lerp_pixel(lerp_pixel(top[0], top[1], fx), lerp_pixel(bottom[0], bottom[1], fx), fy);
}

uint32_t IBrushToolHost::tmap_composited(Picture::canvas* source, int32_t h, int32_t v) {
    return tmap_alpha(source, h, v);
}

CBrush::CBrush(CBrushType t, CBrushGlobals* g) : type(t), globals(g) {}

void CBrush::SetUpStroke(stroke_context& stroke, Picture::picture* t, Picture::canvas* c, mask_entry* m) {
    tool_stroke_ = &stroke;
    tool_engine_ = &stroke.engine;
    tool_brush_ = stroke.painting;
    SetUpToolStroke(t, c, m);
}

float CBrush::SetUpFeature(const brush_def_record& brush, float, float) { return brush.feature_size; }

void CBrush::ConvertTrackingState(const BrushTrackingState* state, CStrokeData* out) const {
    if (state == nullptr || state->point == nullptr || out == nullptr) return;
    const Utility::BrushSavePnt& p = *state->point;
    out->x = float(p.x / 65536.0);
    out->y = float(p.y / 65536.0);
    const double pressure = p.pressure / 65536.0;
    out->pressure = float(pressure);
    out->pressure_cubed = float(pressure * pressure * pressure);
    out->bearing = float(p.bearing / 65536.0 * 2 * M_PI);
    out->rotation = float(p.rotation / 65536.0 * 2 * M_PI);
    out->tilt = float(p.tilt / 65536.0 * M_PI / 2);
    out->wheel = float(p.wheel / 65536.0);
    const Picture::canvas* view = Picture::main_drawing_buffer;
    if (view && view->rotation != 0) {
        const float r = float(view->rotation / 65536.0);
        out->bearing = wrap_turn(out->bearing - r);
        out->rotation = wrap_turn(out->rotation - r);
    }
}

void CBrush::Update(Utility::CRect& area, bool flag) {
    if (area.left > area.right || area.top > area.bottom) return;
    const Rect r = {clamp16(area.top), clamp16(area.left), clamp16(area.bottom), clamp16(area.right)};
    IBrushToolHost& host = BrushToolHost::get();
    host.output_point_update(r, 1, flag);
    host.touch_canvas();
}

bool CBrush::NextWrapAroundAlias(short& index, float& x, float& y, Picture::picture* target) {
    if (target == nullptr || !target->is_pattern || index < 0 || index >= 8) return false;
    const float W = target->width, H = target->height, S = target->pattern_shift;
    float px[8], py[8];
    switch (target->pattern_type) {
    case 1: {
        const float a[8][2] = {{W, 0}, {W, H}, {0, H}, {-W, H}, {-W, 0}, {-W, -H}, {0, -H}, {W, -H}};
        for (int i = 0; i < 8; ++i) px[i] = a[i][0], py[i] = a[i][1];
        break;
    }
    case 2: {
        const float a[8][2] = {{W, 0},      {W + S, H},  {S, H},   {S - W, H},
                               {-W, 0},     {-W - S, -H}, {-S, -H}, {W - S, -H}};
        for (int i = 0; i < 8; ++i) px[i] = a[i][0], py[i] = a[i][1];
        break;
    }
    case 3: {
        const float a[8][2] = {{0, H},  {W, H + S},   {W, S},  {W, S - H},
                               {0, -H}, {-W, -H - S}, {-W, -S}, {-W, H - S}};
        for (int i = 0; i < 8; ++i) px[i] = a[i][0], py[i] = a[i][1];
        break;
    }
    default:
        return false;
    }
    // Each call steps from the previous repeat (the dab itself before the
    // first) to the next.
    const float from_x = index == 0 ? 0.0f : px[index - 1];
    const float from_y = index == 0 ? 0.0f : py[index - 1];
    x += px[index] - from_x;
    y += py[index] - from_y;
    ++index;
    return true;
}

void CBrush::GetNoise(Utility::CRandom& random, float x, float y, float& out, float z, float scale,
                      float strength) {
    if (strength <= 0.001f) {
        out = 0.0f;
        return;
    }
    float v;
    if (scale > 0.99f)
        v = (next_unit_random(random) - 0.5f) * 2.0f;
    else
        v = Zantiq::Orvella::Brush::PerlinNoise::Noise(x * scale, y * scale, z);
    out = v * strength;
}

void CBrush::GetNoise(Utility::CRandom& random, float x, float y, float& out1, float& out2, float z,
                      float scale, float strength) {
    if (strength <= 0.001f) {
        out1 = out2 = 0.0f;
        return;
    }
    float a, b;
    if (scale > 0.99f) {
        a = (next_unit_random(random) - 0.5f) * 2.0f;
        b = (next_unit_random(random) - 0.5f) * 2.0f;
    } else {
        Zantiq::Orvella::Brush::PerlinNoise::NoisePair(x * scale, y * scale, z, z + 1.0f, a, b);
    }
    out1 = a * strength;
    out2 = b * strength;
}

float CBrush::GetNoiseScale(float x) {
    if (x < 0.005f) return 1.0f;
    if (x < 0.263f) return std::pow(1.0f - x, 16.0f);
    return (1.0f - x) * 100.0f * 0.0001f + 0.00025f;
}

float CBrush::GetWeightFromProfile(int profile, float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    const float e = 1.0f - x;
    switch (profile) {
    case 1:
        return e * e;
    case 2:
        return 1.0f + (2.0f * x - 3.0f) * x * x;
    case 3:
    case 7:
        return e;
    case 4:
        return 1.0f - x * x;
    case 5: {
        if (e < 0.12f) return (e / 0.12f) * (e / 0.12f);
        if (e < 0.17999999f) return 1.0f;
        if (e < 0.29999998f) {
            const float t = (0.29999998f - e) / 0.12f;
            return t * t;
        }
        return 0.0f;
    }
    case 6:
        return x < 0.8f ? 1.0f : 1.0f - (x - 0.8f) / 0.19999999f;
    default:
        return 1.0f;
    }
}

uint32_t GradientLookup(float t) {
    IBrushToolHost& host = BrushToolHost::get();
    host.test_update_ramp();
    const uint32_t* ramp = host.sample_ramp();
    if (ramp == nullptr) return 0;
    const double scaled = std::trunc(double(t) * 65536.0);
    // Not-a-number takes the first entry.
    const int i = scaled > 0.0 ? int(std::min(scaled, 65536.0)) : 0;
    return ramp[i >> 4];
}

namespace {

int32_t to_fixed_even(double v) {
    return int32_t(std::clamp(std::nearbyint(v * 65536.0), double(INT32_MIN), double(INT32_MAX)));
}

uint32_t pattern_sample(float v, float h, const float* level) {
    Picture::picture* source = Picture::clone_source;
    if (source == nullptr) return 0;
    const int32_t H = to_fixed_even(double(h) * source->width);
    const int32_t V = to_fixed_even(double(v) * source->height);
    IBrushToolHost& host = BrushToolHost::get();
    if (level && source->mip) {
        uint32_t out = 0;
        const int32_t L = int32_t(std::lround(std::clamp(double(*level), -32767.0, 32767.0) * 65536.0));
        if (host.mip_sample(source, H, V, L, out)) return out;
    }
    if (auto* doc = dynamic_cast<Picture::canvas*>(source)) return host.tmap_composited(doc, H, V);
    return host.tmap_alpha(source, H, V);
}

// The colour variability procedure for a sample at `state` (the slot's for
// the owner's brush, the standard one of a stroke handed another), or null.
// A state a stroke tracked names the stroke; one filled outside a stroke (a
// tool loading its bristles, a colour request, a plug-in) is answered with
// the slots of the engine it is asked for and the brush it names, or else
// the current brush of that engine's owner.
color_modify_proc sample_variability(const BrushTrackingState* state) {
    if (state != nullptr && state->stroke != nullptr && state->brush == state->stroke->painting) {
        const stroke_context& stroke = *state->stroke;
        if (stroke.host.colormodifyproc == nullptr) return nullptr;
        return dab_variability(stroke).colour;
    }
    const brush_engine& engine = state_engine(state);
    const EngineContext& host = engine.context;
    if (host.colormodifyproc == nullptr) return nullptr;
    const ActiveBrush& owners = engine.stroke.owners_brush();
    const ActiveBrush* brush = state ? state->brush : nullptr;
    return dab_variability(host, brush ? *brush : owners, brush && brush != &owners).colour;
}

// The state `proc` is asked with: a plug-in's procedure gets no state where
// the state only names its brush, which it could not read.
BrushTrackingState* state_for(color_modify_proc proc, BrushTrackingState* state) {
    return state && !state->tracked && !is_standard_colour(proc) ? nullptr : state;
}

// A plug-in's procedure runs with the stroke the sample is asked for bound
// for the brush suite (that of the state's stroke, else of its engine), so
// that the suite's slots it calls answer for it outside a stroke too.
class plugin_sample_call {
public:
    plugin_sample_call(color_modify_proc proc, BrushTrackingState* given) {
        if (is_standard_colour(proc)) return;
        bound_.emplace(given && given->stroke ? *given->stroke : state_engine(given).stroke);
    }

private:
    std::optional<SuiteBinding> bound_;
};

} // namespace

uint32_t PatternLookup(float v, float h) { return pattern_sample(v, h, nullptr); }
uint32_t PatternLookup(float v, float h, float level) { return pattern_sample(v, h, &level); }

uint32_t GetRandomHSVColor(unsigned hsv, BrushTrackingState* given) {
    const color_modify_proc proc = sample_variability(given);
    BrushTrackingState* const state = state_for(proc, given);
    const plugin_sample_call call(proc, given);
    uint32_t probe = hsv;
    if (!proc || !proc(kCMPIsActive, state, &probe)) return Utility::hsv2rgb(hsv);
    probe = hsv;
    if (proc(kCMPWorksInHSV, state, &probe)) {
        uint32_t c = hsv;
        proc(kCMPModify, state, &c);
        return Utility::hsv2rgb(c);
    }
    uint32_t c = Utility::hsv2rgb(hsv);
    proc(kCMPModify, state, &c);
    return c;
}

uint32_t GetRandomRGBColor(unsigned rgb, BrushTrackingState* given) {
    const color_modify_proc proc = sample_variability(given);
    BrushTrackingState* const state = state_for(proc, given);
    const plugin_sample_call call(proc, given);
    uint32_t probe = rgb;
    if (!proc || !proc(kCMPIsActive, state, &probe)) return rgb;
    probe = rgb;
    if (proc(kCMPWorksInHSV, state, &probe)) {
        uint32_t c = Utility::rgb2hsv(rgb);
        proc(kCMPModify, state, &c);
        return Utility::hsv2rgb(c);
    }
    uint32_t c = rgb;
    proc(kCMPModify, state, &c);
    return c;
}

uint32_t GetRandomRGBColor(unsigned rgb, brush_engine& engine, const ActiveBrush& brush) {
    BrushTrackingState named = brush_only_state(engine, brush);
    return GetRandomRGBColor(rgb, &named);
}

} // namespace Zantiq::Orvella::Brush
