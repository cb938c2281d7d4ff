// The brush variants used most recently, most recent first: the ids kept per
// workspace in "RecentBrushes.xml", and the variant items they name, which
// the selector shows as its recent-brushes strip.
#pragma once

#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/item_interfaces.h"
#include "databinding/list_data_source.h"

#include <string>

namespace Zantiq::Orvella::Content {
class LibraryItem;
}

namespace Zantiq::Orvella::BrushLib {

class BrushLibraryState;

// Ids read from the file beyond this many are not kept.
inline constexpr unsigned long kMostRecentIdsRead = 1000;

class RecentBrushes {
public:
    // Reads the list file of the current workspace.
    explicit RecentBrushes(BrushLibraryState& state);
    ~RecentBrushes();
    RecentBrushes(const RecentBrushes&) = delete;
    RecentBrushes& operator=(const RecentBrushes&) = delete;

    // The list file in the current workspace's user folder.
    std::wstring getFilePath() const;
    // Writes the ids; false (reported) when the file could not be written,
    // the old file then unchanged.
    bool serialize();
    // Replaces the ids with those of the file. A missing file changes
    // nothing; a damaged one is reported and leaves the list empty.
    void deserialize();
    // Drops the ids whose variant no longer exists.
    void validateBrushIds();
    // Rebuilds the shown items from the ids.
    void onBrushesReloaded();
    // The selected variant of the current variant library becomes the most recent.
    void addCurrentBrush();
    void addBrush(Content::LibraryItem* item);
    // Also follows another list whose changes may remove variants (the
    // selector's variant list).
    void watch(DataBinding::INotifyPropertyChanged* list);

    DataBinding::DataSource<bool> show{"brush-library-show-current-brushes", true, true};
    DataBinding::ListDataSource<DataBinding::ILibraryItem*> items{"brush-mru-list", nullptr, false};
    DataBinding::ListDataSource<std::wstring> ids{"brush-mru-id-list", std::wstring(), false};
    DataBinding::DataSource<int> maximum{"brush-mru-max-items", 10, true};

private:
    void onBrushesExistingChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onRecentBrushIdsChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    // A pick in the strip chooses that variant; the strip then holds no
    // selection, so that it never marks a variant other than the chosen one.
    void onRecentBrushesChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    bool mChoosing = false;
    // The maximum, never below 0.
    unsigned long limit();

    BrushLibraryState& mState;
    DataBinding::VirtualEventRelayer mRelayer;
};

} // namespace Zantiq::Orvella::BrushLib
