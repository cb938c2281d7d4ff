// Channel visibility and the view flags the canvas display reads, and the
// channel side of the canvas display: which channels are shown, layer masks
// in use, the apply tiles and rows of layer masks and the layer-mask caches of
// vector layers. Everything else the display asks passes to the display
// registered before.
#include "masks/channel_view.h"

#include <map>

#include "layers/layer_mask_cache.h"
#include "masks/layer_mask.h"
#include "picture/canvas.h"
#include "picture/display_services.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::Masks {

namespace {

// Holds the main canvas's view_mask_only between temp_view_mask(true) and temp_view_mask(false).
// There is one slot, so the calls have to come in pairs: a second call with true would save the
// temporary value over the user's.
bool save_view_mask_only = false;

bool Shown(const user_mask* m) { return m != nullptr && m->visible; }

bool LayerMaskShown(const Picture::cruiser* l) { return l != nullptr && Shown(l->mask); }

bool IsLayerOwnMask(mask_type t) { return t == mask_layer_channel || t == mask_layer_mask; }

// The view rule's n on a canvas.
int ShownCount(Picture::canvas* c) {
    if (c == nullptr) return 0;
    int n = 0;
    // The list is circular and its head is the canvas's own member, not a channel, so the walk
    // ends on coming back to the head; an empty list ends at once.
    for (Utility::queue* q = c->user_masks.next; q != &c->user_masks; q = q->next)
        n += Shown(user_mask::FromLink(q));
    if (LayerMaskShown(c->selected_cruiser)) ++n;
    return n;
}

// Sets the three flags from n. With one shown channel view_mask_only is an input: it keeps the
// choice between alone and overlay, and the overlay flag becomes its opposite. With none or
// several it is overwritten, so after such a state a single channel starts as an overlay again.
void ApplyViewRule(Picture::canvas* main, int n) {
    if (main == nullptr) return;
    if (n == 0) {
        main->view_mask = main->view_mask_only = main->view_mask_overlay = false;
    } else if (n == 1) {
        main->view_mask = true;
        main->view_mask_overlay = !main->view_mask_only;
    } else {
        main->view_mask = true;
        main->view_mask_only = false;
        main->view_mask_overlay = true;
    }
}

} // namespace

bool mask_is_visible(const mask_entry* entry) {
    if (entry == nullptr) return false;
    switch (entry->type) {
    case mask_composite: {
        Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
        return main != nullptr && !main->view_mask_only;
    }
    case mask_channel:
    case mask_layer_channel:
    case mask_layer_mask: return Shown(entry->mask);
    default: return false;
    }
}

int update_canvas_view_mask() {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    const int n = ShownCount(main);
    ApplyViewRule(main, n);
    return n;
}

void set_floater_mask_visibility(Picture::cruiser* l) {
    if (l == nullptr) return;
    // Cleared first so that a layer whose last mask was just hidden loses its old flags; the
    // overlay flag stays false for a layer.
    l->view_mask = l->view_mask_only = l->view_mask_overlay = false;
    bool shows = LayerMaskShown(l);
    if (!shows && l->kind == Picture::kCruiserImage) {
        if (auto* p = dynamic_cast<Picture::picture*>(l))
            for (Utility::queue* q = p->user_masks.next; q != &p->user_masks && !shows; q = q->next)
                shows = Shown(user_mask::FromLink(q));
    }
    if (shows) l->view_mask = l->view_mask_only = true;
}

