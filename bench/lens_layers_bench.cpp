// The built-in posterize, equalize and brightness and contrast lenses on one core: a whole-layer
// render of a 4000 x 3000 lens over a document of colour noise, as the host
// asks for it (the plug-in reads the composite beneath row by row through
// the picture suite and writes its result picture), processor time per
// megapixel beside libvips' vips_maplut with the same table for each band on
// the same 8-bit pixels (brightness and contrast beside vips_linear; a ratio
// above 1: ours is faster); and the posterize and brightness and contrast
// dialogs' re-render of a 1000 x 800 lens after a slider move, in ms; the
// redraw of a 1000 x 800 liquid lens after one step of a tool's drag; and
// the glass distortion lens beside vips_mapim given the places its
// displacement reads from, and its dialog's re-render.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/brightness_contrast_dialog.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "layers/layers_model.h"
#include "own_plugin_registry.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "plugins/builtin/brightness_contrast_layer.h"
#include "plugins/builtin/equalize_layer.h"
#include "plugins/builtin/glass_displace.h"
#include "plugins/builtin/glass_layer.h"
#include "plugins/builtin/liquid_lens_layer.h"
#include "plugins/builtin/posterize_layer.h"
#include "plugins/host/glass_dialog_suite.h"
#include "plugins/host/lens_dialog_suite.h"
#include "plugins/host/lens_host_suite.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "thread_clock.h"
#include "utility/queues.h"
#include "vips_beside.h"

#include <omp.h>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace lens_layers_bench {

using namespace Zantiq::Orvella;

// The posterize dialog's opening, kept so that its preview can be asked for.
struct KeptPosterizeDialog final : Plugins::Host::IPosterizeLayerDialog {
    void show(const XqzPosterizeDialogRequest& r) override { request = r; }
    XqzPosterizeDialogRequest request{};
};

// A document of colour noise with one lens of a kind over it, made as the
// menu makes it; the document goes when it does.
class LensDocument {
public:
    LensDocument(int height, int width, const char* identifier) : height_(height), width_(width) {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        if (RIP::IRIP::FloatCombineSlotCount() == 0) RIP::IRIP::InitializeFloatCombine();
        if (!Layers::composite_init()) return;
        Layers::installed_model()->composite_start();
        before_ = Picture::canvas::GetCanvasMainBuffer();
        doc_ = Picture::make_picture(int16_t(height), int16_t(width), "", 0x00FFFFFFu, false, false);
        Picture::canvas::SetCanvasMainBuffer(doc_);
        pixels.resize(size_t(height) * size_t(width));
        uint32_t seed = 12345;
        for (uint32_t& p : pixels) {
            seed = seed * 1664525u + 1013904223u;
            p = seed >> 8;
        }
        for (int v = 0; v < height; ++v)
            (void)tile_store::put_row(doc_->pixel_db.get(), v, 0, width, pixels.data() + size_t(v) * size_t(width));
        dialog_before_ = Plugins::Host::PosterizeLayerDialog::set(&dialog);
        plugins_.emplace(true);
        if (Plugins::Host::invoke_AIplugin_floater(Plugins::Host::getMenuIdByIdentifier(identifier)) == kXqzNoError)
            lens = dynamic_cast<Picture::cruiser_plugin*>(doc_->selected_cruiser);
    }
    ~LensDocument() {
        if (doc_ != nullptr) {
            while (!emptyqueue(&doc_->children)) {
                Utility::queue* first = doc_->children.next;
                remqueue(first);
                dispose_cruiser(Picture::cruiser::FromLink(first));
            }
            dispose_picture(doc_);
            Picture::canvas::SetCanvasMainBuffer(before_);
        }
        plugins_.reset();
        Plugins::Host::PosterizeLayerDialog::set(dialog_before_);
    }
    double megapixels() const { return double(height_) * double(width_) / 1e6; }

    std::vector<uint32_t> pixels;
    Picture::cruiser_plugin* lens = nullptr;
    KeptPosterizeDialog dialog;

private:
    int height_, width_;
    Picture::canvas* doc_ = nullptr;
    Picture::canvas* before_ = nullptr;
    Plugins::Host::IPosterizeLayerDialog* dialog_before_ = nullptr;
    std::optional<OwnPluginRegistry> plugins_;
};

