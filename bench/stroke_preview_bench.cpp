// The stroke preview in the started program: its sample stroke (50 points
// across a 204 by 44 strip) painted with a plain brush, strokes per second,
// beside libmypaint painting the same points with its round brush of the same
// size; saving a variant with both preview pictures, in milliseconds; and the
// preview's refresh after a slider move, for a plain and a wet brush. Run
// pinned to one core (taskset).
#include "libmypaint_beside.h"

#include "brush/engine/engine_context.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/current_variant.h"
#include "brushlib/variant_files.h"
#include "brushpanels/stroke_preview.h"
#include "brushpanels/variant_preview.h"
#include "brushparams/brush_parameters.h"
#include "databinding/data_source_registry.h"
#include "support/current_brush.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using namespace libmypaint_beside;
namespace Brushes = Zantiq::Orvella::BrushLib;
using Zantiq::Orvella::BrushPanels::VariantPreview;

// The Dab Preview panel's picture label: the live preview paints only while
// something shows it.
class PanelLabel : public Zantiq::Orvella::DataBinding::IDataListener {
public:
    PanelLabel() {
        mSource = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(
            std::string("current-variant-stroke-preview"), false);
        if (mSource) mSource->registerForChangeNotifications(this, false);
    }
    ~PanelLabel() override {
        if (mSource) mSource->unregisterForChangeNotifications(this);
    }
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override {}

private:
    Zantiq::Orvella::DataBinding::IDataSource* mSource = nullptr;
};

bool Choose(const wchar_t* category, const wchar_t* variant) {
    static PanelLabel* const label = Program::get().started() ? new PanelLabel : nullptr;
    return label != nullptr && Brushes::goto_brush_by_key(category, variant);
}

// The sample stroke's points in the strip's pixels.
std::vector<Pt> SamplePath() {
    std::vector<Pt> out;
    for (const Utility::BrushSavePnt& p :
         Zantiq::Orvella::BrushPanels::MakeSampleStroke(204, 44, 50))
        out.push_back({102.0 + p.x / 65536.0, 22.0 + p.y / 65536.0});
    return out;
}

void BM_StrokePreviewSampleStroke(benchmark::State& state) {
    if (!Choose(L"Basic Round", L"Round")) return state.SkipWithError("the brush could not be chosen");
    Zantiq::Orvella::BrushPanels::BrushVariantPreview& preview = VariantPreview();
    // The radius the preview paints with: the brush's, held at 15.
    const float radius = std::min(active_brush().bdef.radius, 15.0f);
    const std::vector<Pt> path = SamplePath();
    double ours = 0, theirs = 0;
    int64_t strokes = 0;
    for (auto _ : state) {
        const int before = preview.strokesPainted();
        const double c0 = ThreadSeconds();
        preview.updateCurrentPreview(true);
        const double mine = ThreadSeconds() - c0;
        if (preview.strokesPainted() != before + 1) return state.SkipWithError("no sample stroke was painted");
        const TheirStroke b = PaintTheirs(radius, path, 256);
        if (const std::string off = TheirDabsOff(b); !off.empty()) return state.SkipWithError(off.c_str());
        ours += mine;
        theirs += b.cpu_seconds;
        ++strokes;
        state.SetIterationTime(mine + b.cpu_seconds);
    }
    state.counters["ours_strokes/s"] = double(strokes) / ours;
    state.counters["libmypaint_strokes/s"] = double(strokes) / theirs;
    state.counters["ratio"] = theirs / ours;
}
BENCHMARK(BM_StrokePreviewSampleStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveVariantWithPreviews(benchmark::State& state) {
    if (!Choose(L"Basic Round", L"Large Round")) return state.SkipWithError("the brush could not be chosen");
    double seconds = 0;
    for (auto _ : state) {
        const double c0 = ThreadSeconds();
        const bool saved = Brushes::save_variant(L"Basic Round", L"Bench Round", false, false, false);
        const double took = ThreadSeconds() - c0;
        if (!saved) return state.SkipWithError("the variant could not be saved");
        seconds += took;
        state.SetIterationTime(took);
    }
    state.counters["ms"] = 1000.0 * seconds / double(state.iterations());
}
BENCHMARK(BM_SaveVariantWithPreviews)->UseManualTime()->Unit(benchmark::kMillisecond);

// A slider moved: the brush's opacity changes and the controls ask for the
// preview, which paints anew (eight opacities in turn, more than the cache
// keeps).
void RefreshAfterSlider(benchmark::State& state, const wchar_t* category, const wchar_t* variant) {
    if (!Choose(category, variant)) return state.SkipWithError("the brush could not be chosen");
    Zantiq::Orvella::BrushPanels::BrushVariantPreview& preview = VariantPreview();
    const float opacity = active_brush().bdef.opacity;
    double seconds = 0;
    // Kept across the runs the benchmark makes, so no run finds its first
    // opacities cached by the run before.
    static int step = 0;
    for (auto _ : state) {
        active_brush().bdef.opacity = 0.33f + 0.08f * float(step++ % 8);
        const int before = preview.strokesPainted();
        const double c0 = ThreadSeconds();
        Registered<IBrushControls>::get().update_variant_preview();
        const double took = ThreadSeconds() - c0;
        if (preview.strokesPainted() != before + 1) return state.SkipWithError("the preview was not painted");
        seconds += took;
        state.SetIterationTime(took);
    }
    active_brush().bdef.opacity = opacity;
    state.counters["ms"] = 1000.0 * seconds / double(state.iterations());
}
void BM_StrokePreviewRefreshPlain(benchmark::State& s) { RefreshAfterSlider(s, L"Basic Round", L"Round"); }
void BM_StrokePreviewRefreshWet(benchmark::State& s) { RefreshAfterSlider(s, L"Watercolor", L"Grainy Wash"); }
BENCHMARK(BM_StrokePreviewRefreshPlain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokePreviewRefreshWet)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
