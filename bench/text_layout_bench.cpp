// Text layout and glyph rendering beside the libraries that do the same work.
// Layout: a 2,000-character paragraph at 24 pixels per em laid out by the text
// placement (which builds every glyph into float outlines, from its font's
// trace of the glyph at the origin, or traced through FreeType at its place
// in a font that keeps none) beside HarfBuzz shaping the same string in the same font file with FreeType
// decomposing each glyph's outline. The peer's work is the glyph lookup,
// advances and kerning of the shaping and each glyph's outline handed to
// callbacks that count its segments; our layout does that and more, so the
// equal part of it is timed beside: the pen laid out as the layout lays it
// out, with each pair's kerning and each glyph's outline delivered by the
// font to counting callbacks, without the float contours the layout files
// (closed, measured, holes nested and oriented) and the bounds of the laid-out
// text. Rendering at 12, 24, 72 and 200 pixels per em: the
// laid-out glyphs drawn in a colour into a picture beside FreeType rendering
// the same glyphs to bitmaps and compositing each with that colour into a
// picture of the same size at its character's pen, beside FreeType's bitmaps alone, which composite nothing
// (printed apart), and beside Pango with Cairo drawing the string into an A8
// surface. The two sides of that last one do unequal work in the first pass,
// which weighs most in the five: Cairo keeps an 8-bit mask of each glyph at
// each whole or quarter pixel phase it meets and lays it at the glyph's
// rounded place, so even its first pass rasterises only each distinct glyph
// and phase once and copies the rest (pango_cairo_glyph_masks, the masks
// the layout needs, beside glyphs); ours composites exact-area coverage at
// each glyph's true place, so its first pass converts a glyph from its edges
// unless the same letter was drawn twice before at the very same place
// within its pixel (the same edges in its own frame, which the line's
// advances give many glyphs), when the coverage remembered is replayed
// (ours_first_pass_renders_replayed). The nearest equal work is printed
// beside: the passes after the first, where each side draws every glyph
// from what it remembers (ratio_pango_cairo_after_first_pass), and Cairo
// filling the layout's path, every glyph's outline rasterised at its own
// place with nothing remembered, beside our pass with the scan converter's
// memory off, every glyph converted from its edges, as many passes each
// after the timed ones (ratio_pango_cairo_path_fill_nothing_remembered;
// apart, since the glyph paths would push the masks the shown passes use
// out of Cairo's glyph cache, and ours empties the converter's memory). The
// path fill beside our first pass as timed, which replays what it can, is
// printed too (ratio_pango_cairo_path_fill_first_pass).
// FreeType renders every glyph afresh in every pass: the equal work beside it
// is our pass with nothing remembered (ratio_freetype_nothing_remembered);
// the ratios beside our timed passes, which replay remembered coverage, say
// so in their names (..._coverage_remembered_not_equal_work).
// Times are the thread's processor time per 1,000 glyphs; a ratio
// above 1 means ours is faster. Beside the render, each printable ASCII glyph
// drawn alone at a whole-pixel origin by our scan converter and by
// FreeType's rasteriser (unhinted, the same em): the largest coverage
// difference in 1/255 and the share of inked pixels that differ, what
// drawing the text through FreeType's rasteriser would change. FreeType's
// glyphs lie elsewhere than ours (its own outline scaling and origin), and
// FreeType flattens its curves itself into fewer edges than our float
// flattening gives (both counts are printed per glyph), so beside that the
// nearest equal work: FreeType's gray rasteriser given our own flattened
// edges for every glyph of the text, its spans written into a coverage plane
// of the picture's size (no colour), timed beside our body render and beside
// our render of the body's coverage alone into a plane of that size, the
// same job as FreeType's there. FreeType takes edges in 26.6, so
// their coverage is compared with our converter's of the very same 26.6
// edges, shape by shape at the same place: the largest difference and share
// of the shapes drawn the kernel's way round, and apart from them the
// shapes whose boundary runs the other way round, which the converter covers
// by its fixed convention (an edge's area counts by its direction, so such a
// shape's horizontal edges fall a row's part off) and FreeType by the
// winding's magnitude. Most of what is left between the two comes from the
// bytes: FreeType puts the area in 256 levels cut at 255, the mask render in
// 255 rounded. What rounding our edges to 26.6 itself changes in our render
// is printed too. The edges are those the render draws: a glyph's first
// contour is joined to its origin by a line out and back, which covers
// nothing and is drawn by neither.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_IMAGE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include <hb-ft.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/font/kvo_font.h"
#include "platform/strings/kvo_string.h"
#include "shapekernel/float_bezier.h"
#include "shapekernel/float_render.h"
#include "shapekernel/float_shape.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"
#include "shapekernel/render_shape.h"
#include "shapekernel/scan_converter.h"
#include "text/text_placement.h"
#include "thread_clock.h"
#include "text_prose.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_layout_bench {

using thread_clock::ThreadSeconds;

