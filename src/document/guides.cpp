/*
 * Keeps a canvas's ruler guides in two intrusive queues, one for vertical and one for horizontal
 * guides, and edits, stores, snaps to and draws them. A guide is a heap block whose first member
 * is the queue link, so a queue element is cast straight to its guide; guides_of copies a list
 * into a vector for other functions to walk. Snapping and drawing convert between picture
 * coordinates and window points through the EditArea. Two flags in the guide record decide whether
 * guides show and snap.
 */
#include "document/guides.h"

#include <cstdlib>
#include <cstring>

#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/grid.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "platform/strings/string_table.h"
#include "platform/classic/memory.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Writes the low byte first whatever the machine's own order: 0x1234 in 2 bytes gives 0x34, 0x12.
void GuidePutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t GuideGetLE(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

bool IsGuideFlag(uint8_t b) { return b <= 1; }

// Expects the list to be in ascending order already, since the walk stops at the first larger
// position. With 10, 20, 20, 30 in the list, a new 20 goes after the second 20. When every
// position is larger, or the list is empty, `after` is still the head and the guide goes first.
void InsertGuideSorted(Utility::queue* head, one_guide_rec* g) {
    Utility::queue* after = head;
    for (Utility::queue* q = head->next; q != head; q = q->next) {
        if (reinterpret_cast<one_guide_rec*>(q)->position <= g->position)
            after = q;
        else
            break;
    }
    insqueue(after, &g->link);
}

} // namespace

Utility::queue* guide_list(Picture::canvas* c, bool vertical) {
    if (c == nullptr || c->guides == nullptr) return nullptr;
    return vertical ? &c->guides->vertical : &c->guides->horizontal;
}

// The vector is a snapshot of pointers, so a caller may unlink or free guides while looping over
// it, but its pointers dangle once their guides are deleted.
std::vector<one_guide_rec*> guides_of(Picture::canvas* c, bool vertical) {
    std::vector<one_guide_rec*> out;
    Utility::queue* head = guide_list(c, vertical);
    if (head == nullptr) return out;
    for (Utility::queue* q = head->next; q != head; q = q->next)
        out.push_back(reinterpret_cast<one_guide_rec*>(q));
    return out;
}

one_guide_rec* add_guide_direct(Picture::canvas* c, int32_t position, bool vertical) {
    Utility::queue* head = guide_list(c, vertical);
    if (head == nullptr) return nullptr;
    // Cleared memory supplies the black colour and the unlocked state, so only the position has to
    // be set.
    auto* g = reinterpret_cast<one_guide_rec*>(NewPtrClear(sizeof(one_guide_rec)));
    if (g == nullptr) return nullptr;
    g->position = position;
    InsertGuideSorted(head, g);
    return g;
}

void readd_guide(Picture::canvas* c, one_guide_rec* g, bool vertical) {
    Utility::queue* head = guide_list(c, vertical);
    if (head == nullptr || g == nullptr || countqueue(head) < 2) return;
    remqueue(&g->link);
    InsertGuideSorted(head, g);
}

// The link must come out of its queue before the block is freed, because it lies inside the block.
void delete_guide(one_guide_rec* g) {
    if (g == nullptr) return;
    remqueue(&g->link);
    DisposePtr(reinterpret_cast<Ptr>(g));
}

void delete_all_guides(Picture::canvas* c) {
    for (bool vertical : {true, false})
        for (one_guide_rec* g : guides_of(c, vertical)) delete_guide(g);
}

std::vector<uint8_t> pack_ruler_guide_prefs(Picture::canvas* c) {
    std::vector<uint8_t> out;
    if (c == nullptr || c->ruler == nullptr || c->guides == nullptr) return out;
    out.push_back(c->ruler->shown);
    out.push_back(c->ruler->flag);
    GuidePutLE(out, uint16_t(c->ruler->unit), 2);
    GuidePutLE(out, uint32_t(c->ruler->origin[0]), 4);
    GuidePutLE(out, uint32_t(c->ruler->origin[1]), 4);
    out.push_back(c->guides->flag1);
    out.push_back(c->guides->flag2);
    return out;
}

