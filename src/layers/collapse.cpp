// Collapsing groups: the per-pixel merge rule, the member walk and the
// replacement of the group in the layer tree.
#include "layers/collapse.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "layers/layer_create.h"
#include "layers/layer_rects.h"
#include "layers/layer_tree.h"
#include "layers/layer_view.h"
#include "layers/layers_model.h"
#include "layers/row_composite.h"
#include "layers/undo_layers.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/impasto_shading.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/orvella_rip.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::Layers {

// A pixel's top byte is its transparency, 0 for opaque and 255 for clear, so coverage is 255 minus
// that byte. The destination is changed in place and the source row is left as it was, which
// MergePixels relies on when it hands the same row to the depth merge afterwards.
void collapse_scan(const uint32_t* source, uint32_t* destination, int count, bool masked,
                   bool inverted, uint16_t opacity, bool combine, bool fast_copy) {
    // Fetched once for the span, so the composite set-up must be done before the call. The plain
    // rule needs no set-up.
    RIP::RIPCombineProc proc = combine ? RIP::IRIP::GetFloatCombineProc() : nullptr;
    for (int i = 0; i < count; ++i) {
        const uint32_t s = source[i];
        uint32_t& d = destination[i];
        const uint32_t a = !masked ? 255u : inverted ? s >> 24 : 255u - (s >> 24);
        // Opacity is a 16-bit fraction and the added 32768 rounds to nearest: coverage 255 at
        // 0xFFFF stays 255, where truncation would give 254, and at 0x8000 it becomes 128.
        const uint32_t t = (a * opacity + 32768u) >> 16;
        const uint32_t k = 255u - (d >> 24);
        // A source pixel that adds nothing leaves the destination untouched. This also keeps the
        // division below from meeting zero, since c is never less than t.
        if (t == 0) continue;
        if (combine) {
            // Nothing lies underneath to combine with, so the colour is copied and t becomes the
            // new coverage.
            if (k == 0 && fast_copy) {
                d = (s & 0x00FFFFFFu) | (255u - t) << 24;
            } else if (proc != nullptr) {
                // The procedure takes a writable pointer, so it gets a copy of the const source
                // pixel. The pixel is passed unscaled; t only decides whether this point is
                // reached.
                uint32_t one = s;
                proc(&d, &one, 1);
            }
            continue;
        }
        // An opaque source hides what is below, and an empty destination has no colour to mix in,
        // so both cases take the source colour with coverage t.
        if (t == 255 || k == 0) {
            d = (s & 0x00FFFFFFu) | (255u - t) << 24;
            continue;
        }
        // g is the source's share of the mixed colour in 16.16 and c the coverage of the result.
        // An opaque destination stays opaque, and its share is simply t scaled by 257: t = 128
        // gives 32896, about one half.
        uint32_t g, c;
        if (k == 255) {
            g = t * 257;
            c = 255;
        } else {
            // The destination shows through only where the source doesn't cover it. With t = 128
            // and k = 128 the second term is 63, so c = 191 and g = 43919, about two thirds: the
            // source weighs more than its own coverage because the destination is itself partly
            // clear.
            c = t + (((255 - t) * k * 257) >> 16);
            g = (t * 65536) / c;
        }
        uint32_t out = (255u - c) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const int sx = int((s >> shift) & 0xFF), dx = int((d >> shift) & 0xFF);
            // The colour moves from dx towards sx by the share g. The two branches divide rounding
            // down for either sign, where plain integer division would round negative steps
            // towards zero. With g = 32896, going from 100 to 200 steps by 50 and from 200 to 100
            // by -50, so both give 150.
            const int64_t step = (int64_t(sx - dx) * int64_t(g) + 16383);
            const int value = dx + int(step >= 0 ? step / 65536 : -((-step + 65535) / 65536));
            out |= uint32_t(std::clamp(value, 0, 255)) << shift;
        }
        d = out;
    }
}

