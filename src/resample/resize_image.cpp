#include "resample/resize_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_mosaic.h"
#include "picture/undo_records.h"
#include "platform/core/registered.h"
#include "resample/resizepic.h"
#include "resources/alerts.h"
#include "rip/picture_database.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace Zantiq::Orvella::Resample {
namespace {

// Rows of a picture database fed to and taken from the resampler.
struct DatabaseRows {
    RIP::IPictureDatabase* db;
    int width;
    int row;
    bool failed;

    static short read(void* context, void* buffer) {
        auto* r = static_cast<DatabaseRows*>(context);
        if (r->db->pb_get(short(r->row++), 0, short(r->width), static_cast<unsigned int*>(buffer)) !=
            RIP::PixelStatus::done)
            r->failed = true;
        return 0;
    }
    static short write(void* context, void* buffer) {
        auto* r = static_cast<DatabaseRows*>(context);
        if (r->db->pb_put(short(r->row++), 0, short(r->width),
                          static_cast<const unsigned int*>(buffer)) != RIP::PixelStatus::done) {
            r->failed = true;
            return 1;
        }
        return 0;
    }
};

// `covered`: a layer's colour words, resampled weighted by coverage.
bool resample_database(Picture::picture_database& from, Picture::picture_database& to, int old_h, int old_w,
                       int new_h, int new_w, bool bicubic, bool covered) {
    RIP::IPictureDatabase* source = from.get();
    RIP::IPictureDatabase* dest = to.get();
    if (source == nullptr || dest == nullptr) return false;
    DatabaseRows in{source, old_w, 0, false};
    DatabaseRows out{dest, new_w, 0, false};
    const short result =
        covered && source->DataType() == RIP::tile_data_pixels
            ? resizepic_covered(bicubic, old_h, old_w, new_h, new_w, &DatabaseRows::read, &in, &DatabaseRows::write,
                                &out, false)
            : resizepic(bicubic, old_h, old_w, new_h, new_w, &DatabaseRows::read, &in, &DatabaseRows::write, &out,
                        false, source->DataType(), source->ValueMin(), source->ValueMax());
    return result == kResizeDone && !in.failed && !out.failed;
}

bool is_layer_kind(int kind) {
    return kind == Picture::kCruiserImage || kind == Picture::kCruiserWaterColor || kind == Picture::kCruiserLiquidInk ||
           kind == Picture::kCruiserPlugin;
}

void count_bytes(Picture::picture* p, double scale, unsigned long long& bytes, bool& fits);

// The layers of a list, groups walked through.
void count_list_bytes(Utility::queue* list, double scale, unsigned long long& bytes, bool& fits) {
    for (Utility::queue* q = list->next; q != nullptr && q != list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->kind == Picture::kCruiserGroup)
            count_list_bytes(&static_cast<Picture::cruiser_group*>(item)->children, scale, bytes, fits);
        else if (is_layer_kind(item->kind))
            count_bytes(static_cast<Picture::picture*>(item), scale, bytes, fits);
    }
}

// Bytes the resized planes of a picture and its layers would take.
void count_bytes(Picture::picture* p, double scale, unsigned long long& bytes, bool& fits) {
    const int h = scaled_side(p->height, scale), w = scaled_side(p->width, scale);
    if (h == 0 || w == 0) {
        fits = false;
        return;
    }
    for (int i = 0; i < Picture::picture::kPlanes; ++i)
        if (p->plane(i)->valid()) bytes += 4ull * unsigned(h) * unsigned(w);
    count_list_bytes(&p->children, scale, bytes, fits);
}

// The planes resized, in order, with whether they take the bicubic filter.
struct PlanePair {
    Picture::picture_database Picture::picture::*live;
    Picture::picture_database Picture::picture_data_swap::*kept;
};
constexpr PlanePair kPlanePairs[] = {
    {&Picture::picture::pixel_db, &Picture::picture_data_swap::pixels_db},
    {&Picture::picture::depth_db, &Picture::picture_data_swap::depth_db},
    {&Picture::picture::water_db, &Picture::picture_data_swap::plane2_db},
    {&Picture::picture::wet_db, &Picture::picture_data_swap::wet_db},
};