std::string FontFile(const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

size_t Glyphs(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c != '\n';
    return n;
}

// The text placement over the paragraph, its em scaled to `pixels`.
struct OurText {
    ShapeKernel::DTCurveTransformation curve;
    std::unique_ptr<Text::CTextPlacement> placement;
    OurText(ShapeKernel::CFont* font, const std::string& text, float pixels) {
        placement = std::make_unique<Text::CTextPlacement>(nullptr, font, CPixel(0u), curve);
        placement->master.scale = pixels / Text::CTextPlacement::kEm;
        placement->master.offset[0] = 4;
        placement->master.offset[1] = pixels;
        placement->MasterChanged();
        for (char ch : text) {
            auto c = std::make_unique<Text::CCharacter>(placement.get());
            c->code = ch == '\n' ? Text::CCharacter::kCarriageReturn
                                 : uint16_t(static_cast<unsigned char>(ch));
            c->SetFont(font);
            placement->characters.push_back(std::move(c));
        }
    }
};

struct Fonts {
    ShapeKernel::CFontList list{TFontList::GetFontList(), ShapeKernel::the_scan_converter()};
    ShapeKernel::CFont* font = list.LoadFont(TKvoStringUTF8("DejaVu Sans"));
    std::string file = FontFile("DejaVu Sans");
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    Fonts() {
        FT_Init_FreeType(&ft);
        if (!file.empty()) FT_New_Face(ft, file.c_str(), 0, &face);
    }
    ~Fonts() {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(ft);
    }
};

int MoveTo(const FT_Vector*, void* n) { return ++*static_cast<int*>(n), 0; }
int LineTo(const FT_Vector*, void* n) { return ++*static_cast<int*>(n), 0; }
int ConicTo(const FT_Vector*, const FT_Vector*, void* n) { return ++*static_cast<int*>(n), 0; }
int CubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* n) { return ++*static_cast<int*>(n), 0; }

// What our layout also keeps of each glyph, from FreeType: the exact bounds
// (curve extremes) and the orientation of every contour, each contour taken
// as an outline of its own, and the bounds of the whole text.
struct OutlineFacts {
    FT_BBox text{0, 0, 0, 0};
    int clockwise = 0;
};

void MeasureContours(const FT_Outline& outline, OutlineFacts& facts) {
    short first = 0;
    for (short k = 0; k < outline.n_contours; ++k) {
        short last = short(outline.contours[k] - first);
        FT_Outline contour{};
        contour.n_contours = 1;
        contour.n_points = short(last + 1);
        contour.points = outline.points + first;
        contour.tags = outline.tags + first;
        contour.contours = &last;
        contour.flags = outline.flags;
        FT_BBox box;
        if (FT_Outline_Get_BBox(&contour, &box) == 0) {
            facts.text.xMin = std::min(facts.text.xMin, box.xMin), facts.text.yMin = std::min(facts.text.yMin, box.yMin);
            facts.text.xMax = std::max(facts.text.xMax, box.xMax), facts.text.yMax = std::max(facts.text.yMax, box.yMax);
        }
        facts.clockwise += FT_Outline_Get_Orientation(&contour) == FT_ORIENTATION_TRUETYPE;
        first = short(outline.contours[k] + 1);
    }
}

// HarfBuzz shaping with FreeType decomposing each shaped glyph's outline;
// with `facts`, each glyph's contours also measured as our layout measures
// its own: the nearest equal work to the whole layout that FreeType and
// HarfBuzz give (they nest no holes into outer contours and turn none).
int ShapeAndDecompose(Fonts& f, const std::string& text, int pixels, OutlineFacts* facts = nullptr) {
    FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(pixels));
    hb_font_t* font = hb_ft_font_create_referenced(f.face);
    int segments = 0;
    const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    if (facts != nullptr) *facts = OutlineFacts{};
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.data() + start, int(end - start), 0, int(end - start));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned n = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
        for (unsigned i = 0; i < n; ++i) {
            if (FT_Load_Glyph(f.face, info[i].codepoint, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
            FT_Outline_Decompose(&f.face->glyph->outline, &funcs, &segments);
            if (facts != nullptr) MeasureContours(f.face->glyph->outline, *facts);
        }
        hb_buffer_destroy(buffer);
        start = end + 1;
    }
    hb_font_destroy(font);
    return segments;
}

int CountMove(const TOutlinePoint&, bool, void* n) { return ++*static_cast<int*>(n), 0; }
int CountLine(const TOutlinePoint&, void* n) { return ++*static_cast<int*>(n), 0; }
int CountQuad(const TOutlinePoint&, const TOutlinePoint&, void* n) { return ++*static_cast<int*>(n), 0; }
int CountCubic(const TOutlinePoint&, const TOutlinePoint&, const TOutlinePoint&, void* n) {
    return ++*static_cast<int*>(n), 0;
}
int CountClose(void* n) { return ++*static_cast<int*>(n), 0; }

// The part of our layout that the peer does too, for left-justified text from
// the base point (0, 0) without tracking: the pen of every character, as the
// layout places it, into pens; the segments the font delivered.
int LayOutPens(const OurText& ours, std::vector<Utility::Vector2D>& pens) {
    const Text::CTextPlacement& placement = *ours.placement;
    int segments = 0;
    Utility::Vector2D pen{0.0f, 0.0f}, line{0.0f, 0.0f};
    uint16_t previous = Text::CCharacter::kCarriageReturn;
    // The pair's kerning is the first character's font's.
    ShapeKernel::CFont* previous_font = nullptr;
    pens.clear();
    for (const auto& c : placement.characters) {
        ShapeKernel::CFont* font = c->GetFont();
        if (previous != Text::CCharacter::kCarriageReturn && previous_font)
            pen.x += float(int(double(previous_font->GetKerningOffset(previous, c->code)) * 36.0)) / 65536.0f;
        pens.push_back(pen);
        previous = c->code;
        previous_font = font;
        if (c->code == Text::CCharacter::kCarriageReturn) {
            line.y = float(double(line.y) + double(placement.leading) * 36.0);
            pen = line;
            continue;
        }
        TKvoFont* platform = font ? font->PlatformFont() : nullptr;
        TKvoCharacterMetrics m{};
        if (platform == nullptr ||
            platform->BuildOutline(CountMove, CountLine, CountQuad, CountCubic, CountClose, c->code, m, &segments) != 0)
            continue;
        // The advance through the em's scale in 16.16, as a glyph build takes it.
        const float a = 36.0f * (1.0f / platform->GetSize());
        const int advance = int(std::trunc(double(a) * std::trunc(double(m.advanceWidth) * 65536.0 + 0.5)));
        pen.x = float(double(pen.x) + double(advance) / 65536.0);
    }
    return segments;
}

