// The Duplicate Channel dialog's model: the destination choice, the list of
// the document's channels and what OK duplicates.
#include "masks/channel_duplicate_dialog.h"

#include "masks/channel_command_seams.h"
#include "masks/channel_commands.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Masks {

namespace {

// What the destination starts with (and is reset to): a new channel.
const std::wstring default_radio_button_option = L"0";

// Only "0" and "1" choose a destination; anything else makes OK do nothing.
int DestinationOf(const std::wstring& text) {
    // The comparison is exact, so an empty text or "00" gives -1, which neither enables the list
    // nor duplicates anything.
    if (text == L"0") return 0;
    if (text == L"1") return 1;
    return -1;
}

} // namespace

ChannelDuplicateDlg::ChannelDuplicateDlg()
    : mDestinationListener(this, &ChannelDuplicateDlg::onDestinationOptionsChanged),
      mDestinationSource(kDuplicateDestinationSource, default_radio_button_option, false),
      mComboEnabled(kDuplicateComboEnabledSource, false, false),
      mChannelList(kDuplicateChannelListSource, std::string(), short(0), false),
      mListListener(this, &ChannelDuplicateDlg::onListSelectionChanged) {}

// mListListener is declared after mChannelList and so is destroyed before it. Unregistering here,
// while all members still live, keeps the sources from holding a listener that is gone.
ChannelDuplicateDlg::~ChannelDuplicateDlg() {
    mDestinationSource.unregisterForChangeNotifications(&mDestinationListener);
    mChannelList.unregisterForChangeNotifications(&mListListener);
}

// The list is filled before its listener is registered, so filling it does not call
// onListSelectionChanged. InitControlsDataSet sets mComboIndex itself for that reason.
void ChannelDuplicateDlg::initialize(const std::wstring& name) {
    if (mLayout.empty()) mLayout = name;
    mDestinationSource.registerForChangeNotifications(&mDestinationListener, false);
    InitControlsDataSet();
    mChannelList.registerForChangeNotifications(&mListListener, false);
    mDestinationSource.reset();
    // Set directly, so that the choice is 0 whether or not the reset sends a notification.
    mDestination = 0;
}

void ChannelDuplicateDlg::InitControlsDataSet() {
    mChannelList.clear();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c != nullptr && !emptyqueue(&c->channels)) {
        // Keys start at 1 for the entry after the composite, while row indexes start at 0. The
        // first row therefore has key 1 and index 0.
        short k = 1;
        for (Utility::queue* q = c->channels.next->next; q != &c->channels; q = q->next, ++k)
            mChannelList.addBack(k, std::wstring(mask_entry::FromLink(q)->name), true);
    }
    // A canvas with only the composite leaves the list empty, and then no row is selected.
    if (!mChannelList.empty()) mChannelList.setSelectedIndex(0);
    mComboIndex = 0;
}

// The value is set only when it differs from the present one. A destination of -1 leaves the
// list's enabled state as it was.
void ChannelDuplicateDlg::onDestinationOptionsChanged(const DataBinding::IDataSource*) {
    mDestination = DestinationOf(mDestinationSource.getValue());
    if (mDestination == 1 && !mComboEnabled.getValue())
        mComboEnabled.setValue(true, nullptr);
    else if (mDestination == 0 && mComboEnabled.getValue())
        mComboEnabled.setValue(false, nullptr);
}

void ChannelDuplicateDlg::onComboBoxChanged(short index, std::string) {
    mComboIndex = index;
}

void ChannelDuplicateDlg::onListSelectionChanged(const DataBinding::IDataSource*) {
    // Losing the selection keeps the last index, so OK still refers to the row chosen before.
    const unsigned long selected = mChannelList.getSelectedIndex();
    if (selected != DataBinding::NoSelection) onComboBoxChanged(short(selected), std::string());
}

// The row index is 0-based and get_indexed_mask counts from 1, so row 0 asks for entry 1, the
// first after the composite. Layer entries are not skipped because the list shows them too.
void ChannelDuplicateDlg::onOK() {
    if (mDestination == 0)
        do_duplicate_mask(true, nullptr);
    else if (mDestination == 1)
        // Without a channel at that place there is nothing to copy over.
        do_duplicate_mask(false, get_indexed_mask(mComboIndex + 1, false));
}

bool ChannelDuplicateDlg::run() {
    return ChannelDialogs::get().run_dialog(mLayout.empty() ? kChannelDuplicateLayout : mLayout) ==
           1;
}

void show_duplicate_channel() {
    ChannelDuplicateDlg dialog;
    dialog.initialize(kChannelDuplicateLayout);
    // The duplication runs after the dialog has returned, from the choices kept in the object; any
    // result but 1 changes nothing.
    if (dialog.run()) dialog.onOK();
}

} // namespace Zantiq::Orvella::Masks
