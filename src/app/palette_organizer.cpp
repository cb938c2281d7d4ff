/*
 * Runs the modal organiser, in which a chosen row and five button events act on the custom palette
 * set. A row chosen in the list becomes the selected index, whose listener then switches the
 * buttons on or off. The button handlers turn that index into a position in mItems and pass the
 * same position to the palette set. The two must therefore keep the same order, so a handler that
 * changes the set refreshes mItems and the list before it returns.
 */
#include "app/palette_organizer.h"

#include "app/palette_name_dialog.h"
#include "app/ux_bridge.h"
#include "commands/command_table.h"
#include "commands/menu_table.h"
#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/string_table.h"
#include "workspace/custom_palette_set.h"

namespace Zantiq::Orvella::App {
namespace {

using Workspace::CustomPaletteSet;

constexpr const char* kSelectedSource = "cp-selected";
constexpr const char* kButtonsSource = "buttons-enabled";
constexpr const char* kListSource = "cp-list-source";

} // namespace

// The constructor picks these names by position, so a new order here would connect buttons to the
// wrong handlers.
const char* const kOrganizerEvents[5] = {"onRenameClicked-source", "onDeleteClicked-source",
                                         "onImportClicked-source", "onExportClicked-source",
                                         "onSaveClicked-source"};

CustomPaletteOranizerDialog::PaletteList::PaletteList(DataBinding::DataSource<int>& selected)
    : DataBinding::ListDataSource<short>(kListSource, 0, false), mSelected(selected) {}

// Passes the user's choice on to the selected index. The index is read back from the base class,
// and one outside the rows becomes -1: with three rows, 2 stays 2 and 3 gives -1. The return value
// is the base class's answer alone, whether or not the selected index changed.
bool CustomPaletteOranizerDialog::PaletteList::setSelectedIndex(const unsigned long& index) {
    const bool changed = DataBinding::ListDataSource<short>::setSelectedIndex(index);
    if (mRefilling) return changed;
    const unsigned long now = getSelectedIndex();
    const int position = now < count() ? int(now) : -1;
    if (mSelected.getValue() != position) mSelected.setValue(position, nullptr);
    return changed;
}

// The selected index is read first, and mRefilling keeps setSelectedIndex from writing to it while
// the rows are replaced. If the index no longer fits, no row is chosen: with index 3 and only
// three names left, the list shows no choice and selectedPalette answers -1.
void CustomPaletteOranizerDialog::PaletteList::refill(const std::vector<std::wstring>& names) {
    const int selected = mSelected.getValue();
    mRefilling = true;
    batchChange(true);
    clear();
    for (const std::wstring& name : names) addBack(0, name);
    if (selected >= 0 && size_t(selected) < names.size()) setSelectedIndex((unsigned long)selected);
    batchChange(false);
    mRefilling = false;
}

CustomPaletteOranizerDialog::CustomPaletteOranizerDialog()
    : mRename(App::kOrganizerEvents[0], this, &CustomPaletteOranizerDialog::onRenameClicked),
      mDelete(App::kOrganizerEvents[1], this, &CustomPaletteOranizerDialog::onDeleteClicked),
      mImport(App::kOrganizerEvents[2], this, &CustomPaletteOranizerDialog::onImportClicked),
      mExport(App::kOrganizerEvents[3], this, &CustomPaletteOranizerDialog::onExportClicked),
      mSave(App::kOrganizerEvents[4], this, &CustomPaletteOranizerDialog::onSaveClicked),
      mSelected(kSelectedSource, -1, false),
      mButtonsEnabled(kButtonsSource, false, false),
      mListSource(std::make_unique<PaletteList>(mSelected)) {
    // Bound in the body because mSelected is declared after mSelection and does not exist yet when
    // that member is built.
    mSelection.bind(&mSelected, this, &CustomPaletteOranizerDialog::onSelectionChanged, true);
    updateListItems();
}

CustomPaletteOranizerDialog::~CustomPaletteOranizerDialog() {
    // The list goes first; the members then go in the reverse order of their
    // declaration: the two value sources (each finalised), the names, the
    // selection listener (leaving its source) and the events, Save first.
    mListSource.reset();
}

void CustomPaletteOranizerDialog::showUI() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (App::UXBridge::sInstance == nullptr) return;
    Framework::IDialog* dialog =
        App::Gantry<Framework::IItemFactory>()->openDialog(L"Custom Palette Organizer", 0);
    if (dialog == nullptr) return;
    (void)dialog->run();
    dialog->release();
}

