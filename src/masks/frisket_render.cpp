// Path selections into the selection mask, one record or a whole queue, with
// per-record feathering and the canvas selection state that follows.
#include "masks/frisket_render.h"

#include <algorithm>
#include <vector>

#include "masks/feather.h"
#include "masks/frisket_ops.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "platform/classic/quickdraw.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/picture_database.h"
#include "selection/selections.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Masks {

namespace {


// Grows the union by one rendered rectangle. While `first` is set the rectangle replaces the zero
// starting value instead of being united with it, so {10, 10, 20, 20} stays as it is and is not
// stretched towards the origin. Empty rectangles change neither argument.
void add_rect(Rect& into, const Rect& r, bool& first) {
    if (RectIsEmpty(r)) return;
    if (first) {
        into = r;
        first = false;
        return;
    }
    into = UnitedRects(into, r);
}

// Passes the address of the first x with the point count plus one, because the stored array
// repeats its first point at the end: four segments give five points. Holes recurse to every
// depth, and a record without points still contributes its holes.
void add_outlines(const frisket* f, ScanShape& shape) {
    if (const frisket_point* pts = f->point_array(); pts != nullptr && f->point_count > 0)
        shape.outlines.push_back(OutlinePoints{&pts[0].x, f->point_count + 1});
    for_each_frisket(const_cast<Utility::queue*>(&f->subpaths),
                     [&](frisket* hole) { add_outlines(hole, shape); });
}

// Visits the qualifying records of a queue in queue order, groups at every
// depth.
template <class Visit> void for_each_rendered(Utility::queue* q, Visit&& visit) {
    // A group's sub-paths are its members and are visited here; those of an ordinary record are
    // its holes, which go in with it through add_outlines, so they are not visited on their own.
    for_each_frisket(q, [&](frisket* f) {
        if (f->group) for_each_rendered(&f->subpaths, visit);
        else if (frisket_renders(f)) visit(f);
    });
}

// A store refused pixels while a queue rendered: one report at the end.
struct RenderFailures {
    bool store_failed = false;
    // Once set the flag stays set, so a later success cannot hide an earlier failure.
    void note(ScanResult r) {
        if (r == ScanResult::store_failed) store_failed = true;
    }
};

} // namespace

bool frisket_renders(const frisket* f) {
    return f != nullptr && !f->group && (f->flags & FRI_RENDERED) &&
           !(f->flags & (FRI_FROM_MASK | FRI_CONTROL_POINTS));
}

ScanShape frisket_scan_shape(const frisket* f) {
    ScanShape shape;
    if (f == nullptr) return shape;
    // Winding and inversion come from the outer record; the flags of its holes are not consulted.
    shape.winding = (f->flags & FRI_WINDING) != 0;
    shape.inverted = (f->flags & FRI_INVERTED) != 0;
    add_outlines(f, shape);
    return shape;
}

ScanResult render_frisket(Picture::picture* pic, frisket* f, RIP::IPictureDatabase* target, bool inverted, Rect& out) {
    out = Rect{0, 0, 0, 0};
    if (pic == nullptr || f == nullptr) return ScanResult::nothing;
    RIP::IPictureDatabase* db = target ? target : pic->pixel_db.get();
    // Points live in a relocatable handle, so the record stays locked from taking the point
    // addresses until the scan is done.
    const short locked = temp_lock_frisket(f);
    ScanShape shape = frisket_scan_shape(f);
    // The caller's choice overrides the record's flag: a scratch rendering must hold plain
    // coverage, as its inversion is applied at the merge.
    shape.inverted = inverted;
    const ScanResult result =
        scan_convert(db, pic->width, pic->height, shape, Selection::Selections::instance().antialias(), out);
    temp_unlock_frisket(f, locked);
    return result;
}