void BM_LayoutBesideHarfBuzz(benchmark::State& state) {
    Fonts f;
    if (f.font == nullptr || f.face == nullptr) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const std::string text = text_bench::Prose(2000);
    const double per = 1000.0 / double(Glyphs(text));
    OurText ours(f.font, text, 24);
    // The same text whose base point moves by 1/64 unit before each layout:
    // no glyph lies where it was built before, so every one is built anew,
    // from the glyphs its font keeps (each traced once at the origin).
    OurText moved(f.font, text, 24);
    // The same moving text in fonts of the same face that keep no glyphs, so
    // that every glyph is traced through the font at its place, and that let
    // go of their kept glyphs before each layout, as the first layout in a
    // font does: each glyph's first use traced, the others built from it.
    ShapeKernel::CFont keeping_none{f.font->PlatformFont(), ShapeKernel::the_scan_converter(),
                                    nullptr};
    keeping_none.TextTraces().SetLimit(0);
    ShapeKernel::CFont first_use{f.font->PlatformFont(), ShapeKernel::the_scan_converter(),
                                 nullptr};
    OurText afresh(&keeping_none, text, 24), first(&first_use, text, 24);
    std::vector<Utility::Vector2D> pens;
    OutlineFacts facts;
    // Timed is the layout again at the same place, as after an edit that
    // moves no glyph; the first layout traces them.
    ours.placement->UpdateProperties();
    // The moved text's first layout makes its characters and the peer's
    // first pass its buffers: both are done once before the timed passes.
    moved.placement->UpdateProperties();
    afresh.placement->UpdateProperties();
    first.placement->UpdateProperties();
    benchmark::DoNotOptimize(ShapeAndDecompose(f, text, 24, &facts));
    double our_time = 0, equal_time = 0, peer_time = 0, measured_time = 0, moved_time = 0, afresh_time = 0,
           first_time = 0;
    for (auto _ : state) {
        for (OurText* t : {&moved, &afresh, &first}) t->placement->basePoint.x += 1.0f / 64.0f;
        first_use.TextTraces().Clear();
        double tf = ThreadSeconds();
        benchmark::DoNotOptimize(first.placement->UpdateProperties());
        double tt = ThreadSeconds();
        benchmark::DoNotOptimize(afresh.placement->UpdateProperties());
        double ta = ThreadSeconds();
        benchmark::DoNotOptimize(moved.placement->UpdateProperties());
        double t0 = ThreadSeconds();
        benchmark::DoNotOptimize(ours.placement->UpdateProperties());
        double t1 = ThreadSeconds();
        benchmark::DoNotOptimize(LayOutPens(ours, pens));
        double t2 = ThreadSeconds();
        benchmark::DoNotOptimize(ShapeAndDecompose(f, text, 24));
        double t3 = ThreadSeconds();
        benchmark::DoNotOptimize(ShapeAndDecompose(f, text, 24, &facts));
        double t4 = ThreadSeconds();
        our_time += t1 - t0;
        equal_time += t2 - t1;
        peer_time += t3 - t2;
        measured_time += t4 - t3;
        moved_time += t0 - ta;
        afresh_time += ta - tt;
        first_time += tt - tf;
        state.SetIterationTime(t1 - t0);
    }
    // The equal part places every character where the whole layout did.
    bool same = pens.size() == ours.placement->characters.size();
    for (size_t i = 0; same && i < pens.size(); ++i) {
        const Utility::Vector2D& p = ours.placement->characters[i]->charPoint;
        same = p.x == pens[i].x && p.y == pens[i].y;
    }
    const double n = double(state.iterations());
    state.counters["ours_ms_per_1000"] = our_time / n * 1000.0 * per;
    state.counters["ours_equal_part_ms_per_1000"] = equal_time / n * 1000.0 * per;
    state.counters["harfbuzz_ms_per_1000"] = peer_time / n * 1000.0 * per;
    // Our layout again at the same place keeps every glyph traced: not equal work.
    state.counters["ratio_harfbuzz_glyphs_remembered_not_equal_work"] = peer_time / our_time;
    state.counters["ratio_harfbuzz_equal_part"] = peer_time / equal_time;
    state.counters["equal_part_pens_as_laid_out"] = same ? 1 : 0;
    // The peer shaping and decomposing as above and also measuring every
    // contour's exact bounds and orientation, what our layout keeps of each
    // glyph: the nearest equal work to the whole layout.
    state.counters["harfbuzz_with_bounds_ms_per_1000"] = measured_time / n * 1000.0 * per;
    state.counters["ratio_harfbuzz_with_bounds"] = measured_time / our_time;
    // The layout again at the same place keeps each glyph built there the
    // last time; the layout of the moved text builds every glyph anew from
    // the glyphs its font keeps, as the peer shapes and measures every one
    // each time.
    state.counters["ours_moved_ms_per_1000"] = moved_time / n * 1000.0 * per;
    state.counters["ratio_harfbuzz_with_bounds_moved"] = measured_time / moved_time;
    // The moved text in a font that keeps no glyphs: every glyph traced
    // through the font, as the peer loads every one from FreeType.
    state.counters["ours_traced_afresh_ms_per_1000"] = afresh_time / n * 1000.0 * per;
    state.counters["ratio_harfbuzz_with_bounds_traced_afresh"] = measured_time / afresh_time;
    // The moved text as the first layout in its font.
    state.counters["ours_first_layout_ms_per_1000"] = first_time / n * 1000.0 * per;
    state.counters["ratio_harfbuzz_with_bounds_first_layout"] = measured_time / first_time;
}
BENCHMARK(BM_LayoutBesideHarfBuzz)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// Our glyph's body coverage into a cleared mask over `r`; false if the mask
// could not be had.
bool RenderOurGlyph(OurText& ours, Utility::CMask8& mask, const Utility::CRect& r,
                    const ShapeKernel::DTAffine2D& view) {
    ours.placement->UpdateProperties();
    if (!mask.valid) return false;
    for (int y = r.top; y < r.bottom; ++y) std::fill(mask.Row(y), mask.Row(y) + (r.right - r.left), 0);
    ours.placement->RenderBodyMask(&mask, r, view);
    return true;
}