// The lens rendered whole as the host asks, against vips_maplut through
// `table`, or with `linear` against vips_linear1 of that gain and offset.
struct Linear {
    double a = 0, b = 0;
};
void RenderBesideMaplut(benchmark::State& state, const char* identifier, const uint8_t* table,
                        const Linear* linear = nullptr) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    {
        LensDocument document(3000, 4000, identifier);
        if (document.lens == nullptr) {
            state.SkipWithError("no lens");
            omp_set_num_threads(threads);
            return;
        }
        Rect whole{0, 0, 3000, 4000};
        double ours = 0;
        for (auto _ : state) {
            const double start = thread_clock::ThreadSeconds();
            Plugins::Host::pf_render(document.lens, &whole);
            ours += (thread_clock::ThreadSeconds() - start) * 1e3;
        }
        const double n = double(state.iterations()) * document.megapixels();
        state.counters["ours_ms_per_mp"] = ours / n;
        std::vector<uint8_t> tables;
        for (int band = 0; band < 3; ++band) tables.insert(tables.end(), table, table + 256);
        const std::vector<uint8_t> bytes = vips_beside::interleaved_bands(document.pixels, 3);
        const double vips = linear != nullptr
                                ? vips_beside::linear_milliseconds(bytes, 4000, 3000, 3, linear->a, linear->b, 3)
                                : vips_beside::maplut_milliseconds(bytes, 4000, 3000, 3, tables, 3);
        if (vips > 0) {
            state.counters["vips_ms_per_mp"] = vips / document.megapixels();
            state.counters["vips_ratio"] = ours > 0 ? (vips / document.megapixels()) / (ours / n) : 0;
        }
    }
    omp_set_num_threads(threads);
}

void BM_PosterizeLensBesideVipsMaplut(benchmark::State& state) {
    uint8_t table[256];
    (void)Plugins::Builtin::Posterize::posterize_table(Plugins::Builtin::Posterize::kDefaultLevels, table);
    RenderBesideMaplut(state, Plugins::Builtin::Posterize::kIdentifier, table);
}
BENCHMARK(BM_PosterizeLensBesideVipsMaplut)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_EqualizeLensBesideVipsMaplut(benchmark::State& state) {
    uint8_t block[16], table[256];
    Plugins::Builtin::Equalize::pack(Plugins::Builtin::Equalize::Settings{}, block);
    Plugins::Builtin::Equalize::settings_table(block, table);
    RenderBesideMaplut(state, Plugins::Builtin::Equalize::kIdentifier, table);
}
BENCHMARK(BM_EqualizeLensBesideVipsMaplut)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Brightness 50 and contrast -25 against a gain and offset of like effect.
void BM_BrightnessContrastLensBesideVipsLinear(benchmark::State& state) {
    uint8_t table[256];
    (void)Plugins::Builtin::BrightnessContrast::brightness_contrast_table(50.0f, -25.0f, table);
    const Linear linear{0.8, 60.0};
    RenderBesideMaplut(state, Plugins::Builtin::BrightnessContrast::kIdentifier, table, &linear);
}
BENCHMARK(BM_BrightnessContrastLensBesideVipsLinear)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A framework dialog that is only there.
struct ShownDialog final : Framework::IDialog {
    int run() override { return 0; }
    void release() override {}
};

// The brightness and contrast dialog's re-render after each slider move:
// the copy written, the lens rendered through its plug-in and redrawn.
void BM_BrightnessContrastDialogRerender1000x800(benchmark::State& state) {
    LensDocument document(800, 1000, Plugins::Builtin::BrightnessContrast::kIdentifier);
    if (document.lens == nullptr || document.lens->plugin_data == nullptr) {
        state.SkipWithError("no lens");
        return;
    }
    ShownDialog shown;
    App::BrightnessContrastLayerDialog dialog;
    dialog.setTarget(document.lens, document.lens->plugin_data);
    dialog.setFloater(std::vector<uint8_t>(8, 0));
    dialog.layoutDialog = &shown;
    auto* brightness = dynamic_cast<DataBinding::TypedDataSource<float>*>(
        DataBinding::DataSourceRegistry::instance()->find(App::kBrightnessLayerName, false));
    if (!dialog.initialize() || brightness == nullptr) {
        state.SkipWithError("no dialog");
        return;
    }
    float value = -100.0f;
    for (auto _ : state) {
        brightness->setValue(value, nullptr);
        value = value >= 100.0f ? -100.0f : value + 1.0f;
    }
    dialog.layoutDialog = nullptr;
}
BENCHMARK(BM_BrightnessContrastDialogRerender1000x800)->Unit(benchmark::kMillisecond);

