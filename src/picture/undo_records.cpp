// Change records beyond the layer-structure ones (shape moves, reference
// transforms, plug-in layer pictures and state, text edits and parameters),
// the shape data and attribute records, their freeing, and the replay of an
// entry's change records in either direction with what follows it.
#include "picture/undo_records.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "rip/tile.h"

namespace {

// The newest entry of the active canvas, which the adders record into.
undo_stack_entry* RecordsNewestEntry() { return newest_undo_entry(canvas::GetCanvasMainBuffer()); }

// Links a record at the back of the entry's change records.
void AppendRecord(undo_stack_entry* entry, undo_change* record, int16_t type, cruiser* object) {
    record->type = type;
    record->object = object;
    if (!undo_list_ready(entry->changes)) initqueue(&entry->changes);
    insqueue(entry->changes.prev, &record->link);
}

// A record of type T appended to the newest entry; null (nothing recorded)
// without an entry or memory.
template <class T>
T* AppendNewRecord(int16_t type, cruiser* object) {
    undo_stack_entry* entry = RecordsNewestEntry();
    if (entry == nullptr) return nullptr;
    auto* record = new (std::nothrow) T{};
    if (record == nullptr) return nullptr;
    AppendRecord(entry, record, type, object);
    return record;
}

// The planes a plug-in picture record saves, with the layer's matching ones.
struct RecordPlane {
    bool saved;
    picture_database* record;
    picture_database* layer;
};

void RecordPlanes(undo_change_plugin_pictures* r, picture* l, RecordPlane (&planes)[3]) {
    planes[0] = {r->has_pixels, &r->pixels_db, l ? &l->pixel_db : nullptr};
    planes[1] = {r->has_depth, &r->depth_db, l ? &l->depth_db : nullptr};
    planes[2] = {r->has_wet, &r->wet_db, l ? &l->wet_db : nullptr};
}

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

bool HoldsAtDepth(cruiser* element, cruiser* object);

// Whether an element's own list holds `object` at any depth. Groups and
// image layers with members are searched into.
bool ListHoldsAtDepth(queue* list, cruiser* object) {
    for (queue* q = list->prev; q != list; q = q->prev) {
        cruiser* item = cruiser::FromLink(q);
        if (item == object || HoldsAtDepth(item, object)) return true;
    }
    return false;
}

bool HoldsAtDepth(cruiser* element, cruiser* object) {
    if (element->kind != kCruiserGroup && element->kind != kCruiserImage) return false;
    auto* group = dynamic_cast<cruiser_group*>(element);
    if (group == nullptr || group->children.next == nullptr || emptyqueue(&group->children))
        return false;
    return ListHoldsAtDepth(&group->children, object);
}

} // namespace

// ---------------------------------------------------------------- adders

void add_undo_trans_fixed(cruiser* shape_item, int dh, int dv) {
    if (auto* r = AppendNewRecord<undo_change_fixed>(kChangeShapeTranslated, shape_item)) {
        r->fixed_dh = dh;
        r->fixed_dv = dv;
    }
}

void add_ref_trans_swap(cruiser* layer_item) {
    auto* l = dynamic_cast<layer*>(layer_item);
    if (l == nullptr) return;
    if (auto* r = AppendNewRecord<undo_change_reference>(kChangeReference, layer_item)) {
        r->transform = l->reference_transform;
        r->option = l->reference_option;
        r->mode = l->reference_mode;
        r->aux = l->reference_aux;
    }
}

namespace {

void AddTextRecord(int16_t type, cruiser* text_layer, short position, short end,
             const TKvoStringUTF8& text) {
    undo_stack_entry* entry = RecordsNewestEntry();
    if (entry == nullptr) return;
    auto* r = new (std::nothrow) undo_change_text{};
    if (r == nullptr) return;
    r->text = new (std::nothrow) TKvoStringUTF8(text);
    if (r->text == nullptr) {
        delete r;
        return;
    }
    r->position = position;
    r->end = end;
    AppendRecord(entry, r, type, text_layer);
}

} // namespace

void add_undo_text_insert(cruiser* text_layer, short position, const TKvoStringUTF8& text) {
    AddTextRecord(kChangeTextInserted, text_layer, position, -1, text);
}

void add_undo_text_delete(cruiser* text_layer, short position, short end,
                          const TKvoStringUTF8& text) {
    AddTextRecord(kChangeTextDeleted, text_layer, position, end, text);
}

