// The wet-paint state of a picture: its planes, the wet rectangle, drying,
// compositing and the settled marks.
#include "brush/media/digital_wet.h"

#include <algorithm>
#include <vector>

#include "brush/engine/color_converter.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "picture/database_handle.h"
#include "picture/media_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Brush {

// 65536 is a strength of 1.0 in 16.16, at which paint with the front bit absorbs a quarter more
// than its own absorption.
int global_wet_fringe = 65536;
// wet_diffuse copies this into its Pass once per call, so a change takes effect at the next call.
// The shift drops small differences: 3 moves 18 >> 4 = 1, but 2 moves 12 >> 4 = 0.
int16_t diff_factor = 6;

namespace wet_paint {

namespace {

bool tables(const int16_t*& a, const uint8_t*& d) {
    // The tables are built on first use. The pointers are tested again below because initialising
    // may still leave one of them null.
    if (ColorConverter::m_atab == nullptr || ColorConverter::m_dtab == nullptr)
        ColorConverter::Initialize();
    a = ColorConverter::m_atab;
    d = ColorConverter::m_dtab;
    return a != nullptr && d != nullptr;
}

// The paint's absorption per channel (blue, green, red), with the fringe's
// extra for moved paint.
void paint_absorption(const int16_t* a, uint32_t w, float fringe, int out[3]) {
    // The clamp keeps `extra` between 0 and 1, so moved paint at most doubles its absorption. With
    // fringe 1.0, an absorption of 200 becomes 200 + 50 = 250.
    const float extra = (w & kFront) ? std::clamp(fringe, 0.0f, 4.0f) * 0.25f : 0.0f;
    for (int k = 0; k < 3; ++k) {
        const int v = a[(w >> (8 * k)) & 0xFF];
        out[k] = v + int(float(v) * extra);
    }
}

uint8_t density(const uint8_t* d, int absorption) {
    // The sum of paint and pixel absorption can run past the end of the table. Clamping makes it
    // settle at the last entry instead of reading outside.
    return d[std::clamp(absorption, 0, ColorConverter::kDensityEntries - 1)];
}

// Runs `lay(pixel, w, paint, a, d)` on every pixel under wet paint `w`, with
// its absorption per channel `paint`; false without pixels, paint or tables.
template <class Lay>
bool for_each_wet_pixel(uint32_t* pixels, const uint32_t* wet, int count, float fringe, Lay lay) {
    const int16_t* a;
    const uint8_t* d;
    if (pixels == nullptr || wet == nullptr || !tables(a, d)) return false;
    for (int i = 0; i < count; ++i) {
        const uint32_t w = wet[i];
        // A zero word means no paint, not black, so it must be skipped before its channels are
        // looked up.
        if (w == 0) continue;
        int paint[3];
        paint_absorption(a, w, fringe, paint);
        lay(pixels[i], w, paint, a, d);
    }
    return true;
}

} // namespace

bool applyWetPaint(uint32_t* pixels, const uint32_t* wet, int count, float fringe) {
    auto lay = [](uint32_t& pixel, uint32_t, const int paint[3], const int16_t* a, const uint8_t* d) {
        const uint32_t p = pixel;
        // The canvas form carries the top byte through unchanged; only the three colour channels
        // take the glaze.
        uint32_t out = p & 0xFF000000u;
        for (int k = 0; k < 3; ++k)
            out |= uint32_t(density(d, a[(p >> (8 * k)) & 0xFF] + paint[k])) << (8 * k);
        pixel = out;
    };
    return for_each_wet_pixel(pixels, wet, count, fringe, lay);
}

bool applyWetPaintLayer(uint32_t* pixels, const uint32_t* wet, int count, float fringe) {
    auto lay = [](uint32_t& pixel, uint32_t w, const int paint[3], const int16_t* a, const uint8_t* d) {
        const uint32_t p = pixel;
        const int t = int(p >> 24);
        // The paint covers as strongly as its darkest channel.
        const int lightest = std::min({int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF)});
        // Transparency shrinks in proportion to the lightest channel, rounded to nearest. A clear
        // pixel (255) under paint whose lightest channel is 100 gives (25500 + 127) / 255 = 100.
        const int t2 = (t * lightest + 127) / 255;
        // This needs both a clear pixel and pure white paint, since 255 with 254 already rounds to
        // 254. Returning here also keeps 255 - t2 above zero for the division below.
        if (t2 >= 255) return; // white paint on a clear pixel shows nothing
        uint32_t out = uint32_t(t2) << 24;
        for (int k = 0; k < 3; ++k) {
            const int c = int((p >> (8 * k)) & 0xFF);
            // The stored colour is mixed with white by its transparency, so a clear pixel reads as
            // 255 whatever colour it holds. The result stays within 0 to 255 and can index the
            // table.
            const int seen = c + ((255 - c) * t + 127) / 255;
            const int target = density(d, a[seen] + paint[k]);
            // This inverts the mix with white: it finds the colour that shows `target` once seen
            // at transparency t2. With t2 = 100 and target = 178 it gives (19890 + 77) / 155 =
            // 128, and 128 seen at 100 is 178 again. A target below t2 would go negative, hence
            // the clamp.
            const int v = std::clamp(((target - t2) * 255 + (255 - t2) / 2) / (255 - t2), 0, 255);
            out |= uint32_t(v) << (8 * k);
        }
        pixel = out;
    };
    return for_each_wet_pixel(pixels, wet, count, fringe, lay);
}

