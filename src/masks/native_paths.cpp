// Path selections packed into native documents and read back from them, and
// the layer operations' work on a layer's own path selections.
#include "masks/native_paths.h"

#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "masks/frisket_render.h"
#include "masks/mask_trace.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::Masks {

NativePaths& NativePaths::instance() {
    static NativePaths installed;
    return installed;
}

bool NativePaths::pack_paths(Picture::picture& holder, std::vector<uint8_t>& record, std::string& error) {
    record.clear();
    if (emptyqueue(&holder.frisket_queue)) return true;
    if (!pack_frisket_queue(&holder.frisket_queue, 0, true, record, error)) return false;
    // Nothing any record could store: the document keeps no resource.
    if (record.size() == 8) {
        record.clear();
        return true;
    }
    swap_packed_frisket_words(record.data(), record.size());
    return true;
}

bool NativePaths::unpack_paths(Picture::canvas&, Picture::picture& holder, const std::vector<uint8_t>& record,
                               std::string& error) {
    std::vector<uint8_t> bytes = record;
    if (!swap_packed_frisket_words(bytes.data(), bytes.size())) {
        error = "the path selections are damaged: their length is not a whole number of words";
        return false;
    }
    return unpack_frisket_queue(&holder.frisket_queue, bytes.data(), bytes.size(), true, nullptr,
                                &error);
}

namespace {

void set_feather(Utility::queue* q, int32_t feather) {
    for_each_frisket(q, [feather](frisket* f) {
        f->feather_radius = feather;
        if (f->group) set_feather(&f->subpaths, feather);
    });
}

bool any_restorable(Utility::queue* q) {
    bool found = false;
    for_each_frisket(q, [&found](frisket* f) {
        if (found) return;
        if (f->group)
            found = any_restorable(&f->subpaths);
        else
            found = (f->flags & FRI_SELECTED) != 0 && (f->flags & FRI_FROM_MASK) == 0;
    });
    return found;
}

} // namespace

void feather_layer_paths(Picture::picture* p, int32_t feather) {
    if (p == nullptr) return;
    set_feather(&p->frisket_queue, feather);
    Registered<Picture::IMasks>::get().render_frisket_queue(p, &p->frisket_queue, nullptr);
}

bool layer_paths_restorable(Picture::picture* p) {
    return p != nullptr && any_restorable(&p->frisket_queue);
}

void restore_layer_paths(Picture::picture* p) {
    if (p == nullptr) return;
    // The outlines traced from the mask go; the mask is cleared over the
    // layer and every remaining path selection is rendered into it again, so
    // nothing of the old pixel selection stays behind.
    delete_all_representatives(p);
    p->has_mask_selection = false;
    // The whole layer, in the layer's own coordinates.
    Rect whole{0, 0, short(p->height), short(p->width)};
    if (!clear_friskets(p, whole, false)) stop_alert(kOutOfMemoryAlert);
    Registered<Picture::IMasks>::get().render_frisket_queue(p, &p->frisket_queue, nullptr);
}

} // namespace Zantiq::Orvella::Masks
