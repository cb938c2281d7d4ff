// What the channel commands ask of their neighbours: deleting the current
// layer's layer mask and running a dialog from its layout. Each has a
// headless default; the program registers what it has.
#pragma once

#include <string>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

struct mask_entry;

// The layer-mask side of Delete Channel. Headless: layers carry no layer
// masks, so there is none to delete (false).
class IChannelLayerMasks {
public:
    virtual ~IChannelLayerMasks() = default;
    // Deletes the layer's layer mask with an undo entry and records it;
    // false when nothing was deleted.
    virtual bool delete_layer_mask(Zantiq::Orvella::Picture::canvas*, Zantiq::Orvella::Picture::cruiser* /*layer*/) { return false; }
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