namespace {

bool HasWatercolour(Picture::cruiser_group* group) {
    bool found = false;
    for_all_floaters_including_group(group, [&](Picture::cruiser* item) {
        if (item->kind == Picture::kCruiserWaterColor) found = true;
    });
    return found;
}

// One pixel member merged row by row through its own composite set-up. False
// when a row of the merge could not be read or written (or no room for the
// rows): the destination then misses part of the member.
bool MergePixels(Picture::cruiser* item, Picture::picture* p, Picture::picture* destination) {
    const Rect& b = item->bounds;
    const int w = b.right - b.left, h = b.bottom - b.top;
    if (w <= 0 || h <= 0 || !p->pixel_db.valid()) return true; // nothing to merge
    if (!destination->pixel_db.valid()) return false;
    // One block holds four rows of the member's width: source, destination, wet paint and depth.
    std::unique_ptr<uint32_t[]> rows(new (std::nothrow) uint32_t[size_t(w) * 4]);
    if (!rows) return false;
    uint32_t *src = rows.get(), *dst = src + w, *wet = dst + w, *depth = wet + w;
    auto* l = dynamic_cast<Picture::layer*>(p);
    const uint16_t opacity = l ? l->opacity : 0xFFFF;
    const short method = l ? l->composite_method : 0;
    // Chooses the composite procedure that collapse_scan fetches for each row, so it has to come
    // before the loop.
    Layers::float_combine_setup(p, true, false);
    // Heights are merged only when both sides have a depth plane; watercolour and liquid-ink
    // members add colour alone.
    const bool depths = p->depth_db.valid() && destination->depth_db.valid() &&
                        item->kind != Picture::kCruiserWaterColor && item->kind != Picture::kCruiserLiquidInk;
    for (int r = 0; r < h; ++r) {
        // Bounds are in canvas coordinates, and each picture subtracts its own origin to reach its
        // plane. With b.top = 100, a member at v = 90 and a destination at v = 80, the first row
        // is read from row 10 and written to row 20.
        const int sr = b.top + r - p->v, sc = b.left - p->h;
        const int dr = b.top + r - destination->v, dc = b.left - destination->h;
        if (!tile_store::get_row(p->pixel_db.get(), sr, sc, w, src)) return false;
        apply_picture_wet_paint(p, sr, sc, w, src, wet);
        if (!tile_store::get_row(destination->pixel_db.get(), dr, dc, w, dst)) return false;
        RIP::IRIP::SetCombineCoordinates(dc, dr);
        // Method 9 goes through its procedure even where the destination is still empty; other
        // methods copy straight there.
        collapse_scan(src, dst, w, true, false, opacity, true, method != 9);
        if (!tile_store::put_row(destination->pixel_db.get(), dr, dc, w, dst)) return false;
        // The wet paint row has done its work by now and is reused for the member's heights.
        if (depths && tile_store::get_row(p->depth_db.get(), sr, sc, w, wet) &&
            tile_store::get_row(destination->depth_db.get(), dr, dc, w, depth)) {
            Umbral::depth_composite_add(depth, wet, src, Picture::kLayerDepthCeiling, w);
            if (!tile_store::put_row(destination->depth_db.get(), dr, dc, w, depth)) return false;
        }
    }
    return true;
}

// Two temporary layers (either may be null) merged in order, each disposed
// of after its merge and counted as one object.
bool MergeParts(Picture::layer* first, Picture::layer* second, Picture::picture* destination, collapse_progress* progress) {
    bool whole = true;
    for (Picture::layer* part : {first, second}) {
        if (part == nullptr) continue;
        // The merge stands before `&& whole` so that a failed first part doesn't stop the second
        // from being merged and disposed of.
        whole = merge_temporary_layer(part, destination) && whole;
        dispose_picture(part);
        if (progress) progress->count();
    }
    return whole;
}

// A shape drawn into its fill and outline layers, each merged and disposed
// of; alert 11 when it can't be drawn.
bool MergeShape(Picture::shape* s, Picture::picture* destination, collapse_progress* progress) {
    const bool fills = (s->flags & Picture::kCruiserHasFill) != 0;
    // The same tests as in collapsed_group_rect, so the number of parts merged matches the number
    // counted for the progress total.
    const bool strokes = (s->flags & Picture::kCruiserHasStroke) != 0 && s->stroke_width >= 1;
    if (s->point_count < 2 || (!fills && !strokes)) return true;
    Picture::layer *fill = nullptr, *stroke = nullptr;
    if (!VectorLayers::get().rasterize_shape(s, &fill, &stroke)) {
        stop_alert(11);
        return true;
    }
    return MergeParts(fill, stroke, destination, progress);
}

// A text layer drawn into its text and shadow layers, merged in their order
// (the shadow first when it lies behind); text that can't be drawn is left out.
bool MergeText(Picture::text_cruiser* t, Picture::picture* destination, collapse_progress* progress) {
    IVectorLayers& vectors = VectorLayers::get();
    if (vectors.text_objects(t) < 1) return true;
    text_rendering out;
    if (!vectors.rasterize_text(t, TKvoStringUTF8(), out)) return true;
    // The part that lies behind is merged first, because each merge goes over what the destination
    // already holds.
    Picture::layer* first = out.shadow_behind ? out.shadow : out.text;
    Picture::layer* second = out.shadow_behind ? out.text : out.shadow;
    return MergeParts(first, second, destination, progress);
}

// A transparent image layer over the group's bounds on the main canvas.
Picture::layer* MakeCollapsedLayer(Picture::cruiser_group* group) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || rect_is_empty(group->bounds)) return nullptr;
    Rect r = group->bounds;
    // The fill has top byte 255, fully clear, so the first member to reach a pixel finds no
    // coverage there.
    Picture::layer* l = Picture::make_floating_picture(c, &r, 0xFF000000u, false, 50, 50, true);
    if (l == nullptr) return nullptr;
    // The frame offset is taken off so that the group's left edge falls on plane column frame_h
    // and its top edge on row frame_v when a merge subtracts h and v.
    l->h = int16_t(r.left - l->frame_h);
    l->v = int16_t(r.top - l->frame_v);
    l->bounds = r;
    l->opacity = 0xFFFF;
    l->selected = group->selected;
    l->name = group->name;
    l->depth = group->depth;
    l->is_open = group->is_open;
    // Composited through its own transparency, which is its selection.
    l->has_mask_selection = true;
    l->selection_bounds = r;
    return l;
}

