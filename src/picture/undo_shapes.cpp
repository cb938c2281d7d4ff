// Undo of vector shapes, reached through IShapes until that area is built:
// shape attributes, shapes moved by a fixed-point offset (change records),
// the shape outline and attribute records an entry keeps, their adders and
// freeing.
#include <algorithm>
#include <cstring>
#include <utility>

#include "picture/canvas.h"
#include "picture/undo_kinds.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "platform/classic/quickdraw.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

namespace {

// A shape's outline changes places with a shape data record.
void ExchangeShapeRecord(shape_data_swap* r) {
    shape* s = r->shape_;
    if (s == nullptr) return;
    std::swap(s->flags, r->flags);
    std::swap(s->point_count, r->point_count);
    std::swap(s->points, r->points);
    s->h = r->bounds.left;
    s->v = r->bounds.top;
    std::swap(s->bounds, r->bounds);
    std::swap(s->shape_param1, r->params[0]);
    std::swap(s->shape_param2, r->params[1]);
    std::swap(s->shape_param3, r->params[2]);
    std::swap(s->shape_param4, r->params[3]);
}

void ExchangeShapeAttributeRecord(shape_attr_swap* r) {
    shape* s = r->shape_;
    if (s == nullptr) return;
    std::swap(s->flags, r->flags);
    std::swap(s->shape_flag1, r->shape_flag1);
    std::swap(s->shape_flag2, r->shape_flag2);
    std::swap(s->fill_color, r->fill_color);
    std::swap(s->stroke_color, r->stroke_color);
    std::swap(s->stroke_width, r->stroke_width);
    std::swap(s->shape_value, r->shape_value);
    std::swap(s->shape_short, r->shape_short);
    std::swap(s->fill_opacity, r->fill_opacity);
    std::swap(s->stroke_opacity, r->stroke_opacity);
    std::swap(s->cap_join, r->cap_join);
    std::swap(s->name, r->name);
    Registered<IShapes>::get().shape_bounds(s);
}

// Kind 32. The records are oldest first. A shape recorded twice must get its
// oldest state back on undo and its newest on redo, so undo walks from the
// newest record and redo from the oldest.
void ExchangeShapeAttributes(undo_stack_entry& e, const undo_step& step) {
    exchange_shape_attribute_records(e, step.undoing);
    Registered<IMasks>::get().mask_list_reset();
    Registered<ILayersModel>::get().flo_reset(true);
}

// A shape moved: it moves by the recorded offset, negated backwards.
void ReplayShapeTranslated(undo_change& r, undo_replay& replay) {
    auto* s = dynamic_cast<shape*>(r.object);
    if (s == nullptr) return;
    auto& f = static_cast<undo_change_fixed&>(r);
    Registered<IShapes>::get().shape_trans_fixed(s, replay.backwards ? -f.fixed_dh : f.fixed_dh,
                                                 replay.backwards ? -f.fixed_dv : f.fixed_dv);
}

void FreeShapeTranslated(undo_change* record) { delete static_cast<undo_change_fixed*>(record); }

} // namespace

void exchange_shape_attribute_records(undo_stack_entry& e, bool undoing) {
    if (!undo_list_ready(e.shape_attr_swaps)) return;
    Utility::queue* const head = &e.shape_attr_swaps;
    for (Utility::queue* q = undoing ? head->prev : head->next; q != head;
         q = undoing ? q->prev : q->next)
        ExchangeShapeAttributeRecord(reinterpret_cast<shape_attr_swap*>(q));
}

void add_undo_trans_fixed(cruiser* shape_item, int dh, int dv) {
    if (auto* r = append_new_undo_change<undo_change_fixed>(undo_change_type::shape_translated,
                                                            shape_item)) {
        r->fixed_dh = dh;
        r->fixed_dv = dv;
    }
}