int set_mask_visibility(Picture::canvas* c, mask_entry* entry, bool show) {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (entry == nullptr) return update_canvas_view_mask();
    if (entry->type == mask_composite) {
        // Taken before the flag is written, since mask_is_visible reads view_mask_only and would
        // otherwise compare the new state with itself.
        const bool changed = show != mask_is_visible(entry);
        const int n = ShownCount(c);
        // The composite can be hidden just when exactly one channel is shown. With n = 0 or n = 2
        // the request is dropped and the flags stay as they are.
        if (!show && n != 1) return n;
        // Goes in before update_canvas_view_mask, which with n = 1 derives the overlay flag from
        // it: hiding the composite gives view_mask_only = true and view_mask_overlay = false.
        if (main != nullptr) main->view_mask_only = !show;
        const int shown = update_canvas_view_mask();
        if (changed && main != nullptr) main->Invalidate();
        return shown;
    }
    if (entry->type != mask_channel && !IsLayerOwnMask(entry->type)) return update_canvas_view_mask();
    user_mask* m = entry->mask;
    if (m == nullptr) return update_canvas_view_mask();
    const bool changed = show != m->visible;
    m->visible = show;
    // A layer's own masks exclude one another, so showing one hides the others in the channel
    // list. The test against m keeps an entry that refers to the same mask from hiding it again.
    if (show && IsLayerOwnMask(entry->type) && c != nullptr)
        for (Utility::queue* q = c->channels.next; q != &c->channels; q = q->next) {
            mask_entry* other = mask_entry::FromLink(q);
            if (other != entry && IsLayerOwnMask(other->type) && other->mask != nullptr && other->mask != m)
                other->mask->visible = false;
        }
    // Runs after the visible flags are settled, as the layer's view flags are computed from them;
    // the canvas rule follows for the same reason.
    if (IsLayerOwnMask(entry->type)) set_floater_mask_visibility(entry->owner);
    const int n = update_canvas_view_mask();
    if (changed && c != nullptr) {
        if (IsLayerOwnMask(entry->type)) {
            Rect whole{0, 0, c->height, c->width};
            Picture::inval_picture_rect(c, &whole);
        } else {
            c->Invalidate();
        }
    }
    return n;
}

void temp_view_mask(bool on) {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr) return;
    if (on) {
        save_view_mask_only = main->view_mask_only;
        // Written past the view rule, so the channel-alone view holds even when several channels
        // are shown. A call of update_canvas_view_mask in between would apply the rule again and
        // could end it.
        main->view_mask = main->view_mask_only = true;
        main->view_mask_overlay = false;
    } else {
        // Restored before the rule runs, because the rule reads it when one channel is shown.
        main->view_mask_only = save_view_mask_only;
        update_canvas_view_mask();
    }
}

bool is_layer_mask_visible(Picture::picture* p) {
    if (p == nullptr) return false;
    if (LayerMaskShown(p)) return true;
    auto* c = dynamic_cast<Picture::canvas*>(p);
    return c != nullptr && LayerMaskShown(c->selected_cruiser);
}

user_mask* get_visible_user_mask(Picture::picture* p) {
    if (p == nullptr) return nullptr;
    if (LayerMaskShown(p)) return p->mask;
    if (auto* c = dynamic_cast<Picture::canvas*>(p); c != nullptr && LayerMaskShown(c->selected_cruiser))
        return c->selected_cruiser->mask;
    if (p->kind == Picture::kCruiserImage)
        for (Utility::queue* q = p->user_masks.next; q != &p->user_masks; q = q->next)
            if (Shown(user_mask::FromLink(q))) return user_mask::FromLink(q);
    return nullptr;
}

int edited_mask_kind(const Picture::canvas* c) {
    if (c == nullptr || c->current_mask == nullptr) return 0;
    const mask_type t = c->current_mask->type;
    // Works as a range test because the channel kinds are consecutive, from mask_channel to
    // mask_layer_mask; the composite falls outside and gives 0.
    return t >= mask_channel && t <= mask_layer_mask ? int(t) : 0;
}

// ---------------------------------------------------------------- the display

