// The Duplicate Channel dialog, which copies the current channel into a new
// channel or over one of the document's channels. The list of channels is
// enabled only for the second choice.
#pragma once

#include <string>

#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"

namespace Zantiq::Orvella::Masks {

// The layout and the data sources the dialog binds to.
inline constexpr const wchar_t* kChannelDuplicateLayout = L"ChannelDuplicate";
inline constexpr const char* kDuplicateDestinationSource = "duplicate-channel-options";
inline constexpr const char* kDuplicateComboEnabledSource = "comboenabled";
inline constexpr const char* kDuplicateChannelListSource = "Channel-Type";

class ChannelDuplicateDlg {
public:
    ChannelDuplicateDlg();
    ~ChannelDuplicateDlg();
    ChannelDuplicateDlg(const ChannelDuplicateDlg&) = delete;
    ChannelDuplicateDlg& operator=(const ChannelDuplicateDlg&) = delete;

    // Follows the destination, fills the channel list and starts with "a new
    // channel".
    void initialize(const std::wstring& name);
    // The channel list: every entry of the main canvas's list after the composite.
    void InitControlsDataSet();
    void onDestinationOptionsChanged(const DataBinding::IDataSource*);
    void onComboBoxChanged(short index, std::string);
    // Performs the duplication chosen.
    void onOK();
    // Runs the dialog; true when it was confirmed.
    bool run();

    int destination() const { return mDestination; }
    int comboIndex() const { return mComboIndex; }

private:
    void onListSelectionChanged(const DataBinding::IDataSource*);

    std::wstring mLayout;
    DataBinding::ReflectBinding<ChannelDuplicateDlg> mDestinationListener;
    DataBinding::ResettableDataSource<std::wstring> mDestinationSource;
    DataBinding::ResettableDataSource<bool> mComboEnabled;
    DataBinding::ListDataSource<short> mChannelList;
    DataBinding::ReflectBinding<ChannelDuplicateDlg> mListListener;
    int mComboIndex = 0;
    int mDestination = 0;
};

// The Duplicate Channel command: the dialog, then the duplication on OK.
void show_duplicate_channel();

} // namespace Zantiq::Orvella::Masks