Picture::guide_record_status unpack_ruler_guide_prefs(Picture::canvas* c, const uint8_t* bytes, size_t length) {
    if (c == nullptr || c->ruler == nullptr || c->guides == nullptr) return Picture::guide_record_status::unknown_type;
    if (bytes == nullptr || length != kRulerRecordBytes) return Picture::guide_record_status::wrong_length;
    const auto unit = int16_t(GuideGetLE(bytes + 2, 2));
    // These checks must stay ahead of the assignments below, or a refused record would leave the
    // settings half changed. The origins take any 32-bit value.
    if (!IsGuideFlag(bytes[0]) || !IsGuideFlag(bytes[1]) || !IsGuideFlag(bytes[12]) || !IsGuideFlag(bytes[13]) ||
        unit < kFirstRulerUnit || unit > kLastRulerUnit)
        return Picture::guide_record_status::out_of_range;
    c->ruler->shown = bytes[0];
    c->ruler->flag = bytes[1];
    c->ruler->unit = unit;
    c->ruler->origin[0] = int32_t(GuideGetLE(bytes + 4, 4));
    c->ruler->origin[1] = int32_t(GuideGetLE(bytes + 8, 4));
    c->guides->flag1 = bytes[12];
    c->guides->flag2 = bytes[13];
    return Picture::guide_record_status::ok;
}

std::vector<uint8_t> pack_guides(Picture::canvas* c) {
    std::vector<uint8_t> out;
    for (bool vertical : {true, false}) {
        std::vector<one_guide_rec*> list = guides_of(c, vertical);
        // Walks backwards because unpack_guides puts each entry at the front: 10, 20, 30 are
        // written as 30, 20, 10 and come back as 10, 20, 30.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            out.push_back(vertical ? 1 : 0);
            out.push_back(0);
            GuidePutLE(out, uint32_t((*it)->position), 4);
            GuidePutLE(out, (*it)->color, 4);
            out.push_back((*it)->locked);
            out.push_back(0);
        }
    }
    return out;
}

Picture::guide_record_status unpack_guides(Picture::canvas* c, const uint8_t* bytes, size_t length) {
    if (c == nullptr || c->guides == nullptr) return Picture::guide_record_status::unknown_type;
    if (bytes == nullptr || length < kGuideEntryBytes || length % kGuideEntryBytes != 0)
        return Picture::guide_record_status::wrong_length;
    // A separate first pass over the entries, so that a bad last entry is found before any guide
    // is made.
    for (size_t at = 0; at < length; at += kGuideEntryBytes) {
        const uint8_t* e = bytes + at;
        if (!IsGuideFlag(e[0]) || e[1] != 0 || !IsGuideFlag(e[10]) || e[11] != 0) return Picture::guide_record_status::out_of_range;
    }
    for (size_t at = 0; at < length; at += kGuideEntryBytes) {
        const uint8_t* e = bytes + at;
        auto* g = reinterpret_cast<one_guide_rec*>(NewPtrClear(sizeof(one_guide_rec)));
        if (g == nullptr) break; // keep the guides read so far
        g->position = int32_t(GuideGetLE(e + 2, 4));
        g->color = GuideGetLE(e + 6, 4);
        g->locked = e[10];
        insqueue(guide_list(c, e[0] != 0), &g->link);
    }
    return Picture::guide_record_status::ok;
}

using Zantiq::Orvella::Document::EditArea;

namespace {

std::wstring GeneralString(const wchar_t* key) {
    if (auto* table = Zantiq::Orvella::Platform::String::Table::instance())
        if (table->stringExists(L"General", key)) return table->getString(L"General", key);
    return key;
}

// The edit area of the canvas's window, if it has one.
EditArea* AreaOf(Picture::canvas* c) { return c->getWindow() ? c->getWindow()->GetEditArea() : nullptr; }

} // namespace

void snap_to_guides(Picture::canvas* c, Point* p) {
    if (c == nullptr || p == nullptr) return;
    if (const EditArea* area = AreaOf(c)) snap_to_guides(*area, p);
}

