// The channels panel: the list data source "channels-list" whose items show
// the active document's channels, with their visibility, selection and icons.
#pragma once

#include "databinding/list_data_source.h"
#include "databinding/palette_item_interfaces.h"

class canvas;

namespace Zantiq::Orvella {

class ChannelsPalette : public DataBinding::ListDataSource<DataBinding::IChannel*> {
public:
    static ChannelsPalette* instance();

    // Rebuilds the items from the document's channel list when it is the
    // current edit area's canvas; otherwise does nothing.
    void reload(const canvas* document);
    // Recomputes the selected index from the items' selected flags.
    void resetSelection();
    // Tells the list that some channel's visibility may have changed.
    void resetVisibility();
    // Tells the list that the channel icons may have changed (all of them).
    void iconNeedsUpdate(unsigned long index);
};

} // namespace Zantiq::Orvella
