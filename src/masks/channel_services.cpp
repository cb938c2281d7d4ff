// What the channels and the marquee register with the areas below them: the
// picture model's masks neighbour (the channel list of new and reverted
// canvases, disposal, the marquee's edges), the channels as undo reaches
// them and the channels of native documents.
#include "masks/channel_services.h"

#include "picture/masks_neighbour.h"
#include "masks/channel_commands.h"
#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "masks/layer_mask.h"
#include "masks/layer_mask_fit.h"
#include "document/edit_area.h"
#include "masks/marquee_display.h"
#include "masks/marquee_edges.h"
#include "masks/native_channels.h"
#include "picture/canvas.h"
#include "picture/undo_masks.h"

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Zantiq::Orvella::Masks {

namespace {

// The channel and marquee side of the masks neighbour; the path-selection
// operations keep their defaults here.
class ChannelMasks : public Picture::IMasks {
public:
    // A picture going away takes its channels and its layer mask with it.
    void dispose_mask_params(Picture::picture* p) override {
        ::dispose_mask_params(p);
        ::dispose_layer_mask(static_cast<Picture::cruiser*>(p));
    }
    void init_edges(Picture::canvas* c) override { Masks::init_edges(c); }
    void cleanup_edges(Picture::canvas* c) override { Masks::cleanup_edges(c); }
    mask_entry* new_mask(Picture::canvas* c, Picture::picture* owner, int kind, const TKvoStringUTF8& name) override {
        TKvoStringUTF8 given = name;
        return ::new_mask(c, owner, mask_type(kind), given, nullptr);
    }
    void select_mask(Picture::canvas* c, mask_entry* entry, bool quiet) override { ::select_mask(c, entry, quiet); }
    bool layer_mask_current(const Picture::canvas* c, const Picture::cruiser* l) override {
        const mask_entry* current = c != nullptr ? c->current_mask : nullptr;
        return l != nullptr && l->mask != nullptr && current != nullptr && current->type == mask_layer_mask &&
               current->mask == l->mask;
    }
    // Only for the current layer, whose entries the list holds.
    void make_layer_mask_current(Picture::canvas* c, Picture::cruiser* l, bool mask) override {
        if (c == nullptr || l == nullptr || c->selected_cruiser != l || emptyqueue(&c->channels)) return;
        mask_entry* chosen = mask_entry::FromLink(c->channels.next);
        if (mask) {
            chosen = nullptr;
            for (Utility::queue* q = c->channels.next; q != &c->channels && chosen == nullptr; q = q->next)
                if (mask_entry* e = mask_entry::FromLink(q); l->mask != nullptr && e->type == mask_layer_mask && e->mask == l->mask)
                    chosen = e;
            if (chosen == nullptr) return;
        }
        if (chosen != c->current_mask) ::select_mask(c, chosen, false);
    }
    bool layer_mask_disabled(const Picture::cruiser* l) override { return l == nullptr || l->mask == nullptr || !l->mask->enabled; }
    void mask_list_reset() override { ::mask_list_reset(); }
    void dispose_layer_mask(layer_mask* mask) override { ::dispose_layer_mask(mask); }
    bool copy_layer_mask(Picture::cruiser* from, Picture::cruiser* to) override {
        return to != nullptr && ::copy_layer_mask(Picture::canvas::GetCanvasMainBuffer(), from, to, to->bounds);
    }
    // A layer's mask follows the layer's new bounds and keeps covering `cover`.
    void layer_mask_cover_oversize(Picture::cruiser* l, const Rect& cover, bool force) override {
        if (l != nullptr && l->mask != nullptr) (void)::layer_mask_cover_oversize(l, cover, force);
    }
    // The window redraws where the dropped marquee was.
    void invalidate_marquee(Picture::canvas* c, Rect*) override {
        RedrawMarqueeArea(c);
        Masks::invalidate_marquee(c);
    }
    // The main canvas's marquee follows its own mask and is redrawn where it
    // now runs; a layer's mask (the undo of a layer's path selections) is
    // traced when next drawn.
    void trace_marquee(Picture::canvas* c, Picture::picture* at) override {
        if (c == nullptr) return;
        if (at == c)
            (void)retrace_marquee(c, &c->selection_bounds);
        else
            Masks::invalidate_marquee(c);
        RedrawMarqueeArea(c);
    }

private:
    static void RedrawMarqueeArea(Picture::canvas* c) {
        if (c == nullptr || c->marquee_state_ptr == nullptr) return;
        Zantiq::Orvella::Document::EditArea* area = c->GetEditArea();
        if (area == nullptr) return;
        // Queued, not drawn at once: the selection step that traced the
        // marquee may switch it on only afterwards.
        const Rect r = frisket_fetchWindowBounds(*area);
        if (r.right > r.left && r.bottom > r.top)
            static_cast<const Zantiq::Orvella::Document::View*>(area)->invalidate(
                Zantiq::Orvella::Platform::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
};

class ChannelsForUndo : public Picture::IChannels {
public:
    int mask_entry_kind(mask_entry* e) override { return e != nullptr ? e->type : 0; }
    void* mask_entry_mask(mask_entry* e) override { return e != nullptr ? e->mask : nullptr; }
    Picture::cruiser* mask_entry_layer(mask_entry* e) override { return e != nullptr ? e->owner : nullptr; }
    Picture::picture_database* mask_database(void* mask) override {
        return mask != nullptr ? &static_cast<user_mask*>(mask)->database : nullptr;
    }
    Rect GetFullRect(layer_mask* m) override { return m != nullptr ? m->GetFullRect() : Rect{0, 0, 0, 0}; }
    Rect* layer_mask_bounds(layer_mask* m) override { return m != nullptr ? &m->layer_rect : nullptr; }
    Rect* layer_mask_cover_rect(layer_mask* m) override { return m != nullptr ? &m->extent : nullptr; }
    Utility::queue* user_mask_link(user_mask* m) override {
        return m != nullptr ? &m->link : nullptr;
    }
    user_mask* user_mask_from_link(Utility::queue* q) override {
        return q != nullptr ? user_mask::FromLink(q) : nullptr;
    }
    void dispose_user_mask(user_mask* m) override { ::dispose_user_mask(m); }
    bool layer_mask_flag(layer_mask* m) override { return m != nullptr && m->enabled; }
    void set_layer_mask_flag(layer_mask* m, bool on) override {
        if (m != nullptr) m->enabled = on;
    }
    // The layer's opacity moves into a new mask over the layer and the canvas.
    void new_layer_mask_from_trans(Picture::cruiser* item) override {
        auto* p = dynamic_cast<Picture::picture*>(item);
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        const Rect all = c != nullptr ? Rect{0, 0, c->height, c->width} : Rect{0, 0, 0, 0};
        if (p != nullptr) (void)copy_transparency_to_layer_mask(p, p, all, true);
    }
    void apply_layer_mask(Picture::cruiser* item) override { (void)::apply_layer_mask(item); }
    // The layers panel hears of a layer-mask change that undo made: the
    // layer's view flags follow and the panel redraws the layer's mask.
    void LayerMaskOperation(Picture::canvas* c, Picture::cruiser* item, int) override {
        if (item == nullptr) return;
        set_floater_mask_visibility(item);
        item->cache_dirty = true;
        ChannelListViews::get().layer_mask_editing_changed(c, item);
        if (c != nullptr) c->Invalidate();
    }
    void SetCacheDirty(Picture::cruiser* item, bool dirty) override {
        if (item != nullptr) item->cache_dirty = dirty;
    }
    Picture::mask_parameters_to_save mask_parameters(void* mask) override {
        Picture::mask_parameters_to_save saved;
        if (auto* m = static_cast<user_mask*>(mask)) {
            saved.mode = m->represents;
            saved.opacity = int16_t(m->opacity);
            saved.colour = m->color;
            saved.name = m->name;
        }
        return saved;
    }
    void set_mask_parameters(void* mask, const Picture::mask_parameters_to_save& saved) override {
        if (auto* m = static_cast<user_mask*>(mask)) {
            m->represents = saved.mode;
            m->opacity = uint16_t(saved.opacity);
            m->color = saved.colour;
            m->name = saved.name;
        }
    }
};

} // namespace

void install_channels() {
    static ChannelMasks masks;
    static ChannelsForUndo channels;
    Registered<Picture::IMasks>::set(&masks);
    Registered<Picture::IChannels>::set(&channels);
    Registered<FileIO::INativeMasks>::set(&NativeChannels::instance());
    attach_channel_scripts(true);
    install_channel_display();
}

} // namespace Zantiq::Orvella::Masks