void add_shape_data_swap(shape* s) {
    if (s == nullptr) return;
    undo_stack_entry* entry = undo_records_entry(nullptr);
    if (entry == nullptr) return;
    auto* r = new (std::nothrow) shape_data_swap{};
    if (r == nullptr) return;
    r->shape_ = s;
    r->flags = s->flags;
    r->point_count = s->point_count;
    if (s->points) {
        const Size size = Size(std::max<int>(s->point_count, 0) + 1) * 40;
        r->points = NewHandleClear(size);
        if (r->points == nullptr) {
            delete r;
            return;
        }
        std::memcpy(*r->points, *s->points, size_t(std::min(size, GetHandleSize(s->points))));
    }
    r->bounds = s->bounds;
    r->params[0] = s->shape_param1;
    r->params[1] = s->shape_param2;
    r->params[2] = s->shape_param3;
    r->params[3] = s->shape_param4;
    if (!undo_list_ready(entry->shape_data_swaps)) initqueue(&entry->shape_data_swaps);
    insqueue(&entry->shape_data_swaps, &r->link);
}

void add_shape_attr_swap(shape* s) {
    if (s == nullptr) return;
    undo_stack_entry* entry = undo_records_entry(nullptr);
    if (entry == nullptr) return;
    auto* r = new (std::nothrow) shape_attr_swap{};
    if (r == nullptr) return;
    r->shape_ = s;
    r->flags = s->flags;
    r->name = s->name;
    r->shape_flag1 = s->shape_flag1;
    r->shape_flag2 = s->shape_flag2;
    r->fill_color = s->fill_color;
    r->stroke_color = s->stroke_color;
    r->stroke_width = s->stroke_width;
    r->shape_value = s->shape_value;
    r->shape_short = s->shape_short;
    r->fill_opacity = s->fill_opacity;
    r->stroke_opacity = s->stroke_opacity;
    r->cap_join = s->cap_join;
    if (!undo_list_ready(entry->shape_attr_swaps)) initqueue(&entry->shape_attr_swaps);
    insqueue(entry->shape_attr_swaps.prev, &r->link);
}

// The outlines are newest first: undo takes the newest record first, so
// that a shape recorded twice ends in its oldest state, and redo the oldest
// first.
void undo_stack_entry::ExchangeShapeOutlines(bool undoing) {
    if (!undo_list_ready(shape_data_swaps)) return;
    // Both the outline that goes and the one that comes back are redrawn.
    const auto exchange = [this](shape_data_swap* r) {
        const Rect before = r->shape_ ? r->shape_->bounds : Rect{0, 0, 0, 0};
        ExchangeShapeRecord(r);
        if (canvas_ == nullptr || r->shape_ == nullptr) return;
        Rect both = r->shape_->bounds;
        UnionRect(&both, &before, &both);
        canvas_->Invalidate(both);
    };
    if (undoing)
        for (Utility::queue* q = shape_data_swaps.next; q != &shape_data_swaps; q = q->next)
            exchange(reinterpret_cast<shape_data_swap*>(q));
    else
        for (Utility::queue* q = shape_data_swaps.prev; q != &shape_data_swaps; q = q->prev)
            exchange(reinterpret_cast<shape_data_swap*>(q));
}

void undo_stack_entry::FreeShapeRecords() {
    if (undo_list_ready(shape_data_swaps))
        while (!emptyqueue(&shape_data_swaps)) {
            auto* r = reinterpret_cast<shape_data_swap*>(shape_data_swaps.next);
            remqueue(&r->link);
            if (r->points) DisposeHandle(r->points);
            delete r;
        }
    if (undo_list_ready(shape_attr_swaps))
        while (!emptyqueue(&shape_attr_swaps)) {
            auto* r = reinterpret_cast<shape_attr_swap*>(shape_attr_swaps.next);
            remqueue(&r->link);
            delete r;
        }
}

void register_shape_undo_kinds(undo_kind_table& kinds, undo_record_table& records) {
    kinds.set(undo_op::shape_attributes,
              {"shape attributes", undo_refresh::canvas_pixels, ExchangeShapeAttributes});
    records.set(undo_change_type::shape_translated,
                {"shape moved", ReplayShapeTranslated, FreeShapeTranslated});
}

} // namespace Zantiq::Orvella::Picture