// Every printable ASCII glyph alone at `pixels` per em in a square of `side`,
// our body coverage against the bytes `theirs` puts in a plane for the same
// glyph (false to leave the glyph out): the largest difference of a pixel and
// the share of the pixels either inks that differ.
template <class Theirs>
std::pair<int, double> GlyphDifference(Fonts& f, int pixels, Theirs&& theirs) {
    const int side = 2 * pixels + 8;
    int most = 0;
    size_t inked = 0, changed = 0;
    ShapeKernel::DTAffine2D view;
    view.InitIdent();
    std::vector<uint8_t> plane(size_t(side) * size_t(side));
    for (int c = 33; c < 127; ++c) {
        OurText ours(f.font, std::string(1, char(c)), float(pixels));
        Utility::CRect r(0, 0, side, side);
        Utility::CMask8 mask(&r);
        if (!RenderOurGlyph(ours, mask, r, view)) continue;
        std::fill(plane.begin(), plane.end(), uint8_t(0));
        if (!theirs(c, ours, r, side, plane)) continue;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int our = mask.Row(y)[x], their = plane[size_t(y) * size_t(side) + size_t(x)];
                if (our == 0 && their == 0) continue;
                ++inked;
                if (our != their) ++changed;
                most = std::max(most, std::abs(our - their));
            }
    }
    return {most, inked ? double(changed) / double(inked) : 0.0};
}

