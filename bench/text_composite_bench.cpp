// A text layer composited into a document: 2,000 characters at 48 points
// drawn by the text object's Render over a whole 4000 x 3000 canvas block,
// beside Pango laying out and Cairo filling the same string in the same font
// at the same em in pixels into an ARGB32 surface of the canvas's size (the
// inked pixel counts show both drew about the same). Neither
// side has a shadow or a blur. Pango's pass lays the string out afresh as
// well (pango_cairo_ms, ratio_pango_cairo_glyphs_remembered_not_equal_work), which our composite does not: the
// text layer keeps its laid-out placement. The equal work is Pango drawing a
// layout kept from pass to pass (pango_cairo_kept_layout_ms,
// ratio_pango_cairo_kept_layout). The timed passes are steady ones: each side
// draws twice before them (our first pass is timed on its own,
// ours_first_pass_ms; a glyph drawn a second time is remembered, and Cairo's
// glyph cache fills on its first show). Neither peer does quite our work:
// our render composites its own exact-area coverage, contour by contour,
// while Pango-Cairo composites its own 8-bit glyph masks at whole or
// quarter pixels. The equal work beside ours is pixman compositing the very
// coverage our render composites, at the same places and in the same order:
// each glyph's coverage, recorded once (untimed) as the nearest 8-bit mask,
// laid with the normal method in the text's colour over a cleared canvas
// of the same size (pixman_same_coverage_ms, ratio_pixman_same_coverage).
// Times are the thread's processor time; a ratio above 1 means ours is
// faster.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "platform/strings/kvo_string.h"
#include "shapekernel/float_affine.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "thread_clock.h"
#include "text_prose.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_composite_bench {

using thread_clock::ThreadSeconds;

constexpr int kWidth = 4000, kHeight = 3000;

// One glyph's coverage as an 8-bit mask and where it lies on the canvas.
struct GlyphMask {
    int x = 0, y = 0;
    pixman_image_t* mask = nullptr;
};

// Each glyph's coverage, as its render on its own in the layer form writes
// it to the mask bytes (255 less the coverage rounded to 8 bits), cut to the
// pixels it covers, in the order the text draws its glyphs.
std::vector<GlyphMask> RecordGlyphMasks(Text::CText& text, size_t& inked) {
    std::vector<GlyphMask> out;
    inked = 0;
    const int16_t method = text.placement->body.compositeMethod;
    for (const auto& c : text.placement->characters) {
        ShapeKernel::DTBounds b;
        c->GetCharacterTextBounds(b);
        if (!(b.left <= b.right && b.top <= b.bottom)) continue;
        const int left = int(std::floor(b.left)) - 2, top = int(std::floor(b.top)) - 2;
        const int w = int(std::ceil(b.right)) + 2 - left, h = int(std::ceil(b.bottom)) + 2 - top;
        Utility::CRect area(0, 0, int16_t(h), int16_t(w));
        Utility::CPicture picture(&area);
        picture.Fill(CPixel(0xFFFFFFFFu));
        ShapeKernel::DTAffine2D view;
        view.InitIdent();
        view.tx = -float(left), view.ty = -float(top);
        c->RenderIntoPicture(&picture, area, view, method, true, false);
        int x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((picture.Row(y)[x].value >> 24) != 255u)
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        if (x0 >= x1) continue;
        pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, x1 - x0, y1 - y0, nullptr, 0);
        auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(mask));
        const int stride = pixman_image_get_stride(mask);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t a = uint8_t(255u - (picture.Row(y)[x].value >> 24));
                bits[size_t(y - y0) * size_t(stride) + size_t(x - x0)] = a;
                inked += a != 0 ? 1 : 0;
            }
        out.push_back(GlyphMask{left + x0, top + y0, mask});
    }
    return out;
}