void snap_to_guides(const EditArea& view, Point* p) {
    Picture::canvas* c = view.GetCanvas();
    if (c == nullptr || p == nullptr) return;
    const EditArea* area = &view;
    int pt[2];
    area->window_point_to_picture_fixed(p, pt);
    // Both loops use the pointer's unsnapped position for the other coordinate, so a snap in x
    // can't influence the one in y.
    const int original[2] = {pt[0], pt[1]};
    for (one_guide_rec* g : guides_of(c, true)) {
        int at[2] = {g->position, original[1]};
        Point w;
        area->picture_fixed_to_window_point(at, &w);
        // The distance is measured in window pixels, not picture pixels: 5 away snaps, 6 does not.
        if (std::abs(w.h - p->h) < 6) {
            pt[0] = g->position;
            break;
        }
    }
    for (one_guide_rec* g : guides_of(c, false)) {
        int at[2] = {original[0], g->position};
        Point w;
        area->picture_fixed_to_window_point(at, &w);
        if (std::abs(w.v - p->v) < 6) {
            pt[1] = g->position;
            break;
        }
    }
    area->picture_fixed_to_window_point(pt, p);
}

bool guides_snap(const Picture::canvas* c) {
    return c != nullptr && c->guides != nullptr && c->guides->flag1 && c->guides->flag2;
}

void snap_to_shown_guides(Picture::canvas* c, Point* p) {
    if (guides_snap(c)) snap_to_guides(c, p);
}

void snap_window_to_picture_fixed(EditArea& area, Point* window, int out[2]) {
    Picture::canvas* c = area.GetCanvas();
    // The grid takes precedence: once it is enabled and snapping, guides are not tried, even if
    // one is nearer.
    if (c != nullptr && is_grid_enabled() && grid_snapping) {
        c->SnapToGrid(window, out, nullptr);
        return;
    }
    snap_to_shown_guides(c, window);
    // `out` comes from the window point after snapping, so the two describe the same place;
    // swapping these two calls would return the unsnapped position.
    area.window_point_to_picture_fixed(window, out);
}

void snap_rect_to_guides(EditArea& area, Point* p, Rect r, short dx, short dy) {
    Picture::canvas* c = area.GetCanvas();
    if (c == nullptr || p == nullptr) return;
    Point q;
    area.window_point_to_picture_point(p, &q);
    // `offset` is the pointer's distance from the leading edge and `extent` the size along the
    // axis. With offset 10, extent 50 and a guide at 100, pointer 113 has its leading edge at 103
    // and becomes 110; pointer 102 becomes 100; pointer 63 has its trailing edge at 103 and
    // becomes 60. The first guide that matches wins, not the nearest.
    auto snap = [](int pointer, int offset, int extent, const std::vector<one_guide_rec*>& guides) {
        for (one_guide_rec* g : guides) {
            // Rounds 16.16 to the nearest whole pixel; the 64-bit sum can't overflow near the
            // largest position.
            const int at = int((int64_t(g->position) + 0x8000) >> 16);
            if (std::abs(pointer - offset - at) <= 5) return offset + at;
            if (std::abs(pointer - at) <= 5) return at;
            if (std::abs(pointer - offset + extent - at) <= 5) return offset + at - extent;
        }
        return pointer;
    };
    q.h = int16_t(snap(q.h, dx, r.right - r.left, guides_of(c, true)));
    q.v = int16_t(snap(q.v, dy, r.bottom - r.top, guides_of(c, false)));
    area.picture_point_to_window_point(&q, p);
}

void toggle_guides(Picture::canvas* c) {
    if (c == nullptr || c->guides == nullptr) return;
    // Stores exactly 0 or 1, the only values unpack_ruler_guide_prefs accepts.
    c->guides->flag1 = c->guides->flag1 ? 0 : 1;
    if (EditArea* area = AreaOf(c)) area->invalidateOverlay(true);
    c->changes = true;
}

