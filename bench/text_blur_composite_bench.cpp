// A blurred, shadowed text composited onto a large canvas beside Pango with
// Cairo and pixman: a 2,000-character paragraph at 48 pixels per em with an
// outer shadow, body and shadow each defocused by 10 pixels, onto a 4000 x
// 3000 canvas. Ours: the placement's picture render (each layer rendered into
// its mask, blurred and composited). Theirs: for each layer Pango lays out and
// Cairo fills the same string in the same font and size into an A8 mask,
// pixman's separable Gaussian of the same spread blurs it, and Cairo paints
// the layer's colour through it onto an ARGB32 surface of the canvas's size
// (pixman's blur timed over a band of rows and scaled to the whole mask).
// Times are the thread's processor time; a ratio above 1 means ours is faster.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/font/kvo_font.h"
#include "platform/strings/kvo_string.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"
#include "shapekernel/scan_converter.h"
#include "text/text_placement.h"
#include "thread_clock.h"
#include "text_prose.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_blur_composite_bench {

using thread_clock::ThreadSeconds;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr float kPixels = 48.0f, kBlur = 10.0f;
constexpr int kShadowDx = 12, kShadowDy = 9;
// Rows of each mask pixman blurs; its time is scaled to the whole mask.
constexpr int kBlurBand = 64;

// The spread of our defocus of radius r pixels: [1 2 1] / 4 passes with taps
// 1, 2, 4 ... apart (variance step^2 / 2 each), the last mixed in by the
// fraction of log2 r.
double DefocusSigma(double r) {
    const double l = std::log2(r);
    const int passes = int(l);
    double variance = 0.0;
    for (int k = 0; k < passes; ++k) variance += std::pow(4.0, k) / 2.0;
    variance += (l - passes) * std::pow(4.0, passes) / 2.0;
    return std::sqrt(variance);
}

// pixman's Gaussian of an A8 mask in place of another A8 mask.
class PixmanMaskBlur {
public:
    explicit PixmanMaskBlur(double sigma) {
        // pixman's Gaussian has sigma sqrt(2)/2 at scale 1.
        const double scale = sigma / (std::sqrt(2.0) / 2.0);
        mFilter = pixman_filter_create_separable_convolution(
            &mValues, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale), PIXMAN_KERNEL_IMPULSE,
            PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_GAUSSIAN, PIXMAN_KERNEL_GAUSSIAN, 0, 0);
    }
    ~PixmanMaskBlur() { std::free(mFilter); }
    PixmanMaskBlur(const PixmanMaskBlur&) = delete;
    PixmanMaskBlur& operator=(const PixmanMaskBlur&) = delete;
    // Blurs the first `rows` rows of the mask (pixman multiplies out the
    // whole square kernel at every pixel, so a band is timed and scaled).
    void Blur(cairo_surface_t* from, cairo_surface_t* to, int rows) const {
        cairo_surface_flush(from);
        const int w = cairo_image_surface_get_width(from), h = cairo_image_surface_get_height(from);
        pixman_image_t* src =
            pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(from)),
                                     cairo_image_surface_get_stride(from));
        pixman_image_t* dst =
            pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(to)),
                                     cairo_image_surface_get_stride(to));
        pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, mFilter, mValues);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, std::min(rows, h));
        pixman_image_unref(src);
        pixman_image_unref(dst);
        cairo_surface_mark_dirty(to);
    }

private:
    pixman_fixed_t* mFilter = nullptr;
    int mValues = 0;
};

