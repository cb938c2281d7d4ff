// Aligning the selected layers and its script token.
#include "layerops/align_layers.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "layerops/layer_tokens.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/builtin_vocabulary.h"
#include "layerops/layerops.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::LayerOps {

namespace {

// Lines up the selected layers against the box that encloses them all, in two passes. The first
// gathers each layer's rectangle and grows the common box; the second moves each layer by the
// distance its justification asks for, between the opening and closing of one undo step. Boxes are
// compared in 16.16, so that shapes keep their fractions while other layers move by whole pixels.
// Script playback runs through the same align_layers as the horizontal and vertical calls.
constexpr short kAlignToken = kAlignScriptLine.token;

// The rectangle of a picture's pixels whose transparency is not 255, in
// canvas coordinates; false when none is visible or a row cannot be read.
bool VisiblePixels(Picture::picture* p, Rect* out) {
    if (p->width <= 0 || p->height <= 0 || !p->pixel_db.valid()) return false;
    std::vector<unsigned int> row(size_t(p->width));
    // A negative top means that no visible pixel has been met; left starts past the last column so
    // that the first one met replaces it.
    int top = -1, bottom = -1, left = p->width, right = -1;
    for (int y = 0; y < p->height; ++y) {
        if (!tile_store::get_row(p->pixel_db.get(), y, 0, p->width, row.data())) return false;
        for (int x = 0; x < p->width; ++x) {
            // The high byte is transparency: 255 is skipped, while a pixel at 254 still counts as
            // visible.
            if ((row[size_t(x)] >> 24) == 255) continue;
            if (top < 0) top = y;
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // Right and bottom are exclusive, hence the added 1. A lone visible pixel at x 3, y 5 of a
    // layer with h 10 and v 20 gives left 13, top 25, right 14, bottom 26.
    if (top < 0) return false;
    *out = Rect{int16_t(top + p->v), int16_t(left + p->h), int16_t(bottom + 1 + p->v), int16_t(right + 1 + p->h)};
    return true;
}

// The distance that brings the range r onto the range a. Centring halves the difference of the
// sums and truncates towards zero: a from 0 to 100 and r from 10 to 31 give 59 / 2 = 29. Any other
// justification, kAlignNone included, gives 0.
short Move(short just, int a_start, int a_end, int r_start, int r_end) {
    switch (just) {
    case kAlignStart:
        return short(a_start - r_start);
    case kAlignCentre:
        return short((a_start + a_end - r_start - r_end) / 2);
    case kAlignEnd:
        return short(a_end - r_end);
    default:
        return 0;
    }
}

void PutAlign(session_channel* channel, short h_just, short v_just) {
    const int16_t values[2] = {h_just, v_just};
    put_token(channel, kAlignToken, 0, values, 4, 1);
}

} // namespace

// Pixel layers fall back on their bounds when VisiblePixels fails, be it for want of a visible
// pixel or because a row could not be read. For a kind that takes no part, `out` is left
// unwritten.
bool align_rect_of(Picture::cruiser* item, Rect* out) {
    if (item == nullptr) return false;
    switch (item->kind) {
    case Picture::kCruiserImage:
    case Picture::kCruiserWaterColor:
    case Picture::kCruiserLiquidInk:
        if (!VisiblePixels(static_cast<Picture::picture*>(item), out)) *out = item->bounds;
        return true;
    case Picture::kCruiserGroup:
    case Picture::kCruiserPlugin:
        *out = item->bounds;
        return true;
    default:
        return false;
    }
}

namespace {

// One layer taking part: its rectangle, in 16.16 for a shape (exact) and in
// whole pixels otherwise.
struct AlignedItem {
    Picture::cruiser* item;
    bool exact;
    // Filled only when `exact` is false; a shape leaves it at zero and is measured by `box` alone.
    Rect r;
    int64_t box[4]; // left, top, right, bottom in 16.16
};

// Move for 16.16 values. The sums need 64 bits: an edge at pixel 20000 is 1310720000, and two of
// them already pass the 32-bit limit.
int64_t MoveFixed(short just, int64_t a_start, int64_t a_end, int64_t r_start, int64_t r_end) {
    switch (just) {
    case kAlignStart: return a_start - r_start;
    case kAlignCentre: return (a_start + a_end - r_start - r_end) / 2;
    case kAlignEnd: return a_end - r_end;
    default: return 0;
    }
}

// Holds an oversized distance at the 32-bit limit, where a plain cast would wrap it and could send
// the shape the opposite way.
int32_t Held32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

// Once the undo step is open the answer is true, even if every layer already stood in place; the
// canvas is then still marked as changed and the token recorded.
bool align_layers(Picture::canvas* c, short h_just, short v_just) {
    if (c == nullptr) return false;
    std::vector<AlignedItem> taking;
    int64_t all[4] = {0, 0, 0, 0};
    Picture::IShapes& shapes = Registered<Picture::IShapes>::get();
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) {
        AlignedItem a{item, false, Rect{0, 0, 0, 0}, {0, 0, 0, 0}};
        if (item->kind == Picture::kCruiserShape) {
            int32_t box[4];
            auto* s = dynamic_cast<Picture::shape*>(item);
            // A shape without bounds is left out altogether: it neither widens the common box nor
            // moves.
            if (s == nullptr || !shapes.align_bounds(s, box)) return;
            a.exact = true;
            for (int k = 0; k < 4; ++k) a.box[k] = box[k];
        } else {
            if (!align_rect_of(item, &a.r)) return;
            a.box[0] = int64_t(a.r.left) * 65536;
            a.box[1] = int64_t(a.r.top) * 65536;
            a.box[2] = int64_t(a.r.right) * 65536;
            a.box[3] = int64_t(a.r.bottom) * 65536;
        }
        // The first box is copied, not merged, because the zeros in `all` would otherwise pull the
        // canvas origin into the enclosing box.
        if (taking.empty()) {
            std::copy(a.box, a.box + 4, all);
        } else {
            all[0] = std::min(all[0], a.box[0]);
            all[1] = std::min(all[1], a.box[1]);
            all[2] = std::max(all[2], a.box[2]);
            all[3] = std::max(all[3], a.box[3]);
        }
        taking.push_back(a);
    });
    // Nothing to align opens no undo step and records nothing.
    if (taking.empty()) return false;
    // The enclosing box snapped outwards to whole pixels.
    const auto floorPixel = [](int64_t v) { return v >= 0 ? v / 65536 : -((-v + 65535) / 65536); };
    // Adding 0xFFFF before the floor rounds right and bottom up: 10.25 pixels is 671744, which
    // becomes 737279 and so 11. Left and top go down, also below zero: -1.5 pixels is -98304 and
    // gives -2, where a plain division would give -1.
    const int64_t pixels[4] = {floorPixel(all[0]), floorPixel(all[1]), floorPixel(all[2] + 0xFFFF),
                               floorPixel(all[3] + 0xFFFF)};
    const int64_t snapped[4] = {pixels[0] * 65536, pixels[1] * 65536, pixels[2] * 65536, pixels[3] * 65536};
    // No layer has moved yet, so a failure here leaves the picture as it was.
    if (!init_operations_undo(kAlignToken, c) || newest_undo_entry(c) == nullptr) return false;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // Distances are taken from the box found before any move, so the order of the layers does not
    // affect where they end up.
    for (const AlignedItem& a : taking) {
        if (a.exact) {
            // A shape moves exactly, in 16.16.
            const int32_t dx = Held32(MoveFixed(h_just, snapped[0], snapped[2], a.box[0], a.box[2]));
            const int32_t dy = Held32(MoveFixed(v_just, snapped[1], snapped[3], a.box[1], a.box[3]));
            if (dx == 0 && dy == 0) continue;
            // Here and in the branch below, the undo record is added before the layer moves.
            add_undo_trans_fixed(a.item, dx, dy);
            shapes.shape_trans_fixed(static_cast<Picture::shape*>(a.item), dx, dy);
        } else {
            const short dh = Move(h_just, int(pixels[0]), int(pixels[2]), a.r.left, a.r.right);
            const short dv = Move(v_just, int(pixels[1]), int(pixels[3]), a.r.top, a.r.bottom);
            if (dh == 0 && dv == 0) continue;
            add_undo_trans(a.item, dh, dv);
            model.translate_floater(a.item, dh, dv, Rect{0, 0, 0, 0});
        }
        // The move may have changed the extent of the group the layer sits in, so the outermost
        // group's rectangle is computed again.
        if (Picture::cruiser* outer = model.outermost_enclosing_group(c, a.item); outer && outer->kind == Picture::kCruiserGroup)
            model.compute_group_rect(static_cast<Picture::cruiser_group*>(outer));
    }
    Picture::done_with_undo();
    c->changes = true;
    c->Invalidate();
    PutAlign(nullptr, h_just, v_just);
    return true;
}

// The other axis gets kAlignNone, for which both move functions answer 0.
bool align_horizontal(short h_just) { return align_layers(Picture::canvas::GetCanvasMainBuffer(), h_just, kAlignNone); }
bool align_vertical(short v_just) { return align_layers(Picture::canvas::GetCanvasMainBuffer(), kAlignNone, v_just); }

namespace {

struct AlignLine {
    int16_t h_just = 0, v_just = 0;
};

// A justification outside 0 to 3 is refused, not clamped.
const Script::TokenDescriptor<AlignLine> kAlignLine{
    kAlignToken,
    "align",
    {{"h_just", &AlignLine::h_just, {0, 3}, {0, 3}, "%d", {}, false, true},
     {"v_just", &AlignLine::v_just, {0, 3}, {0, 3}, "%d", {}, false, true}},
    false,
    nullptr,
    Script::LengthCheck::kNone,
    true};

// With nothing selected the step does nothing, and playback goes on.
bool PlayAlign(const AlignLine& l) {
    align_layers(Picture::canvas::GetCanvasMainBuffer(), l.h_just, l.v_just);
    // The result of align_layers is dropped, so an undo step that could not be opened does not
    // stop playback either.
    return true;
}

} // namespace

bool proc_align(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kAlignLine, PlayAlign, request, channel, header, text);
}

} // namespace Zantiq::Orvella::LayerOps