// Whether an image layer at any depth inside the group has impasto depth.
bool GroupHasDepth(Picture::cruiser_group* group) {
    bool found = false;
    for_all_floaters_including_group(group, [&](Picture::cruiser* item) {
        auto* p = dynamic_cast<Picture::picture*>(item);
        if (item->kind == Picture::kCruiserImage && p && p->depth_db.valid()) found = true;
    });
    return found;
}

// The list index of an item within its parent, counted from the top (0 when
// it isn't found).
int IndexInParent(Picture::canvas* c, Picture::cruiser* item) {
    Picture::cruiser_group* parent = find_tightest_enclosing_group(c, item);
    if (parent == nullptr) return 0;
    int index = 0;
    // The list is circular with the parent's own link as its end mark. Merging follows `next` from
    // the bottom, so `prev` starts at the top: of three members, the one merged first has index 2.
    for (Utility::queue* link = parent->children.prev; link != &parent->children;
         link = link->prev, ++index)
        if (Picture::cruiser::FromLink(link) == item) return index;
    return 0;
}

} // namespace

bool collapsable_group(Picture::cruiser_group* group) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr) return false;
    // A null group stands for the current layer, which must itself be a group to pass.
    if (group == nullptr) group = dynamic_cast<Picture::cruiser_group*>(c->selected_cruiser);
    return group != nullptr && group->kind == Picture::kCruiserGroup && !HasWatercolour(group);
}

bool group_needs_commit(Picture::cruiser* item) {
    if (item == nullptr) return false;
    if (item->kind == Picture::kCruiserGroup) {
        bool needs = false;
        for_all_floaters_including_group(static_cast<Picture::cruiser_group*>(item), [&](Picture::cruiser* member) {
            // Groups met on the walk are passed over, so the recursive call gets only single
            // layers and never starts another walk.
            if (member->kind != Picture::kCruiserGroup && group_needs_commit(member)) needs = true;
        });
        return needs;
    }
    if (item->kind == Picture::kCruiserImage) {
        auto* l = dynamic_cast<Picture::layer*>(item);
        // An image layer counts only when it is a reference layer; kinds other than groups and
        // images need a commit without further test.
        return l != nullptr && l->is_reference;
    }
    return true;
}