void BM_BlurredShadowedTextBesidePangoCairoPixman(benchmark::State& state) {
    ShapeKernel::CFontList list(TFontList::GetFontList(), ShapeKernel::the_scan_converter());
    ShapeKernel::CFont* font = list.LoadFont(TKvoStringUTF8("DejaVu Sans"));
    if (font == nullptr) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const std::string text = text_bench::Prose(2000);

    ShapeKernel::DTCurveTransformation curve;
    Text::CTextPlacement ours(nullptr, font, CPixel(0x00202020u), curve);
    ours.master.scale = kPixels / Text::CTextPlacement::kEm;
    ours.master.offset[0] = 40;
    ours.master.offset[1] = 40 + kPixels;
    ours.MasterChanged();
    for (char ch : text) {
        auto c = std::make_unique<Text::CCharacter>(&ours);
        c->code = ch == '\n' ? Text::CCharacter::kCarriageReturn
                             : uint16_t(static_cast<unsigned char>(ch));
        c->SetFont(font);
        ours.characters.push_back(std::move(c));
    }
    ours.UpdateProperties();
    ours.TransformUpdate();
    ours.shadowRequested = ours.shadowOutside = true;
    ours.ResetShadow();
    ours.SetShadowColor(CPixel(0x00A00000u));
    ours.SetShadowOffset({float(kShadowDx), float(kShadowDy)});
    ours.SetFocus(kBlur);
    ours.SetShadowFocus(kBlur);
    Utility::CRect canvas_rect(0, 0, kHeight, kWidth);
    Utility::CPicture canvas(&canvas_rect);
    if (!canvas.valid) {
        state.SkipWithError("no memory for the canvas");
        return;
    }
    ShapeKernel::DTAffine2D identity;
    identity.InitIdent();

    // Theirs: the masks cover the laid-out text with the blur's margin, as ours do.
    const int margin = int(std::ceil(3.0 * DefocusSigma(kBlur))) + 1;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* on_target = cairo_create(target);
    PangoLayout* layout = pango_cairo_create_layout(on_target);
    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(desc, double(kPixels) * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    PangoRectangle ink{}, logical{};
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const int mask_w = logical.width + 2 * margin, mask_h = logical.height + 2 * margin;
    cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, mask_w, mask_h);
    cairo_surface_t* blurred = cairo_image_surface_create(CAIRO_FORMAT_A8, mask_w, mask_h);
    cairo_t* on_coverage = cairo_create(coverage);
    const PixmanMaskBlur gaussian(DefocusSigma(kBlur));

    double our_time = 0, their_time = 0, blur_time = 0;
    for (auto _ : state) {
        canvas.Fill(CPixel(0x00FFFFFFu));
        double t0 = ThreadSeconds();
        ours.RenderIntoPicture(&canvas, canvas_rect, identity, false);
        double t1 = ThreadSeconds();
        double blur_scaled = 0.0; // the rows of the masks the band stands for
        cairo_set_source_rgb(on_target, 1, 1, 1);
        cairo_paint(on_target);
        struct Layer {
            double x, y, r, g, b;
        };
        const Layer layers[] = {{40.0 + kShadowDx, 40.0 + kShadowDy, 0.63, 0, 0}, {40.0, 40.0, 0.125, 0.125, 0.125}};
        for (const Layer& l : layers) {
            // The laid-out text filled into the layer's mask, blurred, then painted through.
            pango_layout_set_text(layout, text.c_str(), int(text.size()));
            cairo_set_operator(on_coverage, CAIRO_OPERATOR_CLEAR);
            cairo_paint(on_coverage);
            cairo_set_operator(on_coverage, CAIRO_OPERATOR_OVER);
            cairo_move_to(on_coverage, margin, margin);
            pango_cairo_show_layout(on_coverage, layout);
            const double b0 = ThreadSeconds();
            gaussian.Blur(coverage, blurred, kBlurBand);
            const double band = ThreadSeconds() - b0;
            blur_scaled += band * (double(mask_h) / double(std::min(kBlurBand, mask_h)) - 1.0);
            blur_time += band * double(mask_h) / double(std::min(kBlurBand, mask_h));
            cairo_set_source_rgb(on_target, l.r, l.g, l.b);
            cairo_mask_surface(on_target, blurred, l.x - margin, l.y - margin);
        }
        cairo_surface_flush(target);
        double t2 = ThreadSeconds();
        our_time += t1 - t0;
        their_time += t2 - t1 + blur_scaled;
        state.SetIterationTime(t1 - t0);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = our_time / n * 1000.0;
    state.counters["pango_cairo_pixman_ms"] = their_time / n * 1000.0;
    state.counters["ratio_pango_cairo_pixman"] = their_time / our_time;
    state.counters["sigma"] = DefocusSigma(kBlur);
    state.counters["pixman_blur_ms"] = blur_time / n * 1000.0;
    // What ours drew: the canvas pixels that are no longer white.
    size_t inked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) inked += (canvas.Row(y)[x] & 0xFFFFFFu) != 0xFFFFFFu;
    state.counters["ours_inked_pixels"] = double(inked);
    cairo_destroy(on_coverage);
    cairo_surface_destroy(blurred);
    cairo_surface_destroy(coverage);
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(on_target);
    cairo_surface_destroy(target);
    ours.Dispose();
    TFontList::ShutDown();
}
BENCHMARK(BM_BlurredShadowedTextBesidePangoCairoPixman)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace text_blur_composite_bench
