// The headless defaults of what the channel commands ask of their
// neighbours: showing and hiding entries by their own flags.
#include "masks/channel_command_seams.h"

#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/picture_fill.h"

namespace {

// Channels of the canvas that are shown.
int ShownChannels(canvas* c) {
    int n = 0;
    for (queue* q = c->user_masks.next; q != nullptr && q != &c->user_masks; q = q->next)
        if (user_mask::FromLink(q)->visible) ++n;
    return n;
}

} // namespace

bool IChannelVisibility::mask_is_visible(mask_entry* entry) {
    if (entry == nullptr) return false;
    switch (entry->type) {
    case mask_composite: {
        canvas* c = canvas::GetCanvasMainBuffer();
        return c != nullptr && !c->view_mask_only;
    }
    case mask_channel:
    case mask_layer_channel:
    case mask_layer_mask:
        return entry->mask != nullptr && entry->mask->visible;
    default:
        return false;
    }
}

int IChannelVisibility::set_mask_visibility(canvas* c, mask_entry* entry, bool show) {
    if (c == nullptr || entry == nullptr) return 0;
    bool changed = false;
    if (entry->type == mask_composite) {
        canvas* main = canvas::GetCanvasMainBuffer();
        // The image can be hidden only behind exactly one shown channel.
        if (main != nullptr && (show || ShownChannels(c) == 1)) {
            changed = main->view_mask_only == show;
            main->view_mask_only = !show;
        }
    } else if (entry->mask != nullptr && entry->type >= mask_channel &&
               entry->type <= mask_layer_mask) {
        changed = entry->mask->visible != show;
        entry->mask->visible = show;
    }
    update_canvas_view_mask();
    if (changed) {
        c->Invalidate();
        Rect whole{0, 0, c->height, c->width};
        inval_picture_rect(c, &whole);
    }
    return ShownChannels(c);
}

// The main canvas's view flags from the channels it shows: none, one (alone
// or as an overlay) or several (overlays).
void IChannelVisibility::update_canvas_view_mask() {
    if (canvas* c = canvas::GetCanvasMainBuffer()) {
        int n = ShownChannels(c);
        if (cruiser* l = c->selected_cruiser;
            l != nullptr && l->mask != nullptr && l->mask->visible)
            ++n;
        c->view_mask = n > 0;
        if (n != 1) c->view_mask_only = false;
        c->view_mask_overlay = n > 0 && !c->view_mask_only;
    }
    ChannelListViews::get().update_canvas_view_mask();
}