// The dialog's preview after each move of its count: the lens rendered with
// the new count and its area redrawn.
void BM_PosterizeDialogPreview1000x800(benchmark::State& state) {
    LensDocument document(800, 1000, Plugins::Builtin::Posterize::kIdentifier);
    const XqzPosterizeDialogRequest& request = document.dialog.request;
    if (document.lens == nullptr || request.calls == nullptr) {
        state.SkipWithError("no lens or no dialog");
        return;
    }
    int16_t levels = 2;
    for (auto _ : state) {
        request.calls->preview(request.layer, levels);
        levels = int16_t(levels == 128 ? 2 : levels + 1);
    }
    request.calls->cancel(request.layer);
}
BENCHMARK(BM_PosterizeDialogPreview1000x800)->Unit(benchmark::kMillisecond);

// The liquid lens dialog kept open, as it stays beside the document, with
// the edits its plug-in handed it.
struct KeptLensTools final : Plugins::Host::ILensLayerDialogs {
    int32_t show_with_tools(const char*, void* shown, char** copy, bool, const XqzLensDialogTools& edits) override {
        layer = shown;
        settings = copy;
        tools = edits;
        return kXqzLensDialogStillOpen;
    }
    void* layer = nullptr;
    char** settings = nullptr;
    XqzLensDialogTools tools{};
};

// One step of a push stroke's drag (6 pixels, brush size 30, spacing 0.1:
// two balls): the field changed under the balls, their area rendered from
// the picture beneath and redrawn.
void BM_LiquidLensToolDragStep1000x800(benchmark::State& state) {
    KeptLensTools kept;
    Plugins::Host::ILensLayerDialogs* before = Plugins::Host::LensLayerDialogs::set(&kept);
    {
        LensDocument document(800, 1000, Plugins::Builtin::LiquidLens::kIdentifier);
        if (document.lens == nullptr || kept.tools.Stroke == nullptr || kept.settings == nullptr) {
            state.SkipWithError("no lens or no dialog");
        } else {
            std::vector<char> block(*kept.settings, *kept.settings + 24);
            auto put = [&](size_t at, int32_t v) {
                for (int i = 0; i < 4; ++i) block[at + size_t(i)] = char(uint32_t(v) >> (24 - 8 * i));
            };
            block[0] = 1;             // push
            put(12, 30 * 65536);      // size
            put(16, 6554);            // spacing 0.1
            const XqzLensDialogTools& t = kept.tools;
            int32_t x = 100;
            (void)t.Stroke(t.context, kept.layer, block.data(), 0, x * 65536, 400 * 65536, 65536, 0);
            for (auto _ : state) {
                x += 6;
                if (x > 900) {
                    (void)t.Stroke(t.context, kept.layer, block.data(), 2, x * 65536, 400 * 65536, 65536, 0);
                    x = 100;
                    (void)t.Stroke(t.context, kept.layer, block.data(), 0, x * 65536, 400 * 65536, 65536, 0);
                    continue;
                }
                (void)t.Stroke(t.context, kept.layer, block.data(), 1, x * 65536, 400 * 65536, 65536, 0);
            }
            t.Finish(t.context, kept.layer, 0);
        }
    }
    Plugins::Host::LensLayerDialogs::set(before);
}
BENCHMARK(BM_LiquidLensToolDragStep1000x800)->Unit(benchmark::kMillisecond);

// The glass distortion dialog's opening, kept so that its preview can be asked for.
struct KeptGlassDialog final : Plugins::Host::IGlassLayerDialog {
    int32_t show(const XqzGlassDialogRequest& r) override {
        request = r;
        return kXqzNoError;
    }
    XqzGlassDialogRequest request{};
};

namespace Glass = Plugins::Builtin::GlassDistortion;

// A glass lens made as the menu makes it, with the dialog's opening kept.
struct GlassLensDocument {
    GlassLensDocument(int height, int width)
        : before(Plugins::Host::GlassLayerDialog::set(&kept)), document(height, width, Glass::kIdentifier) {
        Plugins::Host::GlassLayerDialog::set(before);
    }
    KeptGlassDialog kept;
    Plugins::Host::IGlassLayerDialog* before;
    LensDocument document;
};

int GlassLuminance(void* width, int32_t, int32_t count, const uint32_t* row, int16_t* heights) {
    glass_luminance_heights(row, *static_cast<int32_t*>(width), count, 0, heights);
    return 1;
}

