// The channels panel: the list data source "channels-list" whose items show
// the active document's channels, with their visibility, selection and icons.
#pragma once

#include <memory>
#include <vector>

#include "databinding/list_data_source.h"
#include "databinding/palette_item_interfaces.h"
#include "picture/picture_forward.h"

struct mask_entry;

namespace Zantiq::Orvella::Palettes {

// One row of the list: the channel-list entry it shows (not owned). Each
// operation first checks that the entry still belongs to the active
// document's list; an item whose entry went does nothing and shows nothing.
class ChannelItem : public DataBinding::IChannel {
public:
    explicit ChannelItem(mask_entry* entry) : mEntry(entry) {}

    std::wstring getName() const override;
    bool isVisible() const override;
    // Flips the entry's visibility, whatever the argument.
    void setVisible(bool visible) override;
    bool isSelected() const override;
    // Makes the entry the current channel, whatever the argument.
    void setSelected(bool selected) override;
    Platform::ImageBuffer* getIcon(unsigned long size) override;

    // The entry, when it is still in the active document's list; else null.
    mask_entry* entry() const;
    // The entry is being destroyed.
    void forget() { mEntry = nullptr; }
    bool shows(const mask_entry* entry) const { return mEntry != nullptr && mEntry == entry; }

private:
    mask_entry* mEntry;
};

class ChannelsPalette : public DataBinding::ListDataSource<DataBinding::IChannel*> {
public:
    static ChannelsPalette* instance();

    // Rebuilds the items from the document's channel list when it is the
    // current edit area's canvas; otherwise does nothing.
    void reload(const Picture::canvas* document);
    // Recomputes the selected index from the items' selected flags.
    void resetSelection();
    // Tells the list that some channel's visibility may have changed.
    void resetVisibility();
    // Tells the list that the channel icons may have changed (all of them).
    void iconNeedsUpdate(unsigned long index);

    // The channel-list entry is about to be destroyed: items showing it
    // forget it.
    void entryRemoved(const mask_entry* entry);
    // The item at index, or null.
    ChannelItem* itemAt(unsigned long index) const;

    // Kept alive while an item's operation runs: a reload it causes retires
    // the old items instead of deleting the one still running.
    class Busy {
    public:
        explicit Busy(ChannelsPalette& palette) : mPalette(palette) { ++mPalette.mBusy; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        ChannelsPalette& mPalette;
    };

private:
    ChannelsPalette();

    std::vector<std::unique_ptr<ChannelItem>> mOwned;
    std::vector<std::unique_ptr<ChannelItem>> mRetired;
    int mBusy = 0;
};

// Makes the panel and lets the channel code reach it.
void InstallChannelsPalette();

} // namespace Zantiq::Orvella::Palettes
