// The Save Selection and Load Selection dialogs and their commands.
#include "masks/save_load_channel_dialog.h"

#include "databinding/data_source_registry.h"
#include "masks/channel_list.h"
#include "masks/selection_transfer.h"
#include "picture/canvas.h"
#include "platform/strings/string_table.h"
#include "resources/string_lists.h"

namespace Zantiq::Orvella::Masks {

namespace {

using Zantiq::Orvella::DataBinding::IDataSource;
using Zantiq::Orvella::DataBinding::NoSelection;

// The layouts bind to their data by these names, so a name changed here alone cuts its control off
// from the dialog.
constexpr const char* kOperationSource = "Dlg-SL-Channel-Radio";
constexpr const char* kListSource = "Dlg-SL-Channel-Combo";
constexpr const char* kNameSource = "Dlg-Save-Mask-Name";
constexpr const char* kNameEnableSource = "Dlg-Save-Name-Enable";
constexpr const char* kOperationEnableSource = "Dlg-Save-Radio-Enable";
constexpr short kChannelStrings = 400;
constexpr short kLayerTransparencyString = 196;

// Used twice by each command: to pick the entries shown in the list, and again on the entry found
// for the chosen item, so that both steps accept the same kinds.
bool Listed(mask_type t) { return t == mask_channel || t == mask_layer_channel || t == mask_layer_mask; }

// The channels form a ring whose head, c->channels, is no entry itself: the walk ends on coming
// back to it. The link is read after the visit, so `visit` must not unlink or free the entry it is
// given.
template <class Visit> void ForEachEntry(Picture::canvas* c, Visit visit) {
    if (c == nullptr || c->channels.next == nullptr) return;
    for (Utility::queue* q = c->channels.next; q != &c->channels; q = q->next)
        visit(mask_entry::FromLink(q));
}

// The entry at a place of the main canvas's list (the first is place 0).
mask_entry* EntryAt(int place) {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    return place >= 0 ? get_nth_mask(main, place) : nullptr;
}

TKvoStringUTF8 NewChannelLabel() {
    bool found = false;
    const std::wstring text =
        Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Save-Selection-As-Channel", L"New", found);
    return TKvoStringUTF8(found ? text : std::wstring(L"New"));
}

// The layer item of the load dialog: the string with the layer's name.
TKvoStringUTF8 LayerItemText(const Picture::picture* l) {
    std::wstring text;
    if (!GetIndexString(text, kChannelStrings, kLayerTransparencyString)) text = L"%s Transparency";
    const std::wstring name = l->name;
    // The name is put in by replacement, not by formatting, so a percent sign in a layer's name
    // stays as it is. "%s Transparency" with a layer "Sky" gives "Sky Transparency"; a text
    // without the mark is shown without the name.
    if (const auto at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, name);
    return TKvoStringUTF8(text);
}

} // namespace

// The starting values suit the first item of the save dialog, a new channel: name enabled,
// operation disabled. They have to, because the change handler is not bound until executeSave,
// after the list is filled.
SaveLoadChannelDialog::SaveLoadChannelDialog()
    : mOperationText("0"),
      mOperation(kOperationSource, L"0", false),
      mChannelList(kListSource, TKvoStringUTF8(), false),
      mMaskName(kNameSource, TKvoStringUTF8(), false),
      mNameEnabled(kNameEnableSource, true, false),
      mOperationEnabled(kOperationEnableSource, false, false),
      mChangeBinding(this, &SaveLoadChannelDialog::onSaveChnlChanged) {}

// The change binding is the last member: it goes first, leaving the list.
SaveLoadChannelDialog::~SaveLoadChannelDialog() = default;

void SaveLoadChannelDialog::addChannelLists(const TKvoStringUTF8& name) {
    mChannelList.addBack(name, std::wstring(name));
    // Each append puts the selection back on the first item, so a filled dialog opens there
    // whatever the number of entries.
    mChannelList.setSelectedIndex(0);
}

bool SaveLoadChannelDialog::isEmpty() const { return mChannelList.empty(); }

// Only a single character from 0 to 3 counts: "2" gives 2, while an empty text, "7" or "12" falls
// back to op_replace.
int SaveLoadChannelDialog::ChosenOperation() const {
    const std::wstring text = mOperation.getValue();
    if (text.size() == 1 && text[0] >= L'0' && text[0] <= L'3') return int(text[0] - L'0');
    return op_replace;
}

// Shifts the list's index from 0 to an item from 1, which leaves 0 free for no choice: index 2
// becomes item 3.
short SaveLoadChannelDialog::ChosenItem() const {
    const unsigned long index = mChannelList.getSelectedIndex();
    if (index == NoSelection || index >= mChannelList.count()) return 0;
    return short(index + 1);
}

bool SaveLoadChannelDialog::executeSave(short& item, int& operation, TKvoStringUTF8& name) {
    auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
    // Bound before the dialog runs, so that selections made in it reach the enabling rules. When
    // the registry has no such source, the dialog still runs, without them.
    if (IDataSource* list = registry->find(std::string(kListSource), false))
        mChangeBinding.bind(list, this, &SaveLoadChannelDialog::onSaveChnlChanged, false);
    // Anything but OK leaves the three results as the caller set them.
    if (SelectionChannelDialogs::get().run_dialog(kSaveSelectionLayout) != 1) return false;
    item = ChosenItem();
    operation = ChosenOperation();
    name = mMaskName.getValue();
    return true;
}

bool SaveLoadChannelDialog::executeLoad(short& item, int& operation) {
    // No change handler is bound here, since the enabling rules belong to saving.
    if (SelectionChannelDialogs::get().run_dialog(kLoadSelectionLayout) != 1) return false;
    item = ChosenItem();
    operation = ChosenOperation();
    return true;
}

void SaveLoadChannelDialog::onSaveChnlChanged(const IDataSource*) {
    const unsigned long index = mChannelList.getSelectedIndex();
    // Without a valid selection the name and both enabled states stay as they were.
    if (index == NoSelection || index >= mChannelList.count()) return;
    const TKvoStringUTF8 chosen = mChannelList.getKeyAtIndex(index);
    const bool new_channel = TKvoStringUTF8(mChannelList.getValueAtIndex(0)) == chosen;
    if (new_channel) {
        if (mMaskName.getValue() != mSavedName) mMaskName.setValue(mSavedName, nullptr);
        mNameEnabled.setValue(true, nullptr);
        mOperationEnabled.setValue(false, nullptr);
    } else {
        mSavedName = mMaskName.getValue();
        if (!mSavedName.IsEmpty()) mMaskName.setValue(TKvoStringUTF8(), nullptr);
        mNameEnabled.setValue(false, nullptr);
        mOperationEnabled.setValue(true, nullptr);
    }
}

void do_save_selection(Picture::canvas* c) {
    if (c == nullptr) return;
    SaveLoadChannelDialog dialog;
    // Must be added before the entries: the change handler compares the choice with the item at
    // index 0, and the item numbers used below count it as item 1.
    dialog.addChannelLists(NewChannelLabel());
    ForEachEntry(c, [&](mask_entry* e) {
        if (Listed(e->type)) dialog.addChannelLists(e->name);
    });
    short item = 0;
    int operation = 0;
    TKvoStringUTF8 name;
    if (!dialog.executeSave(item, operation, name)) return;
    // Item n (from 2) is the entry at place n - 1: the composite comes first
    // and the listed kinds follow it. A place past the end is a new channel.
    mask_entry* target = item >= 2 ? EntryAt(item - 1) : nullptr;
    // A null target stands for a new channel. Item 1 comes here as null already; item 3 looks up
    // place 2 and keeps it only if it is of a listed kind.
    if (target != nullptr && !Listed(target->type)) target = nullptr;
    (void)save_mask_from_selection(c, target, short(operation), name);
}

void do_load_selection(Picture::canvas* c) {
    if (c == nullptr) return;
    SaveLoadChannelDialog dialog;
    // Null when nothing is selected or the selection is not a picture; the dialog then offers the
    // entries alone.
    Picture::picture* layer = dynamic_cast<Picture::picture*>(c->selected_cruiser);
    const bool layer_item = layer != nullptr && (layer->kind == Picture::kCruiserImage || layer->kind == Picture::kCruiserWaterColor ||
                                                 layer->kind == Picture::kCruiserLiquidInk);
    if (layer_item) dialog.addChannelLists(LayerItemText(layer));
    ForEachEntry(c, [&](mask_entry* e) {
        if (Listed(e->type)) dialog.addChannelLists(e->name);
    });
    short item = 0;
    int operation = 0;
    if (!dialog.executeLoad(item, operation)) return;
    if (layer_item && item == 1) {
        (void)load_layer_to_selection(c, layer, short(operation));
    } else if (item >= 1) {
        // The layer's item, when present, pushes the entries down by one. With it, item 2 is the
        // entry at place 1; without it, item 1 is. Place 0, the composite, is never asked for.
        mask_entry* entry = EntryAt(layer_item ? item - 1 : item);
        if (entry != nullptr && Listed(entry->type)) (void)load_mask_to_selection(c, entry, short(operation));
    }
    // Cancelling has returned above, so the document is marked only after OK.
    c->changes = true;
}

} // namespace Zantiq::Orvella::Masks