ScanResult render_frisket_and_feather(Picture::picture* pic, frisket* f, Rect& out) {
    out = Rect{0, 0, 0, 0};
    if (pic == nullptr || f == nullptr) return ScanResult::nothing;
    const bool inverted = (f->flags & FRI_INVERTED) != 0;
    const bool is_canvas = dynamic_cast<Picture::canvas*>(pic) != nullptr;
    // Feathering in the mask itself would also soften what earlier records left there, so a
    // feathered record on a canvas goes through a store of its own.
    if (f->feather_radius != 0 && is_canvas) {
        // Rendered alone into a scratch store (not selected, black), feathered
        // there, and merged into the mask.
        Picture::picture_database scratch;
        (void)Picture::picture_database::new_database(scratch, nullptr, pic->width, pic->height, 0xFF000000u, RIP::tile_data_pixels,
                                             true, 0.0, 0.0);
        if (scratch.valid()) {
            Rect r;
            ScanResult result = render_frisket(pic, f, scratch.get(), false, r);
            if (result == ScanResult::rendered) {
                (void)feather_frisket_rendering(r, f->feather_radius, pic, scratch.get(), false);
                // Inversion enters here, after the feather. A refused row changes the result to
                // store_failed, yet `out` is still set below, since some rows may already have
                // changed.
                if (!merge_friskets(scratch.get(), pic->pixel_db.get(), r, inverted))
                    result = ScanResult::store_failed;
                out = r;
            }
            scratch.release();
            return result;
        }
        // No scratch store: the path selection goes in unfeathered.
    }
    // Reached without a feather, on a picture that is not a canvas, or when the scratch store
    // could not be made. Only the non-canvas case feathers afterwards, in the picture's own store.
    ScanResult result = render_frisket(pic, f, nullptr, inverted, out);
    if (result == ScanResult::rendered && !is_canvas && f->feather_radius > 0 &&
        feather_frisket_rendering(out, f->feather_radius, pic, nullptr, true) == FeatherResult::store_failed)
        result = ScanResult::store_failed;
    return result;
}

void render_frisket_queue(Picture::picture* pic, Utility::queue* q, Rect& out) {
    Rect all{0, 0, 0, 0};
    bool first = true;
    RenderFailures failures;
    if (pic != nullptr && q != nullptr) {
        Registered<Picture::IDocumentWindows>::get().set_cursor(4);
        Picture::canvas* c = dynamic_cast<Picture::canvas*>(pic);
        const bool main = c != nullptr && c == Picture::canvas::GetCanvasMainBuffer();
        if (c != nullptr) {
            // Called while selection_bounds still holds the old rectangle, and again below once
            // the new one is in place.
            if (main) Registered<Picture::IMasks>::get().invalidate_marquee(c, nullptr);
            for_each_rendered(q, [&](frisket* f) {
                Rect r;
                failures.note(render_frisket_and_feather(pic, f, r));
                add_rect(all, r, first);
            });
            if (main) {
                Rect bounds = all;
                bounds.top = std::max<short>(bounds.top, 0);
                bounds.left = std::max<short>(bounds.left, 0);
                bounds.bottom = std::min<short>(bounds.bottom, c->height);
                bounds.right = std::min<short>(bounds.right, c->width);
                c->selection_bounds = bounds;
                c->has_path_selection = true;
                c->has_mask_selection = false;
                Registered<Picture::IMasks>::get().invalidate_marquee(c, nullptr);
                Registered<Picture::IMasks>::get().trace_marquee(c, c);
            }
        } else {
            // Off a canvas the records are rendered first and feathered together in one pass over
            // their union. The radius is that of the last record visited: radii of 2 and then 5
            // pixels feather the whole union by 5.
            int32_t radius = 0;
            bool any = false;
            for_each_rendered(q, [&](frisket* f) {
                Rect r;
                failures.note(render_frisket(pic, f, nullptr, (f->flags & FRI_INVERTED) != 0, r));
                add_rect(all, r, first);
                radius = f->feather_radius;
                any = true;
            });
            if (any && radius > 0 && !first &&
                feather_frisket_rendering(all, radius, pic, nullptr, true) == FeatherResult::store_failed)
                failures.store_failed = true;
        }
    }
    if (failures.store_failed) stop_alert(11);
    out = all;
}