void apply_wet_paint_row(bool layer, uint32_t* pixels, const uint32_t* wet, int count, int fringe) {
    const float f = float(fringe) * (1.0f / 65536.0f);
    if (layer)
        applyWetPaintLayer(pixels, wet, count, f);
    else
        applyWetPaint(pixels, wet, count, f);
}

} // namespace wet_paint

using namespace Zantiq::Orvella::Brush::wet_paint;

namespace {

// Clearing the low bit lets 44 and 45 both match, while 43 becomes 42 and fails.
bool marker_method(int method) { return (method & ~1) == 44; }

// Sizes here are whole cells of 240, so they can exceed the picture's own width and height: three
// cells give 720 columns.
int grid_columns(const Picture::picture_database& db) { return Picture::PaintSurface::get().cells_across(db.get()) * kTile; }
int grid_rows(const Picture::picture_database& db) { return Picture::PaintSurface::get().cells_down(db.get()) * kTile; }

bool make_plane(Picture::picture_database& db, Picture::picture* owner, int width, int height) {
    // The old plane goes first, so any paint still in it is lost; callers must bake or save it
    // beforehand. Width and height must fit in a short.
    db.release();
    Picture::picture_database::new_database(db, owner, short(width), short(height), 0, RIP::tile_data_pixels,
                                   true, 0.0, 4294967295.0);
    return db.valid();
}

// Bakes one plane into the pixels row by row over the pixel grid and empties
// it. A row whose pixels cannot be read or written keeps its wet paint; rows
// that fail are counted by the paint surface for the stroke.
void bake(Picture::picture* p, Picture::picture_database& plane, float fringe) {
    const int count = grid_columns(p->pixel_db), rows = grid_rows(p->pixel_db);
    // The plane may be smaller than the pixel grid, so its own size is kept to limit the clearing
    // writes further down.
    const int planeColumns = grid_columns(plane), planeRows = grid_rows(plane);
    std::vector<uint32_t> pixels(static_cast<size_t>(count)), wet(static_cast<size_t>(count));
    const bool layer = !p->document_canvas;
    for (int y = 0; y < rows; ++y) {
        if (!Picture::PaintSurface::get().read_row_extended(plane.get(), y, 0, count, wet.data())) continue;
        // Rows without paint stop here, which spares reading and rewriting their pixels.
        if (std::all_of(wet.begin(), wet.end(), [](uint32_t w) { return w == 0; })) continue;
        if (!Picture::PaintSurface::get().read_row(p->pixel_db.get(), y, 0, count, pixels.data())) continue;
        if (layer)
            applyWetPaintLayer(pixels.data(), wet.data(), count, fringe);
        else
            applyWetPaint(pixels.data(), wet.data(), count, fringe);
        // The pixels are written before the plane row is emptied. In the other order, a failed
        // pixel write would lose the paint from both.
        if (!Picture::PaintSurface::get().write_row(p->pixel_db.get(), y, 0, count, pixels.data())) continue;
        if (y >= planeRows) continue;
        std::fill(wet.begin(), wet.end(), 0u);
        // A plane row that cannot be emptied keeps paint already baked in;
        // the surface reports the failure with the stroke.
        if (!Picture::PaintSurface::get().write_row(plane.get(), y, 0, std::min(count, planeColumns), wet.data()))
            continue;
    }
}

// Hands the words of one cell to `visit`, held meanwhile and marked written;
// false when the cell cannot be had (the surface counts it).
template <class Visit>
bool visit_cell(RIP::IPictureDatabase* db, int column, int row, Visit visit) {
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    uint32_t* words = nullptr;
    // Records whether someone already held the cell. Only a hold taken here is released at the
    // end, so an outer holder keeps its words.
    bool was_held = false;
    if (!surface.hold_cell(db, column, row, words, &was_held)) return false;
    visit(words);
    surface.cell_written(db, column, row);
    if (!was_held) surface.release_cell(db, column, row);
    return true;
}

// Visits the wet-plane tiles a rectangle touches, resident for writing.
template <class Visit>
void for_tiles(Picture::picture* p, const Rect* r, Visit visit) {
    if (p == nullptr || r == nullptr || !p->wet_db.valid() || !p->pixel_db.valid()) return;
    const int across = Picture::PaintSurface::get().cells_across(p->pixel_db.get());
    const int down = Picture::PaintSurface::get().cells_down(p->pixel_db.get());
    // Clipping to the pixel database's grid keeps the cell indexes in range for a rectangle that
    // reaches past the picture. If the first index ends up above the last, nothing is visited.
    const int c0 = std::max(0, r->left / kTile), c1 = std::min(across - 1, (r->right + 238) / kTile);
    const int n0 = std::max(0, r->top / kTile), n1 = std::min(down - 1, (r->bottom + 238) / kTile);
    for (int n = n0; n <= n1; ++n)
        for (int c = c0; c <= c1; ++c) {
            // The result is dropped on purpose of the loop: a cell that cannot be held is passed
            // over and the remaining ones are still visited.
            visit_cell(p->wet_db.get(), c, n, visit);
        }
}

void read_span(Picture::picture* p, Picture::picture_database& db, int row, int column, int count, uint32_t* out) {
    if (count <= 0) return;
    if (p == nullptr || !db.valid() || p->width <= 0 || p->height <= 0) {
        std::fill(out, out + count, 0u);
        return;
    }
    const int y = std::clamp(row, 0, p->height - 1);
    // The part inside the picture is read straight into its place in `out`. For width 100, column
    // -2 and count 5, from = 0 and to = 3, so the words land in out[2] to out[4].
    const int from = std::max(column, 0), to = std::min(column + count, int(p->width));
    if (from >= to) {
        // Wholly outside: the nearest edge pixel throughout.
        // An edge that cannot be read reads as 0, as an unread run does.
        uint32_t edge = 0;
        if (!Picture::PaintSurface::get().read_row(db.get(), y, column < 0 ? 0 : p->width - 1, 1, &edge)) edge = 0;
        std::fill(out, out + count, edge);
        return;
    }
    if (!Picture::PaintSurface::get().read_row(db.get(), y, from, to - from, out + (from - column)))
        std::fill(out + (from - column), out + (to - column), 0u);
    // The margins copy the first and last words just read, so this must follow the read. After a
    // failed read they copy the zeros filled in above.
    std::fill(out, out + (from - column), out[from - column]);
    std::fill(out + (to - column), out + count, out[to - column - 1]);
}

} // namespace

