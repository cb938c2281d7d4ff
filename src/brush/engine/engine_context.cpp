#include "brush/engine/engine_context.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brush/engine/be_random_data.h"
#include "brush/engine/engine_state.h"
#include "platform/core/lasting_standin.h"
#include "utility/brush_state.h"

namespace Zantiq::Orvella::Brush {

host_variables g_host_standins;

namespace {

// The headless owner's engine, built over the stand-in brush.
constinit LastingStandin<brush_engine> standin_engine;

} // namespace

ActiveBrush& IActiveBrushOwner::brush() { return g_host_standins.brush; }

brush_engine& headless_engine() {
    return standin_engine.get([] { return new brush_engine(g_host_standins.brush); });
}

brush_engine& IActiveBrushOwner::engine() {
    return headless_engine();
}

stroke_context& IActiveBrushOwner::start_stroke() {
    stroke_context& stroke = engine().stroke;
    stroke.take_brush(brush());
    return stroke;
}

void IActiveBrushOwner::restart_random_streams() {
    restart_brush_random_streams(engine());
}

void BEInit(IActiveBrushOwner& owner, const EngineContext& context, const ActiveBrush& start) {
    brush_engine& e = owner.engine();
    e.context = context;
    // The engine starts the owner's brush as `start` and its stroke with it.
    ActiveBrush& brush = owner.brush();
    // A `start` that brings no mixing tables keeps the ones the brush had,
    // or else the ones the core library has loaded.
    short* const atab = brush.BSR.atab != nullptr ? brush.BSR.atab : Utility::BSR.atab;
    unsigned char* const dtab = brush.BSR.dtab != nullptr ? brush.BSR.dtab : Utility::BSR.dtab;
    brush = start;
    if (brush.BSR.atab == nullptr) brush.BSR.atab = atab;
    if (brush.BSR.dtab == nullptr) brush.BSR.dtab = dtab;
    e.stroke.take_brush(brush);
}

namespace {

// value x 65536 + 0.5 truncated; a value beyond the 16.16 range (a thinness
// of 0 makes one infinite) saturates instead of being undefined.
int32_t transform_fixed(double value) {
    const double v = std::trunc(value * 65536.0 + 0.5);
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(v, lo, hi));
}

} // namespace

void update_transform(brush_engine& e, const brush_def_record& brush) {
    const float theta = brush.base_angle;
    const float t = brush.thinness;
    const float s = std::sin(theta), c = std::cos(theta);
    e.pdef_forwards[0] = transform_fixed(c);
    e.pdef_forwards[1] = transform_fixed(-s);
    e.pdef_forwards[2] = transform_fixed(double(s) / double(t));
    e.pdef_forwards[3] = transform_fixed(double(c) / double(t));
    e.pdef_backwards[0] = transform_fixed(c);
    e.pdef_backwards[1] = transform_fixed(s * t);
    e.pdef_backwards[2] = transform_fixed(-s);
    e.pdef_backwards[3] = transform_fixed(c * t);
}

int penpic_get_tmap(unsigned char** image, int w, int h, int x, int y) {
    if (image == nullptr || *image == nullptr || w < 2 || h < 2) {
        // A picture too small to interpolate reads its single pixel, or 0.
        return image && *image && w > 0 && h > 0 ? (*image)[0] : 0;
    }
    const int64_t xs = std::clamp<int64_t>(int64_t(x) - 0x8000, 0, int64_t(w) * 65536 - 65537);
    const int64_t ys = std::clamp<int64_t>(int64_t(y) - 0x8000, 0, int64_t(h) * 65536 - 65537);
    const unsigned char* p = *image + (ys >> 16) * w + (xs >> 16);
    const int fy = int(ys & 0xFFFF) >> 1, fx = int(xs & 0xFFFF) >> 1;
    const int left = p[0] + (((p[w] - p[0]) * fy * 2) >> 16);
    const int right = p[1] + (((p[w + 1] - p[1]) * fy * 2) >> 16);
    return left + (((right - left) * fx * 2) >> 16);
}

} // namespace Zantiq::Orvella::Brush
