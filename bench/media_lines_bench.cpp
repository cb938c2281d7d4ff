// The first media rasterisers, each over a 500-point stroke at a medium
// size on a 1024 by 1024 document, with the stroke's undo open:
// - BM_AALineStroke: one anti-aliased line along the stroke (items: segments);
// - BM_AALineBristles: 64 bristle lines per stroke step, drawn over preloaded
//   tiles by one line object per worker thread (items: segments), on 1 and
//   on 4 threads;
//   both with the line's pixel mix in its scalar and its SSE2 form (the
//   last argument: 0 scalar, 1 SSE2);
// - BM_LiquidInkStroke: one path of liquid-ink metaballs per ink type 1 to 9,
//   spaced at half a metaball radius of 5 pixels (items: stroke points);
// - BM_SoftenBlock: float and pixel soften of a 128 by 128 block at radius 8
//   (items: samples).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brush/media/aa_line.h"
#include "brush/media/liquid_ink.h"
#include "brush/media/soften_layers.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"
#include "utility/random.h"
#include "utility/simd_level.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace simd = Zantiq::Orvella::Utility::simd;

namespace {

constexpr short kMediaDocSide = 1024;
constexpr int kMediaStrokePoints = 500;

// The stroke's points: a wave across the document.
void media_stroke_point(int i, float& x, float& y) {
    x = 40.0f + float(i) * 1.8f;
    y = 512.0f + 200.0f * std::sin(float(i) * 0.02f);
}

Picture::canvas* media_bench_doc(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(kMediaDocSide, kMediaDocSide, "", 0x00FFFFFFu, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return nullptr;
    }
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::main_drawing_buffer = doc;
    active_brush().BSR.span_mode = 1;
    active_brush().BSR.opacity = 0x10000;
    // A stroke's undo is open: every tile is saved before its first change.
    init_undo(doc, false, 1, nullptr);
    return doc;
}

void media_bench_done(Picture::canvas* doc) {
    Picture::done_with_undo();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    Picture::main_drawing_buffer = nullptr;
    dispose_picture(doc);
}

// Chooses the pixel mix's form for one run; false (and the run skipped)
// when this processor lacks it.
bool media_choose_level(benchmark::State& state, int64_t arg) {
    const simd::Level wanted = arg == 0 ? simd::Level::scalar : simd::Level::sse2;
    if (int(simd::detected_level()) < int(wanted)) {
        state.SkipWithError("form not available");
        return false;
    }
    simd::set_active_level(wanted);
    state.SetLabel(simd::level_name(wanted));
    return true;
}

void media_attach(Brush::CAntiAliasedLine& line, Picture::canvas* doc) {
    line.target = doc;
    line.target_canvas = doc;
    line.bounds = Utility::CRect(0, 0, doc->height, doc->width);
}

void BM_AALineStroke(benchmark::State& state) {
    if (!media_choose_level(state, state.range(0))) return;
    Picture::canvas* doc = media_bench_doc(state);
    if (doc == nullptr) return;
    Brush::CAntiAliasedLine line;
    media_attach(line, doc);
    for (auto _ : state) {
        float x0, y0, x1, y1;
        media_stroke_point(0, x0, y0);
        for (int i = 1; i < kMediaStrokePoints; ++i) {
            media_stroke_point(i, x1, y1);
            Utility::CRect changed;
            line.PictureLineTo(x0, y0, 1, 0x00204060, x1, y1, 1, 0x00604020, changed,
                               Brush::kBlendCover, false, false, false);
            x0 = x1, y0 = y1;
        }
    }
    state.SetItemsProcessed(state.iterations() * (kMediaStrokePoints - 1));
    media_bench_done(doc);
    simd::set_active_level(simd::detected_level());
}
BENCHMARK(BM_AALineStroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AALineBristles(benchmark::State& state) {
    if (!media_choose_level(state, state.range(1))) return;
    Picture::canvas* doc = media_bench_doc(state);
    if (doc == nullptr) return;
    const int threads = int(state.range(0));
    constexpr int kBristles = 64;
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    std::vector<Brush::CAntiAliasedLine> lines(static_cast<size_t>(threads));
    for (Brush::CAntiAliasedLine& l : lines) media_attach(l, doc);
    Brush::CAntiAliasedLine preload;
    media_attach(preload, doc);
    std::vector<float> segments(kBristles * 4);
    for (auto _ : state) {
        for (int i = 1; i < kMediaStrokePoints; ++i) {
            float x0, y0, x1, y1;
            media_stroke_point(i - 1, x0, y0);
            media_stroke_point(i, x1, y1);
            // Bristles across a brush of radius 10.
            for (int b = 0; b < kBristles; ++b) {
                const float off = -10.0f + 20.0f * float(b) / (kBristles - 1);
                float* s = &segments[size_t(b) * 4];
                s[0] = x0, s[1] = y0 + off, s[2] = x1, s[3] = y1 + off;
            }
            preload.PreloadTiles(Brush::TSpeckleDef{segments.data(), kBristles, 4}, false);
#pragma omp parallel for schedule(static)
            for (int b = 0; b < kBristles; ++b) {
                Brush::CAntiAliasedLine& l = lines[size_t(omp_get_thread_num())];
                const float* s = &segments[size_t(b) * 4];
                Utility::CRect changed;
                l.PictureLineTo(s[0], s[1], 0.8f, 0x00204060, s[2], s[3], 0.8f, 0x00204060, changed,
                                Brush::kBlendCover, false, true, true);
            }
            preload.UnlockTiles();
        }
    }
    omp_set_num_threads(saved);
    state.SetItemsProcessed(state.iterations() * (kMediaStrokePoints - 1) * kBristles);
    media_bench_done(doc);
    simd::set_active_level(simd::detected_level());
}
BENCHMARK(BM_AALineBristles)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LiquidInkStroke(benchmark::State& state) {
    Picture::canvas* doc = media_bench_doc(state);
    if (doc == nullptr) return;
    // The render calls read the ink settings from the current variant.
    const BrushDef::BrushDefinition saved = active_brush().bdef;
    active_brush().bdef.liquid_ink_type = int16_t(state.range(0));
    active_brush().bdef.smoothness = 0.5f;
    active_brush().bdef.volume = 1.0f;
    active_brush().bdef.min_volume = active_brush().bdef.random_volume = active_brush().bdef.random_size = 0.0f;
    active_brush().bdef.bristle_fraction = 1.0f;
    active_brush().bdef.advance = 0.5f;
    active_brush().bdef.volume_animator = 1;
    active_brush().bdef.clone_sample = 0;
    {
        Brush::liquid_ink_fields ink(doc);
        ink.target_canvas = doc;
        ink.PretouchTiles(Rect{0, 0, kMediaDocSide, kMediaDocSide});
        Utility::CRandom random;
        for (auto _ : state) {
            random.Reset(7);
            Brush::TVectorizationState path;
            media_stroke_point(0, path.x, path.y);
            path.pressure = 1;
            for (int i = 1; i < kMediaStrokePoints; ++i) {
                Brush::OwnedTrackingState pen;
                float x, y;
                media_stroke_point(i, x, y);
                pen.pnt.x = int32_t(x * 65536);
                pen.pnt.y = int32_t(y * 65536);
                pen.pnt.pressure = 0x10000;
                Rect r;
                ink.RenderLiquidInkVector(engine(), active_brush(), &path, &pen, x, y, 1, 5, 1,
                                          0x00306090, r, &random);
            }
        }
    }
    active_brush().bdef = saved;
    state.SetItemsProcessed(state.iterations() * (kMediaStrokePoints - 1));
    media_bench_done(doc);
}
BENCHMARK(BM_LiquidInkStroke)->DenseRange(1, 9)->Unit(benchmark::kMillisecond);

void BM_SoftenBlock(benchmark::State& state) {
    constexpr int kSide = 128;
    const bool pixels = state.range(0) != 0;
    std::vector<float> f(kSide * kSide * 2);
    std::vector<uint32_t> p(kSide * kSide * 2);
    for (size_t i = 0; i < f.size(); ++i) {
        f[i] = float(i % 97) * 0.01f;
        p[i] = uint32_t(i * 2654435761u);
    }
    for (auto _ : state) {
        if (pixels) {
            Brush::CPixelLayer layer;
            layer.rows = layer.columns = kSide;
            layer.samples = p.data();
            layer.scratch = p.data() + kSide * kSide;
            layer.Soften(8.0f);
            layer.samples = nullptr;
        } else {
            Brush::CFloatLayer layer;
            layer.rows = layer.columns = kSide;
            layer.samples = f.data();
            layer.scratch = f.data() + kSide * kSide;
            layer.Soften(8.0f);
            layer.samples = nullptr;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_SoftenBlock)->Arg(0)->Arg(1);

} // namespace
