// Deep copies of layers and layers made from a canvas.
#include "layers/duplicate_layers.h"

#include <algorithm>
#include <vector>

#include "layers/layer_create.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Layers {

namespace {

// Copies a plane in canvas coordinates: the source's pixel (x, y) lands on
// the copy's pixel at the same canvas point moved by (dh, dv); what falls
// outside the copy's grid is left out. False when a row cannot be moved.
bool CopyPlane(RIP::IPictureDatabase* from, const Picture::picture& src, RIP::IPictureDatabase* to, const Picture::picture& dst, int dh,
               int dv) {
    if (from == nullptr || to == nullptr) return false;
    const int shift_h = src.h + dh - dst.h, shift_v = src.v + dv - dst.v;
    const int first = std::max(0, -shift_h), last = std::min<int>(src.width, dst.width - shift_h);
    if (last <= first) return true;
    std::vector<unsigned int> row(size_t(last - first));
    for (int y = 0; y < src.height; ++y) {
        const int ty = y + shift_v;
        if (ty < 0 || ty >= dst.height) continue;
        if (!tile_store::get_row(from, y, first, last - first, row.data()) ||
            !tile_store::put_row(to, ty, first + shift_h, last - first, row.data()))
            return false;
    }
    return true;
}

// The extra planes in copy order: wet, watercolour, marker, depth.
Picture::picture_database* Extra(Picture::picture& p, int i) {
    Picture::picture_database* planes[] = {&p.wet_db, &p.water_db, &p.marker_db, &p.depth_db};
    return planes[i];
}

// Whether a copy's planes get the source's words, or only the pixel,
// impasto and wet-paint planes are made, at their fill, for a caller that
// writes every word of them itself.
enum class Words : bool { copied, blank };

// Whether plane i of Extra() is one a blank copy leaves at its fill.
bool LeftBlank(int i, Words words) { return words == Words::blank && (i == 0 || i == 3); }

bool CopyExtraPlanes(Picture::picture& src, Picture::picture& dst, int dh, int dv, Words words = Words::copied) {
    for (int i = 0; i < 4; ++i) {
        Picture::picture_database& from = *Extra(src, i);
        if (!from.valid() || !from.enabled) continue;
        Picture::picture_database& to = *Extra(dst, i);
        if (!to.valid() || !to.enabled) {
            Picture::picture_database::new_database(to, &dst, dst.width, dst.height, from);
            if (!to.valid()) return false;
            to.enabled = true;
        }
        if (!LeftBlank(i, words) && !CopyPlane(from.get(), src, to.get(), dst, dh, dv)) return false;
    }
    return true;
}

void CopyAttributes(const Picture::layer& src, Picture::layer& dst) {
    dst.mask_protect = src.mask_protect;
    dst.mask_inverted = src.mask_inverted;
    dst.mask_visible = src.mask_visible;
    dst.opacity = src.opacity;
    dst.composite_method = src.composite_method;
    dst.depth_method = src.depth_method;
    dst.is_floating = src.is_floating;
    dst.is_reference = src.is_reference;
    if (src.is_reference) {
        dst.reference_source = src.reference_source;
        dst.reference_transform = src.reference_transform;
        dst.reference_mode = src.reference_mode;
        dst.reference_option = src.reference_option;
        dst.reference_aux = src.reference_aux;
        if (src.reference_source) ++src.reference_source->use_count;
    }
}

Rect Moved(Rect r, int dh, int dv) {
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}

Picture::cruiser* CopyMembers(Picture::cruiser_group* src, Picture::cruiser_group* dst, int dh, int dv);

Picture::cruiser* CopyPictureLayer(Picture::layer* target, Picture::layer* src, int dh, int dv, Words words = Words::copied) {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    const Rect place = Moved(src->bounds, dh, dv);
    Picture::layer* copy = nullptr;
    switch (src->kind) {
    case Picture::kCruiserWaterColor:
        copy = WaterColorLayers::get().make(main, place);
        break;
    case Picture::kCruiserLiquidInk:
        copy = LiquidInkLayerMaker::get().make(main, place);
        break;
    default:
        copy = target ? make_picture_scrap(target, src->height, src->width, 0xFF000000u, false)
                      : Picture::make_picture_scrap(src->height, src->width, 0xFF000000u, false);
        if (copy) {
            copy->h = int16_t(src->h + dh);
            copy->v = int16_t(src->v + dv);
            copy->frame_h = src->frame_h;
            copy->frame_v = src->frame_v;
        }
        break;
    }
    if (copy == nullptr) return nullptr;
    copy->kind = src->kind;
    if ((words == Words::copied && !CopyPlane(src->pixel_db.get(), *src, copy->pixel_db.get(), *copy, dh, dv)) ||
        !CopyExtraPlanes(*src, *copy, dh, dv, words) || CopyMembers(src, copy, dh, dv) == nullptr) {
        dispose_cruiser(copy);
        return nullptr;
    }
    CopyAttributes(*src, *copy);
    if (src->selection_bounds.right > src->selection_bounds.left)
        copy->selection_bounds = Moved(src->selection_bounds, dh, dv);
    if (src->frisket_queue.next && !emptyqueue(&src->frisket_queue))
        Registered<Picture::ISelections>::get().copy_frisket_queue(&src->frisket_queue,
                                                          &copy->frisket_queue);
    copy->has_path_selection = src->has_path_selection;
    if (src->kind == Picture::kCruiserWaterColor) copy->composite_method = 1;
    if (src->kind == Picture::kCruiserLiquidInk) LiquidInkLayerMaker::get().copy_settings(*src, *copy);
    return copy;
}

// Copies every member of a container from the bottom up onto the top of the
// copy's list; answers the copy, or null after disposing of the copies made
// when one fails.
Picture::cruiser* CopyMembers(Picture::cruiser_group* src, Picture::cruiser_group* dst, int dh, int dv) {
    if (src->children.next == nullptr) return dst;
    std::vector<Picture::cruiser*> made;
    for (Utility::queue* link = src->children.next; link != &src->children; link = link->next) {
        Picture::cruiser* member = Picture::cruiser::FromLink(link);
        const Rect r = Moved(member->bounds, dh, dv);
        Picture::cruiser* copy = duplicate_cruiser(nullptr, member, &r);
        if (copy == nullptr) {
            for (Picture::cruiser* m : made) {
                Utility::remqueue(&m->link);
                m->link.next = m->link.prev = nullptr;
                dispose_cruiser(m);
            }
            return nullptr;
        }
        append_cruiser(&dst->children, copy);
        made.push_back(copy);
    }
    return dst;
}

} // namespace

