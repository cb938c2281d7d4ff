// The colour mixer's pad: oil paint and smear dabs per second along a fixed 3200-pixel
// zigzag over painted stripes, beside libmypaint's smudging brush along the same path at the
// same width; and the pad's redraw of a 400 by 400 view per frame, at scale 1 (nearest) and
// 0.5 (2 by 2 means). Run pinned to one core (taskset).
#include "libmypaint_beside.h"

#include "color/current_color.h"
#include "color/mixer/color_mix_canvas.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace {

using namespace libmypaint_beside;

constexpr float kToolSize = 24.0f;

// Across and back over the pad's middle, a point every 2 pixels.
std::vector<Pt> ZigzagPath() {
    std::vector<Pt> out;
    for (int leg = 0; leg < 4; ++leg) {
        const double y0 = 500.0 + leg * 150.0;
        for (double d = 0; d <= 800.0; d += 2.0) {
            const double x = (leg % 2 == 0) ? 400.0 + d : 1200.0 - d;
            out.push_back({x, y0 + d * 150.0 / 800.0});
        }
    }
    return out;
}

Brush::CColorMixTabletPoint At(const Pt& p) { return {float(p.x), float(p.y), 1.0f, 0.0f, 0.0f}; }

// One stroke of `tool` along the path; the dabs it made.
int64_t Stroke(CColorMixCanvas& pad, CColorMixToolBase& tool, const std::vector<Pt>& path) {
    if (tool.ToolDown(&pad, At(path.front()), 0) != kMixerOk) return 0;
    int64_t dabs = 1;
    for (size_t i = 1; i < path.size(); ++i) {
        const int before = tool.DabCount(0);
        if (tool.ToolMove(&pad, At(path[i]), 0) != kMixerOk) return 0;
        dabs += tool.DabCount(0) - before;
    }
    if (tool.ToolUp(&pad, At(path.back()), 0) != kMixerOk) return 0;
    return dabs + 1;
}

// A cleared pad with vertical stripes of three colours laid by the oil tool.
bool PaintedPad(CColorMixCanvas& pad) {
    CColorMixCanvas::DoMixerPaletteClear(false);
    if (CColorMixCanvas::Canvas() == nullptr) return false;
    pad.SelectTool(kMixerToolOil);
    CColorMixCanvas::SetMixerBrushSize(60.0f);
    const uint32_t colours[] = {0xD02020u, 0x2040E0u, 0xF0D020u};
    for (int i = 0; i < 6; ++i) {
        Zantiq::Orvella::Color::CurrentColor::instance().set_color_rgb(colours[i % 3], true);
        std::vector<Pt> stripe;
        for (double y = 400; y <= 1200; y += 2) stripe.push_back({450.0 + i * 130.0, y});
        if (Stroke(pad, pad.OilPaintTool(), stripe) == 0) return false;
    }
    CColorMixCanvas::SetMixerBrushSize(kToolSize);
    return true;
}

void DabsBeside(benchmark::State& state, int toolNumber) {
    CColorMixCanvas& pad = CColorMixCanvas::instance();
    const std::vector<Pt> path = ZigzagPath();
    double ours = 0, theirs = 0;
    int64_t our_dabs = 0, their_dabs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!PaintedPad(pad)) return state.SkipWithError("the pad could not be painted");
        pad.SelectTool(unsigned(toolNumber));
        CColorMixToolBase* tool = CColorMixCanvas::GetBrushToolForMouseEvent();
        state.ResumeTiming();
        const double c0 = ThreadSeconds();
        const int64_t dabs = Stroke(pad, *tool, path);
        const double mine = ThreadSeconds() - c0;
        const TheirStroke b = PaintTheirs(kToolSize / 2, path, 2048, 1.0f);
        if (dabs == 0) return state.SkipWithError("our stroke did not paint");
        if (const std::string off = TheirDabsOff(b); !off.empty()) return state.SkipWithError(off.c_str());
        ours += mine;
        theirs += b.cpu_seconds;
        our_dabs += dabs;
        their_dabs += b.dabs;
        state.SetIterationTime(mine + b.cpu_seconds);
    }
    state.counters["ours_dabs/s"] = double(our_dabs) / ours;
    state.counters["libmypaint_dabs/s"] = double(their_dabs) / theirs;
    state.counters["ratio"] = (double(our_dabs) / ours) / (double(their_dabs) / theirs);
    state.counters["ours_dabs"] = double(our_dabs) / double(state.iterations());
    state.counters["libmypaint_dabs"] = double(their_dabs) / double(state.iterations());
}

void BM_MixerOilDabs(benchmark::State& s) { DabsBeside(s, kMixerToolOil); }
BENCHMARK(BM_MixerOilDabs)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MixerSmearDabs(benchmark::State& s) { DabsBeside(s, kMixerToolSmear); }
BENCHMARK(BM_MixerSmearDabs)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame: the whole 400 by 400 view rendered and its rows fetched.
void BM_MixerPadRedraw(benchmark::State& state) {
    CColorMixCanvas& pad = CColorMixCanvas::instance();
    if (!PaintedPad(pad)) return state.SkipWithError("the pad could not be painted");
    const float scale = float(state.range(0)) / 100.0f;
    CColorMixCanvas::SetParams(scale, {0.5f, 0.5f}, 0xFFFFFFFBu, false);
    uint64_t sum = 0;
    for (auto _ : state) {
        pad.generatePixelRowPointers(0, 0, 400, 400, 400, 400);
        for (short row = 0; row < 400; row += 97) sum += pad.getPixelRowPointer(row)[row];
    }
    benchmark::DoNotOptimize(sum);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    CColorMixCanvas::SetParams(1.0f, {0.5f, 0.5f}, 0xFFFFFFFBu, false);
}
BENCHMARK(BM_MixerPadRedraw)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
