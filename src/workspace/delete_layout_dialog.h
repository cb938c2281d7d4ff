// The Delete Palette Layout dialog: a drop-down of the user's saved palette
// layouts, of which OK deletes the chosen one, after which the palette
// layout menu is rebuilt. The layouts are the program's palette service's,
// reached through IPaletteLayoutSet.
#pragma once

#include "databinding/list_data_source.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/registered.h"

#include <map>
#include <string>

namespace Zantiq::Orvella::Workspace {

// The user's saved palette layouts, as the palette service keeps them.
// Headless default: none.
class IPaletteLayoutSet {
public:
    virtual ~IPaletteLayoutSet() = default;
    // The layouts by their keys, in key order, each with its name.
    virtual std::map<std::wstring, std::wstring> layouts() { return {}; }
    // Deletes the layout at the position of the key order; false when it
    // could not be (the service said why).
    virtual bool remove(size_t /*position*/) { return false; }
    virtual void rebuildMenu() {}
};
using PaletteLayoutSet = Registered<IPaletteLayoutSet>;

class PaletteDeleteLayoutDlg {
public:
    static constexpr const char* kListName = "palette-list";
    static constexpr const wchar_t* kDialogName = L"Delete Palette Layout";

    PaletteDeleteLayoutDlg();
    ~PaletteDeleteLayoutDlg();
    PaletteDeleteLayoutDlg(const PaletteDeleteLayoutDlg&) = delete;
    PaletteDeleteLayoutDlg& operator=(const PaletteDeleteLayoutDlg&) = delete;

    // Refills the list from the layouts, the first one chosen.
    void ResetPalettesLayout();
    void onComboBoxChanged(short index, const std::string& sourceName);
    // Deletes the chosen layout (found again by its key: the set may have
    // changed meanwhile), refills the list and rebuilds the menu.
    void onOK();
    short selectedLayout() const { return mSelectedLayout; }
    DataBinding::ListDataSource<short>& list() { return mList; }

private:
    void EventProc(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    DataBinding::ListDataSource<short> mList;
    DataBinding::EventHandler<PaletteDeleteLayoutDlg> mHandler;
    // The layouts the list was filled from, by position.
    std::map<std::wstring, std::wstring> mShown;
    short mSelectedLayout = 0;
};

// Runs the dialog: OK deletes the chosen layout; with no dialog to show, or
// Cancel, nothing changes.
void show_palette_delete_layout();

} // namespace Zantiq::Orvella::Workspace
