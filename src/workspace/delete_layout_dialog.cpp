// The Delete Palette Layout dialog and the list its drop-down shows.
#include "workspace/delete_layout_dialog.h"

#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"
#include "workspace/workspace_host.h"

#include <iterator>

namespace Zantiq::Orvella::Workspace {

// The handler is bound to this object and hung on the list, so a selection the user makes in the
// drop-down comes back through EventProc. The object must therefore stay at one address, which is
// why copying is deleted.
PaletteDeleteLayoutDlg::PaletteDeleteLayoutDlg()
    : mList(kListName, short(0), false), mHandler(std::string(), this, &PaletteDeleteLayoutDlg::EventProc) {
    mList.PropertyChanged()->registerForEvent(&mHandler);
}

PaletteDeleteLayoutDlg::~PaletteDeleteLayoutDlg() { mList.PropertyChanged()->unregisterForEvent(&mHandler, false); }

void PaletteDeleteLayoutDlg::ResetPalettesLayout() {
    // The snapshot is taken before the list is filled, so that a row's position in the list is
    // also its position in mShown; onOK relies on that match.
    mShown = PaletteLayoutSet::get().layouts();
    mList.batchChange(true);
    mList.clear();
    mList.setSelectedIndex(DataBinding::NoSelection);
    short position = 0;
    for (const auto& [key, name] : mShown) mList.addBack(position++, name, true);
    if (!mList.empty()) mList.setSelectedIndex(0);
    mList.batchChange(false);
    // The selection is announced after the batch; the first layout is the
    // choice until the user makes another.
    if (!mList.empty()) mSelectedLayout = 0;
}

void PaletteDeleteLayoutDlg::onComboBoxChanged(short index, const std::string&) { mSelectedLayout = index; }

// Passes on selection changes only. NoSelection, which ResetPalettesLayout sets while refilling,
// and positions past the snapshot are dropped, so mSelectedLayout keeps its last usable value.
void PaletteDeleteLayoutDlg::EventProc(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (changed == nullptr || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    const unsigned long index = mList.getSelectedIndex();
    if (index != DataBinding::NoSelection && index < mShown.size()) onComboBoxChanged(short(index), kListName);
}

void PaletteDeleteLayoutDlg::onOK() {
    if (mShown.empty() || mSelectedLayout < 0 || size_t(mSelectedLayout) >= mShown.size()) return;
    // The position is turned into a key and looked up in a fresh copy of the layouts. With A, B, C
    // shown and C chosen (2), if A has since gone the layouts are B, C and position 1 is removed.
    const std::wstring key = std::next(mShown.begin(), mSelectedLayout)->first;
    IPaletteLayoutSet& set = PaletteLayoutSet::get();
    const std::map<std::wstring, std::wstring> now = set.layouts();
    const auto found = now.find(key);
    if (found == now.end()) return;
    if (!set.remove(size_t(std::distance(now.begin(), found)))) return;
    ResetPalettesLayout();
    set.rebuildMenu();
}

void show_palette_delete_layout() {
    ORVELLA_ASSERT_MAIN_THREAD();
    PaletteDeleteLayoutDlg dialog;
    dialog.ResetPalettesLayout();
    Framework::IUserExperience* ux = Workspace::WorkspaceHost::get().experience();
    Framework::IDialog* shown = ux ? ux->itemFactory().openDialog(PaletteDeleteLayoutDlg::kDialogName, 0) : nullptr;
    if (shown == nullptr) return;
    const int answer = shown->run();
    // The shown dialog is released before the deletion runs; the choice survives because it is
    // kept in the local object and not in the window.
    shown->release();
    if (answer == 1) dialog.onOK();
}

} // namespace Zantiq::Orvella::Workspace
