// Presses on the rulers: guides picked up or made and dragged, the ruler
// options, and the origin moved or reset.
#include <cmath>

#include "document/doc_event.h"
#include "document/document_host.h"
#include "document/edit_area.h"
#include "document/guide_options_dialog.h"
#include "document/guides.h"
#include "document/pointer_entry.h"
#include "document/rulers.h"
#include "platform/classic/events.h"
#include "platform/classic/quickdraw.h"

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::Document::CCursor;
using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Document::DocumentHost;
using Zantiq::Orvella::Document::DocumentTool;
using Zantiq::Orvella::Document::EditArea;
using Zantiq::Orvella::Document::do_guide_ops_dialog;
using Zantiq::Orvella::Document::kModOption;

namespace {

// Where a guide's marker sits in its ruler, in window coordinates.
Rect GuideDot(const EditArea& area, const ruler_rects& rulers, const one_guide_rec* g, bool vertical) {
    // The coordinate across the guide's own axis is taken at 0, so the marker stands where the
    // picture's zero line puts it. It spans 12 window pixels along the ruler, 6 on each side of
    // the guide, and 11 across it.
    int p[2] = {vertical ? g->position : 0, vertical ? 0 : g->position};
    Point w;
    area.picture_fixed_to_window_point(p, &w);
    if (vertical)
        return Rect{int16_t(rulers.horizontal.bottom - 14), int16_t(w.h - 6), int16_t(rulers.horizontal.bottom - 3),
                    int16_t(w.h + 6)};
    return Rect{int16_t(w.v - 6), int16_t(rulers.vertical.right - 14), int16_t(w.v + 6),
                int16_t(rulers.vertical.right - 3)};
}

// The tool drags what was picked up, unless there is no tool or a drag runs.
void StartDrag(int operation, void* item) {
    auto& tool = DocumentTool::get();
    if (tool.number() != -1 && !tool.ReplacementDragActive()) tool.StartReplacementDrag(operation, item);
}

// The option key is tested before the guides, so the ruler options open even on a canvas without a
// guide list. Otherwise the press ends in a dialog, in nothing, or in a drag of an existing or
// newly added guide.
void GuideRulerHit(EditArea& area, Picture::canvas* c, Point where, bool vertical, bool twice, unsigned modifiers) {
    if (modifiers & kModOption) {
        DocumentHost::get().showRulerOptionsDialog(c);
        area.invalidateOverlay(true);
        return;
    }
    if (c->guides == nullptr) return;
    const bool anyGuides = !guides_of(c, true).empty() || !guides_of(c, false).empty();
    // A canvas with no guides in either direction gets `flag1` set, since move_guide refuses to
    // place a guide without it. When guides exist but the flag is off, the press does nothing, so
    // a guide whose marker isn't drawn can't be picked up.
    if (!anyGuides)
        c->guides->flag1 = 1;
    else if (!c->guides->flag1)
        return;
    const ruler_rects rulers = get_ruler_rects(area);
    one_guide_rec* taken = nullptr;
    for (one_guide_rec* g : guides_of(c, vertical)) {
        const Rect dot = GuideDot(area, rulers, g, vertical);
        if (!PtInRect(where, &dot)) continue;
        if (twice) {
            do_guide_ops_dialog(c, g, vertical);
            area.invalidateOverlay(true);
            return;
        }
        // A locked guide is passed over and the search goes on, so a press on a locked marker
        // alone adds a new guide there. A double click was handled above and opens the options of
        // a locked guide too.
        if (!g->locked) {
            taken = g;
            break;
        }
    }
    if (taken == nullptr) {
        int p[2];
        area.window_point_to_picture_fixed(&where, p);
        taken = add_guide_direct(c, vertical ? p[0] : p[1], vertical);
        if (taken == nullptr) return;
        // The new guide is placed again through move_guide so that it snaps like a dragged one.
        move_guide(area, taken, vertical, where.h, where.v);
    }
    CCursor::set_cursor(vertical ? 149 : 150);
    StartDrag(vertical ? kVerticalGuideDrag : kHorizontalGuideDrag, taken);
}

} // namespace

void ruler_hit(const DocEvent& e) {
    EditArea* area = e.GetArea();
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    if (c == nullptr || c->ruler == nullptr || !c->ruler->shown) return;
    const Point where = e.windowPoint.toPoint();
    // Asked once for each press and before the hit tests, because the call also stores this press
    // as the previous click for the next one.
    const bool twice = ruler_click_is_double(e.when, where, DocumentHost::get().doubleClickTime());
    const ruler_rects rulers = get_ruler_rects(*area);
    if (PtInRect(where, &rulers.horizontal)) {
        GuideRulerHit(*area, c, where, true, twice, e.modifiers);
    } else if (PtInRect(where, &rulers.vertical)) {
        GuideRulerHit(*area, c, where, false, twice, e.modifiers);
    } else if (PtInRect(where, &rulers.corner)) {
        if (twice) {
            c->ruler->origin[0] = c->ruler->origin[1] = 0;
            area->invalidateOverlay(true);
        } else {
            CCursor::set_cursor(216);
            StartDrag(kRulerOriginDrag, nullptr);
        }
    }
}

void move_guide(const EditArea& area, one_guide_rec* g, bool vertical, short h, short v) {
    Picture::canvas* c = area.GetCanvas();
    if (g == nullptr || c == nullptr || c->ruler == nullptr || !c->ruler->shown || c->guides == nullptr ||
        !c->guides->flag1)
        return;
    int p[2];
    const bool overRuler = vertical ? v <= 14 : h <= 14;
    if (overRuler) {
        // Only the coordinate along the ruler counts: its distance from the
        // picture origin's window position over the scale along that axis.
        int origin[2] = {0, 0}, windowOrigin[2];
        area.picture_fixed_to_window_fixed(origin, windowOrigin);
        // Example: zoom 2.0 without rotation, the origin at window 100 and the pointer at 150 give
        // 50 / 2 = 25 picture pixels, stored as 1638400. Near a quarter turn the cosine is almost
        // 0 and the quotient huge, so it is clamped before the cast to int32_t; a scale of exactly
        // 0 gives position 0.
        const double scale = double(c->zoom) / 65536.0 * std::cos(double(c->rotation) / 65536.0);
        const int along = vertical ? h : v;
        const double offset = double(along) - double(vertical ? windowOrigin[0] : windowOrigin[1]) / 65536.0;
        const double position = scale != 0.0 ? offset / scale * 65536.0 : 0.0;
        const double limit = 2147483647.0;
        const int32_t fixed = int32_t(std::fmax(-limit, std::fmin(limit, std::round(position))));
        // Both coordinates are filled in because snap_to_ruler_ticks reads both, though only one
        // is stored in the guide.
        Point w{v, h};
        area.window_point_to_picture_fixed(&w, p);
        p[vertical ? 0 : 1] = fixed;
    } else {
        Point w{v, h};
        area.window_point_to_picture_fixed(&w, p);
    }
    snap_to_ruler_ticks(area, p);
    g->position = vertical ? p[0] : p[1];
}
