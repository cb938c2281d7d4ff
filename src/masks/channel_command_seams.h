// What the channel commands ask of their neighbours (showing and hiding
// channel-list entries, deleting the current layer's layer mask, running a
// dialog from its layout). Each has a headless default; the program
// registers what it has.
#pragma once

#include <string>

#include "platform/core/registered.h"

class canvas;
class cruiser;
struct mask_entry;

// Whether an entry is shown and showing or hiding it. The default keeps to
// the flags themselves: a channel or layer mask is shown while its
// `visible` is set; the composite while the main canvas does not show a
// channel alone, and it can be hidden only while exactly one channel of the
// canvas is shown. The view flags then follow through the channel list's
// views.
class IChannelVisibility {
public:
    virtual ~IChannelVisibility() = default;
    virtual bool mask_is_visible(mask_entry* entry);
    // Answers the number of channels shown on the canvas afterwards.
    virtual int set_mask_visibility(canvas* c, mask_entry* entry, bool show);
    // Recomputes the main canvas's view flags after a channel came, went or
    // was shown: nothing shown clears them, one channel may be shown alone,
    // several are overlays.
    virtual void update_canvas_view_mask();
};
using ChannelVisibility = Registered<IChannelVisibility>;

// The layer-mask side of Delete Channel. Headless: layers carry no layer
// masks, so there is none to delete (false).
class IChannelLayerMasks {
public:
    virtual ~IChannelLayerMasks() = default;
    // Deletes the layer's layer mask with an undo entry and records it;
    // false when nothing was deleted.
    virtual bool delete_layer_mask(canvas*, cruiser* /*layer*/) { return false; }
};
using ChannelLayerMasks = Registered<IChannelLayerMasks>;

// Runs the dialog of a layout modally over data sources the caller keeps
// while it runs: 1 when the user confirmed it. Headless: nobody to ask, so
// every dialog is cancelled (0).
class IChannelDialogs {
public:
    virtual ~IChannelDialogs() = default;
    virtual int run_dialog(const std::wstring& /*layout*/) { return 0; }
};
using ChannelDialogs = Registered<IChannelDialogs>;
