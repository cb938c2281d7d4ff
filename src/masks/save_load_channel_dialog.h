// The Save Selection and Load Selection dialogs: the data sources their
// layouts bind to (the channel list, the operation buttons, the new channel's
// name and what is enabled), the enabling rules of the save dialog, and the
// two commands that fill the list, run the dialog and hand the choice to the
// transfers.
//   "Dlg-SL-Channel-Combo"   list of names   the target or source (choice list)
//   "Dlg-SL-Channel-Radio"   wide string     the operation, "0" to "3"
//   "Dlg-Save-Mask-Name"     string          a new channel's name
//   "Dlg-Save-Name-Enable"   bool            the name field is enabled
//   "Dlg-Save-Radio-Enable"  bool            the operation buttons are enabled
#pragma once

#include <string>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Masks {

// Runs a dialog of the user-interface framework from its layout while the
// caller keeps the data sources it binds to. Headless: no dialog can be
// shown, which counts as cancelled (0); 1 is OK.
class ISelectionChannelDialogs {
public:
    virtual ~ISelectionChannelDialogs() = default;
    virtual int run_dialog(const std::wstring& /*layout*/) { return 0; }
};
using SelectionChannelDialogs = Registered<ISelectionChannelDialogs>;

inline constexpr const wchar_t* kSaveSelectionLayout = L"Save Selection As Channel";
inline constexpr const wchar_t* kLoadSelectionLayout = L"Load Selection As Channel";

class SaveLoadChannelDialog {
public:
    SaveLoadChannelDialog();
    // Lets go of the list's change binding, then of the sources (last first).
    ~SaveLoadChannelDialog();
    SaveLoadChannelDialog(const SaveLoadChannelDialog&) = delete;
    SaveLoadChannelDialog& operator=(const SaveLoadChannelDialog&) = delete;

    // Runs the save (load) dialog; on OK: true, `item` the chosen list item
    // counted from 1 (0: none), `operation` 0 to 3 and, saving, the name.
    bool executeSave(short& item, int& operation, TKvoStringUTF8& name);
    bool executeLoad(short& item, int& operation);
    // The enabling rules: the first item (a new channel) takes a name, an
    // existing channel takes an operation.
    void onSaveChnlChanged(const Zantiq::Orvella::DataBinding::IDataSource* source);
    // Appends an item (its key and text the name) and selects the first.
    void addChannelLists(const TKvoStringUTF8& name);
    bool isEmpty() const;

    // The sources, for the framework's controls and for tests.
    Zantiq::Orvella::DataBinding::ListDataSource<TKvoStringUTF8>& channelList() { return mChannelList; }
    Zantiq::Orvella::DataBinding::DataSource<std::wstring>& operation() { return mOperation; }
    Zantiq::Orvella::DataBinding::DataSource<TKvoStringUTF8>& maskName() { return mMaskName; }
    Zantiq::Orvella::DataBinding::DataSource<bool>& nameEnabled() { return mNameEnabled; }
    Zantiq::Orvella::DataBinding::DataSource<bool>& operationEnabled() { return mOperationEnabled; }

private:
    int ChosenOperation() const;
    short ChosenItem() const;

    TKvoStringUTF8 mSavedName;
    TKvoStringUTF8 mOperationText;
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> mOperation;
    Zantiq::Orvella::DataBinding::ListDataSource<TKvoStringUTF8> mChannelList;
    Zantiq::Orvella::DataBinding::DataSource<TKvoStringUTF8> mMaskName;
    Zantiq::Orvella::DataBinding::DataSource<bool> mNameEnabled;
    Zantiq::Orvella::DataBinding::DataSource<bool> mOperationEnabled;
    Zantiq::Orvella::DataBinding::ReflectBinding<SaveLoadChannelDialog> mChangeBinding;
};

// Select > Save Selection: the new-channel item, then the canvas's channels,
// layer channels and layer mask; the choice saves the selection.
void do_save_selection(Picture::canvas* c);
// Select > Load Selection: the current layer's transparency (for image,
// watercolour and liquid-ink layers), then the entries; the choice loads,
// and the document is marked changed. Cancelling changes nothing.
void do_load_selection(Picture::canvas* c);

} // namespace Zantiq::Orvella::Masks