namespace {

Picture::cruiser* Duplicate(Picture::layer* target, Picture::cruiser* item, const Rect* r, Words words) {
    if (item == nullptr) return nullptr;
    if (target && (r || (item->kind != Picture::kCruiserImage && item->kind != Picture::kCruiserWaterColor))) return nullptr;
    const int dh = r ? r->left - item->bounds.left : 0, dv = r ? r->top - item->bounds.top : 0;
    Picture::cruiser* copy = nullptr;
    switch (item->kind) {
    case Picture::kCruiserGroup: {
        auto* group = static_cast<Picture::cruiser_group*>(item);
        compute_group_rect(group);
        Picture::cruiser_group* made = make_empty_cruiser_group();
        if (CopyMembers(group, made, dh, dv) == nullptr) {
            dispose_cruiser(made);
            return nullptr;
        }
        made->is_open = group->is_open;
        copy = made;
        break;
    }
    case Picture::kCruiserImage:
    case Picture::kCruiserWaterColor:
    case Picture::kCruiserLiquidInk:
        if (auto* l = dynamic_cast<Picture::layer*>(item)) copy = CopyPictureLayer(target, l, dh, dv, words);
        break;
    case Picture::kCruiserShape:
        copy = LayerCopies::get().copy_shape(static_cast<Picture::shape*>(item));
        break;
    case Picture::kCruiserText:
        copy = LayerCopies::get().copy_text(static_cast<Picture::text_cruiser*>(item));
        break;
    case Picture::kCruiserPlugin:
        copy = LayerCopies::get().copy_plugin(static_cast<Picture::cruiser_plugin*>(item));
        break;
    default:
        break;
    }
    if (copy == nullptr) return nullptr;
    if (!item->note.IsEmpty()) copy->note = item->note;
    // A text layer's bounds come from its text, which moves with them.
    if (copy->kind == Picture::kCruiserText)
        translate_group(copy, short(dh), short(dv));
    else
        copy->bounds = Moved(item->bounds, dh, dv);
    copy->name = item->name;
    // A copy made by its own area keeps the flags it was given (a shape's
    // fill, stroke and composite methods); every copy is shown and locked as
    // its source.
    constexpr uint32_t kShownAndLocked = Picture::kCruiserHidden | Picture::kCruiserLocked;
    const bool ownArea = item->kind == Picture::kCruiserShape || item->kind == Picture::kCruiserText || item->kind == Picture::kCruiserPlugin;
    copy->flags = (ownArea ? copy->flags & ~kShownAndLocked : 0u) | (item->flags & kShownAndLocked);
    return copy;
}

} // namespace

Picture::cruiser* duplicate_cruiser(Picture::layer* target, Picture::cruiser* item, const Rect* r) {
    return Duplicate(target, item, r, Words::copied);
}

Picture::cruiser* duplicate_layer_blank(Picture::cruiser* item, const Rect* r) {
    if (item == nullptr || item->kind != Picture::kCruiserImage) return nullptr;
    return Duplicate(nullptr, item, r, Words::blank);
}

Picture::layer* create_layer_from_canvas(Picture::canvas* c) {
    if (c == nullptr) return nullptr;
    Picture::layer* copy = Picture::make_picture_scrap(c->height, c->width, 0xFF000000u, false);
    if (copy == nullptr) return nullptr;
    copy->kind = Picture::kCruiserImage;
    copy->is_floating = true;
    if (!CopyPlane(c->pixel_db.get(), *c, copy->pixel_db.get(), *copy, 0, 0) || !CopyExtraPlanes(*c, *copy, 0, 0)) {
        dispose_cruiser(copy);
        return nullptr;
    }
    // The canvas's mask bytes are a selection, not transparency: the layer
    // starts opaque.
    std::vector<unsigned int> row(size_t(copy->width));
    for (int y = 0; y < copy->height; ++y) {
        if (!tile_store::get_row(copy->pixel_db.get(), y, 0, copy->width, row.data())) break;
        for (unsigned int& v : row) v &= 0x00FFFFFFu;
        if (!tile_store::put_row(copy->pixel_db.get(), y, 0, copy->width, row.data())) break;
    }
    copy->composite_method = 8;
    copy->opacity = 0;
    if (c->selection_bounds.right > c->selection_bounds.left) copy->selection_bounds = c->selection_bounds;
    if (c->frisket_queue.next && !emptyqueue(&c->frisket_queue))
        Registered<Picture::ISelections>::get().copy_frisket_queue(&c->frisket_queue, &copy->frisket_queue);
    if (!c->note.IsEmpty()) copy->note = c->note;
    copy->bounds = c->bounds;
    copy->name = c->name;
    return copy;
}

} // namespace Zantiq::Orvella::Layers
