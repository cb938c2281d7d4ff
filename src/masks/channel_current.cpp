// Which entry of a canvas's channel list is current: making an entry current,
// and finding again, in a rebuilt list, the entry that stands for what a
// remembered one stood for. Entering or leaving the current layer's layer
// mask tells the layers panel.
#include "masks/channel_list.h"

#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// The kind and the mask pointer both have to agree. A layer without a mask never matches a
// layer-mask entry that holds one.
bool IsLayerMaskOf(const mask_entry* e, const Picture::cruiser* l) {
    return e != nullptr && e->type == mask_layer_mask && l != nullptr && l->mask == e->mask;
}

// Identity is decided by addresses, not names, so an entry whose channel was renamed is still
// found. The composite needs only its kind.
bool Matches(const mask_entry* e, const mask_entry* remembered) {
    if (e->type != remembered->type) return false;
    switch (remembered->type) {
    case mask_composite: return true;
    case mask_transparency: return e->owner == remembered->owner;
    case mask_channel: return e->mask == remembered->mask;
    case mask_layer_channel:
    case mask_layer_mask: return e->owner == remembered->owner && e->mask == remembered->mask;
    default: return false;
    }
}

} // namespace

void select_mask(Picture::canvas* c, mask_entry* entry, bool quiet) {
    if (c == nullptr) return;
    IChannelListViews& views = ChannelListViews::get();
    // Clearing every flag first keeps at most one entry selected, even if the old current entry is
    // unknown here.
    for (Utility::queue* q = c->channels.next; q != &c->channels; q = q->next)
        mask_entry::FromLink(q)->selected = false;
    if (entry != nullptr) {
        entry->selected = true;
        views.mask_list_changed();
        views.reload_panel(c);
    }
    views.color_squares_update();
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser* l = main != nullptr ? main->selected_cruiser : nullptr;
    const mask_entry* previous = c->current_mask;
    // This must be read before current_mask changes. Going from the layer mask to the composite
    // counts as leaving; going to another layer-mask entry does not.
    const bool leaving = IsLayerMaskOf(previous, l) && (entry == nullptr || entry->type != mask_layer_mask);
    const bool entering = IsLayerMaskOf(entry, l);
    c->current_mask = entry;
    // The colour mode follows the main canvas, so selecting an entry in another canvas leaves the
    // main canvas's own entry to decide. Kinds 2 to 4 turn grayscale on.
    const mask_entry* current = main != nullptr ? main->current_mask : nullptr;
    views.validate_grayscale_color_mode(current != nullptr && current->type >= mask_channel &&
                                        current->type <= mask_layer_mask);
    if ((leaving || entering) && !quiet) {
        views.reset_panel_selection();
        views.layer_mask_editing_changed(main, l);
    }
}

void reselect_mask(Picture::canvas* c, const mask_entry* remembered) {
    if (c == nullptr) return;
    mask_entry* found = nullptr;
    if (remembered != nullptr)
        for (Utility::queue* q = c->channels.next; q != &c->channels && found == nullptr;
             q = q->next)
            if (Matches(mask_entry::FromLink(q), remembered)) found = mask_entry::FromLink(q);
    // With no match the front entry is taken. An empty list leaves null, which select_mask accepts
    // as no current entry.
    if (found == nullptr && !emptyqueue(&c->channels)) found = mask_entry::FromLink(c->channels.next);
    select_mask(c, found, false);
}