// Ours against FreeType's own rendering of each glyph.
std::pair<int, double> FreeTypeRasterDifference(Fonts& f, int pixels) {
    FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(pixels));
    const int originX = 4, originY = pixels;
    return GlyphDifference(f, pixels, [&](int c, OurText&, const Utility::CRect&, int side, std::vector<uint8_t>& plane) {
        if (FT_Load_Char(f.face, FT_ULong(c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        const FT_Bitmap& bitmap = f.face->glyph->bitmap;
        const int left = originX + f.face->glyph->bitmap_left, top = originY - f.face->glyph->bitmap_top;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int bx = x - left, by = y - top;
                if (bx >= 0 && by >= 0 && bx < int(bitmap.width) && by < int(bitmap.rows))
                    plane[size_t(y) * size_t(side) + size_t(x)] = bitmap.buffer[by * bitmap.pitch + bx];
            }
        return true;
    });
}

// Our edges of a render, as the scan converter would be given them, kept
// instead of converted.
class EdgeRecorder : public ShapeKernel::CScanConverterBase {
public:
    struct Edge {
        int32_t x0, y0, x1, y1; // 16.16 pixels
    };
    std::vector<Edge> edges;
    bool StartRender(bool, int, int) override { return true; }
    bool AddEdge(int x0, int y0, int x1, int y1) override {
        edges.push_back({x0, y0, x1, y1});
        return true;
    }
    bool AddEdge(float x0, float y0, float x1, float y1) override {
        const auto fixed = [](float v) { return int32_t(std::lrint(double(v) * 65536.0)); };
        return AddEdge(fixed(x0), fixed(y0), fixed(x1), fixed(y1));
    }
    bool Render(void*, ShapeKernel::ScanProc) override { return false; }
    ShapeKernel::ScanStatus Status() const override { return ShapeKernel::ScanStatus::kOk; }
};

// A FreeType outline of the edges (consecutive edges that meet, within
// 1/64 pixel, make one contour), 16.16 rounded to 26.6, y turned upward.
struct OutlineOfEdges {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    FT_Outline outline{};
    explicit OutlineOfEdges(const std::vector<EdgeRecorder::Edge>& edges) {
        const auto to26 = [](int32_t v) { return FT_Pos((int64_t(v) + 512) >> 10); };
        for (size_t i = 0; i < edges.size(); ++i) {
            const EdgeRecorder::Edge& e = edges[i];
            // The flattened curves start within a rounding of where the edge before ends.
            const bool joins = i > 0 && std::abs(to26(edges[i - 1].x1) - to26(e.x0)) <= 1 &&
                               std::abs(to26(edges[i - 1].y1) - to26(e.y0)) <= 1;
            if (!joins) {
                if (!points.empty()) contours.push_back(short(points.size() - 1));
                points.push_back({to26(e.x0), -to26(e.y0)});
            }
            points.push_back({to26(e.x1), -to26(e.y1)});
        }
        if (!points.empty()) contours.push_back(short(points.size() - 1));
        tags.assign(points.size(), FT_CURVE_TAG_ON);
        outline.n_points = short(points.size());
        outline.n_contours = short(contours.size());
        outline.points = points.data();
        outline.tags = tags.data();
        outline.contours = contours.data();
        outline.flags = FT_OUTLINE_NONE;
    }
};

// A coverage plane FreeType's spans are written into, row 0 at the top.
struct CoveragePlane {
    int width = 0, height = 0;
    std::vector<unsigned char> bytes;
    CoveragePlane(int w, int h) : width(w), height(h), bytes(size_t(w) * size_t(h)) {}
    static void Spans(int y, int count, const FT_Span* spans, void* user) {
        auto* plane = static_cast<CoveragePlane*>(user);
        const int row = -y - 1;
        if (row < 0 || row >= plane->height) return;
        unsigned char* line = plane->bytes.data() + size_t(row) * size_t(plane->width);
        for (int i = 0; i < count; ++i) {
            const int from = std::max(int(spans[i].x), 0), to = std::min(int(spans[i].x) + spans[i].len, plane->width);
            for (int x = from; x < to; ++x) line[x] = std::max(line[x], spans[i].coverage);
        }
    }
    void Render(FT_Library ft, FT_Outline& outline) {
        FT_Raster_Params params{};
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = Spans;
        params.user = this;
        params.clip_box = {0, -height, width, 0};
        FT_Outline_Render(ft, &outline, &params);
    }
};

// The edges of every glyph of a placement, drawn whole into rect: a list a
// glyph, or with `byShape` a list a shape (the render draws them one by one).
std::vector<std::vector<EdgeRecorder::Edge>> GlyphEdges(Text::CTextPlacement& placement,
                                                        const Utility::CRect& rect, bool byShape = false) {
    std::vector<std::vector<EdgeRecorder::Edge>> out;
    ShapeKernel::DTAffine2D view;
    view.InitIdent();
    for (const auto& c : placement.characters) {
        ShapeKernel::DTFullTransform full;
        full.placement = &placement;
        full.offset = Utility::Vector2D{0.0f, 0.0f};
        full.reference = c->GetMiddlePoint();
        EdgeRecorder recorder;
        for (const auto& shape : c->shapes) {
            DTShapeSegments(&recorder, ShapeKernel::SharedFloatBezierEvaluator(), shape.get(), full,
                            view, rect, true);
            if (byShape && !recorder.edges.empty()) out.push_back(std::move(recorder.edges)), recorder.edges.clear();
        }
        if (!recorder.edges.empty()) out.push_back(std::move(recorder.edges));
    }
    return out;
}

// Edges rounded to 26.6, as FreeType is given them, back in 16.16.
std::vector<EdgeRecorder::Edge> RoundedTo26(std::vector<EdgeRecorder::Edge> edges) {
    const auto round = [](int32_t v) { return int32_t(((int64_t(v) + 512) >> 10) << 10); };
    for (EdgeRecorder::Edge& e : edges) e = {round(e.x0), round(e.y0), round(e.x1), round(e.y1)};
    return edges;
}

// Our converter's coverage of edges in a side x side plane, and united into
// `unite`, as the mask render puts it there; whether any raw value lay beyond
// empty or full by more than a sixteenth: the mark of a boundary run the
// other way round.
struct OurCoverage {
    int side;
    std::vector<uint8_t> bytes;
    uint8_t* unite;
    bool beyond = false;
    static void Rows(void* context, int row, int x, int count, int* coverage) {
        auto* c = static_cast<OurCoverage*>(context);
        for (int i = 0; i < count; ++i) c->beyond |= coverage[i] < -0x1000 || coverage[i] > 0x11000;
        const size_t at = size_t(row) * size_t(c->side) + size_t(x);
        ShapeKernel::composite_mask8(0x10000, c->bytes.data() + at, coverage, short(count));
        ShapeKernel::composite_mask8(0x10000, c->unite + at, coverage, short(count));
    }
    OurCoverage(const std::vector<EdgeRecorder::Edge>& edges, int side_, uint8_t* unite_)
        : side(side_), bytes(size_t(side_) * size_t(side_)), unite(unite_) {
        ShapeKernel::CScanConverter converter;
        converter.SetCoverageMemory(0);
        if (!converter.StartRender(true, side, side)) return;
        for (const EdgeRecorder::Edge& e : edges) converter.AddEdge(e.x0, e.y0, e.x1, e.y1);
        converter.Render(this, Rows);
    }
};

// The largest difference and the count of inked and of changed pixels of two planes.
struct Difference {
    int most = 0;
    size_t inked = 0, changed = 0;
    void Add(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs) {
        for (size_t i = 0; i < ours.size(); ++i) {
            if (ours[i] == 0 && theirs[i] == 0) continue;
            ++inked;
            if (ours[i] != theirs[i]) ++changed;
            most = std::max(most, std::abs(int(ours[i]) - int(theirs[i])));
        }
    }
    double Share() const { return inked ? double(changed) / double(inked) : 0.0; }
};

// Every printable ASCII glyph alone at `pixels` per em, shape by shape: our
// converter and FreeType's gray rasteriser on the same 26.6 edges (apart for
// the shapes drawn the other way round), and our render of the glyph beside
// our converter on its edges rounded to 26.6.
struct OnOurEdges {
    Difference kernel_way, other_way, rounding;
    int other_way_glyphs = 0;
};
OnOurEdges FreeTypeOnOurEdgesDifference(Fonts& f, int pixels) {
    OnOurEdges out;
    const int side = 2 * pixels + 8;
    ShapeKernel::DTAffine2D view;
    view.InitIdent();
    for (int c = 33; c < 127; ++c) {
        OurText ours(f.font, std::string(1, char(c)), float(pixels));
        Utility::CRect r(0, 0, side, side);
        Utility::CMask8 mask(&r);
        if (!RenderOurGlyph(ours, mask, r, view)) continue;
        std::vector<uint8_t> whole(size_t(side) * size_t(side), 0);
        bool other_way = false;
        for (const auto& edges : GlyphEdges(*ours.placement, r, true)) {
            const std::vector<EdgeRecorder::Edge> rounded = RoundedTo26(edges);
            const OurCoverage our(rounded, side, whole.data());
            CoveragePlane plane(side, side);
            OutlineOfEdges outline(rounded);
            plane.Render(f.ft, outline.outline);
            (our.beyond ? out.other_way : out.kernel_way).Add(our.bytes, plane.bytes);
            other_way |= our.beyond;
        }
        out.other_way_glyphs += other_way ? 1 : 0;
        std::vector<uint8_t> rendered(whole.size());
        for (int y = 0; y < side; ++y) std::copy(mask.Row(y), mask.Row(y) + side, rendered.begin() + long(y) * side);
        out.rounding.Add(rendered, whole);
    }
    return out;
}

// The lines FreeType's smooth rasteriser draws for the glyphs of text at
// its own outline of `pixels` per em: a line each, and a conic halved until
// its deviation (start + end - 2 control) is within a quarter pixel, each
// halving quartering the deviation, so 2^halvings lines.
struct FreeTypeLines {
    FT_Vector pen{};
    int64_t lines = 0;
    static int Move(const FT_Vector* to, void* user) {
        static_cast<FreeTypeLines*>(user)->pen = *to;
        return 0;
    }
    static int Line(const FT_Vector* to, void* user) {
        auto* l = static_cast<FreeTypeLines*>(user);
        l->pen = *to, ++l->lines;
        return 0;
    }
    static int Conic(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* l = static_cast<FreeTypeLines*>(user);
        FT_Pos d = std::max(std::labs(l->pen.x + to->x - 2 * control->x), std::labs(l->pen.y + to->y - 2 * control->y));
        int64_t n = 1;
        for (; d > 16; d >>= 2) n *= 2; // 16: a quarter pixel in 26.6
        l->pen = *to, l->lines += n;
        return 0;
    }
    static int Cubic(const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* user) {
        auto* l = static_cast<FreeTypeLines*>(user);
        l->pen = *to, ++l->lines; // none in a TrueType font
        return 0;
    }
};
double FreeTypeLinesPerGlyph(Fonts& f, const std::string& text, int pixels) {
    FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(pixels));
    const FT_Outline_Funcs funcs{FreeTypeLines::Move, FreeTypeLines::Line, FreeTypeLines::Conic, FreeTypeLines::Cubic, 0, 0};
    FreeTypeLines count;
    size_t glyphs = 0;
    for (char ch : text) {
        if (ch == '\n' || FT_Load_Char(f.face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_NO_HINTING) != 0) continue;
        ++glyphs;
        // Each contour closes with a line back to its start.
        const FT_Outline& o = f.face->glyph->outline;
        count.lines += o.n_contours;
        FT_Outline_Decompose(&f.face->glyph->outline, &funcs, &count);
    }
    return glyphs ? double(count.lines) / double(glyphs) : 0.0;
}