void BM_TextLayerCompositeBesidePangoCairo(benchmark::State& state) {
    Text::install_text_media_state();
    Picture::text_cruiser owner;
    owner.bounds = Rect{0, 0, 10, 10};
    owner.text = new Text::CText(&owner, nullptr, nullptr);
    Text::CText& text = *owner.text;
    TKvoStringUTF8 face;
    face.FromUTF8("DejaVu Sans");
    if (text.failed || text.TryToChangeFont(face) != 1) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const std::string prose = text_bench::Prose(2000);
    text.SetPointSize(48.0f);
    text.ColorChange(CPixel(0x00102030u));
    text.SetPosition(Point{60, 40});
    // The text layer ends its lines with carriage returns.
    std::string lines = prose;
    std::replace(lines.begin(), lines.end(), '\n', '\r');
    TKvoStringUTF8 typed;
    typed.FromUTF8(lines.c_str());
    text.ChangeText(typed);
    text.UpdateFloaterBounds();

    std::vector<unsigned> canvas(size_t(kWidth) * kHeight);
    ShapeKernel::DTAffine2D view;
    view.InitIdent();
    const Rect all{0, 0, int16_t(kHeight), int16_t(kWidth)};

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans");
    // The same em in pixels: the placement's em of 36 units at its scale.
    const double em = double(text.placement->master.scale) * Text::CTextPlacement::kEm;
    pango_font_description_set_absolute_size(desc, em * PANGO_SCALE);

    // A layout kept from pass to pass, as the text layer keeps its placement.
    PangoLayout* kept = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(kept, desc);
    pango_layout_set_text(kept, prose.c_str(), int(prose.size()));

    // Recorded before the passes, so that our steady passes find the text's
    // memory of its last render as a render for the canvas left it.
    size_t masks_inked = 0;
    const std::vector<GlyphMask> masks = RecordGlyphMasks(text, masks_inked);
    std::vector<uint32_t> same(size_t(kWidth) * kHeight);
    pixman_image_t* same_target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, same.data(), kWidth * int(sizeof(uint32_t)));
    const pixman_color_t ink{0x3030, 0x2020, 0x1010, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&ink);

    const auto show = [&](PangoLayout* l) {
        cairo_set_source_rgb(cr, 0x30 / 255.0, 0x20 / 255.0, 0x10 / 255.0);
        cairo_move_to(cr, 40, 60);
        pango_cairo_show_layout(cr, l);
        cairo_surface_flush(surface);
    };
    // The passes before the steady ones, untimed but the first of ours.
    double first_pass = 0.0; // before the scan converter remembers the glyphs
    for (int pass = 0; pass < 2; ++pass) {
        std::fill(canvas.begin(), canvas.end(), 0x00FFFFFFu);
        const double t0 = ThreadSeconds();
        text.Render(view, canvas.data(), kHeight, kWidth, &all, false);
        if (pass == 0) first_pass = ThreadSeconds() - t0;
        show(kept);
    }

    double our_time = 0, peer_time = 0, peer_kept_time = 0, same_time = 0;
    for (auto _ : state) {
        // Each side's target is cleared just before it draws, so that each
        // starts with as much of its target in the caches as the other.
        std::fill(canvas.begin(), canvas.end(), 0x00FFFFFFu);
        const double t0 = ThreadSeconds();
        text.Render(view, canvas.data(), kHeight, kWidth, &all, false);
        const double t1 = ThreadSeconds();
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_surface_flush(surface);
        const double t1p = ThreadSeconds();
        // Laid out and filled each time, as the document composites from the text.
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, desc);
        pango_layout_set_text(layout, prose.c_str(), int(prose.size()));
        show(layout);
        g_object_unref(layout);
        const double t2 = ThreadSeconds();
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_surface_flush(surface);
        const double t2p = ThreadSeconds();
        show(kept);
        const double t3 = ThreadSeconds();
        std::fill(same.begin(), same.end(), 0xFFFFFFFFu);
        const double t4 = ThreadSeconds();
        for (const GlyphMask& m : masks)
            pixman_image_composite32(PIXMAN_OP_OVER, solid, m.mask, same_target, 0, 0, 0, 0, m.x, m.y,
                                     pixman_image_get_width(m.mask), pixman_image_get_height(m.mask));
        const double t5 = ThreadSeconds();
        same_time += t5 - t4;
        our_time += t1 - t0;
        peer_time += t2 - t1p;
        peer_kept_time += t3 - t2p;
        state.SetIterationTime(t1 - t0);
    }
    // What each side drew, counted once: the two should ink about as many pixels.
    size_t ours_inked = 0, peer_inked = 0;
    for (unsigned p : canvas) ours_inked += (p & 0xFFFFFFu) != 0xFFFFFFu ? 1 : 0;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t p = 0;
            std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
            peer_inked += (p & 0xFFFFFFu) != 0xFFFFFFu ? 1 : 0;
        }
    const double n = double(state.iterations());
    state.counters["ours_inked"] = double(ours_inked);
    state.counters["pango_cairo_inked"] = double(peer_inked);
    state.counters["ours_ms"] = our_time / n * 1000.0;
    state.counters["ours_first_pass_ms"] = first_pass * 1000.0;
    state.counters["pango_cairo_ms"] = peer_time / n * 1000.0;
    state.counters["ratio_pango_cairo_glyphs_remembered_not_equal_work"] = peer_time / our_time;
    state.counters["pango_cairo_kept_layout_ms"] = peer_kept_time / n * 1000.0;
    state.counters["ratio_pango_cairo_kept_layout"] = peer_kept_time / our_time;
    size_t same_inked = 0;
    for (uint32_t p : same) same_inked += (p & 0xFFFFFFu) != 0xFFFFFFu ? 1 : 0;
    state.counters["pixman_same_coverage_inked"] = double(same_inked);
    state.counters["pixman_same_coverage_mask_pixels"] = double(masks_inked);
    state.counters["pixman_same_coverage_ms"] = same_time / n * 1000.0;
    state.counters["ratio_pixman_same_coverage"] = same_time / our_time;
    for (const GlyphMask& m : masks) pixman_image_unref(m.mask);
    pixman_image_unref(solid);
    pixman_image_unref(same_target);
    g_object_unref(kept);
    pango_font_description_free(desc);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_TextLayerCompositeBesidePangoCairo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace text_composite_bench