// Steps 5 to 9 for one picture's own planes: the record gets new databases,
// the passes fill them, and on success they change places with the
// picture's. The record keeps the old planes and size.
Picture::picture_data_swap* resize_planes(Picture::picture* p, double scale, Picture::undo_stack_entry* entry) {
    const int old_h = p->height, old_w = p->width;
    const int new_h = scaled_side(old_h, scale), new_w = scaled_side(old_w, scale);
    if (new_h == 0 || new_w == 0) return nullptr;
    auto* record = new (std::nothrow) Picture::picture_data_swap();
    if (record == nullptr) {
        stop_alert(11);
        return nullptr;
    }
    initqueue(&record->friskets);
    record->is_canvas = dynamic_cast<Picture::canvas*>(p) != nullptr;
    record->picture_ = p;
    record->selection_rect = p->selection_rect;
    record->saved_bounds = p->bounds;
    record->saved_origin_h = p->h;
    record->saved_origin_v = p->v;
    // Undo puts the view back where it was before the resize.
    if (auto* document = dynamic_cast<Picture::canvas*>(p); document && document->GetEditArea()) {
        int32_t centre[2] = {0, 0};
        Registered<Picture::IDocumentWindows>::get().view_position(document->GetEditArea(), centre);
        record->view_h = centre[0];
        record->view_v = centre[1];
    }
    bool ok = true;
    if (entry) entry->creating = true;
    for (const PlanePair& pair : kPlanePairs) {
        Picture::picture_database& live = p->*pair.live;
        if (!live.valid()) continue;
        Picture::picture_database& fresh = record->*pair.kept;
        Picture::picture_database::new_database(fresh, p, short(new_w), short(new_h), live);
        // Watercolour layers keep their auxiliary planes bilinear.
        const bool bicubic = pair.live == &Picture::picture::pixel_db || p->kind != Picture::kCruiserWaterColor;
        // A layer's colour is weighted by its coverage; the canvas is opaque.
        const auto* l = dynamic_cast<const Picture::layer*>(p);
        const bool covered =
            pair.live == &Picture::picture::pixel_db && !record->is_canvas && l != nullptr && !l->mask_inverted;
        ok = fresh.valid() && resample_database(live, fresh, old_h, old_w, new_h, new_w, bicubic, covered);
        if (!ok) break;
    }
    if (entry) entry->creating = false;
    if (!ok) {
        dispose_picture_data_swaps(record);
        return nullptr;
    }
    for (const PlanePair& pair : kPlanePairs) {
        if (!(p->*pair.live).valid()) continue;
        std::swap(p->*pair.live, record->*pair.kept);
    }
    record->saved_height = int16_t(old_h);
    record->saved_width = int16_t(old_w);
    p->height = int16_t(new_h);
    p->width = int16_t(new_w);
    // The path selections scale with the pixels; the record keeps them as
    // they were for undo, which exchanges the two lists.
    if (p->frisket_queue.next != nullptr && !emptyqueue(&p->frisket_queue)) {
        Registered<Picture::ISelections>::get().copy_frisket_queue(&p->frisket_queue, &record->friskets);
        Registered<Picture::IMasks>::get().scale_frisket_queue(&p->frisket_queue,
                                                      int32_t(std::trunc(scale * 65536 + 0.5)));
    }
    // The mosaic follows the canvas; the record keeps it as it was.
    if (auto* document = dynamic_cast<Picture::canvas*>(p); document && !emptyqueue(&document->mosaic_tiles)) {
        Picture::IMosaicEffect& mosaic = Registered<Picture::IMosaicEffect>::get();
        (void)mosaic.copy_mosaic_lists(document, &record->mosaic_tiles, &record->mosaic_attributes);
        mosaic.resize_mosaic_tiles(document, old_h, old_w, new_h, new_w);
    }
    return record;
}

} // namespace

int scaled_side(int old_side, double scale) {
    if (!std::isfinite(scale) || scale <= 0.0) return 0;
    const double side = std::trunc(double(float(old_side)) * scale + 0.5);
    if (side < 1.0 || side > double(Picture::kMaxDocumentSide)) return 0;
    return int(side);
}