DigitalWet::DigitalWet(Picture::picture* p, int16_t code, bool force_wet, int method) : undo_code(code) {
    if (p == nullptr) return;
    const bool wet = force_wet || !marker_method(method);
    Picture::picture_database& db = wet ? p->wet_db : p->marker_db;
    if (!db.valid()) {
        // CreateWetDB leaves the rectangle empty, so a new plane needs no scan.
        CreateWetDB(p, force_wet, method);
        return;
    }
    // An existing wet plane may already hold paint, so the rectangle and dry flag are taken from
    // its contents. The marker plane has no such state here.
    if (wet) SetWetRect(p);
}

int DigitalWet::CreateWetDB(Picture::picture* p, bool force_wet, int method) {
    if (p == nullptr) return 0;
    const bool marker = marker_method(method);
    // A marker method with `force_wet` runs both branches and replaces both planes. The marker
    // plane is sized to the pixel grid in whole cells, the wet plane to the picture itself.
    if (marker && p->pixel_db.valid())
        make_plane(p->marker_db, p, grid_columns(p->pixel_db), grid_rows(p->pixel_db));
    if (force_wet || !marker) {
        make_plane(p->wet_db, p, p->width, p->height);
        is_dry = true;
    }
    wet_bounds = {0, 0, 0, 0};
    return 0;
}