// FreeType's rendered glyph composited with colour into the picture with its
// top-left pixel at (left, top), as a library's user lays a glyph bitmap on
// an image: each channel moved toward the colour by the coverage in 255ths
// (rounded), the colour word whole where the coverage is full, the pixels of
// no coverage left alone and the rows and columns outside the picture cut
// off; false when some were cut off.
bool CompositeGlyphBitmap(Utility::CPicture& picture, const FT_Bitmap& bitmap, int left, int top, CPixel colour) {
    const int rows = int(bitmap.rows), columns = int(bitmap.width);
    const int y0 = std::max(0, -top), y1 = std::min(rows, picture.height - top);
    const int x0 = std::max(0, -left), x1 = std::min(columns, picture.width - left);
    const uint32_t k = colour.value;
    for (int y = y0; y < y1; ++y) {
        const unsigned char* coverage = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        CPixel* row = picture.Row(top + y) + left;
        for (int x = x0; x < x1; ++x) {
            const uint32_t a = coverage[x];
            if (a == 0) continue;
            if (a == 255) {
                row[x] = CPixel(k);
                continue;
            }
            const uint32_t d = row[x].value;
            uint32_t out = d & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int cd = int((d >> shift) & 0xFFu), ck = int((k >> shift) & 0xFFu);
                out |= uint32_t(cd + ((ck - cd) * int(a) + (ck >= cd ? 127 : -127)) / 255) << shift;
            }
            row[x] = CPixel(out);
        }
    }
    return y0 == 0 && y1 == rows && x0 == 0 && x1 == columns;
}