namespace {

Picture::display_channel AsDisplayed(const user_mask* m) {
    Picture::display_channel d;
    d.tiles = m->database.valid() ? m->database.get() : nullptr;
    d.colour = m->color & 0x00FFFFFFu;
    d.opacity = m->opacity;
    // A mask without a valid database is reported as hidden even when its visible flag is set, so
    // a shown record has tiles.
    d.visible = m->visible && d.tiles != nullptr;
    return d;
}

class ChannelDisplay final : public Picture::ForwardingCanvasDisplay {
public:
    Picture::channel_view_flags view_flags(Picture::canvas* c) override {
        if (c == nullptr) return {};
        return {c->view_mask, c->view_mask_only, c->view_mask_overlay};
    }
    const Picture::display_channel* visible_user_mask(Picture::picture* p) override {
        user_mask* m = get_visible_user_mask(p);
        if (m == nullptr || !m->database.valid()) {
            mShown.erase(p);
            return nullptr;
        }
        // Pictures that no longer show a channel leave the map; an answer
        // stays valid while the display draws (it may hold the canvas's and a
        // layer's at once).
        Picture::display_channel& d = mShown[p];
        d = AsDisplayed(m);
        return &d;
    }
    std::vector<Picture::display_channel> channels(Picture::canvas* c) override {
        std::vector<Picture::display_channel> list;
        if (c == nullptr) return list;
        for (Utility::queue* q = c->user_masks.next; q != &c->user_masks; q = q->next)
            list.push_back(AsDisplayed(user_mask::FromLink(q)));
        return list;
    }
    // The Masks:: qualifier is needed: without it the name would find this member and the call
    // would recurse.
    bool is_layer_mask_visible(Picture::canvas* c) override { return Masks::is_layer_mask_visible(c); }
    bool layer_mask_in_use(Picture::cruiser* item) override {
        return item != nullptr && item->mask != nullptr && item->mask->enabled;
    }
    bool layer_mask_visible(Picture::cruiser* item) override { return item != nullptr && Shown(item->mask); }
    bool layer_mask_is_current(Picture::canvas* c, Picture::cruiser* item) override {
        return layer_mask::IsLayerMaskSelected(item, c);
    }
    uint8_t* layer_mask_apply_tile(Picture::cruiser* item, int top, int left, Picture::picture* source) override {
        if (item == nullptr || item->mask == nullptr) return nullptr;
        return item->mask->GetApplyTile(short(top), short(left), source);
    }
    bool layer_mask_row(Picture::cruiser* item, int row, int left, int count, uint8_t* out, Picture::picture* source) override {
        if (item == nullptr || item->mask == nullptr) return false;
        // The source's mask supplies the values when it has one, but the item's mask still decides
        // where they lie.
        const layer_mask* m = source != nullptr && source->mask != nullptr ? source->mask : item->mask;
        (void)layer_mask_row_values(m, item->mask, row, left, count, out);
        return true;
    }
    Picture::picture* layer_mask_cache(Picture::cruiser* item) override {
        if (item == nullptr || item->mask == nullptr) return nullptr;
        if (item->lm_cache == nullptr || item->cache_dirty) {
            Picture::picture* cache = Layers::CreateLMCache(item);
            // An answer of null or of the item itself counts as having no separate cache, and
            // nothing is lent a mask then.
            if (cache == nullptr || cache == item) return nullptr;
        }
        // The cache is drawn through the item's own mask, lent to it.
        item->lm_cache->mask = item->mask;
        return item->lm_cache;
    }

private:
    // Values of mask `from` at the positions of mask `at` (a source layer's
    // mask read where this layer's mask lies).
    static bool layer_mask_row_values(const layer_mask* from, const layer_mask* at, int row, int left,
                                      int count, uint8_t* out) {
        if (from == at) return ::layer_mask_row(at, row, left, count, out);
        // The source's values at this mask's positions, this mask's outside
        // value beyond this mask's rectangle.
        const Rect full = at->GetFullRect();
        // Filled first, so positions beyond the rectangle already hold their value when the code
        // returns early or reads just a part of the span.
        std::fill(out, out + count, at->outside_value);
        if (row < full.top || row >= full.bottom) return true;
        // The part of the span inside the rectangle. With left = 0, count = 30 and a rectangle
        // from column 10 to 50, cs is 10 and ce is 30, so 20 values are read from column 0 of the
        // source and land at out + 10.
        const int cs = std::max(left, int(full.left)), ce = std::min(left + count, int(full.right));
        if (ce <= cs) return true;
        RIP::IPictureDatabase* db = from->database.get();
        if (db == nullptr || !from->database.valid()) return false;
        return db->pb_get_mask_packed(short(row - full.top), short(cs - full.left), short(ce - cs),
                                      out + (cs - left), false) == RIP::PixelStatus::done;
    }

    // The records whose addresses visible_user_mask hands out. A std::map keeps its elements in
    // place when others are added or erased, which lets the canvas's and a layer's pointers stay
    // good together. The picture pointers serve as keys and are not followed.
    std::map<const Picture::picture*, Picture::display_channel> mShown;
};

// Made at the first installation and kept for the process.
ChannelDisplay& channel_display() {
    static ChannelDisplay display;
    return display;
}

} // namespace

void install_channel_display() {
    // A chain built again without it takes it in front again.
    join_chain(channel_display(), &Picture::ForwardingCanvasDisplay::behind);
}

} // namespace Zantiq::Orvella::Masks