// Reads all titles again instead of patching mItems, so the positions match the palette set again
// after a delete or an import.
void CustomPaletteOranizerDialog::updateListItems() {
    mItems.clear();
    Workspace::ICustomPaletteSet& palettes = CustomPaletteSet::get();
    const size_t count = palettes.count();
    for (size_t i = 0; i < count; ++i) mItems.push_back(palettes.title(i));
    mListSource->refill(mItems);
}

// The listener is handed the base interface, so the cast recovers the integer source. Going from
// row 1 to row 2 leaves the buttons' source untouched, since both mean that something is chosen.
void CustomPaletteOranizerDialog::onSelectionChanged(const DataBinding::IDataSource* source) {
    const auto* index = dynamic_cast<const DataBinding::DataSource<int>*>(source);
    if (index == nullptr) return;
    const bool any = index->getValue() >= 0;
    if (any != mButtonsEnabled.getValue()) mButtonsEnabled.setValue(any, nullptr);
}

// The upper bound matters because refill leaves the selected index alone even when the list has
// become shorter.
long CustomPaletteOranizerDialog::selectedPalette() const {
    const int s = mSelected.getValue();
    return s >= 0 && size_t(s) < mItems.size() ? long(s) : -1;
}

void CustomPaletteOranizerDialog::onRenameClicked(const DataBinding::IEventSender*,
                                                  const DataBinding::IEventArguments*) {
    const long s = selectedPalette();
    if (s < 0) return;
    // The dialog edits a copy, and mItems takes the new name only once the palette set has
    // accepted it.
    std::wstring name = mItems[size_t(s)];
    if (!App::do_palette_name_dlog(name, App::PaletteNameMode::CustomPalette)) return;
    Workspace::ICustomPaletteSet& palettes = CustomPaletteSet::get();
    if (!palettes.setTitle(size_t(s), name)) return;
    mItems[size_t(s)] = name;
    mListSource->refill(mItems);
    palettes.rebuildMenu();
}

void CustomPaletteOranizerDialog::onDeleteClicked(const DataBinding::IEventSender*,
                                                  const DataBinding::IEventArguments*) {
    const long s = selectedPalette();
    if (s < 0 || App::UXBridge::sInstance == nullptr) return;
    bool found = false;
    std::wstring question = Platform::String::Table::instance()->getString(
        L"Message Boxes", L"Confirm delete custom palettes", found);
    if (!found || question.empty()) question = L"Delete the selected custom palette?";
    // Only the answer 1 deletes; any other leaves the set and the list as they are.
    if (App::Gantry<Framework::IMessageBox>()->ask(question, 6) != 1) return;
    Workspace::ICustomPaletteSet& palettes = CustomPaletteSet::get();
    if (!palettes.remove(size_t(s))) return;
    updateListItems();
}

void CustomPaletteOranizerDialog::onImportClicked(const DataBinding::IEventSender*,
                                                  const DataBinding::IEventArguments*) {
    // The number of names is also the position after the last one: with three palettes listed, 3
    // is passed. The list is then read again whatever the import did.
    CustomPaletteSet::get().importPalettes(mItems.size());
    updateListItems();
}

// Export and Save take the same path and differ only in the flag: false here, true for Save.
void CustomPaletteOranizerDialog::onExportClicked(const DataBinding::IEventSender*,
                                                  const DataBinding::IEventArguments*) {
    const long s = selectedPalette();
    if (s >= 0) CustomPaletteSet::get().exportPalette(size_t(s), false);
}

void CustomPaletteOranizerDialog::onSaveClicked(const DataBinding::IEventSender*,
                                                const DataBinding::IEventArguments*) {
    const long s = selectedPalette();
    if (s >= 0) CustomPaletteSet::get().exportPalette(size_t(s), true);
}

void CMDCustomPaletteOrganizer(const CMDParams&) {
    CustomPaletteOranizerDialog dialog;
    dialog.showUI();
}

void init_palette_organizer() {
    (void)attach_command("MenuWindow|Organizer", &CMDCustomPaletteOrganizer, nullptr);
    // Without the menu's entry no items are added, but the command attached above stays bound.
    if (claim_menu_table_entry(kCustomPaletteMenuId) == nullptr) return;
    short item = 0;
    // The number is raised before its use, so items count from 1: the organiser is 1 and Tear Off
    // Menu is 2.
    for (const char* name : kCustomPaletteMenuItems) insert_menu_item_rec(kCustomPaletteMenuId, ++item, name);
}

} // namespace Zantiq::Orvella::App