int collapsed_group_rect(Picture::cruiser_group* group) {
    if (group == nullptr) return 0;
    int count = 0;
    bool first = true;
    Rect joined{0, 0, 0, 0};
    for (Utility::queue* link = group->children.next; link != &group->children; link = link->next) {
        Picture::cruiser* member = Picture::cruiser::FromLink(link);
        if (is_container(member)) {
            // The recursion comes before the join below because it refreshes the sub-group's
            // bounds, which the join then reads.
            count += collapsed_group_rect(static_cast<Picture::cruiser_group*>(member));
        } else if (member->kind == Picture::kCruiserShape) {
            auto* s = static_cast<Picture::shape*>(member);
            // A shape counts once for its fill and once for its outline: one with both beside an
            // image layer makes three objects.
            if (s->point_count >= 2) count += ((member->flags & Picture::kCruiserHasFill) ? 1 : 0) +
                                              ((member->flags & Picture::kCruiserHasStroke) && s->stroke_width >= 1 ? 1 : 0);
        } else if (member->kind == Picture::kCruiserText) {
            count += VectorLayers::get().text_objects(static_cast<Picture::text_cruiser*>(member));
        } else {
            ++count;
        }
        // The first member starts the union, so the zero rectangle never takes part in it. A group
        // with no members keeps the bounds it had.
        joined = first ? member->bounds : join_rects(joined, member->bounds);
        first = false;
    }
    if (!first && group->kind == Picture::kCruiserGroup) {
        group->bounds = joined;
        group->h = joined.left;
        group->v = joined.top;
    }
    return count;
}

void collapse_progress::count() {
    ++merged;
    // Without `report` or a total only the tally moves on. The third of four objects reports 0.75.
    if (report && total >= 1) (void)wk_fraction(float(merged) / float(total), false);
}

// The temporary layer stays the caller's to dispose of. Empty bounds or a missing pixel plane
// count as a complete merge, while a destination without a plane is a failure.
bool merge_temporary_layer(Picture::layer* temporary, Picture::picture* destination) {
    if (temporary == nullptr || destination == nullptr) return false;
    const Rect& b = temporary->bounds;
    const int w = b.right - b.left, h = b.bottom - b.top;
    if (w <= 0 || h <= 0 || !temporary->pixel_db.valid()) return true;
    if (!destination->pixel_db.valid()) return false;
    std::unique_ptr<uint32_t[]> rows(new (std::nothrow) uint32_t[size_t(w) * 2]);
    if (!rows) return false;
    uint32_t *src = rows.get(), *dst = src + w;
    for (int r = 0; r < h; ++r) {
        const int sr = b.top + r - temporary->v, sc = b.left - temporary->h;
        const int dr = b.top + r - destination->v, dc = b.left - destination->h;
        if (!tile_store::get_row(temporary->pixel_db.get(), sr, sc, w, src) ||
            !tile_store::get_row(destination->pixel_db.get(), dr, dc, w, dst))
            return false;
        collapse_scan(src, dst, w, true, false, temporary->opacity, false, true);
        if (!tile_store::put_row(destination->pixel_db.get(), dr, dc, w, dst)) return false;
    }
    return true;
}

bool collapse_proc(Picture::cruiser* item, Picture::picture* destination, bool apply_masks, collapse_progress* progress) {
    if (item == nullptr || destination == nullptr) return false;
    bool whole = true;
    if (item->kind == Picture::kCruiserGroup) {
        auto* group = static_cast<Picture::cruiser_group*>(item);
        // Members go from bottom to top, and the call precedes `&& whole` so that the rest are
        // merged even after one has failed.
        for (Utility::queue* link = group->children.next; link != &group->children;
             link = link->next)
            whole = collapse_proc(Picture::cruiser::FromLink(link), destination, apply_masks, progress) && whole;
        if (!group->document_canvas) Layers::compute_group_rect(group);
        return whole;
    }
    if (item->kind == Picture::kCruiserShape) return MergeShape(static_cast<Picture::shape*>(item), destination, progress);
    if (item->kind == Picture::kCruiserText) {
        auto* text = dynamic_cast<Picture::text_cruiser*>(item);
        return text == nullptr || MergeText(text, destination, progress);
    }
    if (auto* p = dynamic_cast<Picture::picture*>(item)) {
        whole = MergePixels(item, p, destination);
        if (progress) progress->count();
        // A picture's members (a floating selection) lie over it.
        for (Utility::queue* link = p->children.next; link != &p->children; link = link->next)
            whole = collapse_proc(Picture::cruiser::FromLink(link), destination, apply_masks, progress) && whole;
    }
    return whole;
}

