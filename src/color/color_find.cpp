// The Find Color dialog's search and selection.
#include "color/color_find.h"

#include "color/color_set_storage.h"
#include "color/color_sets.h"
#include "color/current_color.h"
#include "commands/command_table.h"
#include "content/types/color_set_library.h"

#include <cwctype>

namespace Zantiq::Orvella::Color {

namespace {

using Content::ColorSetLibrary;

ColorSetLibrary* SetOfKey(const std::wstring& key) {
    return dynamic_cast<ColorSetLibrary*>(ColorSetLibrary::Collection().GetLibraryByKey(key));
}

// Whether `piece` stands in `text` at `at`, whatever the letter case.
bool SameLettersAt(const std::wstring& text, std::size_t at, const std::wstring& piece) {
    for (std::size_t k = 0; k < piece.size(); ++k)
        if (std::towlower(wint_t(text[at + k])) != std::towlower(wint_t(piece[k]))) return false;
    return true;
}

// The nearest colour of the set (squared RGB distance, the first of equally
// near ones); -1 for an empty set.
int64_t NearestItem(const ColorSetLibrary& set, uint32_t colour) {
    int64_t best = -1;
    int32_t bestDistance = 0;
    for (std::size_t i = 0; i < set.ItemCount(); ++i) {
        const Content::ColorSetItem* item = set.Colour(i);
        if (item == nullptr) continue;
        const int32_t dr = int32_t(item->colour >> 16 & 0xFF) - int32_t(colour >> 16 & 0xFF);
        const int32_t dg = int32_t(item->colour >> 8 & 0xFF) - int32_t(colour >> 8 & 0xFF);
        const int32_t db = int32_t(item->colour & 0xFF) - int32_t(colour & 0xFF);
        const int32_t d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < bestDistance) best = int64_t(i), bestDistance = d;
    }
    return best;
}

void CMDFindColor(const CMDParams&) { find_color(); }

} // namespace

FindColorDialog::FindColorDialog()
    : SemiModalDialog(L"Find Color", false),
      mSearchEvent("onFindColorSearchBegin", this, &FindColorDialog::onSearchStarted) {
    // The sets the panel shows are the libraries' own.
    MirrorColorSet(ColorSets::instance().currentSet());
    if (const ColorSetLibrary* current = ColorSetLibrary::Current()) mSetKey = current->GetKey();
    mNameBinding.bind(&name, this, &FindColorDialog::onNameChanged, false);
}

FindColorDialog::~FindColorDialog() = default;

bool FindColorDialog::open() {
    if (!SemiModalDialog::open()) return false;
    okEnabled.setValue(false, nullptr);
    return true;
}

void FindColorDialog::onNameChanged(const DataBinding::IDataSource*) {
    if (method.getValue() != L"name") method.setValue(L"name", nullptr);
}

void FindColorDialog::onSearchStarted(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    mFoundIndex = -1;
    const ColorSetLibrary* set = SetOfKey(mSetKey);
    if (method.getValue() == L"name") {
        const std::wstring text = name.getValue();
        for (std::size_t i = 0; set != nullptr && i < set->ItemCount(); ++i) {
            const Content::LibraryItem* item = set->GetItem(i);
            if (item == nullptr) continue;
            const std::wstring itemName = item->GetDisplayName();
            const std::size_t n = itemName.size();
            if (n < text.size() || (mFoundIndex != -1 && n >= mBestExtra + text.size())) continue;
            for (std::size_t j = 0; j + text.size() <= n; ++j)
                if (SameLettersAt(itemName, j, text)) {
                    mBestExtra = n - text.size();
                    mFoundIndex = int64_t(i);
                    break;
                }
        }
    } else if (const ColorSetLibrary* current = ColorSetLibrary::Current()) {
        // The colour search asks the set current now; its index is looked
        // up in the dialog's own set.
        const CurrentColor& colors = CurrentColor::instance();
        mFoundIndex = int16_t(NearestItem(*current, colors.activeRGB ? *colors.activeRGB : colors.foreRGB));
    }
    const Content::LibraryItem* item =
        set != nullptr && mFoundIndex >= 0 ? set->GetItem(std::size_t(mFoundIndex)) : nullptr;
    found.setValue(item != nullptr ? item->GetDisplayName() : std::wstring(), nullptr);
    okEnabled.setValue(!found.getValue().empty(), nullptr);
}

void FindColorDialog::onOK() {
    ColorSetLibrary* set = SetOfKey(mSetKey);
    Content::LibraryItem* item =
        set != nullptr && mFoundIndex >= 0 ? set->GetItem(std::size_t(mFoundIndex)) : nullptr;
    if (item != nullptr) {
        set->Select(item, false);
        // The colour area shows the same choice when the set is the one it edits.
        ColorSets& sets = ColorSets::instance();
        if (KeyOfSet(sets.currentSet()) == mSetKey && std::size_t(mFoundIndex) < sets.currentSet().entries.size()) {
            sets.currentSet().selected = long(mFoundIndex);
            sets.publish();
        }
    }
    SemiModalDialog::onOK();
}

void attach_find_color_command() {
    attach_command("MenuColorSetPal|Find_Swatch", &CMDFindColor, nullptr);
}

} // namespace Zantiq::Orvella::Color

void find_color() {
    auto* dialog = new Zantiq::Orvella::Color::FindColorDialog();
    // Not shown (another such dialog open, no layout): gone at once.
    if (!dialog->open()) dialog->onCancel();
}
