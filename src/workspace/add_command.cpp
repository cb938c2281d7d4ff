#include "workspace/add_command.h"

#include "commands/menu_refresh.h"
#include "commands/menu_state.h"
#include "commands/ui_item_strings.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "workspace/custom_palettes.h"
#include "workspace/menu_datasource.h"

#include <algorithm>

namespace Zantiq::Orvella::Workspace {

namespace {

PaletteAddCommandDlg* pDlg = nullptr;
// Whether the menus were in the modal state when the capture began; the
// capture leaves it and puts it back as it found it.
bool gWasModal = false;

std::wstring DialogText(const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(L"PaletteAddCommandDialog", key, found);
    return found && !text.empty() ? text : std::wstring(fallback);
}

// The caption of a menu command: its interface text, else its name.
std::wstring Caption(const std::string& itemName) {
    std::wstring caption;
    if (GetUIItemString(itemName, caption) && !caption.empty()) return caption;
    return utf8_to_w(itemName);
}

void Store(DataBinding::DataSource<std::wstring>& source, const std::wstring& value) {
    if (source.getValue() != value) source.setValue(value, nullptr);
}

CustomPalette* PaletteNumber(short k) {
    const auto& all = CustomPalettes::instance().palettes();
    return k >= 1 && size_t(k) <= all.size() ? all[size_t(k) - 1].get() : nullptr;
}

// Where a new palette opens: from (100, 100) down and to the right in
// steps of 24 pixels, at the first corner no palette has, so that palettes
// made one after another do not cover each other.
PaletteRect FreePlace() {
    const auto& all = CustomPalettes::instance().palettes();
    PaletteRect place{100, 100, 100, 100};
    for (size_t step = 0; step <= all.size(); ++step) {
        const bool taken = std::any_of(all.begin(), all.end(), [&](const auto& palette) {
            return palette->bounds.x == place.x && palette->bounds.y == place.y;
        });
        if (!taken) break;
        place.x += 24;
        place.y += 24;
    }
    return place;
}

} // namespace

PaletteAddCommandDlg::PaletteAddCommandDlg() : mAddBtnHandler(kAddEvent, this, &PaletteAddCommandDlg::onAddBtn) {
    mUnitBinding.bind(&mCustomPaletteUnits, this, &PaletteAddCommandDlg::onCustomPaletteUnitIDChanged, false);
}

PaletteAddCommandDlg* PaletteAddCommandDlg::capturing() { return pDlg; }

bool PaletteAddCommandDlg::initialize() {
    if (mpDialog == nullptr) return false;
    reBuildCustomPaletteUnit();
    initCallbackForMenuSelect();
    return true;
}

void PaletteAddCommandDlg::initCallbackForMenuSelect() {
    MenuHandleDatasource::tearoff(true);
    pDlg = this;
    tearing_off_menu = true;
    gWasModal = in_modal_menu_state;
    modal_menu_state(false);
}

void PaletteAddCommandDlg::clearCallbackForMenuSelect() {
    if (pDlg != this) return;
    MenuHandleDatasource::tearoff(false);
    pDlg = nullptr;
    tearing_off_menu = false;
    if (gWasModal) modal_menu_state(true);
    CustomPalettes::RebuildCustomPalettesMenu();
}

void PaletteAddCommandDlg::processSelectedItem() {
    mMenuItemName = tear_off_menu_guid;
    Store(mMenuItem, Caption(mMenuItemName));
}

void fnCallBackForMenuSelectAddCommand() {
    if (pDlg != nullptr) pDlg->processSelectedItem();
}

void PaletteAddCommandDlg::reBuildCustomPaletteUnit() {
    DataBinding::ListDataSource<short>& list = mCustomPaletteUnits;
    mRefilling = true;
    list.batchChange(true);
    if (list.count() > 0) {
        list.clear();
        list.setSelectedIndex(DataBinding::NoSelection);
    }
    list.addBack(short(0), DialogText(L"NewUnit", L"New Custom Palette"), true);
    short key = 0;
    for (const auto& palette : CustomPalettes::instance().palettes()) list.addBack(++key, palette->title, true);
    const unsigned long shown = (unsigned long)(mUnitID) < list.count() ? (unsigned long)(mUnitID) : DataBinding::NoSelection;
    // The selection is put back without the name following it (the name is
    // filled at the user's first change of the selection).
    mRefilling = true;
    list.setSelectedIndex(shown);
    list.batchChange(false);
    mRefilling = false;
}

void PaletteAddCommandDlg::onCustomPaletteUnitIDChanged(const DataBinding::IDataSource*) {
    if (mRefilling) return;
    const unsigned long selected = mCustomPaletteUnits.getSelectedIndex();
    mUnitID = selected == DataBinding::NoSelection || selected > 0x7FFF ? short(0) : short(selected);
    if (mUnitID == 0) {
        std::wstring name = DialogText(L"CustomLabel", L"Custom {ID}");
        const std::wstring number = std::to_wstring(CustomPalettes::instance().palettes().size() + 1);
        for (size_t at = name.find(L"{ID}"); at != std::wstring::npos; at = name.find(L"{ID}", at + number.size()))
            name.replace(at, 4, number);
        Store(mCustomPaletteName, name);
    } else if (CustomPalette* palette = PaletteNumber(mUnitID)) {
        Store(mCustomPaletteName, palette->title);
    }
}

void PaletteAddCommandDlg::onAddBtn(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    addCommand();
}

void PaletteAddCommandDlg::addCommand() {
    if (mMenuItemName.empty()) return;
    const std::wstring caption = Caption(mMenuItemName);
    CustomPalettes& model = CustomPalettes::instance();
    CustomPalette* palette = mUnitID == 0 ? nullptr : PaletteNumber(mUnitID);
    const bool madeForNew = mUnitID == 0;
    if (palette == nullptr) palette = model.Create(FreePlace(), -1, std::wstring());
    if (palette != nullptr) {
        // A length byte, then the item name, at most 255 bytes of it.
        const std::string name = mMenuItemName.substr(0, 255);
        std::string data(1, char(static_cast<unsigned char>(name.size())));
        data += name;
        (void)model.AddMenuCommand(palette, w_to_utf8(caption), reinterpret_cast<const unsigned char*>(data.data()));
        CustomPaletteScreen::get().palettesChanged();
        // The palette just made is the target of the next Add: the commands
        // picked one after another go onto one palette.
        if (madeForNew) {
            const auto& all = model.palettes();
            const auto at = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.get() == palette; });
            if (at != all.end()) mUnitID = short(std::distance(all.begin(), at) + 1);
            reBuildCustomPaletteUnit();
            Store(mCustomPaletteName, palette->title);
        }
    }
    mMenuItemName.clear();
    Store(mMenuItem, std::wstring());
}

void PaletteAddCommandDlg::on_ok() {
    addCommand();
    clearCallbackForMenuSelect();
}

void PaletteAddCommandDlg::on_cancel() { clearCallbackForMenuSelect(); }

} // namespace Zantiq::Orvella::Workspace