namespace {

// The heights plane of a collapsed layer; false when there is no room for it,
// and the collapse then refuses rather than dropping its members' heights.
bool MakeCollapsedHeights(Picture::layer* l) {
    // The plane starts at the flat level, to which MergePixels adds each member's heights.
    return Picture::picture_database::new_database(l->depth_db, l, l->width, l->height, Picture::kDepthFlat,
                                                   RIP::tile_data_pixels, true, 0, 0);
}

} // namespace

Picture::layer* collapse_group(LayersModel& model, Picture::cruiser_group* group, short method, short depth_method,
                      bool keep_attributes, uint16_t opacity, bool full_opacity, const TKvoStringUTF8* name) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // A group whose link is unset is in no list, so there is no place for the new layer to take.
    if (!collapsable_group(group) || group->link.next == nullptr) return nullptr;
    collapse_progress progress;
    // Besides the total this refreshes the group's bounds, from which MakeCollapsedLayer takes the
    // new layer's size; it must run first.
    progress.total = collapsed_group_rect(group);
    progress.report = true;
    Picture::layer* l = MakeCollapsedLayer(group);
    if (l == nullptr) {
        stop_alert(11);
        return nullptr;
    }
    if ((c->depth_db.valid() || GroupHasDepth(group)) && !MakeCollapsedHeights(l)) {
        dispose_cruiser(l);
        stop_alert(11);
        return nullptr;
    }
    // The merge reports its progress and can't be cancelled half-way.
    TKvoStringUTF8 title;
    (void)GetIndexString(title, 1, 479);
    wk_start(std::string(title));
    // The earlier setting is put back after the merge whether it succeeded or not, so a
    // surrounding operation keeps its own rule.
    const bool abort_allowed = g_abortOperationIsAllowed;
    g_abortOperationIsAllowed = false;
    const bool merged = collapse_proc(group, l, true, &progress);
    g_abortOperationIsAllowed = abort_allowed;
    wk_done();
    if (!merged) {
        // A merge missing part of the group would replace it: nothing changes.
        dispose_cruiser(l);
        return nullptr;
    }
    // The group leaves the tree into the undo entry; the layer takes its place.
    replace_layer_for_undo(group, l);
    if (name != nullptr) l->name = *name;
    note_layer_name(c, l->name);
    // With neither a given name nor one from the group, the layer gets a numbered name built from
    // the template string.
    if (l->name.IsEmpty()) {
        TKvoStringUTF8 name_template;
        if (GetIndexString(name_template, 1, 239)) set_cruiser_name_to_highest_number(c, name_template, l->name);
    }
    // Set only now, after the merge: the members' own opacities are already in the pixels, and
    // this one applies to the layer as a whole.
    l->opacity = full_opacity ? 0xFFFF : opacity;
    if (keep_attributes) {
        // The merged heights stand as the members' stood: they are added to
        // the surface (method 0 here; method 1 carves them in).
        l->composite_method = 0;
        l->depth_method = 0;
    } else {
        l->composite_method = method;
        l->depth_method = depth_method;
    }
    // The panel hears of the new layer in the group's place and of the
    // group's going.
    ILayerView& view = Registered<ILayerView>::get();
    // The index is looked up in the tree, so the layer must already have replaced the group.
    view.item_inserted(c, l, IndexInParent(c, l));
    view.item_removed(c, group);
    model.DisposeWrapperForCruiser(group);
    // The group lives on in the undo entry, so its pointer still compares here. It is dropped as
    // current before the new layer is made current.
    if (c->selected_cruiser == group) c->set_selected_cruiser(nullptr);
    model.set_floating_picture(c, l, true, true);
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    model.layers_changed(c);
    model.update_menus();
    Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
    return l;
}

Picture::layer* collapse_group_2(Picture::cruiser_group* group) {
    if (group == nullptr || group->kind != Picture::kCruiserGroup) return nullptr;
    // Called for the bounds it sets; the count isn't needed, as no progress is reported.
    collapsed_group_rect(group);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::layer* l = MakeCollapsedLayer(group);
    if (l == nullptr) return nullptr;
    // Its merged heights are added to the surface, as the collapse's are.
    if ((c->depth_db.valid() && !MakeCollapsedHeights(l)) || !collapse_proc(group, l, true)) {
        dispose_cruiser(l);
        return nullptr;
    }
    return l;
}

} // namespace Zantiq::Orvella::Layers