bool resize_fits(Picture::canvas* c, double scale, const char** reason) {
    bool fits = true;
    unsigned long long bytes = 0;
    count_bytes(c, scale, bytes, fits);
    if (!fits) {
        *reason = "The new size is too large or too small for a document.";
        return false;
    }
    if (bytes > RIP::ITileManager::instance()->GetTotalMemForApp()) {
        *reason = "There is not enough memory to resize the image.";
        return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Resample

void resize_shape(Picture::shape* s, int factor) {
    if (s == nullptr || s->points == nullptr || *s->points == nullptr || s->point_count <= 0) return;
    auto* words = reinterpret_cast<int32_t*>(*s->points);
    const double f = factor / 65536.0;
    for (int i = 0; i < s->point_count; ++i) {
        for (int k = 1; k <= 6; ++k) words[i * 10 + k] = int32_t(words[i * 10 + k] * f);
    }
    std::memcpy(words + s->point_count * 10, words, 10 * sizeof(int32_t));
}

namespace {

// The items of a layer list in order: shapes' points, groups' members and
// layers; a layer that can't be resized stops the walk.
void resize_list(Utility::queue* list, double scale) {
    for (Utility::queue* q = list->next; q != nullptr && q != list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->kind == Picture::kCruiserShape) {
            resize_shape(static_cast<Picture::shape*>(item), int(std::trunc(scale * 65536 + 0.5)));
        } else if (item->kind == Picture::kCruiserGroup) {
            auto* group = static_cast<Picture::cruiser_group*>(item);
            resize_list(&group->children, scale);
            Registered<Picture::ILayersModel>::get().compute_group_rect(group);
        } else if (item->kind == Picture::kCruiserPlugin) {
            // A plug-in layer's base picture takes the new size with it, and
            // its plug-in is told afterwards.
            auto* layer = static_cast<Picture::cruiser_plugin*>(item);
            if (auto* base = dynamic_cast<Picture::picture*>(layer->plugin_object); base && !resize_image(base, scale, false))
                break;
            if (!resize_image(layer, scale, false)) break;
            Registered<Picture::IPluginHost>::get().pf_resize(layer, 0, 0, 0, 0);
        } else if (Resample::is_layer_kind(item->kind)) {
            if (!resize_image(static_cast<Picture::picture*>(item), scale, false)) break;
        }
    }
}

} // namespace

bool resize_image(Picture::picture* p, double scale, bool no_undo) {
    if (p == nullptr) return false;
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    Picture::undo_stack_entry* entry = !no_undo && main ? newest_undo_entry(main) : nullptr;
    Registered<Picture::IDocumentWindows>::get().set_cursor(4);
    Picture::picture_data_swap* record = Resample::resize_planes(p, scale, entry);
    Registered<Picture::IDocumentWindows>::get().set_cursor(-1);
    if (record == nullptr) return false;
    // A canvas takes its new bounds first: the plug-ins of its layers render
    // from it as they are told their new size.
    const bool is_canvas = dynamic_cast<Picture::canvas*>(p) != nullptr;
    if (is_canvas) p->bounds = Rect{0, 0, p->height, p->width};
    resize_list(&p->children, scale);
    if (!is_canvas) {
        p->h = int16_t(std::trunc(p->h * scale + 0.5));
        p->v = int16_t(std::trunc(p->v * scale + 0.5));
        p->bounds = Rect{p->v, p->h, int16_t(p->v + p->height), int16_t(p->h + p->width)};
    }
    if (entry != nullptr)
        insqueue(entry->data_swaps.prev, &record->link);
    else
        dispose_picture_data_swaps(record);
    return true;
}

namespace {

// The window shows the resized document at once, as an undo of the resize
// does: its frame, view transform and scroll bars follow the new size, and
// the picture point at the centre of the view stays there.
void windowFollowsResize(Picture::canvas* c, double scale) {
    Zantiq::Orvella::Document::EditArea* area = c->GetEditArea();
    if (area == nullptr) return;
    Picture::IDocumentWindows& windows = Registered<Picture::IDocumentWindows>::get();
    int32_t centre[2] = {0, 0};
    windows.view_position(area, centre);
    windows.set_view_position(area, int32_t(std::lround(centre[0] * scale)), int32_t(std::lround(centre[1] * scale)));
    windows.resize_window(area);
    windows.set_view_transform(area);
    windows.update_scroll_bars(area);
    windows.invalidate(area);
}

} // namespace

namespace {

// The rectangle of rendered (or to be rendered) path selections follows the
// scale, grown by 2 pixels and kept on the canvas; rendered ones are drawn
// again at the new size.
void scale_path_selection_bounds(Picture::canvas* c, double scale) {
    if (!c->has_path_selection && !c->has_mask_selection) return;
    Rect& r = c->selection_bounds;
    const auto down = [scale](int v) { return int(std::trunc(v * scale)); };
    const auto up = [scale](int v) { return int(std::trunc(v * scale + 0.5)); };
    const int top = std::max(down(r.top) - 2, 0), left = std::max(down(r.left) - 2, 0);
    const int bottom = std::min(up(r.bottom) + 2, int(c->height)), right = std::min(up(r.right) + 2, int(c->width));
    r = Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    if (c->has_path_selection) Registered<Picture::IMasks>::get().change_friskets(c);
}

} // namespace

bool resize_the_image(double scale) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const char* reason = nullptr;
    if (!Resample::resize_fits(c, scale, &reason)) {
        error(reason);
        return false;
    }
    const float resolution = c->resolution;
    const bool changed = c->changes;
    if (!init_other_undo(c, Picture::undo_op::resample, 79, false)) {
        stop_alert(11);
        return false;
    }
    if (Picture::undo_stack_entry* entry = newest_undo_entry(c)) entry->saved_resolution = resolution;
    const bool resized = resize_image(c, scale, false);
    if (resized) {
        c->changes = true;
        scale_path_selection_bounds(c, scale);
        Registered<Resample::IResizeRecording>::get().rec_resize_image(scale);
        windowFollowsResize(c, scale);
    } else {
        c->resolution = resolution;
        c->changes = changed;
    }
    Picture::done_with_undo();
    return resized;
}
