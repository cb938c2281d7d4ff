// A text layer composited into a document: 2,000 characters at 48 points
// drawn by the text object's Render over a whole 4000 x 3000 canvas block,
// beside Pango laying out and Cairo filling the same string in the same font
// at the same em in pixels into an ARGB32 surface of the canvas's size (the
// inked pixel counts show both drew about the same). Neither
// side has a shadow or a blur. Pango's pass lays the string out afresh as
// well (pango_cairo_ms, ratio_pango_cairo), which our composite does not: the
// text layer keeps its laid-out placement. The equal work is Pango drawing a
// layout kept from pass to pass (pango_cairo_kept_layout_ms,
// ratio_pango_cairo_kept_layout). The timed passes are steady ones: each side
// draws twice before them (our first pass is timed on its own,
// ours_first_pass_ms; a glyph drawn a second time is remembered, and Cairo's
// glyph cache fills on its first show). Times are the thread's processor
// time; a ratio above 1 means ours is faster.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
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

namespace text_composite_bench {

using thread_clock::ThreadSeconds;

constexpr int kWidth = 4000, kHeight = 3000;

void BM_TextLayerCompositeBesidePangoCairo(benchmark::State& state) {
    install_text_media_state();
    text_cruiser owner;
    owner.bounds = Rect{0, 0, 10, 10};
    owner.text = new CText(&owner, nullptr, nullptr);
    CText& text = *owner.text;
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
    DTAffine2D view;
    view.InitIdent();
    const Rect all{0, 0, int16_t(kHeight), int16_t(kWidth)};

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans");
    // The same em in pixels: the placement's em of 36 units at its scale.
    const double em = double(text.placement->master.scale) * CTextPlacement::kEm;
    pango_font_description_set_absolute_size(desc, em * PANGO_SCALE);

    // A layout kept from pass to pass, as the text layer keeps its placement.
    PangoLayout* kept = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(kept, desc);
    pango_layout_set_text(kept, prose.c_str(), int(prose.size()));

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

    double our_time = 0, peer_time = 0, peer_kept_time = 0;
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
    state.counters["ratio_pango_cairo"] = peer_time / our_time;
    state.counters["pango_cairo_kept_layout_ms"] = peer_kept_time / n * 1000.0;
    state.counters["ratio_pango_cairo_kept_layout"] = peer_kept_time / our_time;
    g_object_unref(kept);
    pango_font_description_free(desc);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_TextLayerCompositeBesidePangoCairo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace text_composite_bench