namespace {

// The text code's record of a text layer's parameters, kept in a change
// record; nothing is recorded when either cannot be made.
void AddTextParametersRecord(int16_t type, cruiser* text_layer) {
    if (RecordsNewestEntry() == nullptr) return;
    ITextLayers& text = Neighbour<ITextLayers>::get();
    auto* t = dynamic_cast<text_cruiser*>(text_layer);
    const bool curve = type == kChangeTextCurve;
    void* saved = curve ? text.save_text_curve_parameters(t) : text.save_text_parameters(t);
    if (saved == nullptr) return;
    if (auto* r = AppendNewRecord<undo_change_text_parameters>(type, text_layer))
        r->saved = saved;
    else if (curve)
        text.free_text_curve_parameters(saved);
    else
        text.free_text_parameters(saved);
}

} // namespace

void add_undo_text_parameters(cruiser* text_layer) {
    AddTextParametersRecord(kChangeTextParameters, text_layer);
}

void add_undo_text_curve_parameters(cruiser* text_layer) {
    AddTextParametersRecord(kChangeTextCurve, text_layer);
}

int add_undo_plugin_floater_picture(void* request) {
    auto* req = static_cast<plugin_picture_request*>(request);
    if (req == nullptr || req->layer == nullptr) return 1;
    picture* l = req->layer;
    const int top = std::max<int>(req->area.top, 0);
    const int bottom = std::min<int>(req->area.bottom, l->height);
    const int left = std::max<int>(req->area.left, 0);
    const int right = std::min<int>(req->area.right, l->width);
    if (top >= bottom || left >= right) return 1;
    const int first_row = top / kTileSize, first_column = left / kTileSize;
    const int last_row = (bottom - 1) / kTileSize, last_column = (right - 1) / kTileSize;

    undo_stack_entry* entry = RecordsNewestEntry();
    if (entry == nullptr) return 1; // nothing to record into
    auto* r = new (std::nothrow) undo_change_plugin_pictures{};
    if (r == nullptr) return 0;
    r->resized = req->resized;
    if (r->resized) {
        r->saved_height = l->height;
        r->saved_width = l->width;
        r->saved_offset_h = l->frame_h;
        r->saved_offset_v = l->frame_v;
    }
    r->saved_origin_h = l->h;
    r->saved_origin_v = l->v;
    r->saved_bounds = l->bounds;
    r->has_pixels = req->save_pixels;
    r->has_depth = req->save_depth;
    r->has_wet = req->save_wet;
    // A resizing step gives the layer new planes and lets the old ones go
    // before the entry is closed, so its tiles are copied: an alias would
    // be ended through a freed database.
    r->aliased = req->copy_now && entry->temp_file_open && !r->resized;
    RecordPlane planes[3];
    RecordPlanes(r, l, planes);
    for (RecordPlane& p : planes) {
        if (!p.saved) continue;
        picture_database::new_database(*p.record, l, l->width, l->height, *p.layer);
        if (req->copy_now && p.layer->valid() && p.record->valid() &&
            !tile_store::save_range(p.layer->get(), r->aliased, p.record->get(), first_row,
                                    first_column, last_row, last_column))
            ++undo_errors_in_operation;
    }
    AppendRecord(entry, r, kChangePluginPictures, l);
    return 1;
}

int add_undo_plugin_floater(void* request) {
    auto* req = static_cast<plugin_state_request*>(request);
    if (req == nullptr) return 1;
    undo_stack_entry* entry = RecordsNewestEntry();
    if (entry == nullptr) return 1; // nothing to record into
    auto* r = new (std::nothrow) plugin_undo_operation{};
    if (r == nullptr) return 0;
    r->private_data = req->private_data;
    r->swap_data = req->swap_data;
    r->user_value = req->user_value;
    r->rerender = req->rerender;
    AppendRecord(entry, r, kChangePluginState, req->layer);
    return 1;
}

void add_shape_data_swap(shape* s) {
    if (s == nullptr) return;
    undo_stack_entry* entry = RecordsNewestEntry();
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
    undo_stack_entry* entry = RecordsNewestEntry();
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
    if (!undo_list_ready(entry->shape_attr_swaps)) initqueue(&entry->shape_attr_swaps);
    insqueue(entry->shape_attr_swaps.prev, &r->link);
}

// ---------------------------------------------------------------- freeing