void DigitalWet::SetWetRect(Picture::picture* p) {
    if (p == nullptr) return;
    if (!p->wet_db.valid()) {
        wet_bounds = {0, 0, 0, 0};
        is_dry = true;
        return;
    }
    const int columns = grid_columns(p->wet_db), rows = grid_rows(p->wet_db);
    // The bounds start inside out, so the first wet pixel sets all four through min and max.
    int top = rows, left = columns, bottom = 0, right = 0;
    bool any = false;
    std::vector<uint32_t> row(static_cast<size_t>(columns));
    for (int y = 0; y < rows; ++y) {
        // A row that cannot be read counts as having no paint, so the rectangle may leave it out.
        if (!Picture::PaintSurface::get().read_row(p->wet_db.get(), y, 0, columns, row.data())) continue;
        for (int x = 0; x < columns; ++x) {
            if (row[size_t(x)] == 0) continue;
            any = true;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    wet_bounds = any ? Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)}
                     : Rect{0, 0, 0, 0};
    // The flag has to be kept beside the rectangle: a single wet pixel at row 0, column 0 gives
    // the same all-zero rectangle as an empty plane.
    is_dry = !any;
}

void DigitalWet::Translate(int dh, int dv) {
    // Only the rectangle moves; the words of the plane stay where they are. Sums are narrowed to
    // 16 bits.
    wet_bounds.left = int16_t(wet_bounds.left + dh);
    wet_bounds.right = int16_t(wet_bounds.right + dh);
    wet_bounds.top = int16_t(wet_bounds.top + dv);
    wet_bounds.bottom = int16_t(wet_bounds.bottom + dv);
}

void DigitalWet::ApplyWetPaint(uint32_t* pixels, uint32_t* wet, int count, int opacity) {
    // `opacity` is really the 16.16 fringe strength; it does not fade the paint.
    applyWetPaint(pixels, wet, count, float(opacity) * (1.0f / 65536.0f));
}

void DigitalWet::ApplyWetPaintLayer(uint32_t* pixels, uint32_t* wet, int count, int opacity) {
    applyWetPaintLayer(pixels, wet, count, float(opacity) * (1.0f / 65536.0f));
}

void DigitalWet::DryAll(Picture::picture* p, int opacity) {
    if (p == nullptr || !p->wet_db.valid() || !p->pixel_db.valid()) return;
    bake(p, p->wet_db, float(opacity) * (1.0f / 65536.0f));
    // The flags and rectangle are reset once the bake has run over the plane, and the host is told
    // last, when the state already reads as dry.
    is_dry = true;
    diffuse_pending = false;
    wet_bounds = {0, 0, 0, 0};
    Brush::EngineWetHost::get().rec_dry();
}

void DigitalWet::DryMarker(Picture::picture* p) {
    if (p == nullptr || !p->marker_db.valid() || !p->pixel_db.valid()) return;
    // The dry flag and wet rectangle describe the wet plane, so baking the marker plane leaves
    // them alone.
    bake(p, p->marker_db, 0.0f);
}

void DigitalWet::ActivateTransparency(Picture::picture* p, Picture::picture_database& db) {
    if (p == nullptr || !p->pixel_db.valid() || !db.valid()) return;
    // Only cells present in both databases are visited, so a difference in size cannot lead
    // outside either grid.
    const int across = std::min(Picture::PaintSurface::get().cells_across(p->pixel_db.get()), Picture::PaintSurface::get().cells_across(db.get()));
    const int down = std::min(Picture::PaintSurface::get().cells_down(p->pixel_db.get()), Picture::PaintSurface::get().cells_down(db.get()));
    for (int c = 0; c < across; ++c)
        for (int n = 0; n < down; ++n) {
            visit_cell(db.get(), c, n, [](uint32_t* words) {
                for (int i = 0; i < kTile * kTile; ++i)
                    if (words[i] == 0) words[i] = 0x00FFFFFFu;
            });
        }
}