// FreeType rendering every glyph of the text and compositing its bitmap with
// colour into the picture at the glyph's pen (whole pixels), the equal work
// to our body render; false when a bitmap fell partly outside the picture.
bool RenderAndCompositeWithFreeType(Fonts& f, const std::string& text, const std::vector<FT_Vector>& pens,
                                    Utility::CPicture& picture, CPixel colour) {
    bool inside = true;
    size_t g = 0;
    for (char ch : text) {
        if (ch == '\n') continue;
        const FT_Vector pen = pens[g++];
        if (FT_Load_Char(f.face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_NO_HINTING) != 0 ||
            FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = f.face->glyph;
        inside &= CompositeGlyphBitmap(picture, slot->bitmap, int(pen.x) + slot->bitmap_left,
                                       int(pen.y) - slot->bitmap_top, colour);
    }
    return inside;
}

// The glyph masks Cairo's glyph cache needs for the layout drawn at
// (x0, y0): one for each glyph at each quarter-pixel phase of its place
// across and down, whatever the number of glyphs that use it.
size_t PangoGlyphMasks(PangoLayout* layout, double x0, double y0) {
    std::set<std::tuple<PangoGlyph, int, int>> masks;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    const auto phase = [](double v) { return int(std::floor(v * 4.0)) & 3; };
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        if (run == nullptr) continue;
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(it, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(it);
        int x = logical.x;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& g = run->glyphs->glyphs[i];
            const double gx = x0 + double(x + g.geometry.x_offset) / PANGO_SCALE;
            const double gy = y0 + double(baseline + g.geometry.y_offset) / PANGO_SCALE;
            if ((g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && g.glyph != PANGO_GLYPH_EMPTY)
                masks.insert({g.glyph, phase(gx), phase(gy)});
            x += g.geometry.width;
        }
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    return masks.size();
}

void BM_RenderBesideFreeTypeAndPango(benchmark::State& state) {
    const int pixels = int(state.range(0));
    Fonts f;
    if (f.font == nullptr || f.face == nullptr) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    // Enough glyphs for a steady figure within a picture of reasonable size.
    const std::string text = text_bench::Prose(pixels > 100 ? 240 : 2000);
    const double per = 1000.0 / double(Glyphs(text));
    OurText ours(f.font, text, float(pixels));
    ours.placement->UpdateProperties();
    ShapeKernel::DTBounds b;
    ours.placement->GetTextBoundsNoBlur(b);
    Utility::CRect r(0, 0, int(b.bottom) + pixels, int(b.right) + pixels);
    Utility::CPicture picture(&r);
    ShapeKernel::DTAffine2D view;
    view.InitIdent();

    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, r.right, r.bottom);
    cairo_t* cr = cairo_create(a8);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(desc, pixels * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(pixels));
    // The nearest equal work: FreeType rasterising our own edges of the text.
    std::vector<std::unique_ptr<OutlineOfEdges>> our_outlines;
    for (const auto& edges : GlyphEdges(*ours.placement, r)) our_outlines.push_back(std::make_unique<OutlineOfEdges>(edges));
    CoveragePlane plane(r.right, r.bottom);
    // Our own render of the same job: the body's coverage into a plane.
    Utility::CMask8 coverage(&r);
    // The equal work beside FreeType: its glyphs composited with our colour
    // into a picture of the same size, each at its character's pen as our
    // layout places it, in whole pixels (FreeType renders at its origin).
    std::vector<FT_Vector> pens;
    CPixel colour(0u);
    for (const auto& c : ours.placement->characters) {
        if (c->code == Text::CCharacter::kCarriageReturn) continue;
        Utility::Vector2D p = c->GetCharPoint();
        ours.placement->placementAffine.Transform(p);
        pens.push_back({FT_Pos(std::floor(p.x)), FT_Pos(std::floor(p.y))});
        if (!c->shapes.empty()) colour = c->shapes.front()->fill_colour;
    }
    Utility::CPicture theirs(&r);
    theirs.Fill(CPixel(0x00FFFFFFu));
    const bool peer_inside = RenderAndCompositeWithFreeType(f, text, pens, theirs, colour);

    double our_time = 0, ft_time = 0, ft_composited_time = 0, pango_time = 0, ft_edges_time = 0, our_mask_time = 0;
    // The first pass draws afresh every glyph whose letter it has not met
    // twice before at the same place within the pixel; later ones find every
    // glyph drawn at its place in the scan converter's memory.
    double first_pass = -1.0, pango_first_pass = 0.0, path_fill_time = 0.0;
    auto* converter = static_cast<ShapeKernel::CScanConverter*>(ShapeKernel::the_scan_converter());
    size_t first_pass_replayed = 0;
    for (auto _ : state) {
        picture.Fill(CPixel(0x00FFFFFFu));
        const size_t replayed_before = converter->RememberedRenders();
        double t0 = ThreadSeconds();
        ours.placement->RenderBody(&picture, r, view, false, false);
        double t1 = ThreadSeconds();
        if (first_pass < 0.0) first_pass_replayed = converter->RememberedRenders() - replayed_before;
        for (char ch : text) {
            if (ch == '\n') continue;
            if (FT_Load_Char(f.face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_NO_HINTING) == 0)
                FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL);
        }
        double t2 = ThreadSeconds();
        theirs.Fill(CPixel(0x00FFFFFFu));
        const double tc = ThreadSeconds();
        benchmark::DoNotOptimize(RenderAndCompositeWithFreeType(f, text, pens, theirs, colour));
        ft_composited_time += ThreadSeconds() - tc;
        const double tp = ThreadSeconds();
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_move_to(cr, 4, 0);
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(a8);
        double t3 = ThreadSeconds();
        if (first_pass < 0.0) pango_first_pass = t3 - tp;
        for (auto& outline : our_outlines) plane.Render(f.ft, outline->outline);
        double t4 = ThreadSeconds();
        coverage.Fill(0);
        double t5 = ThreadSeconds();
        ours.placement->RenderBodyMask(&coverage, r, view);
        our_mask_time += ThreadSeconds() - t5;
        if (first_pass < 0.0) first_pass = t1 - t0;
        our_time += t1 - t0;
        ft_time += t2 - t1;
        pango_time += t3 - tp;
        ft_edges_time += t4 - t3;
        state.SetIterationTime(t1 - t0);
    }
    const double n = double(state.iterations());
    // Cairo filling every glyph's outline at its own place, as many passes,
    // after the timed ones: the glyph paths it takes would push the glyph
    // masks the passes above draw from out of its cache.
    for (int pass = 0; pass < state.iterations(); ++pass) {
        const double tf = ThreadSeconds();
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_new_path(cr);
        cairo_move_to(cr, 4, 0);
        pango_cairo_layout_path(cr, layout);
        cairo_fill(cr);
        cairo_surface_flush(a8);
        path_fill_time += ThreadSeconds() - tf;
    }
    // Ours with the converter's memory off, as many passes: every glyph
    // converted from its edges. Its memory comes back empty afterwards.
    const size_t memory = converter->CoverageMemory();
    double unremembered_time = 0.0;
    for (int pass = 0; pass < state.iterations(); ++pass) {
        converter->SetCoverageMemory(0);
        picture.Fill(CPixel(0x00FFFFFFu));
        const double tu = ThreadSeconds();
        ours.placement->RenderBody(&picture, r, view, false, false);
        unremembered_time += ThreadSeconds() - tu;
    }
    converter->SetCoverageMemory(memory);
    state.counters["ours_ms_per_1000"] = our_time / n * 1000.0 * per;
    // The headline beside FreeType is the equal work: its glyphs rendered and
    // composited into the picture. Its glyph bitmaps alone, which composite
    // nothing, are printed apart.
    state.counters["freetype_ms_per_1000"] = ft_composited_time / n * 1000.0 * per;
    // Our timed passes replay the coverage remembered from the passes before, which FreeType's
    // never do: that ratio is not equal work. Beside it the equal work, ours with nothing
    // remembered.
    state.counters["ratio_freetype_coverage_remembered_not_equal_work"] = ft_composited_time / our_time;
    state.counters["ratio_freetype_nothing_remembered"] = ft_composited_time / unremembered_time;
    state.counters["freetype_bitmaps_alone_ms_per_1000"] = ft_time / n * 1000.0 * per;
    state.counters["ratio_freetype_bitmaps_alone"] = ft_time / our_time;
    state.counters["freetype_composited_inside_picture"] = peer_inside ? 1 : 0;
    state.counters["pango_cairo_ms_per_1000"] = pango_time / n * 1000.0 * per;
    state.counters["ratio_pango_cairo_coverage_remembered_not_equal_work"] = pango_time / our_time;
    // The nearest equal work beside Pango-Cairo's (see the head of the file):
    // the passes after the first, where each side draws every glyph from
    // what it remembers, and our first pass beside Cairo filling every
    // glyph's outline at its own place.
    if (n > 1) {
        const double ours_later = our_time - first_pass, pango_later = pango_time - pango_first_pass;
        state.counters["ours_after_first_pass_ms_per_1000"] = ours_later / (n - 1) * 1000.0 * per;
        state.counters["pango_cairo_after_first_pass_ms_per_1000"] = pango_later / (n - 1) * 1000.0 * per;
        state.counters["ratio_pango_cairo_after_first_pass"] = pango_later / ours_later;
    }
    state.counters["pango_cairo_first_pass_ms_per_1000"] = pango_first_pass * 1000.0 * per;
    state.counters["pango_cairo_path_fill_ms_per_1000"] = path_fill_time / n * 1000.0 * per;
    state.counters["ratio_pango_cairo_path_fill_first_pass"] = path_fill_time / n / first_pass;
    state.counters["ours_nothing_remembered_ms_per_1000"] = unremembered_time / n * 1000.0 * per;
    state.counters["ratio_pango_cairo_path_fill_nothing_remembered"] = path_fill_time / unremembered_time;
    // What each first pass rasterises: Cairo a mask per glyph and phase
    // (at most), ours every glyph of the text but the renders it replayed.
    state.counters["pango_cairo_glyph_masks"] = double(PangoGlyphMasks(layout, 4, 0));
    state.counters["glyphs"] = double(Glyphs(text));
    state.counters["ours_first_pass_renders_replayed"] = double(first_pass_replayed);
    state.counters["ours_first_pass_ms_per_1000"] = first_pass * 1000.0 * per;
    state.counters["freetype_on_our_edges_ms_per_1000"] = ft_edges_time / n * 1000.0 * per;
    state.counters["ratio_freetype_on_our_edges"] = ft_edges_time / our_time;
    state.counters["ours_coverage_plane_ms_per_1000"] = our_mask_time / n * 1000.0 * per;
    state.counters["ratio_freetype_on_our_edges_coverage_plane"] = ft_edges_time / our_mask_time;
    const std::pair<int, double> raster = FreeTypeRasterDifference(f, pixels);
    state.counters["freetype_raster_most_difference"] = raster.first;
    state.counters["freetype_raster_share_changed"] = raster.second;
    const OnOurEdges on_edges = FreeTypeOnOurEdgesDifference(f, pixels);
    state.counters["freetype_on_our_edges_most_difference"] = on_edges.kernel_way.most;
    state.counters["freetype_on_our_edges_share_changed"] = on_edges.kernel_way.Share();
    state.counters["freetype_on_our_edges_other_way_glyphs"] = on_edges.other_way_glyphs;
    state.counters["freetype_on_our_edges_other_way_most_difference"] = on_edges.other_way.most;
    state.counters["freetype_on_our_edges_other_way_share_changed"] = on_edges.other_way.Share();
    state.counters["our_edges_in_26_6_most_difference"] = on_edges.rounding.most;
    state.counters["our_edges_in_26_6_share_changed"] = on_edges.rounding.Share();
    size_t our_edges = 0, drawn = 0;
    for (const auto& edges : GlyphEdges(*ours.placement, r)) our_edges += edges.size(), ++drawn;
    state.counters["edges_per_glyph_ours"] = drawn ? double(our_edges) / double(drawn) : 0.0;
    state.counters["edges_per_glyph_freetype"] = FreeTypeLinesPerGlyph(f, text, pixels);
    state.SetLabel("ratio_freetype_nothing_remembered: equal work (FreeType's glyphs rendered and composited "
                   "into the picture, ours converting every glyph); ratio_freetype_bitmaps_alone: FreeType's "
                   "glyph bitmaps only, no compositing");
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(a8);
}
BENCHMARK(BM_RenderBesideFreeTypeAndPango)->Arg(12)->Arg(24)->Arg(72)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace text_layout_bench