void toggle_snap_to_guides(Picture::canvas* c) {
    if (c == nullptr || c->guides == nullptr) return;
    // draw_guides doesn't depend on this flag once guides are shown, so unlike toggle_guides this
    // needs no redraw.
    c->guides->flag2 = c->guides->flag2 ? 0 : 1;
    c->changes = true;
}

void reset_show_hide_guides(Picture::canvas* c, std::wstring& label) {
    const bool shown = c != nullptr && c->guides != nullptr && c->guides->flag1;
    label = GeneralString(shown ? L"Hide Guides" : L"Show Guides");
}

void reset_show_hide_rulers(Picture::canvas* c, std::wstring& label) {
    const bool shown = c != nullptr && c->ruler != nullptr && c->ruler->shown;
    label = GeneralString(shown ? L"Hide Rulers" : L"Show Rulers");
}

namespace {
constexpr uint32_t kOpaque = 0xFF000000;
// Forces the alpha byte to full: 0x00FF0000 gives 0xFFFF0000. A zero colour gives kOpaque, which
// draw_guides takes as the black its pen already has.
uint32_t GuideColour(const one_guide_rec* g) { return (g->color & 0x00FFFFFF) ? (g->color | kOpaque) : kOpaque; }
} // namespace

bool get_guide_coords(Picture::canvas* c, one_guide_rec* g, bool vertical, int* a, int* b) {
    if (c == nullptr || g == nullptr || c->ruler == nullptr) return false;
    const int32_t width = int32_t(c->bounds.right - c->bounds.left) << 16;
    const int32_t height = int32_t(c->bounds.bottom - c->bounds.top) << 16;
    if (vertical) {
        a[0] = b[0] = g->position;
        a[1] = 0;
        b[1] = height;
    } else {
        a[1] = b[1] = g->position;
        a[0] = 0;
        b[0] = width;
    }
    return true;
}

void draw_guides(const EditArea& area, Zantiq::Orvella::Document::IOverlayContext& ctx) {
    Picture::canvas* c = area.GetCanvas();
    // Set ahead of the early return, so the context ends with a black one-pixel pen whether or not
    // guides are drawn; the loop puts it back after each coloured line.
    ctx.SetPen(kOpaque, 1);
    if (c == nullptr || c->guides == nullptr || !c->guides->flag1) return;
    for (bool vertical : {true, false}) {
        for (one_guide_rec* g : guides_of(c, vertical)) {
            int a[2], b[2];
            if (!get_guide_coords(c, g, vertical, a, b)) continue;
            Point wa, wb;
            area.picture_fixed_to_window_point(a, &wa);
            area.picture_fixed_to_window_point(b, &wb);
            const bool coloured = GuideColour(g) != kOpaque;
            if (coloured) ctx.SetPen(GuideColour(g), 1);
            ctx.DrawLine(wa.h, wa.v, wb.h, wb.v);
            if (coloured) ctx.SetPen(kOpaque, 1);
        }
    }
}

void draw_guide_dot(const EditArea& area, one_guide_rec* g, bool vertical, const Rect& ruler,
                    Zantiq::Orvella::Document::IOverlayContext& ctx) {
    Picture::canvas* c = area.GetCanvas();
    int a[2], b[2];
    if (!get_guide_coords(c, g, vertical, a, b)) return;
    Point w;
    area.picture_fixed_to_window_point(a, &w);
    ctx.SetBrush(GuideColour(g));
    if (vertical) {
        // The base lies 8 pixels above the ruler's bottom edge and the tip 3: with w.h 100 and a
        // bottom of 16, the corners are (96, 8), (104, 8) and (100, 13).
        const int xy[6] = {w.h - 4, ruler.bottom - 8, w.h + 4, ruler.bottom - 8, w.h, ruler.bottom - 3};
        ctx.DrawPoly(xy, 3, true);
    } else {
        const int xy[6] = {ruler.right - 8, w.v - 4, ruler.right - 3, w.v, ruler.right - 8, w.v + 4};
        ctx.DrawPoly(xy, 3, true);
    }
}