// The lens rendered whole as the host asks, its image's luminance as the
// heights, one sample per pixel; the displacement alone over the same pixels
// in memory; and vips_mapim with the nearest pixel at the places that
// displacement reads (the index made beforehand, not timed).
void BM_GlassLensBesideVipsMapim(benchmark::State& state) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    {
        constexpr int32_t kRows = 3000, kColumns = 4000;
        GlassLensDocument glass(kRows, kColumns);
        LensDocument& document = glass.document;
        if (document.lens == nullptr || document.lens->plugin_data == nullptr) {
            state.SkipWithError("no lens");
            omp_set_num_threads(threads);
            return;
        }
        Glass::Settings settings;
        settings.from_layer = 0;
        settings.using_source = kGlassFromImage;
        settings.samples = 1;
        Glass::pack(settings, reinterpret_cast<uint8_t*>(*document.lens->plugin_data));
        Rect whole{0, 0, int16_t(kRows), int16_t(kColumns)};
        double ours = 0, kernel = 0;
        std::vector<uint32_t> image(document.pixels.size()), line(kColumns + 1);
        std::vector<int16_t> a(kColumns + 1), b(kColumns + 1);
        int32_t width = kColumns, stopped = 0;
        const GlassSettings g{settings.amount, 0.0f, 0, 1, kGlassFromImage, 0};
        float mean = 0;
        for (auto _ : state) {
            double start = thread_clock::ThreadSeconds();
            Plugins::Host::pf_render(document.lens, &whole);
            ours += (thread_clock::ThreadSeconds() - start) * 1e3;
            for (size_t i = 0; i < image.size(); ++i) image[i] = document.pixels[i] & 0x00FFFFFFu;
            GlassWork work{image.data(), {a.data(), b.data()}, line.data(), nullptr, nullptr};
            start = thread_clock::ThreadSeconds();
            mean = glass_distort_plain(&g, kColumns, kRows, &work, GlassLuminance, &width, nullptr, nullptr, &stopped);
            kernel += (thread_clock::ThreadSeconds() - start) * 1e3;
        }
        const double n = double(state.iterations()) * document.megapixels();
        state.counters["ours_ms_per_mp"] = ours / n;
        state.counters["kernel_ms_per_mp"] = kernel / n;
        // Where each pixel reads from: the offsets of its luminance steps.
        const int32_t scale = glass_scale(settings.amount, mean);
        std::vector<float> index(size_t(kRows) * kColumns * 2);
        std::vector<int16_t> above(kColumns + 1), cur(kColumns + 1);
        auto heights = [&](int y, std::vector<int16_t>& out) {
            glass_luminance_heights(document.pixels.data() + size_t(y) * kColumns, kColumns, kColumns + 1, 0,
                                    out.data());
        };
        heights(0, above);
        for (int y = 0; y < kRows; ++y) {
            heights(y, cur);
            for (int x = 0; x < kColumns; ++x) {
                const int64_t dx = int64_t(scale) * (cur[x] - cur[x + 1]), dy = int64_t(scale) * (above[x] - cur[x]);
                const int64_t c = std::clamp<int64_t>((int64_t(x) * 65536 + dx + 32768) >> 16, 0, kColumns - 1);
                const int64_t r = std::clamp<int64_t>((int64_t(y) * 65536 + dy + 32768) >> 16, 0, kRows - 1);
                index[(size_t(y) * kColumns + x) * 2] = float(c);
                index[(size_t(y) * kColumns + x) * 2 + 1] = float(r);
            }
            above.swap(cur);
        }
        const std::vector<uint8_t> bytes = vips_beside::interleaved_bands(document.pixels, 3);
        const double vips = vips_beside::mapim_milliseconds_with(bytes, kColumns, kRows, 3, index, 3, "nearest");
        if (vips > 0) {
            state.counters["vips_ms_per_mp"] = vips / document.megapixels();
            state.counters["vips_ratio_kernel"] = kernel > 0 ? (vips / document.megapixels()) / (kernel / n) : 0;
            state.counters["vips_ratio_program"] = ours > 0 ? (vips / document.megapixels()) / (ours / n) : 0;
        }
    }
    omp_set_num_threads(threads);
}
BENCHMARK(BM_GlassLensBesideVipsMapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The dialog's preview after each change of its amount, with a new layer's
// other settings (paper grain, two samples): the lens rendered through its
// plug-in and redrawn.
void BM_GlassDialogRerender1000x800(benchmark::State& state) {
    GlassLensDocument glass(800, 1000);
    const XqzGlassDialogRequest& request = glass.kept.request;
    if (glass.document.lens == nullptr || request.calls == nullptr) {
        state.SkipWithError("no lens or no dialog");
        return;
    }
    XqzGlassOptions options = request.options;
    float amount = 0.5f;
    for (auto _ : state) {
        options.amount = amount;
        if (const int32_t result = request.calls->preview(request.layer, &options)) {
            state.SkipWithError(("refused: " + std::to_string(result)).c_str());
            break;
        }
        amount = amount * 1.25f > 16.0f ? 0.5f : amount * 1.25f;
    }
    request.calls->cancelled(request.layer);
}
BENCHMARK(BM_GlassDialogRerender1000x800)->Unit(benchmark::kMillisecond);

} // namespace lens_layers_bench
