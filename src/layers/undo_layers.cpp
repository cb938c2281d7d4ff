// Undo of the layers model and the layer operations: layers added, removed,
// moved, replaced, dropped, grouped and ungrouped, and layer attributes,
// and the change records of layer structure
// and reference layers that operation entries replay. The layers model
// registers them at start-up; the picture model's adders
// (picture/undo_change_records.cpp) write the records.
#include "layers/undo_layers.h"
#include "layers/layer_create.h"

#include <algorithm>
#include <utility>

#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo_kinds.h"
#include "picture/undo_entry.h"
#include "picture/undo_masks.h"
#include "picture/undo_neighbour.h"
#include "picture/undo_records.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Layers = Zantiq::Orvella::Layers;

namespace {

void LinkLayerAfter(Utility::queue* place, Picture::cruiser* item) {
    insqueue(place, &item->link);
}

void UnlinkLayer(Picture::cruiser* item) {
    Utility::remqueue(&item->link);
    item->link.next = item->link.prev = nullptr;
}

// Disposes of a layer held out of the document together with every member it
// holds (a deleted group takes its members with it).
void DisposeWithMembers(Picture::cruiser* item) {
    if (item == nullptr) return;
    if (item->kind == Picture::kCruiserGroup || item->kind == Picture::kCruiserImage) {
        Utility::queue* members = &static_cast<Picture::cruiser_group*>(item)->children;
        while (members->next != nullptr && !emptyqueue(members)) {
            Utility::queue* first = members->next;
            remqueue(first);
            first->next = first->prev = nullptr;
            DisposeWithMembers(Picture::cruiser::FromLink(first));
        }
    }
    dispose_cruiser(item);
}

void RecomputeIfGroup(Picture::ILayersModel& layers, Picture::cruiser* item) {
    if (item && item->kind == Picture::kCruiserGroup) layers.compute_group_rect(static_cast<Picture::cruiser_group*>(item));
}

bool InDocument(Picture::canvas* c, Picture::cruiser* item) {
    bool found = false;
    if (c != nullptr && item != nullptr)
        Layers::for_all_floaters_including_group(c, [&](Picture::cruiser* each) { found = found || each == item; });
    return found;
}

// Leaves a layer current and chosen in the Layers panel after a step changed
// the layer tree: the first of `choices` still in the document (the one
// current before the step, then the nearest), so the items that work on the
// current layer stay enabled. Nothing changes when none of them is there.
void KeepALayerChosen(Picture::canvas* c, std::initializer_list<Picture::cruiser*> choices) {
    for (Picture::cruiser* item : choices) {
        if (!InDocument(c, item)) continue;
        Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
        layers.set_floating_picture(c, item, true, true);
        if (c->selected_cruiser == item && !item->selected) {
            item->selected = true;
            layers.layers_changed(c);
        }
        return;
    }
}

// The layer linked at `q` of a layer list, or null for the list's head.
Picture::cruiser* LayerAt(Utility::queue* q, const Utility::queue* head) {
    return q == nullptr || q == head ? nullptr : Picture::cruiser::FromLink(q);
}

// Gives the document the layer selection the step kept and keeps the one it
// had instead. Layers no longer in the document are passed over; a current
// layer that is gone leaves the current layer as the exchange found it.
// `before` is the selection as it was when the step's exchange began.
void ExchangeLayerSelection(Picture::undo_stack_entry& e, Picture::canvas* c, Picture::undo_layer_selection before) {
    if (!e.other_selection.kept || c == nullptr) return;
    std::vector<Picture::cruiser*> inDocument;
    Layers::for_all_floaters_including_group(c, [&](Picture::cruiser* item) { inDocument.push_back(item); });
    const auto present = [&](Picture::cruiser* item) {
        return item != nullptr && std::find(inDocument.begin(), inDocument.end(), item) != inDocument.end();
    };
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    Picture::cruiser* current = e.other_selection.current;
    if (current == nullptr || present(current)) layers.set_floating_picture(c, current, true, true);
    for (Picture::cruiser* item : inDocument) item->selected = false;
    for (Picture::cruiser* item : e.other_selection.selected)
        if (present(item)) item->selected = true;
    if (c->selected_cruiser != nullptr) c->selected_cruiser->selected = true;
    e.other_selection = std::move(before);
}

// Layer added, selection floated: the added layer (`predecessor`) leaves the document; the
// entry keeps it in `layer_` and its place in `place`.
void TakeAddedLayerOut(Picture::undo_stack_entry& e, const Picture::undo_step& step) {
    if (e.op == Picture::undo_op::selection_floated) undo_pixel_exchange(e, step);
    Picture::canvas* c = e.canvas_;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    Picture::cruiser* added = e.predecessor;
    if (added == nullptr || added->link.next == nullptr) return;
    Picture::cruiser* group = layers.outermost_enclosing_group(c, added);
    Picture::undo_layer_selection before = e.other_selection.kept ? layer_selection_of(c) : Picture::undo_layer_selection{};
    e.place = added->link.prev;
    e.predecessor = nullptr;
    e.saved_protect = c->floating_flag2;
    e.saved_inverted = c->floating_flag1;
    // The layers beside it, nearest first: the one below, then the one above.
    Picture::cruiser* below = LayerAt(added->link.prev, &c->children);
    Picture::cruiser* above = LayerAt(added->link.next, &c->children);
    Picture::cruiser* current = c->selected_cruiser;
    UnlinkLayer(added);
    e.layer_ = added;
    if (c->selected_cruiser == added) c->set_selected_cruiser(nullptr);
    RecomputeIfGroup(layers, group);
    // The group the layer left becomes the current layer; at top level the
    // layer current before stays so, else the nearest one.
    if (group != nullptr)
        layers.set_floating_picture(c, group, true, true);
    else
        KeepALayerChosen(c, {current, below, above});
    ExchangeLayerSelection(e, c, std::move(before));
    layers.redo_floating_picture();
    layers.redo_flo_list();
    e.op =
        e.op == Picture::undo_op::layer_added ? Picture::undo_op::layer_removed : Picture::undo_op::floated_selection_removed;
    if (e.op == Picture::undo_op::floated_selection_removed && !c->frisket_drawing &&
        (c->has_path_selection || c->has_mask_selection)) {
        if (c->selection_visible) c->selection_rect = c->selection_bounds;
        Registered<Picture::IMasks>::get().external_set_pencil(2);
    }
}

// Layer removed, floated selection removed: the layer held out goes back into its place.
void PutLayerBack(Picture::undo_stack_entry& e, const Picture::undo_step& step) {
    if (e.op == Picture::undo_op::floated_selection_removed) undo_pixel_exchange(e, step);
    if (e.layer_ == nullptr || e.place == nullptr) return;
    Picture::canvas* c = e.canvas_;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    Picture::undo_layer_selection before = e.other_selection.kept ? layer_selection_of(c) : Picture::undo_layer_selection{};
    c->floating_flag2 = e.saved_protect;
    c->floating_flag1 = e.saved_inverted;
    insqueue(e.place, &e.layer_->link);
    layers.set_floating_picture(c, e.layer_, true, true);
    e.predecessor = e.layer_;
    e.layer_ = nullptr;
    ExchangeLayerSelection(e, c, std::move(before));
    RecomputeIfGroup(layers, layers.outermost_enclosing_group(c, c->selected_cruiser));
    layers.redo_floating_picture();
    layers.redo_flo_list();
    e.op = e.op == Picture::undo_op::layer_removed ? Picture::undo_op::layer_added : Picture::undo_op::selection_floated;
}

// Layer order: the layer changes places with its former place.
void MoveLayerBack(Picture::undo_stack_entry& e, const Picture::undo_step&) {
    if (e.layer_ == nullptr || e.place == nullptr || e.layer_->link.next == nullptr) return;
    Utility::queue* before = e.layer_->link.prev;
    Utility::remqueue(&e.layer_->link);
    insqueue(e.place, &e.layer_->link);
    e.place = before;
    Registered<Picture::ILayersModel>::get().redo_flo_list();
}

// Layer replaced: `predecessor` is in the document, `layer_` out of it: they change places.
void ExchangeReplacedLayer(Picture::undo_stack_entry& e, const Picture::undo_step&) {
    Picture::cruiser* in = e.predecessor;
    if (in == nullptr || e.layer_ == nullptr || in->link.next == nullptr) return;
    Picture::canvas* c = e.canvas_;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    Utility::queue* at = in->link.prev;
    UnlinkLayer(in);
    LinkLayerAfter(at, e.layer_);
    if (c->selected_cruiser == in) layers.set_floating_picture(c, e.layer_, true, true);
    std::swap(e.layer_, e.predecessor);
    layers.redo_flo_list();
}

// An undone drop: the dropped layers leave the document again, each noting
// its place. A drop: they go back into it. The records are in
// the order the layers left (the bottom-most first, as the drop takes them),
// and they go back in the opposite order, so that each place is in its list
// again when its layer returns.
void ExchangeDroppedLayers(Picture::undo_stack_entry& e, const Picture::undo_step& step) {
    undo_pixel_exchange(e, step);
    Picture::canvas* c = e.canvas_;
    // The canvas's pixels went back or forth with the layers.
    Registered<Picture::IUndoServices>::get().thumbnails_dirty(c);
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    layers.deselect_floater(c, false);
    if (e.op == Picture::undo_op::layers_dropped_undone) {
        for (Utility::queue* q = e.moved_layers.next; q != &e.moved_layers; q = q->next) {
            auto* node = reinterpret_cast<Picture::undo_moved_layer*>(q);
            if (node->node_layer->link.next == nullptr) continue;
            node->node_place = node->node_layer->link.prev;
            UnlinkLayer(node->node_layer);
            insqueue(e.saved_layers.prev, &node->node_layer->link);
        }
        layers.redo_flo_list();
        e.op = Picture::undo_op::layers_dropped;
        return;
    }
    for (Utility::queue* q = e.moved_layers.prev; q != &e.moved_layers; q = q->prev) {
        auto* node = reinterpret_cast<Picture::undo_moved_layer*>(q);
        if (node->node_place == nullptr) continue;
        UnlinkLayer(node->node_layer);
        LinkLayerAfter(node->node_place, node->node_layer);
        node->node_layer->in_group = false;
        node->node_place = nullptr;
    }
    if (e.predecessor) layers.set_floating_picture(c, e.predecessor, true, true);
    if (auto* l = dynamic_cast<Picture::layer*>(e.predecessor); l && l->is_floating) {
        c->floating_flag2 = l->mask_protect;
        c->floating_flag1 = l->mask_inverted;
    }
    layers.redo_flo_list();
    e.op = Picture::undo_op::layers_dropped_undone;
}

// Ungrouping and grouping: each member goes back to the
// place it came from and remembers the one it leaves.
void ExchangeGrouping(Picture::undo_stack_entry& e, const Picture::undo_step&) {
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    Picture::canvas* c = e.canvas_;
    Picture::cruiser* current = c ? c->selected_cruiser : nullptr;
    Picture::undo_layer_selection before = e.other_selection.kept ? layer_selection_of(c) : Picture::undo_layer_selection{};
    layers.deselect_floater(c, false);
    const bool ungrouped = e.op == Picture::undo_op::layers_ungrouped;
    if (!ungrouped && e.layer_ && e.layer_->link.next) {
        e.place = e.layer_->link.prev;
        UnlinkLayer(e.layer_);
    }
    auto step = [&](Picture::undo_moved_layer* node) {
        if (node->node_place == nullptr) return;
        Utility::queue* before =
            node->node_layer->link.next ? node->node_layer->link.prev : nullptr;
        if (node->node_layer->link.next) UnlinkLayer(node->node_layer);
        LinkLayerAfter(node->node_place, node->node_layer);
        node->node_layer->in_group = !ungrouped;
        node->node_place = before;
    };
    if (ungrouped)
        for (Utility::queue* q = e.moved_layers.prev; q != &e.moved_layers; q = q->prev)
            step(reinterpret_cast<Picture::undo_moved_layer*>(q));
    else
        for (Utility::queue* q = e.moved_layers.next; q != &e.moved_layers; q = q->next)
            step(reinterpret_cast<Picture::undo_moved_layer*>(q));
    if (ungrouped && e.layer_ && e.place && e.layer_->link.next == nullptr) {
        LinkLayerAfter(e.place, e.layer_);
        RecomputeIfGroup(layers, e.layer_);
    }
    // The layers chosen before the step's command come back with its undo
    // (those of its undo with its redo). Without them, or with the current
    // one gone: grouped, the group is current, as grouping makes it;
    // ungrouped, the layer current before, else the first member.
    ExchangeLayerSelection(e, c, std::move(before));
    Picture::cruiser* member = emptyqueue(&e.moved_layers)
                          ? nullptr
                          : reinterpret_cast<Picture::undo_moved_layer*>(e.moved_layers.next)->node_layer;
    Picture::cruiser* now = c ? c->selected_cruiser : nullptr;
    if (ungrouped)
        KeepALayerChosen(c, {now, e.layer_, current, member});
    else
        KeepALayerChosen(c, {now, current, member});
    layers.redo_flo_list();
    e.op = ungrouped ? Picture::undo_op::layers_grouped : Picture::undo_op::layers_ungrouped;
}

// Layer options: the layer's offset, name, note and mask flags.
void ExchangeLayerOptions(Picture::undo_stack_entry& e, const Picture::undo_step&) {
    Picture::cruiser* l = e.predecessor;
    if (l == nullptr) return;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    // The offset (vertical in saved_height, horizontal in saved_width) is
    // negated at every step, and the layer moves by it with its members.
    e.saved_height = int16_t(-e.saved_height);
    e.saved_width = int16_t(-e.saved_width);
    layers.add_delta_group(l, e.saved_width, e.saved_height);
    std::swap(l->name, e.saved_name);
    Layers::note_layer_name(e.canvas_, l->name);
    if (e.saved_note_set) {
        std::swap(l->note, e.saved_note);
    } else if (!e.saved_note.IsEmpty()) {
        if (!l->note.IsEmpty()) {
            std::swap(l->note, e.saved_note);
        } else {
            l->AddNote(e.saved_note);
            e.saved_note = TKvoStringUTF8();
        }
    }
    if (auto* pic = dynamic_cast<Picture::layer*>(l); pic && pic->is_floating) {
        const bool protect = pic->mask_protect, inverted = pic->mask_inverted;
        pic->mask_protect = e.saved_protect;
        pic->mask_inverted = e.saved_inverted;
        e.saved_protect = protect;
        e.saved_inverted = inverted;
    }
    RecomputeIfGroup(layers, l);
    if (e.canvas_) RecomputeIfGroup(layers, layers.outermost_enclosing_group(e.canvas_, l));
    Registered<Picture::IMasks>::get().mask_list_reset();
    layers.flo_reset(true);
}

// Item mask, opacity, feather, composite methods: one attribute of the layer in `predecessor`, with
// the controls that show it.
void ExchangeItemMask(Picture::undo_stack_entry& e, const Picture::undo_step&) {
    auto* l = dynamic_cast<Picture::layer*>(e.predecessor);
    if (l == nullptr) return;
    const int16_t protect = l->mask_protect, inverted = l->mask_inverted;
    l->mask_protect = e.saved_value != 0;
    l->mask_inverted = e.saved_value2 != 0;
    e.saved_value = protect;
    e.saved_value2 = inverted;
    Registered<Picture::IUndoServices>::get().update_short_dispatcher(
        194, Registered<Picture::ILayersModel>::get().get_item_mask_value(), false);
}

void ExchangeOpacity(Picture::undo_stack_entry& e, const Picture::undo_step&) {
    auto* l = dynamic_cast<Picture::layer*>(e.predecessor);
    if (l == nullptr) return;
    const int16_t opacity = int16_t(l->opacity);
    l->opacity = uint16_t(e.saved_value);
    e.saved_value = opacity;
    Registered<Picture::ILayersModel>::get().set_floater_opacity(l->opacity);
}

void ExchangeFeather(Picture::undo_stack_entry& e, const Picture::undo_step&) {
    auto* l = dynamic_cast<Picture::layer*>(e.predecessor);
    if (l == nullptr) return;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    std::swap(l->feather, e.saved_int);
    layers.set_floater_feather(l->feather);
    layers.new_feather_value(l, layers.floater_feather(), false);
}

void ExchangeCompositeMethods(Picture::undo_stack_entry& e, const Picture::undo_step&) {
    auto* l = dynamic_cast<Picture::layer*>(e.predecessor);
    if (l == nullptr) return;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    Picture::IUndoServices& services = Registered<Picture::IUndoServices>::get();
    std::swap(l->composite_method, e.saved_value);
    if (layers.SetAlgorithm(l->composite_method))
        services.update_short_dispatcher(187, l->composite_method, false);
    std::swap(l->depth_method, e.saved_value2);
    if (layers.SetDepthAlgorithm(l->depth_method))
        services.update_short_dispatcher(186, l->depth_method, false);
}

// While it is layer_removed, floated_selection_removed or layer_replaced the
// entry owns the layer held out of the document.
void DisposeHeldLayer(Picture::undo_stack_entry& e) {
    if (e.layer_ == nullptr) return;
    DisposeWithMembers(e.layer_);
    e.layer_ = nullptr;
}

// Layers ungrouped (ungrouping done, or grouping undone): the group stands outside
// the document with no members and belongs to the entry.
void DisposeEmptiedGroup(Picture::undo_stack_entry& e) {
    Picture::cruiser* group = e.layer_;
    if (group == nullptr || group->link.next != nullptr || group->kind != Picture::kCruiserGroup) return;
    Utility::queue* members = &static_cast<Picture::cruiser_group*>(group)->children;
    if (members->next != nullptr && !emptyqueue(members)) return;
    dispose_cruiser(group);
    e.layer_ = nullptr;
}

// ---- change records of layer structure

void ReplayInserted(Picture::undo_change& r, Picture::undo_replay& replay) {
    if (r.object->link.next) {
        r.place = r.object->link.prev;
        UnlinkLayer(r.object);
    }
    r.type = Picture::undo_change_type::layer_deleted;
    replay.moved_in_or_out = true;
}

void ReplayDeleted(Picture::undo_change& r, Picture::undo_replay& replay) {
    if (r.place && r.object->link.next == nullptr) insqueue(r.place, &r.object->link);
    r.place = nullptr;
    r.type = Picture::undo_change_type::layer_inserted;
    replay.moved_in_or_out = true;
}

void ReplayMoved(Picture::undo_change& r, Picture::undo_replay&) {
    Utility::queue* before = r.object->link.prev;
    Utility::remqueue(&r.object->link);
    insqueue(r.place, &r.object->link);
    r.place = before;
}

void ReplayTranslated(Picture::undo_change& r, Picture::undo_replay& replay) {
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    if (replay.backwards)
        layers.translate_floater(r.object, short(-r.dh), short(-r.dv), r.mask_rect);
    else
        layers.translate_floater(r.object, r.dh, r.dv, r.mask_rect);
}

void ReplayGroupBounds(Picture::undo_change& r, Picture::undo_replay&) {
    Registered<Picture::ILayersModel>::get().compute_group_rect(static_cast<Picture::cruiser_group*>(r.object));
}

// A deleted layer belongs to its record. A plug-in layer whose plug-in
// object is the parent lets go of it first, so that the parent is not freed
// through the layer. A record whose layer is its own parent holds a plug-in
// layer's base, which belongs to the plug-in layer and may have gone with it
// (a closing document disposes its layers before its undo steps): it is not
// touched.
void FreeDeleted(Picture::undo_change* record) {
    Picture::cruiser* parent = record->parent;
    if (record->object != nullptr && record->object != parent) {
        if (auto* p = dynamic_cast<Picture::cruiser_plugin*>(record->object);
            p && p->kind == Picture::kCruiserPlugin && parent && p->plugin_object == parent)
            p->plugin_object = nullptr;
        DisposeWithMembers(record->object);
    }
    delete record;
}

// Reference transform: the reference state of a reference layer changes places with the record's.
void ReplayReference(Picture::undo_change& r, Picture::undo_replay& replay) {
    auto* l = dynamic_cast<Picture::layer*>(r.object);
    if (l == nullptr) return;
    auto& ref = static_cast<Picture::undo_change_reference&>(r);
    const auto exchange = [&] {
        std::swap(l->reference_transform, ref.transform);
        std::swap(l->reference_option, ref.option);
        std::swap(l->reference_mode, ref.mode);
        std::swap(l->reference_aux, ref.aux);
    };
    exchange();
    if (Registered<Picture::IReferenceLayers>::get().redo_reference(l)) return;
    // The layer kept its pixels: it keeps the state they show, and the step
    // stays to be taken again. Inside a group that goes on, the layer takes
    // the group's state and is whole again at its next rendering.
    if (!replay.refusable) return;
    exchange();
    replay.entry.step_refused = true;
}

void FreeReference(Picture::undo_change* record) { delete static_cast<Picture::undo_change_reference*>(record); }

} // namespace