void DigitalWet::SetSettled(Picture::picture* p, const Rect* r, bool settled) {
    for_tiles(p, r, [settled](uint32_t* words) {
        for (int i = 0; i < kTile * kTile; ++i) {
            // Setting the bit on an empty word would make it non-zero, and scans and compositing
            // would then take it for paint.
            if (words[i] == 0) continue;
            words[i] = settled ? (words[i] | kSettled) : (words[i] & ~kSettled);
        }
    });
}

// PostDiffuse calls this before its passes, because a settled pixel gives no paint; RestoreWetMask
// settles the area again afterwards.
void DigitalWet::MarkWetMask(Picture::picture* p, const Rect* r) { SetSettled(p, r, false); }
void DigitalWet::RestoreWetMask(Picture::picture* p, const Rect* r) { SetSettled(p, r, true); }

void DigitalWet::normalize_outside_data(uint32_t* span, int16_t count) {
    for (int i = 0; i < count; ++i)
        if (span[i] == 0) span[i] = 0xFFFFFFFFu;
}

void DigitalWet::xpb_get_wet(Picture::picture* p, int16_t row, int16_t column, int16_t count, uint32_t* out) {
    // A null picture leaves `out` untouched, whereas a missing plane fills it with zeros.
    if (p != nullptr) read_span(p, p->wet_db, row, column, count, out);
}

void DigitalWet::xpb_get(Picture::picture* p, int16_t row, int16_t column, int16_t count, uint32_t* out) {
    if (p != nullptr) read_span(p, p->pixel_db, row, column, count, out);
}

Picture::pixel_status DigitalWet::xpb_put(Picture::picture* p, int16_t row, int16_t column, int16_t count, const uint32_t* in) {
    if (p == nullptr || !p->wet_db.valid()) return Picture::pixel_status::unwritable;
    // Nothing of the run inside the picture: nothing to write.
    if (row < 0 || row >= p->height) return Picture::pixel_status::ok;
    const int from = std::max(int(column), 0), to = std::min(column + count, int(p->width));
    if (from >= to) return Picture::pixel_status::ok;
    // The source is advanced by the words cut off on the left: a run starting at column -2 begins
    // with in[2].
    return Picture::PaintSurface::get().write_row(p->wet_db.get(), row, from, to - from, in + (from - column));
}

void prepare_digital_wet(Picture::picture* target, int method) {
    if (target == nullptr || method < 41 || method > 45) return;
    if (target->digital_wet == nullptr) {
        // The constructor itself makes or scans the plane this method needs, so nothing is left to
        // do.
        target->digital_wet = new DigitalWet(target, kUndoCode, false, method);
        return;
    }
    Picture::picture_database& db = marker_method(method) ? target->marker_db : target->wet_db;
    // Only a missing plane is created. Calling this for a valid one would throw away the paint it
    // holds.
    if (!db.valid()) target->digital_wet->CreateWetDB(target, false, method);
}

void dry_digital_wet_marker(Picture::picture* target) {
    if (target != nullptr && target->digital_wet != nullptr) target->digital_wet->DryMarker(target);
}

namespace {

// A picture owns the wet paint record its strokes made; the picture lets go
// of it (and its copies) through its media neighbour.
class DigitalWetOwnership : public Picture::IMediaState {
public:
    void delete_digital_wet(DigitalWet* wet) override { delete wet; }
    // The copy carries the flags, undo code and rectangle only; the planes belong to the picture
    // and are not duplicated here.
    DigitalWet* copy_digital_wet(DigitalWet* wet) override { return wet ? new DigitalWet(*wet) : nullptr; }
};

// The stroke road's calls into digital watercolour: its wet planes made and
// its marker paint baked.
class DigitalWetStrokes : public Brush::IWetStrokes {
public:
    void prepare_wet_database(Picture::picture* target, int method) override { prepare_digital_wet(target, method); }
    void dry_marker(Picture::picture* target) override { dry_digital_wet_marker(target); }
};

} // namespace

void install_digital_wet_services(Brush::brush_engine& engine) {
    Picture::ForwardingMediaState::install_base(engine.services.held<DigitalWetOwnership>());
    // The address of the held object is registered, so the engine's services must keep it alive
    // for as long as strokes can call it.
    Brush::WetStrokes::set(&engine.services.held<DigitalWetStrokes>());
    install_wet_paint_display(engine);
}

} // namespace Zantiq::Orvella::Brush