void free_undo_change(undo_change* record) {
    switch (record->type) {
    case kChangeDeleted: {
        // A plug-in layer whose plug-in object is the parent lets go of it
        // first, so that the parent is not freed through the layer.
        cruiser* parent = record->parent;
        if (auto* p = dynamic_cast<cruiser_plugin*>(record->object);
            p && p->kind == kCruiserPlugin && parent && p->plugin_object == parent)
            p->plugin_object = nullptr;
        if (record->object && record->object != parent) dispose_cruiser(record->object);
        delete record;
        return;
    }
    case kChangeShapeTranslated:
        delete static_cast<undo_change_fixed*>(record);
        return;
    case kChangeReference:
        delete static_cast<undo_change_reference*>(record);
        return;
    case kChangePluginPictures: {
        auto* r = static_cast<undo_change_plugin_pictures*>(record);
        RecordPlane planes[3];
        RecordPlanes(r, nullptr, planes);
        for (RecordPlane& p : planes)
            if (p.saved && p.record->valid()) p.record->dispose();
        delete r;
        return;
    }
    case kChangePluginState: {
        auto* r = static_cast<plugin_undo_operation*>(record);
        if (r->private_data) DisposeHandle(r->private_data);
        if (r->swap_data) DisposeHandle(r->swap_data);
        delete r;
        return;
    }
    case kChangeTextInserted:
    case kChangeTextDeleted: {
        auto* r = static_cast<undo_change_text*>(record);
        delete r->text;
        delete r;
        return;
    }
    case kChangeTextParameters:
    case kChangeTextCurve: {
        auto* r = static_cast<undo_change_text_parameters*>(record);
        if (r->saved) {
            ITextLayers& text = Neighbour<ITextLayers>::get();
            if (r->type == kChangeTextParameters)
                text.free_text_parameters(r->saved);
            else
                text.free_text_curve_parameters(r->saved);
        }
        delete r;
        return;
    }
    default:
        delete record;
        return;
    }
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

void undo_stack_entry::EndRecordAliasing() {
    if (!undo_list_ready(changes)) return;
    for (queue* q = changes.next; q != &changes; q = q->next) {
        auto* record = reinterpret_cast<undo_change*>(q);
        if (record->type != kChangePluginPictures) continue;
        auto* pictures = static_cast<undo_change_plugin_pictures*>(record);
        if (!pictures->aliased) continue;
        pictures->aliased = false;
        RecordPlane planes[3];
        RecordPlanes(pictures, nullptr, planes);
        for (RecordPlane& p : planes)
            if (p.saved) undo_errors_in_operation += tile_store::end_aliasing(p.record->get());
    }
}

// ---------------------------------------------------------------- enclosing groups

cruiser* undo_outermost_enclosing_group(cruiser_group* root, cruiser* object) {
    if (root == nullptr || object == nullptr || root->children.next == nullptr) return nullptr;
    queue* list = &root->children;
    for (queue* q = list->prev; q != list; q = q->prev)
        if (cruiser::FromLink(q) == object) return nullptr;
    for (queue* q = list->prev; q != list; q = q->prev) {
        cruiser* element = cruiser::FromLink(q);
        if (HoldsAtDepth(element, object)) return element;
    }
    return nullptr;
}

cruiser* undo_stack_entry::get_outmost_closed_enclosing_group(cruiser* item) {
    if (item == nullptr || canvas_ == nullptr) return item;
    ILayersModel& layers = Neighbour<ILayersModel>::get();
    cruiser* outermost = item;
    cruiser* at = item;
    for (;;) {
        cruiser_group* up = layers.find_tightest_enclosing_group(canvas_, at);
        if (up == nullptr || up == canvas_ || up == at) break;
        if (!up->is_open) outermost = up;
        at = up;
    }
    return outermost;
}

// ---------------------------------------------------------------- replay

// The outlines are newest first: undo takes the newest record first, so
// that a shape recorded twice ends in its oldest state, and redo the oldest
// first.
void undo_stack_entry::ExchangeShapeOutlines(bool undoing) {
    if (!undo_list_ready(shape_data_swaps)) return;
    if (undoing)
        for (queue* q = shape_data_swaps.next; q != &shape_data_swaps; q = q->next)
            ExchangeShapeRecord(reinterpret_cast<shape_data_swap*>(q));
    else
        for (queue* q = shape_data_swaps.prev; q != &shape_data_swaps; q = q->prev)
            ExchangeShapeRecord(reinterpret_cast<shape_data_swap*>(q));
}

void undo_stack_entry::ExchangeShapeAttributes(bool undoing) {
    if (undo_list_ready(shape_attr_swaps)) {
        IShapes& shapes = Neighbour<IShapes>::get();
        // The records are oldest first. A shape recorded twice must get its
        // oldest state back on undo and its newest on redo, so undo walks
        // from the newest record and redo from the oldest.
        queue* const head = &shape_attr_swaps;
        for (queue* q = undoing ? head->prev : head->next; q != head;
             q = undoing ? q->prev : q->next) {
            auto* r = reinterpret_cast<shape_attr_swap*>(q);
            shape* s = r->shape_;
            if (s == nullptr) continue;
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
            std::swap(s->name, r->name);
            shapes.shape_bounds(s);
        }
    }
    Neighbour<IMasks>::get().mask_list_reset();
    Neighbour<ILayersModel>::get().flo_reset(true);
}

void undo_stack_entry::ReplayChanges(bool backwards) {
    ILayersModel& layers = Neighbour<ILayersModel>::get();
    ITextLayers& text = Neighbour<ITextLayers>::get();
    canvas* c = canvas_;
    bool moved_in_or_out = false;
    bool tiles_redrawn = false;

    auto plugin_pictures = [&](undo_change_plugin_pictures* r) {
        auto* l = dynamic_cast<picture*>(r->object);
        if (l == nullptr) return;
        RecordPlane planes[3];
        RecordPlanes(r, l, planes);
        if (!r->resized) {
            // The exchanged tiles of every such record of the replay are
            // redrawn, not only the last record's.
            Rect area;
            undo_redraw_none(area);
            for (RecordPlane& p : planes)
                if (p.saved)
                    tile_store::exchange_saved_cells(p.layer->get(), p.record->get(), false, area);
            offset_undo_redraw(area, l->h, l->v);
            if (!tiles_redrawn) undo_redraw_none(undo_redraw);
            tiles_redrawn = true;
            if (area.top <= area.bottom) {
                undo_redraw.top = std::min(undo_redraw.top, area.top);
                undo_redraw.left = std::min(undo_redraw.left, area.left);
                undo_redraw.bottom = std::max(undo_redraw.bottom, area.bottom);
                undo_redraw.right = std::max(undo_redraw.right, area.right);
            }
            return;
        }
        // The layer changed size: whole databases change places.
        for (RecordPlane& p : planes) {
            if (!p.saved) continue;
            std::swap(*p.layer, *p.record);
            p.layer->owner = l;
            p.record->owner = c;
            tile_store::repoint_tiles(p.layer->get());
            tile_store::repoint_tiles(p.record->get());
        }
        std::swap(l->height, r->saved_height);
        std::swap(l->width, r->saved_width);
        std::swap(l->frame_h, r->saved_offset_h);
        std::swap(l->frame_v, r->saved_offset_v);
        std::swap(l->h, r->saved_origin_h);
        std::swap(l->v, r->saved_origin_v);
        std::swap(l->bounds, r->saved_bounds);
        if (predecessor) predecessor->bounds = l->bounds;
        if (cruiser* g = undo_outermost_enclosing_group(c, l); g && g->kind == kCruiserGroup)
            if (auto* group = dynamic_cast<cruiser_group*>(g)) layers.compute_group_rect(group);
    };

    auto apply = [&](undo_change* r) {
        switch (r->type) {
        case kChangeInserted:
            if (r->object->link.next) {
                r->place = r->object->link.prev;
                remqueue(&r->object->link);
                r->object->link.next = r->object->link.prev = nullptr;
            }
            r->type = kChangeDeleted;
            moved_in_or_out = true;
            break;
        case kChangeDeleted:
            if (r->place && r->object->link.next == nullptr) insqueue(r->place, &r->object->link);
            r->place = nullptr;
            r->type = kChangeInserted;
            moved_in_or_out = true;
            break;
        case kChangeMoved: {
            queue* before = r->object->link.prev;
            remqueue(&r->object->link);
            insqueue(r->place, &r->object->link);
            r->place = before;
            break;
        }
        case kChangeTranslated:
            if (backwards)
                layers.translate_floater(r->object, short(-r->dh), short(-r->dv), r->mask_rect);
            else
                layers.translate_floater(r->object, r->dh, r->dv, r->mask_rect);
            break;
        case kChangeShapeTranslated:
            if (auto* s = dynamic_cast<shape*>(r->object)) {
                auto* f = static_cast<undo_change_fixed*>(r);
                Neighbour<IShapes>::get().shape_trans_fixed(s, backwards ? -f->fixed_dh : f->fixed_dh,
                                                            backwards ? -f->fixed_dv : f->fixed_dv);
            }
            break;
        case kChangeReference:
            if (auto* l = dynamic_cast<layer*>(r->object)) {
                auto* ref = static_cast<undo_change_reference*>(r);
                std::swap(l->reference_transform, ref->transform);
                std::swap(l->reference_option, ref->option);
                std::swap(l->reference_mode, ref->mode);
                std::swap(l->reference_aux, ref->aux);
                Neighbour<IReferenceLayers>::get().redo_reference(l);
            }
            break;
        case kChangeGroupBounds:
            layers.compute_group_rect(static_cast<cruiser_group*>(r->object));
            break;
        case kChangePluginPictures:
            plugin_pictures(static_cast<undo_change_plugin_pictures*>(r));
            break;
        case kChangePluginState: {
            auto* op_record = static_cast<plugin_undo_operation*>(r);
            if (op_record->swap_data)
                if (auto* p = dynamic_cast<cruiser_plugin*>(r->object))
                    std::swap(p->plugin_data, op_record->swap_data);
            if (op_record->rerender) do_pf_rerender = true;
            if (op_record->private_data || op_record->swap_data)
                Neighbour<IPluginHost>::get().pf_private_undo(op_record, !backwards);
            break;
        }
        case kChangeTextInserted: {
            auto* t = static_cast<undo_change_text*>(r);
            if (t->text == nullptr) break;
            const auto length = short(t->text->Length());
            if (auto* layer_text = dynamic_cast<text_cruiser*>(r->object)) {
                text.SetSelection(layer_text, t->position, short(t->position + length));
                text.DeleteSelection(layer_text);
                text.update_text_layer_name(layer_text);
            }
            t->end = short(t->position + length);
            t->type = kChangeTextDeleted;
            break;
        }
        case kChangeTextDeleted: {
            auto* t = static_cast<undo_change_text*>(r);
            if (t->text == nullptr) break;
            if (auto* layer_text = dynamic_cast<text_cruiser*>(r->object)) {
                text.SetCaretPos(layer_text, t->position);
                const unsigned long length = t->text->Length();
                for (unsigned long i = 0; i < length; ++i)
                    text.InsertCharacter(layer_text, t->text->GetChar(i), false);
                text.update_text_layer_name(layer_text);
            }
            t->end = -1;
            t->type = kChangeTextInserted;
            break;
        }
        case kChangeTextParameters:
        case kChangeTextCurve:
            if (auto* layer_text = dynamic_cast<text_cruiser*>(r->object);
                layer_text && static_cast<undo_change_text_parameters*>(r)->saved) {
                void* saved = static_cast<undo_change_text_parameters*>(r)->saved;
                if (r->type == kChangeTextParameters)
                    text.swap_text_parameters(layer_text, saved);
                else
                    text.swap_text_curve_parameters(layer_text, saved);
                text.TotalUpdate(layer_text);
            }
            break;
        default:
            break;
        }
    };

    // Shape outlines first, then the change records, each list walked in
    // the direction of the step.
    ExchangeShapeOutlines(backwards);
    if (undo_list_ready(changes) && !emptyqueue(&changes)) {
        if (backwards)
            for (queue* q = changes.prev; q != &changes;) {
                queue* prev = q->prev;
                apply(reinterpret_cast<undo_change*>(q));
                q = prev;
            }
        else
            for (queue* q = changes.next; q != &changes;) {
                queue* next = q->next;
                apply(reinterpret_cast<undo_change*>(q));
                q = next;
            }
        // These operations replay backwards in both directions: the next
        // replay walks the records the other way.
        if (backwards && (name_code == 45 || name_code == 46 || name_code == 339))
            invertqueue(&changes);
    }

    cruiser* old = predecessor;
    predecessor = c ? c->selected_cruiser : nullptr;
    if (predecessor && old && name_code != 78 && !moved_in_or_out)
        std::swap(predecessor->mask, old->mask);
    if (backwards && c && !(c->selected_cruiser && c->selected_cruiser->kind == kCruiserText))
        layers.deselect_all_items();
    if (c) layers.set_floating_picture(c, get_outmost_closed_enclosing_group(old), true, true);
    if (old && old->kind == kCruiserGroup)
        if (auto* group = dynamic_cast<cruiser_group*>(old)) layers.compute_group_rect(group);
    layers.flo_reset(true);
    if (op == 30)
        op = 31;
    else if (op == 31)
        op = 30;
    Neighbour<IMasks>::get().mask_list_reset();
    layers.flo_reset(true);
    if (undo_list_ready(friskets)) undo_friskets(mask_mode, true);
}
