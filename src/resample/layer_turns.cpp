// The selections Rotate and Scale act on, the shapes' centre and points, and
// a layer replaced by its transformed copy with undo.
#include "resample/layer_turns.h"

#include <cmath>
#include <vector>

#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layer_bounds.h"
#include "picture/layer_look.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/core/registered.h"
#include "resample/rotate_document.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::Resample {

namespace {

template <class Test> bool GroupOnlyOf(const Picture::cruiser* item, Test test) {
    if (item == nullptr) return false;
    if (item->kind != Picture::kCruiserGroup) return test(item);
    const auto* group = static_cast<const Picture::cruiser_group*>(item);
    bool any = false;
    for (const Utility::queue* q = group->children.next; q != nullptr && q != &group->children;
         q = q->next) {
        if (!GroupOnlyOf(Picture::cruiser::FromLink(const_cast<Utility::queue*>(q)), test)) return false;
        any = true;
    }
    return any;
}

void CollectItems(Picture::cruiser_group* group, bool selected_only, bool inherited, std::vector<Picture::cruiser*>& out) {
    for (Utility::queue* q = group->children.next; q != nullptr && q != &group->children;
         q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        auto* inner = item->kind == Picture::kCruiserGroup ? dynamic_cast<Picture::cruiser_group*>(item) : nullptr;
        if (!selected_only) {
            out.push_back(item);
            if (inner != nullptr) CollectItems(inner, false, false, out);
        } else if (inner != nullptr && item->is_open) {
            CollectItems(inner, true, inherited, out);
        } else if (item->selected || inherited) {
            out.push_back(item);
        }
    }
}

// The group whose list holds the item (the canvas for a top-level one).
Picture::cruiser_group* ParentOf(Picture::cruiser_group* group, const Picture::cruiser* item) {
    for (Utility::queue* q = group->children.next; q != nullptr && q != &group->children;
         q = q->next) {
        Picture::cruiser* child = Picture::cruiser::FromLink(q);
        if (child == item) return group;
        if (auto* inner = child->kind == Picture::kCruiserGroup ? dynamic_cast<Picture::cruiser_group*>(child) : nullptr)
            if (Picture::cruiser_group* found = ParentOf(inner, item)) return found;
    }
    return nullptr;
}

} // namespace

std::vector<Picture::cruiser*> all_items(Picture::canvas* c) {
    std::vector<Picture::cruiser*> out;
    if (c != nullptr) CollectItems(c, false, false, out);
    return out;
}

std::vector<Picture::cruiser*> selected_items(Picture::canvas* c) {
    std::vector<Picture::cruiser*> out;
    if (c != nullptr) CollectItems(c, true, false, out);
    return out;
}

bool shapes_only(const Picture::cruiser* item) {
    return GroupOnlyOf(item, [](const Picture::cruiser* i) { return i->kind == Picture::kCruiserShape; });
}

bool images_only(const Picture::cruiser* item) {
    return GroupOnlyOf(item, [](const Picture::cruiser* i) { return i->kind == Picture::kCruiserImage; });
}

FixedCentre mean_selected_centre(Picture::canvas* c, bool every_item) {
    double sum_x = 0, sum_y = 0;
    int count = 0;
    for (Picture::cruiser* item : selected_items(c)) {
        if (item->kind == Picture::kCruiserShape) {
            const auto* s = static_cast<const Picture::shape*>(item);
            sum_x += (double(s->shape_param1) + s->shape_param3) / 2.0 / 65536.0;
            sum_y += (double(s->shape_param2) + s->shape_param4) / 2.0 / 65536.0;
        } else if (item->kind == Picture::kCruiserGroup || every_item) {
            sum_x += (double(item->bounds.left) + item->bounds.right) / 2.0;
            sum_y += (double(item->bounds.top) + item->bounds.bottom) / 2.0;
        } else {
            continue;
        }
        ++count;
    }
    FixedCentre centre;
    if (count == 0) return centre;
    const auto fixed = [](double v) {
        const double f = std::trunc(v * 65536.0 + 0.5);
        return int32_t(std::fmax(std::fmin(f, 2147483647.0), -2147483648.0));
    };
    centre.x = fixed(sum_x / count);
    centre.y = fixed(sum_y / count);
    return centre;
}

