// The commands of a custom palette button's context menu and their menu
// states. Icons, captions and modes are held in the button's command and
// reach the palettes file when the palettes are next saved.
#include "workspace/palette_item_commands.h"

#include "commands/command_table.h"
#include "content/content_services.h"
#include "databinding/data_source.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resample/resample_callbacks.h"

#include <memory>

namespace Zantiq::Orvella::Workspace {
namespace {

using Workspace::CustomPalButtonMode;
using Workspace::kIconButton;
using Workspace::kTextButton;
using Workspace::kWideIconButton;

// Pictures beyond this size, or whose pixels would take more than a quarter
// of a gigabyte, are refused before they are decoded.
constexpr unsigned long kLargestIconSource = 16384;
// 268,435,456 bytes. This limit works apart from the side limit: at four bytes a pixel, 16384 by
// 16384 would need 1 GiB, so a picture can pass the first and still be refused by the second.
constexpr size_t kMostIconSourceBytes = size_t(256) << 20;
// The grid columns a button covers in icon mode and in the other two.
constexpr short kNarrowSpan = 1, kWideSpan = 3;

// Null when there is no button for the menu, so each handler tests the result before using it.
CustomPalettes::CustomItem* ContextItem() { return CustomPalettes::instance().getItemForContextMenu(); }

Commands::CCustomPalCommand* ContextCommand() {
    CustomPalettes::CustomItem* item = ContextItem();
    return item ? item->command() : nullptr;
}

// A text of the "Custom Palettes" strings with every {1} replaced by the
// button's caption.
std::wstring TextWithCaption(const wchar_t* key, const wchar_t* fallback, const std::string& caption) {
    // A string missing from the table, or present but empty, is replaced by the caller's fallback
    // text.
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(L"Custom Palettes", key, found);
    if (!found || text.empty()) text = fallback;
    const std::wstring value = utf8_to_w(caption);
    // The search goes on behind the inserted caption. A caption that itself contains "{1}" is
    // therefore left as it is; searching from its start would replace it again without end.
    for (size_t at = text.find(L"{1}"); at != std::wstring::npos; at = text.find(L"{1}", at + value.size()))
        text.replace(at, 3, value);
    return text;
}

void Redraw() { CustomPaletteScreen::get().palettesChanged(); }

// Does nothing when the capture yields no picture: the old icon and mode stay, and the unique_ptr
// frees the unused buffer.
void CMDCaptureIcon(const CMDParams&) {
    CustomPalettes::CustomItem* item = ContextItem();
    Commands::CCustomPalCommand* command = item ? item->command() : nullptr;
    if (!command) return;
    auto captured = std::make_unique<ImageBuffer>();
    if (!PaletteItemServices::get().captureIcon(*captured, CustomPalettesIconSize())) return;
    // Ownership of the picture leaves the unique_ptr here. The redraw below is needed because
    // setCustomPaletteItemMode returns without one when the button is already in icon mode.
    command->replaceIcon(captured.release());
    setCustomPaletteItemMode(*item, kIconButton);
    Redraw();
}

void CMDSetIcon(const CMDParams&) {
    CustomPalettes::CustomItem* item = ContextItem();
    Commands::CCustomPalCommand* command = item ? item->command() : nullptr;
    if (!command) return;
    // An empty path, as when no file was chosen, leaves the button unchanged.
    const std::wstring path = PaletteItemServices::get().askIconFile(
        TextWithCaption(L"SelectIcon", L"Choose an icon for \"{1}\"", command->getCaption()));
    if (path.empty()) return;
    (void)setCustomPaletteItemIconFromFile(*item, path);
}

void CMDRenameItem(const CMDParams&) {
    CustomPalettes::CustomItem* item = ContextItem();
    Commands::CCustomPalCommand* command = item ? item->command() : nullptr;
    if (!command) return;
    const std::wstring shown = utf8_to_w(command->getCaption());
    // Both sources exist only while the dialog runs.
    DataBinding::DataSource<std::wstring> title(
        "rename-library-item-dialog-title", TextWithCaption(L"Rename", L"Rename \"{1}\"", command->getCaption()),
        false);
    DataBinding::DataSource<std::wstring> newName("rename-library-item-new-name", shown, false);
    if (Content::LibraryDialogs().runDialog(L"Libraries/Rename Library Item") != 1) return;
    // The button may have gone while the dialog was open.
    if (ContextItem() != item) return;
    // Compared with the caption as it is now, not with the text first shown, so a change made
    // while the dialog was open is taken into account.
    const std::wstring chosen = newName.getValue();
    if (chosen == utf8_to_w(command->getCaption())) return;
    renameCustomPaletteItem(*item, chosen);
}

// The id is handed over as a copy, so the argument does not refer into the item that is being
// deleted.
void CMDDeleteItem(const CMDParams&) {
    if (CustomPalettes::CustomItem* item = ContextItem())
        (void)CustomPalettes::instance().DeleteCustomPaletteItem(std::string(item->id), true);
}

template <CustomPalButtonMode Mode> void CMDSetViewMode(const CMDParams&) {
    if (CustomPalettes::CustomItem* item = ContextItem()) setCustomPaletteItemMode(*item, Mode);
}

template <int Size> void CMDSetIconSize(const CMDParams&) { SetCustomPalettesIconSize(Size); }

// Whether the entry is enabled comes from the generic update alone; the size only decides the
// check state, 1 for the size in use and 2 for the other.
template <int Size> bool CMDIconSizeUpdate(CMDUpdateParams& params) {
    const bool enabled = CMDGenericUpdate(params);
    params.checkState = CustomPalettesIconSize() == Size ? 1 : 2;
    return enabled;
}

// The generic update runs first, and the capture service is asked only when that enables the
// entry.
bool CMDUpdateCaptureIcon(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && PaletteItemServices::get().canCaptureIcon();
}

// Icon modes need a picture to show.
bool IconModesAllowed(Commands::CCustomPalCommand& command) {
    // An image object may exist without pixels, as after a failed icon file, so the pointer alone
    // is not enough.
    const ImageBuffer* icon = command.GetIcon();
    return icon && icon->pixels && icon->width > 0 && icon->height > 0;
}

// With a button at hand the generic answer is replaced: text mode is offered for any button, the
// two icon modes only when it has a picture.
template <CustomPalButtonMode Mode> bool CMDUpdateViewMode(CMDUpdateParams& params) {
    const bool generic = CMDGenericUpdate(params);
    Commands::CCustomPalCommand* command = ContextCommand();
    if (!command) return generic;
    params.checkState = command->getButtonMode() == Mode ? 1 : 2;
    return Mode == kTextButton ? true : IconModesAllowed(*command);
}

// Each row joins a menu command name to its handler and its update function. The templates give
// each mode and size its own pair, so an entry's handler and update must be made with the same
// argument.
const CommandRow kItemRows[] = {
    {"MenuCustomPal|CaptureCustomIcon", &CMDCaptureIcon, &CMDUpdateCaptureIcon},
    {"MenuCustomPal|SetCustomIcon", &CMDSetIcon, &CMDGenericUpdate},
    {"MenuCustomPal|RenameItem", &CMDRenameItem, &CMDGenericUpdate},
    {"MenuCustomPal|DeleteItem", &CMDDeleteItem, &CMDGenericUpdate},
    {"MenuCustomPal|SetTextViewMode", &CMDSetViewMode<kTextButton>, &CMDUpdateViewMode<kTextButton>},
    {"MenuCustomPal|SetIconViewMode", &CMDSetViewMode<kIconButton>, &CMDUpdateViewMode<kIconButton>},
    {"MenuCustomPal|SetWideIconViewMode", &CMDSetViewMode<kWideIconButton>, &CMDUpdateViewMode<kWideIconButton>},
    {"MenuCustomPal|RegularIconSize", &CMDSetIconSize<32>, &CMDIconSizeUpdate<32>},
    {"MenuCustomPal|BiggerIconSize", &CMDSetIconSize<48>, &CMDIconSizeUpdate<48>},
};

} // namespace

// Stores the mode, then fits the button's width and its neighbours to it. Text and wide icon modes
// cover three columns, so widening pushes overlapped buttons on; icon mode covers one, and the
// space it frees is closed up.
void setCustomPaletteItemMode(CustomPalettes::CustomItem& item, CustomPalButtonMode mode) {
    Commands::CCustomPalCommand* command = item.command();
    if (!command) return;
    // Read before the mode is stored; afterwards the old and new modes could no longer be told
    // apart and the layout step would be skipped.
    const CustomPalButtonMode before = command->getButtonMode();
    // The mode is stored even when the button shows it already.
    command->setButtonMode(mode);
    CustomPalettes& palettes = CustomPalettes::instance();
    switch (mode) {
    case kTextButton:
    case kWideIconButton:
        if (before == mode) return;
        command->setColSpan(kWideSpan);
        palettes.reflowOverlappedItemsRightOf(item);
        break;
    case kIconButton:
        if (before == kIconButton) return;
        // The span is set before the palette is rearranged, so that the new layout can go by the
        // new width.
        command->setColSpan(kNarrowSpan);
        palettes.compressSpaceRightOf(item);
        break;
    default:
        return;
    }
    Redraw();
}

void renameCustomPaletteItem(CustomPalettes::CustomItem& item, const std::wstring& name) {
    Commands::CCustomPalCommand* command = item.command();
    if (!command) return;
    command->setCaption(w_to_utf8(name));
    Redraw();
}

// The result tells whether the picture was read and scaled. False does not mean the button is
// unchanged: once it has a command, its icon is replaced and its mode set to icon either way.
bool setCustomPaletteItemIconFromFile(CustomPalettes::CustomItem& item, const std::wstring& path) {
    Commands::CCustomPalCommand* command = item.command();
    if (!command) return false;
    auto icon = std::make_unique<ImageBuffer>();
    // Judges the picture by its width and height alone: 16384 a side is still accepted, while
    // 16385 or an empty side is not.
    const auto accept = [](unsigned long width, unsigned long height) {
        return width > 0 && height > 0 && width <= kLargestIconSource && height <= kLargestIconSource;
    };
    // Scaling runs only after a successful read, and a failure of either step counts as a failed
    // file.
    const bool read = icon->fromFileAccepting(TKvoStringUTF8(path), accept, kMostIconSourceBytes) ==
                          ImageBuffer::FileRead::Read &&
                      Resample::Resample(*icon, kLargestFileIcon);
    // A file that could not be read leaves the button an empty icon.
    if (!read) icon = std::make_unique<ImageBuffer>();
    command->replaceIcon(icon.release());
    setCustomPaletteItemMode(item, kIconButton);
    Redraw();
    return read;
}

// Must be called on the main thread, and before the menu entries in the table above can work.
void AttachCustomPaletteItemCommands() {
    ORVELLA_ASSERT_MAIN_THREAD();
    attach_commands(kItemRows);
}

} // namespace Zantiq::Orvella::Workspace