// ---------------------------------------------------------------- registration

Picture::undo_layer_selection layer_selection_of(Picture::canvas* c) {
    Picture::undo_layer_selection kept;
    if (c == nullptr) return kept;
    kept.kept = true;
    kept.current = c->selected_cruiser;
    Layers::for_all_floaters_including_group(c, [&](Picture::cruiser* item) {
        if (item->selected) kept.selected.push_back(item);
    });
    return kept;
}

void register_layer_undo_kinds(Picture::undo_kind_table& kinds, Picture::undo_record_table& records) {
    const Picture::undo_refresh layers = Picture::undo_refresh::layers, none = Picture::undo_refresh::none;
    kinds.set(Picture::undo_op::layer_added, {"layer added", layers, TakeAddedLayerOut});
    kinds.set(Picture::undo_op::layer_removed,
              {"layer removed", layers, PutLayerBack, DisposeHeldLayer, true});
    kinds.set(Picture::undo_op::layer_order, {"layer order", layers, MoveLayerBack});
    kinds.set(Picture::undo_op::selection_floated, {"selection floated", layers, TakeAddedLayerOut});
    kinds.set(Picture::undo_op::floated_selection_removed,
              {"floated selection removed", layers, PutLayerBack, DisposeHeldLayer, true});
    kinds.set(Picture::undo_op::layer_replaced,
              {"layer replaced", layers, ExchangeReplacedLayer, DisposeHeldLayer, true});
    kinds.set(Picture::undo_op::layers_dropped_undone,
              {"layers dropped, undone", layers, ExchangeDroppedLayers});
    kinds.set(Picture::undo_op::layers_dropped, {"layers dropped", layers, ExchangeDroppedLayers});
    kinds.set(Picture::undo_op::layers_ungrouped,
              {"layers ungrouped", layers, ExchangeGrouping, DisposeEmptiedGroup, true});
    kinds.set(Picture::undo_op::layers_grouped, {"layers grouped", layers, ExchangeGrouping});
    kinds.set(Picture::undo_op::layer_options, {"layer options", layers, ExchangeLayerOptions});
    kinds.set(Picture::undo_op::item_mask, {"item mask", none, ExchangeItemMask});
    kinds.set(Picture::undo_op::layer_opacity, {"layer opacity", none, ExchangeOpacity});
    kinds.set(Picture::undo_op::layer_feather, {"layer feather", none, ExchangeFeather});
    kinds.set(Picture::undo_op::composite_methods, {"composite methods", none, ExchangeCompositeMethods});

    records.set(Picture::undo_change_type::layer_inserted, {"layer inserted", ReplayInserted});
    records.set(Picture::undo_change_type::layer_deleted, {"layer deleted", ReplayDeleted, FreeDeleted});
    records.set(Picture::undo_change_type::layer_moved, {"layer moved", ReplayMoved});
    records.set(Picture::undo_change_type::layer_translated, {"layer translated", ReplayTranslated});
    records.set(Picture::undo_change_type::group_bounds, {"group bounds", ReplayGroupBounds});
    records.set(Picture::undo_change_type::reference_transform,
                {"reference transform", ReplayReference, FreeReference});
}

void replace_layer_for_undo(Picture::cruiser* old, Picture::cruiser* replacement) {
    Utility::queue* place = old->link.prev;
    add_undo_insert(replacement, nullptr, nullptr);
    add_undo_delete(old, nullptr);
    if (old->link.next != nullptr) UnlinkLayer(old);
    LinkLayerAfter(place, replacement);
}