void move_selected_shape_points(Picture::canvas* c, short token,
                                IRotationCompanions::PointMove move, void* context) {
    if (!Picture::init_operations_undo(token, c)) return;
    std::vector<Picture::cruiser*> chosen;
    for (Picture::cruiser* item : selected_items(c))
        if (item->kind == Picture::kCruiserShape) chosen.push_back(item);
    Picture::IDocumentWindows& windows = Registered<Picture::IDocumentWindows>::get();
    IRotationCompanions& companions = Registered<IRotationCompanions>::get();
    for (Picture::cruiser* item : chosen) {
        Rect before = item->bounds;
        windows.inval_back(c, nullptr, &before);
        companions.move_shape_points(item, move, context);
        Rect after = item->bounds;
        windows.inval_back(c, nullptr, &after);
    }
    Picture::done_with_undo();
}

void replace_with_transformed(Picture::canvas* c, Picture::layer* old, Picture::layer* made) {
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    auto* parent = dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(ParentOf(c, old)));
    Utility::insqueue(&old->link, &made->link);
    made->in_group = old->in_group;
    made->depth = old->depth;
    add_undo_insert(made, parent, c);
    model.removeFromLayerView(old);
    model.DisposeWrapperForCruiser(old);
    add_undo_delete(old, parent);
    old->selected = false;
    normalize_layer_border(made);
    made->kind = Picture::kCruiserImage;
    take_layer_look(*made, *old);
    const bool old_paths = old->frisket_queue.next != nullptr && !emptyqueue(&old->frisket_queue);
    if (!old->has_mask_selection && !old_paths) {
        made->has_mask_selection = true;
        made->has_path_selection = false;
        made->frisket_draw_mode = false;
    } else {
        made->has_mask_selection = old->has_mask_selection;
        made->has_path_selection = old->has_path_selection;
    }
    model.RunCreateRawLayer(c, made);
    made->selected = true;
    model.set_floating_picture(c, made, true, false);
    Registered<Picture::IMasks>::get().layer_mask_cover_oversize(made, c->bounds, false);
    Rect r = made->bounds;
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &r);
}

bool transform_item(Picture::canvas* c, Picture::cruiser* item,
                    const std::function<bool(Picture::layer*)>& transform_layer) {
    if (item->kind == Picture::kCruiserGroup) {
        auto* group = static_cast<Picture::cruiser_group*>(item);
        Picture::add_undo_group_bounds(group);
        std::vector<Picture::cruiser*> members;
        for (Utility::queue* q = group->children.next; q != nullptr && q != &group->children;
             q = q->next)
            members.push_back(Picture::cruiser::FromLink(q));
        for (Picture::cruiser* member : members)
            (void)transform_item(c, member, transform_layer);
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        model.compute_group_rect(group);
        model.set_floating_picture(c, group, true, true);
        Rect r = group->bounds;
        Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &r);
        return true;
    }
    auto* l = dynamic_cast<Picture::layer*>(item);
    if (l == nullptr || item->kind != Picture::kCruiserImage) return false;
    return transform_layer(l);
}

void transform_selected_items(Picture::canvas* c, short token,
                              const std::function<bool(Picture::layer*)>& transform_layer) {
    const std::vector<Picture::cruiser*> chosen = selected_items(c);
    if (!Picture::init_operations_undo(token, c)) return;
    for (Picture::cruiser* item : chosen)
        (void)transform_item(c, item, transform_layer);
    Picture::done_with_undo();
}

bool place_transformed_copy(Picture::canvas* c, Picture::layer* old, Picture::layer* made,
                            int64_t nx, int64_t ny, int64_t tx, int64_t ty, bool move_mask,
                            short alert) {
    const int16_t h0 = made->h, v0 = made->v;
    if (!place_layer_centre(made, nx, ny, tx, ty)) {
        Picture::dispose_cruiser(made);
        stop_alert(alert);
        return false;
    }
    if (move_mask)
        Registered<IRotationCompanions>::get().move_layer_mask(made, made->h - h0, made->v - v0);
    replace_with_transformed(c, old, made);
    return true;
}

void finish_layer_transform(Picture::canvas* c) {
    if (c == nullptr) return;
    c->changes = true;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    model.layers_changed(c);
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.update_menus();
    model.flo_reset(true);
}

} // namespace Zantiq::Orvella::Resample
