// Channels in native documents: a picture's channels (the canvas's or a
// layer's) handed to the native writer with their values, names and display
// settings, and channels read from a document put back on their picture.
#pragma once

#include <string>
#include <vector>

#include "fileio/native_content.h"

namespace Zantiq::Orvella::Masks {

// Layer masks are written with their rectangle, outside value, flags and
// values (native_layer_masks.cpp).
class NativeChannels : public Zantiq::Orvella::FileIO::INativeMasks {
public:
    static NativeChannels& instance();
    // Every channel in list order, its values over the canvas (for a layer,
    // over the rectangle its block covers); false with the reason when a run
    // of values cannot be read.
    bool channels(Picture::picture& holder, std::vector<Zantiq::Orvella::FileIO::ChannelData>& channels, std::string& error) override;
    // Appends the channels to the picture's list; false with the reason when
    // they would be too many, do not fit the picture or cannot be made.
    bool add_channels(Picture::canvas& document, Picture::picture& holder, std::vector<Zantiq::Orvella::FileIO::ChannelData>&& channels,
                      std::string& error) override;
    // A layer's mask: its full rectangle, outside value, position and enable
    // flags and every value; false with the reason when a run cannot be read.
    bool get_layer_mask(Picture::cruiser& item, Zantiq::Orvella::FileIO::LayerMaskData& mask, std::string& error) override;
    // Makes the item's mask from a block read: its rectangle and values as
    // stored. False with the reason (nothing attached) when the item already
    // has a mask, the values do not fill the rectangle or the mask cannot be made.
    bool attach_layer_mask(Picture::canvas& document, Picture::cruiser& item, Zantiq::Orvella::FileIO::LayerMaskData&& mask,
                           std::string& error) override;
};

} // namespace Zantiq::Orvella::Masks