bool merge_friskets(RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* main, const Rect& area, bool inverted) {
    if (scratch == nullptr || main == nullptr || RectIsEmpty(area)) return true;
    const int n = area.right - area.left;
    std::vector<unsigned int> t(static_cast<size_t>(n)), m(static_cast<size_t>(n));
    for (int y = area.top; y < area.bottom; ++y) {
        if (scratch->pb_get(short(y), area.left, short(n), t.data()) != RIP::PixelStatus::done ||
            main->pb_get(short(y), area.left, short(n), m.data()) != RIP::PixelStatus::done)
            return false;
        for (int i = 0; i < n; ++i) {
            // High bytes run from 0, selected, to 255, not selected, so k is the coverage of the
            // scratch pixel. With k = 128, an unselected v = 255 becomes 255 - 128 = 127;
            // inverted, a selected v = 0 becomes 0 + 128 = 128. Full coverage sets the result
            // outright and k = 0 keeps v.
            const unsigned k = 255u - (t[size_t(i)] >> 24), v = m[size_t(i)] >> 24;
            unsigned out = v;
            if (k == 255u) out = inverted ? 255u : 0u;
            else if (k != 0u) out = inverted ? v + k * (255u - v) / 255u : v - k * v / 255u;
            m[size_t(i)] = out << 24;
        }
        if (main->pb_put_alpha(short(y), area.left, short(n), m.data()) != RIP::PixelStatus::done) return false;
    }
    return true;
}

bool clear_friskets(Picture::picture* pic, Rect& r, bool with_progress) {
    if (pic == nullptr) return true;
    r.top = std::max<short>(r.top, 0);
    r.left = std::max<short>(r.left, 0);
    r.bottom = std::min<short>(r.bottom, pic->height);
    r.right = std::min<short>(r.right, pic->width);
    // Leaves early with success, which also keeps the row length positive and the divisor of the
    // progress fraction above zero.
    if (r.left >= r.right || r.top >= r.bottom) return true;
    Registered<Picture::IDocumentWindows>::get().set_cursor(4);
    const int n = r.right - r.left;
    const std::vector<unsigned int> unselected(static_cast<size_t>(n), 0xFF000000u);
    if (with_progress) {
        TKvoStringUTF8 title;
        if (!GetIndexString(title, 1, 80) || title.GetUTF8() == nullptr) title = TKvoStringUTF8("Clearing");
        wk_start(std::wstring(title));
    }
    bool ok = true;
    for (int y = r.top; y < r.bottom && ok; ++y) {
        ok = pic->pixel_db->pb_put_alpha(short(y), r.left, short(n), unselected.data()) == RIP::PixelStatus::done;
        // The fraction is 16.16: row 50 of 200 reports 16384, a quarter.
        if (with_progress) (void)wk_fraction(int((y - r.top) * 65536LL / (r.bottom - r.top)), false);
    }
    if (with_progress) wk_done();
    return ok;
}

void change_friskets(Picture::canvas* c) {
    if (c == nullptr) return;
    bool cleared = true;
    if (c->has_path_selection) {
        // A copy, because clear_friskets clips its rectangle in place and the unclipped bounds are
        // still needed for the Invalidate below.
        Rect r = c->selection_bounds;
        cleared = clear_friskets(c, r, false);
        c->has_path_selection = false;
    } else if (c->has_mask_selection) {
        Rect r = c->selection_bounds;
        cleared = clear_friskets(c, r, false);
        c->has_path_selection = c->has_mask_selection = false;
    }
    // The old area is invalidated before selection_bounds is overwritten and the new one after, so
    // both places are redrawn.
    c->Invalidate(c->selection_bounds);
    Rect out;
    render_frisket_queue(c, &c->frisket_queue, out);
    if (!cleared) stop_alert(11);
    c->selection_bounds = out;
    if (c->selection_visible) c->selection_rect = c->selection_bounds;
    c->has_path_selection = true;
    c->has_mask_selection = false;
    c->changes = true;
    c->Invalidate(c->selection_bounds);
    Registered<Picture::IDocumentWindows>::get().set_cursor(-1);
}

} // namespace Zantiq::Orvella::Masks
