// The custom palettes model: ids, buttons on the grid, drops and moves, the
// Window menu's list and the palettes file.
#include "workspace/custom_palettes.h"

#include "commands/menu_state.h"
#include "content/content_folders.h"
#include "content/content_services.h"
#include "content/library_item.h"
#include "databinding/binding_services.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "platform/linux/lnx_replace_file.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/xml/xml_document.h"
#include "resources/string_encodings.h"
#include "workspace/menu_datasource.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Zantiq::Orvella::Workspace {

using Commands::CCmdMenuCmd;
using Commands::CCustomPalCommand;
using DataBinding::ListDataSource;

namespace {

// Holds the user's custom palettes in memory: an ordered list of palettes, each naming its buttons
// by id, and one map that owns the buttons of every palette. Buttons arrive by drop, menu command
// or file; the add functions take over the command and place it through makeItem. The palette
// list's order is shared with the Window menu's list, where palette i is entry i + 1, so adding or
// removing a palette must be followed by a rebuild of that list. Titles and buttons go to one
// file, positions and visibility to a second one matched by palette id.
constexpr const char* kMenuList = "Custom-Palettes-List-Datasource";
constexpr const wchar_t* kSeparator = L"MenuFile|(-";
// The longest card line in bytes. The "%511[^<]" in ReadCustomPalettes repeats this number, and
// the title buffer there has one byte more for the terminating zero, so all three have to change
// together.
constexpr size_t kCardLimit = 511;

DataBinding::DataSource<int>& IconSizeSource() {
    static auto* source = new DataBinding::DataSource<int>("custom-palettes-icons-size-datasource", 32, false);
    return *source;
}

// The distance in pixels from one grid cell to the next: at the default icon size of 32 it is 34.
// Drop positions are divided by it to find the cell.
int Pitch() { return CustomPalettesIconSize() + 2; }

// The Window menu's list of palettes and the listener that shows or hides
// a palette when its entry's flag is flipped.
class PaletteMenu {
public:
    // The handler is registered only in the body, when both members have been constructed; the
    // list is declared first and so exists before the handler that listens to it.
    PaletteMenu()
        : list(kMenuList, short(0), false), handler(std::string(), this, &PaletteMenu::onPropertyChanged) {
        list.PropertyChanged()->registerForEvent(&handler);
    }
    ListDataSource<short> list;

private:
    // Compares each entry's flag with its palette's visible field and toggles only those that
    // differ. Code that changes the flags itself must therefore set visible first, or this
    // listener takes the difference for a choice in the menu.
    void onPropertyChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
        const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
        if (!changed || changed->propertyName() != "items-enabled") return;
        CustomPalettes& palettes = CustomPalettes::instance();
        // Entry 0 is the separator, so the palettes start at entry 1: entry 3 stands for palette
        // 2. The size check ends the loop when the list is longer than the palettes.
        for (unsigned long k = 1; k < list.count(); ++k) {
            const size_t i = k - 1;
            if (i >= palettes.palettes().size()) break;
            if (list.getIsEnabledAtIndex(k) != palettes.palettes()[i]->visible) palettes.togglePalette(i);
        }
    }
    DataBinding::EventHandler<PaletteMenu> handler;
};

PaletteMenu& Menu() {
    // Lives to the end, as the menu that shows it.
    static PaletteMenu* const menu = new PaletteMenu;
    return *menu;
}

CustomPalettes* gInstance = nullptr;

// The version written into each card, "15" when the variable is empty. The reader chooses the
// title's encoding by it: above 11 it expects escaped UTF-8, which is what the writer produces.
std::string MajorVersion() {
    const std::string value = _AppServices()->getEnvVariable("MajorVersionStr");
    return value.empty() ? std::string("15") : value;
}

} // namespace

int CustomPalettesIconSize() { return IconSizeSource().getValue(); }

// Buttons keep grid cells, not pixels, so a new size changes no stored position; only the screen
// has to be told.
void SetCustomPalettesIconSize(int size) {
    IconSizeSource().setValue(size, nullptr);
    CustomPaletteScreen::get().palettesChanged();
}

// Null when the item has no object, or when the object's command is of another kind. Callers check
// for it before they touch the grid position.
CCustomPalCommand* CustomPalettes::CustomItem::command() const {
    return object ? dynamic_cast<CCustomPalCommand*>(object->getCommand()) : nullptr;
}

CustomPalettes& CustomPalettes::instance() {
    if (!gInstance) gInstance = new CustomPalettes();
    return *gInstance;
}

void CustomPalettes::dispose() {
    delete gInstance;
    gInstance = nullptr;
}

void CustomPalettes::changed() { CustomPaletteScreen::get().palettesChanged(); }

// Takes the first unused id from the start value upwards, or from 1 when the start is below 2, and
// records it as used. With 1, 2 and 4 in use, a start of -1 gives 3 and a start of 4 gives 5.
short CustomPalettes::generatePaletteGUID(short start) {
    short candidate = start >= 2 ? start : 1;
    while (sPaletteGUIDs.count(candidate)) ++candidate;
    sPaletteGUIDs.insert(candidate);
    return candidate;
}

// Records an id that came from a file, so that generatePaletteGUID does not hand it out again.
// Negative ids are not recorded, since -1 stands for "give me a new one".
void CustomPalettes::cacheUsedPaletteGUID(short id) {
    if (id >= 0) sPaletteGUIDs.insert(id);
}

std::string CustomPalettes::generateItemGUID() { return std::to_string(sGUID++); }

// An id of -1 asks for a fresh one; another id is kept, which lets the places file find its
// palette after a reload. The returned pointer stays valid while further palettes are added,
// because the list holds owning pointers and not the palettes themselves.
CustomPalette* CustomPalettes::Create(const PaletteRect& rect, short id, const std::wstring& title) {
    if (id == -1) id = generatePaletteGUID(-1);
    else cacheUsedPaletteGUID(id);
    auto palette = std::make_unique<CustomPalette>();
    palette->id = id;
    palette->bounds = rect;
    palette->title = title;
    if (title.empty()) {
        std::wstring text = Platform::String::Table::instance()->getString(L"Custom Palettes", L"Default Title");
        if (text.empty()) text = L"Custom {0}";
        // The palette's id takes the place of the three characters "{0}": with the fallback text,
        // palette 4 becomes "Custom 4". A text without the mark is used as it is.
        const size_t at = text.find(L"{0}");
        if (at != std::wstring::npos) text.replace(at, 3, std::to_wstring(id));
        palette->title = text;
    }
    CustomPalette* made = palette.get();
    mPalettes.push_back(std::move(palette));
    RebuildCustomPalettesMenu();
    changed();
    return made;
}

// Both add functions end here. The button gets a new id each time, also when it is read from a
// file, and that id is put in the item, the command, the map and the palette's list, which must
// agree for later lookups to work.
CustomPalettes::CustomItem& CustomPalettes::makeItem(CustomPalette& palette, CCustomPalCommand* command) {
    auto object = std::make_unique<palette_obj>();
    object->setCommand(command);
    command->AddToUpdateTable(object.get());
    const std::string id = generateItemGUID();
    auto item = std::make_unique<CustomItem>();
    item->object = std::move(object);
    item->palette = &palette;
    item->id = id;
    command->setItemId(id);
    CustomItem& made = *item;
    mItems[id] = std::move(item);
    palette.items.push_back(id);
    // Must come after the item has its palette and command, since the reflow reads both. The new
    // button keeps its cell and its neighbours to the right give way.
    reflowOverlappedItemsRightOf(made);
    return made;
}

// Owns the command from the first line: when the palette is null or the command yields no icon,
// the command is freed and no button is made. Callers must not use the pointer afterwards without
// knowing that a button was added.
void CustomPalettes::AddObjectButton(CustomPalette* palette, CCustomPalCommand* command) {
    std::unique_ptr<CCustomPalCommand> owned(command);
    if (!palette || !command || !command->GetIcon()) return;
    makeItem(*palette, owned.release());
    changed();
}

// Unlike AddObjectButton, a command without an icon is accepted and given a blank one of the
// current icon size. The command is owned from the start and freed when the palette is null.
CustomPalettes::CustomItem* CustomPalettes::AddMenuCommand(CustomPalette* palette, CCmdMenuCmd* command) {
    std::unique_ptr<CCmdMenuCmd> owned(command);
    if (!palette || !command) return nullptr;
    if (!command->GetIcon()) {
        auto* blank = new ImageBuffer();
        blank->makeBlankPicture(CustomPalettesIconSize(), CustomPalettesIconSize());
        // SetIcon adopts the picture only when it returns true; otherwise it is still ours to
        // free.
        if (!command->SetIcon(blank)) delete blank;
    }
    // A command that carries no width gets three columns, the width the reflow functions below
    // count with.
    if (command->getColSpan() < 1) command->setColSpan(3);
    CustomItem& made = makeItem(*palette, owned.release());
    changed();
    return &made;
}

CustomPalettes::CustomItem* CustomPalettes::AddMenuCommand(CustomPalette* palette, const std::string& name,
                                                           const unsigned char* data) {
    if (!palette || name.empty() || !data) return nullptr;
    auto* command = new CCmdMenuCmd(name, data);
    short row = -1, column = -1;
    // The new button goes directly after the last one in the lowest used row: if that one ends in
    // column 4 of row 1, this one starts at column 5 of row 1. A column of -1 means the palette
    // has no buttons, and the first cell is used.
    FindLastGridPos(*palette, row, column);
    command->setGridRow(column < 0 ? 0 : row);
    command->setGridCol(column < 0 ? 0 : short(column + 1));
    command->setColSpan(3);
    return AddMenuCommand(palette, command);
}

// Tests a run of columns in one row against the other buttons, leaving out the one passed as
// ignore so that a button does not block itself. A span of zero or less is reported as empty.
bool CustomPalettes::isGridPositionEmpty(const CustomPalette& palette, const CustomItem* ignore, int column, int row,
                                         int span) const {
    if (span <= 0) return true;
    for (const std::string& id : palette.items) {
        const auto found = mItems.find(id);
        if (found == mItems.end() || found->second.get() == ignore) continue;
        const CCustomPalCommand* other = found->second->command();
        if (!other || other->getGridRow() != row) continue;
        // The end is one past the last column. A button at column 2 with span 3 has end 5: a
        // single cell at column 4 overlaps it, one at column 5 does not.
        const int first = other->getGridCol(), end = first + other->getColSpan();
        // Two runs of columns overlap.
        if (first < column + span && column < end) return false;
    }
    return true;
}

// Looks for the first visible palette, in list order, that contains the point, edges included,
// then moves right along the row until the span fits. With a pitch of 34, a point 70 right and 40
// below the corner is column 2, row 1; if column 2 is taken, column 3 is tried. Column and row are
// set only when a palette is returned.
CustomPalette* CustomPalettes::findDropTarget(const CustomItem* button, int px, int py, short& column, short& row,
                                              short span) {
    for (const auto& palette : mPalettes) {
        const PaletteRect& b = palette->bounds;
        if (!palette->visible || px < b.x || px > b.x + b.width || py < b.y || py > b.y + b.height) continue;
        int c = (px - b.x) / Pitch();
        const int r = (py - b.y) / Pitch();
        // Columns are 16-bit: a row that is full up to there takes nothing.
        while (!isGridPositionEmpty(*palette, button, c, r, span)) {
            if (++c > 0x7FFF - span) return nullptr;
        }
        column = short(c);
        row = short(r);
        return palette.get();
    }
    return nullptr;
}

// Finds the lowest row in use and the last column covered in it, counting the whole width of a
// button: column 2 with span 3 gives 4. Both results are -1 for a palette without buttons.
void CustomPalettes::FindLastGridPos(const CustomPalette& palette, short& lastRow, short& lastColumn) const {
    lastRow = -1;
    lastColumn = -1;
    for (const std::string& id : palette.items) {
        const auto found = mItems.find(id);
        const CCustomPalCommand* command = found == mItems.end() ? nullptr : found->second->command();
        if (!command) continue;
        const short last = short(command->getGridCol() + command->getColSpan() - 1);
        if (command->getGridRow() > lastRow) {
            lastRow = command->getGridRow();
            lastColumn = last;
        } else if (command->getGridRow() == lastRow && last > lastColumn) {
            lastColumn = last;
        }
    }
}

// Moves the buttons of one row that start to the right of the given column, all by the same
// amount, so the gaps between them are kept. A negative shift moves them left.
void CustomPalettes::reflowItemRow(CustomPalette& palette, const CustomItem* ignore, short row, short column,
                                   short shift) {
    for (const std::string& id : palette.items) {
        const auto found = mItems.find(id);
        if (found == mItems.end() || found->second.get() == ignore) continue;
        CCustomPalCommand* command = found->second->command();
        if (command && command->getGridRow() == row && command->getGridCol() > column)
            command->setGridCol(short(command->getGridCol() + shift));
    }
}

// Makes room for a button that is not a plain icon. Each covered column i that is taken asks for a
// shift of 3 - i, and the largest wins. For a button at column 2 with span 3 and neighbours at 3
// and 4, the shift is 2, and they move to 5 and 6.
void CustomPalettes::reflowOverlappedItemsRightOf(CustomItem& item) {
    CCustomPalCommand* command = item.command();
    if (!command || !item.palette || command->getButtonMode() == Workspace::kIconButton) return;
    short shift = 0;
    for (short i = 0; i < command->getColSpan(); ++i)
        if (!isGridPositionEmpty(*item.palette, &item, command->getGridCol() + i, command->getGridRow(), 1))
            shift = std::max<short>(shift, short(3 - i));
    reflowItemRow(*item.palette, &item, command->getGridRow(), command->getGridCol(), shift);
}

// The counterpart for a button that is now a plain icon: going from three columns to one frees
// two, so the rest of the row moves left by 2. The button mode must already be set when this is
// called, as other modes return at once.
void CustomPalettes::compressSpaceRightOf(CustomItem& item) {
    CCustomPalCommand* command = item.command();
    if (!command || !item.palette || command->getButtonMode() != Workspace::kIconButton) return;
    reflowItemRow(*item.palette, &item, command->getGridRow(), command->getGridCol(), -2);
}

// True only when a button was really added. An item that makes no command is refused before a
// palette is looked for, so it does not leave a new palette behind.
bool CustomPalettes::DropObject(int px, int py, Content::LibraryItem* libraryItem) {
    if (!libraryItem) return false;
    std::unique_ptr<CCustomPalCommand> command = Commands::CommandForLibraryItem(*libraryItem);
    if (!command) return false;
    short column = 0, row = 0;
    CustomPalette* palette = findDropTarget(nullptr, px, py, column, row, 1);
    if (!palette) {
        palette = Create(PaletteRect{px - 18, py - 48, 200, 64}, -1, std::wstring());
        column = row = 0;
    }
    command->setGridCol(column);
    command->setGridRow(row);
    if (command->getColSpan() < 1) command->setColSpan(1);
    // A wide button needs its whole run of columns free.
    while (!isGridPositionEmpty(*palette, nullptr, command->getGridCol(), row, command->getColSpan()))
        command->setGridCol(short(command->getGridCol() + 1));
    // AddObjectButton returns nothing and may free the command instead of adding it, so the number
    // of items before and after tells whether it worked.
    const size_t before = mItems.size();
    AddObjectButton(palette, command.release());
    return mItems.size() > before;
}

// Moves a button to the cell under the point, in its own or another palette. The moved button is
// ignored in the search, so it may land on cells it covers itself.
void CustomPalettes::MoveObject(const std::string& itemId, int px, int py) {
    CustomItem* moving = item(itemId);
    CCustomPalCommand* command = moving ? moving->command() : nullptr;
    if (!command) return;
    short column = 0, row = 0;
    CustomPalette* target = findDropTarget(moving, px, py, column, row, command->getColSpan());
    if (!target) {
        // No palette takes the button at that point, so it is deleted. The item and its command
        // are gone after this call, hence the immediate return.
        DeleteCustomPaletteItem(itemId, true);
        return;
    }
    if (target != moving->palette) {
        auto& from = moving->palette->items;
        from.erase(std::remove(from.begin(), from.end(), itemId), from.end());
        CustomPalette* left = moving->palette;
        moving->palette = target;
        target->items.push_back(itemId);
        // The button has already been taken off the old list and pointed at its new palette. Done
        // earlier, this call would find its id in the old palette and destroy it too.
        if (left->items.empty()) DeleteCustomPalette(left);
    }
    command->setGridCol(column);
    command->setGridRow(row);
    changed();
}

// Returns whether the palette went with its last button, not whether the button was deleted; an
// unknown id also gives false. With rebuildMenu false, the caller has to rebuild the Window menu's
// list when the result is true.
bool CustomPalettes::DeleteCustomPaletteItem(const std::string& itemId, bool rebuildMenu) {
    const auto found = mItems.find(itemId);
    if (found == mItems.end()) return false;
    CustomItem& doomed = *found->second;
    // The update table is given the object's address, so the entry must be removed while the
    // object still exists, before the item is erased.
    if (CCustomPalCommand* command = doomed.command()) command->RemoveFromUpdateTable(doomed.object.get());
    CustomPalette* palette = doomed.palette;
    if (mpContextItem == &doomed) mpContextItem = nullptr;
    mItems.erase(found);
    bool paletteGone = false;
    if (palette) {
        palette->items.erase(std::remove(palette->items.begin(), palette->items.end(), itemId), palette->items.end());
        if (palette->items.empty()) {
            const auto at = std::find_if(mPalettes.begin(), mPalettes.end(),
                                         [&](const auto& p) { return p.get() == palette; });
            if (at != mPalettes.end()) mPalettes.erase(at);
            paletteGone = true;
        }
    }
    if (paletteGone && rebuildMenu) RebuildCustomPalettesMenu();
    changed();
    return paletteGone;
}

// The pointer is only compared until it is found in the list, so null or a palette that is not in
// the list does nothing. The palette itself is erased last, after its buttons have left the update
// table and the map.
void CustomPalettes::DeleteCustomPalette(CustomPalette* palette) {
    const auto at =
        std::find_if(mPalettes.begin(), mPalettes.end(), [&](const auto& p) { return p.get() == palette; });
    if (at == mPalettes.end()) return;
    for (const std::string& id : std::vector<std::string>(palette->items)) {
        const auto found = mItems.find(id);
        if (found == mItems.end()) continue;
        if (CCustomPalCommand* command = found->second->command())
            command->RemoveFromUpdateTable(found->second->object.get());
        if (mpContextItem == found->second.get()) mpContextItem = nullptr;
        mItems.erase(found);
    }
    mPalettes.erase(at);
    RebuildCustomPalettesMenu();
    changed();
}

void CustomPalettes::DeleteAllPalettes() {
    while (!mPalettes.empty()) DeleteCustomPalette(mPalettes.front().get());
}

CustomPalettes::CustomItem* CustomPalettes::item(const std::string& itemId) {
    const auto found = mItems.find(itemId);
    return found == mItems.end() ? nullptr : found->second.get();
}

CustomPalette* CustomPalettes::paletteById(short id) {
    for (const auto& palette : mPalettes)
        if (palette->id == id) return palette.get();
    return nullptr;
}

ImageBuffer* CustomPalettes::getIcon(const std::string& itemId) {
    CustomItem* found = item(itemId);
    CCustomPalCommand* command = found ? found->command() : nullptr;
    return command ? command->GetIcon() : nullptr;
}

void CustomPalettes::executeCommand(const std::string& itemId) {
    CustomItem* found = item(itemId);
    if (CCustomPalCommand* command = found ? found->command() : nullptr) command->Execute();
}

// Remembers the item the menu is opened for; an unknown id clears it and shows no menu. The delete
// functions reset it when that item goes.
void CustomPalettes::editObject(const std::string& itemId) {
    mpContextItem = item(itemId);
    if (mpContextItem) CustomPaletteScreen::get().showItemMenu(itemId);
}

bool CustomPalettes::togglePalette(size_t index) {
    if (index >= mPalettes.size()) return false;
    // Flipped before the menu's flags are written. When the call comes from the menu's listener,
    // the flag already has the new value, and the two agree from here on.
    mPalettes[index]->visible = !mPalettes[index]->visible;
    UpdateCustomPalettesMenu();
    changed();
    return true;
}

// ---- the palettes file ----

std::wstring CustomPalettes::GetDefaultFileName() {
    Content::ContentsManager* contents = Content::ContentsManager::GetInstance();
    if (!contents || !contents->IsInitialized()) return std::wstring();
    static std::wstring strName;
    std::wstring folder = contents->GetPath(3);
    const size_t cut = folder.find_last_of(L'/');
    if (cut != std::wstring::npos) folder.resize(cut + 1);
    // The file goes beside the folder that GetPath returns: "/a/b/c" gives
    // "/a/b/CustomPalettes.pal". While the content is not initialized the name is empty, and
    // WriteFile then writes nothing.
    strName = folder + L"CustomPalettes.pal";
    return strName;
}

void CustomPalettes::WriteCustomPaletteData(const CustomPalette& palette, std::ostream& out, bool withId) {
    // Titles are escaped, so that a "<" in one does not end the card. The card
    // stays shorter than the longest a reader takes: a title too long for it
    // (one of an older file, its 8-bit characters grown in UTF-8) is written
    // without its last characters.
    std::wstring title = palette.title;
    std::string card;
    for (;;) {
        // Without an id the card says -1, which makes the reader give the palette a new one. A
        // palette 7 titled "A<B" becomes <card>7,-1,A&lt;B</card>, followed by the version.
        card = "<card>" + std::to_string(withId ? palette.id : -1) + ",-1," +
               Platform::XML::toSafeXML(w_to_utf8(title)) + "</card><version>" + MajorVersion() + "</version>";
        if (card.size() < kCardLimit || title.empty()) break;
        // The title is shortened before it is escaped and encoded, so the cut cannot split an
        // escape or a UTF-8 sequence. The card must stay below 511 bytes, not equal it, because
        // the reader treats a line of 511 as cut off.
        title.pop_back();
    }
    out << card << '\r';
    CustomPalettes& self = instance();
    for (const std::string& id : palette.items)
        if (CustomItem* found = self.item(id))
            if (CCustomPalCommand* command = found->command())
                static_cast<Workspace::ICustomPalCommand*>(command)->Serialize(out);
    // The empty line after the last command separates this palette from the next card.
    out << '\r';
}

namespace {
void WriteFile(const std::wstring& path, const std::vector<CustomPalette*>& palettes, bool withId) {
    if (path.empty()) return;
    std::ofstream out(w_to_utf8(path), std::ios::binary | std::ios::trunc);
    if (!out) return;
    for (const CustomPalette* palette : palettes)
        if (palette) CustomPalettes::WriteCustomPaletteData(*palette, out, withId);
}
} // namespace

void CustomPalettes::SaveCustomPalettes() {
    if (!gInstance) {
        // Nothing was ever loaded or made: an empty file all the same.
        WriteFile(GetDefaultFileName(), {}, true);
        return;
    }
    std::vector<CustomPalette*> all;
    for (const auto& palette : gInstance->mPalettes) all.push_back(palette.get());
    // Written with ids, because the places file written next refers to the palettes by them.
    WriteFile(GetDefaultFileName(), all, true);
    const std::wstring places = GetPlacesFileName();
    if (!places.empty() && Platform::Linux::ReplaceFileContents(w_to_utf8(places), gInstance->placesText()) != 0)
        Content::ContentReporter().report("The places of the custom palettes could not be written to " +
                                          w_to_utf8(places) + ".");
}

// ---- the places file ----

namespace {

constexpr const char* kPlacesRoot = "custompaletteplaces";
constexpr const char* kPlace = "palette";

struct PlacesRefused {
    std::string why;
};

// Reads a whole attribute as a decimal number within the limits, both included, and throws
// otherwise. Empty text, a leading blank or plus sign, a value too large for int and trailing
// characters are all refused: "12px" stops at the p, before the end.
int PlaceNumber(const Platform::XML::Node& node, const char* name, int low, int high) {
    const std::string& text = node.attributes[name];
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || value < low || value > high)
        throw PlacesRefused{"\"" + std::string(name) + "\" of a palette is \"" + text + "\", not a whole number from " +
                            std::to_string(low) + " to " + std::to_string(high)};
    return value;
}

} // namespace

std::wstring CustomPalettes::GetPlacesFileName() {
    std::wstring path = GetDefaultFileName();
    const size_t cut = path.find_last_of(L'/');
    if (path.empty() || cut == std::wstring::npos) return std::wstring();
    return path.substr(0, cut + 1) + L"CustomPalettePlaces.xml";
}

std::string CustomPalettes::placesText() const {
    Platform::XML::Document document;
    Platform::XML::Node* root = document.create(kPlacesRoot);
    for (const auto& palette : mPalettes) {
        Platform::XML::Node* node = root->children.create(kPlace);
        node->attributes.set("id", std::to_string(palette->id));
        node->attributes.set("x", std::to_string(palette->bounds.x));
        node->attributes.set("y", std::to_string(palette->bounds.y));
        node->attributes.set("width", std::to_string(palette->bounds.width));
        node->attributes.set("height", std::to_string(palette->bounds.height));
        node->attributes.set("visible", palette->visible ? "true" : "false");
    }
    std::string text;
    document.saveToMemory(text);
    return text;
}

// All or nothing: the text is first read completely into a local map, and the palettes are changed
// only when every entry is valid. On refusal the reason is put in why and false is returned.
// Entries for ids without a palette are ignored, and palettes without an entry keep their place.
bool CustomPalettes::applyPlaces(const std::string& text, std::string& why) {
    struct Place {
        PaletteRect bounds;
        bool visible = true;
    };
    std::map<short, Place> places;
    try {
        if (text.size() > kMostPlacesBytes)
            throw PlacesRefused{"it is larger than " + std::to_string(kMostPlacesBytes) + " bytes"};
        Platform::XML::Document document;
        if (!document.loadFromMemory(text) || document.root == nullptr)
            throw PlacesRefused{"it is not well-formed XML"};
        if (document.root->name != kPlacesRoot)
            throw PlacesRefused{"it holds <" + document.root->name + ">, not <" + kPlacesRoot + ">"};
        for (const Platform::XML::Node* node : document.root->children) {
            if (node->name != kPlace) throw PlacesRefused{"<" + node->name + "> is not a <" + kPlace + ">"};
            // The upper limit of 0x7FFF makes the conversion to short lossless.
            const short id = short(PlaceNumber(*node, "id", 0, 0x7FFF));
            Place place;
            place.bounds.x = PlaceNumber(*node, "x", -kMostPlaceCoordinate, kMostPlaceCoordinate);
            place.bounds.y = PlaceNumber(*node, "y", -kMostPlaceCoordinate, kMostPlaceCoordinate);
            place.bounds.width = PlaceNumber(*node, "width", 0, kMostPlaceCoordinate);
            place.bounds.height = PlaceNumber(*node, "height", 0, kMostPlaceCoordinate);
            const std::string& shown = node->attributes["visible"];
            if (shown != "true" && shown != "false")
                throw PlacesRefused{"\"visible\" of palette " + std::to_string(id) + " is \"" + shown +
                                    "\", not true or false"};
            place.visible = shown == "true";
            if (!places.emplace(id, place).second)
                throw PlacesRefused{"palette " + std::to_string(id) + " is placed twice"};
        }
    } catch (const PlacesRefused& refused) {
        why = refused.why;
        return false;
    }
    for (const auto& palette : mPalettes) {
        const auto kept = places.find(palette->id);
        if (kept == places.end()) continue;
        palette->bounds = kept->second.bounds;
        palette->visible = kept->second.visible;
    }
    UpdateCustomPalettesMenu();
    changed();
    return true;
}

// Writes chosen palettes without ids and without a places file, so reading them back adds new
// palettes instead of claiming the ids of existing ones.
void CustomPalettes::SaveCustomPalettes(const std::wstring& path, const std::vector<CustomPalette*>& palettes) {
    WriteFile(path, palettes, false);
}

// Adds palettes to those already there and clears nothing. It stops at the first card it cannot
// use, but palettes read before that stay.
void CustomPalettes::ReadCustomPalettes(std::istream& in) {
    CustomPalettes& self = instance();
    std::string line;
    while (in.good()) {
        if (!Commands::ReadLine(in, line, kCardLimit)) {
            // A card of 512 bytes or more: what its first 511 match.
            if (line.size() < kCardLimit) break;
        }
        // A cut card still makes its palette, but reading stops after that, since the rest of the
        // long line would otherwise be taken for commands.
        const bool cut = line.size() >= kCardLimit;
        int id = 0, legacyHeight = 0, version = 11;
        char title[kCardLimit + 1] = {};
        int used = 0;
        const int fields =
            std::sscanf(line.c_str(), "<card>%d,%d,%511[^<]</card><version>%d</version>%n", &id, &legacyHeight,
                        title, &version, &used);
        // The id, the height and at least one character of title are required, as the scan set
        // does not match an empty title. A card without a version counts as version 11.
        if (fields < 3) break;
        if (fields < 4) version = 11;
        PaletteRect rect;
        std::wstring name;
        if (version <= 11) {
            rect = PaletteRect{0, 0, 210, legacyHeight};
            // A length byte, then the title in the platform's 8-bit encoding.
            unsigned char pascal[256] = {};
            // The length byte is not relied on: if it says 9 and only 5 characters follow, 5 are
            // taken. The title has at least one character here, so the subtraction cannot go below
            // zero, and a length byte of at most 255 fits the 256-byte buffer.
            const size_t n = std::min<size_t>(static_cast<unsigned char>(title[0]), std::strlen(title) - 1);
            pascal[0] = static_cast<unsigned char>(n);
            std::memcpy(pascal + 1, title + 1, n);
            name = p2wstring(pascal);
        } else {
            name = utf8_to_w(Platform::XML::fromSafeXML(title));
        }
        if (id < -1 || id > 0x7FFF) break;
        CustomPalette* palette = self.Create(rect, short(id), name);
        if (!palette || cut) break;
        while (Commands::CCommand* read = Commands::CCommandMgr::getInstance()->DeserializeCommand(in)) {
            // A menu command is also a custom palette command, so it has to be tested first; the
            // other branch would drop it when it has no icon. Each command read is owned here
            // until one of the add functions takes it or it is deleted.
            if (auto* menu = dynamic_cast<CCmdMenuCmd*>(read)) self.AddMenuCommand(palette, menu);
            else if (auto* command = dynamic_cast<CCustomPalCommand*>(read)) self.AddObjectButton(palette, command);
            else delete read;
        }
    }
    RebuildCustomPalettesMenu();
    self.changed();
}

void CustomPalettes::LoadCustomPalettes(const std::wstring& path) {
    const std::wstring file = path.empty() ? GetDefaultFileName() : path;
    std::ifstream in(w_to_utf8(file), std::ios::binary);
    if (!in) {
        RebuildCustomPalettesMenu();
        return;
    }
    ReadCustomPalettes(in);
    // A named file is an import: its palettes have new places, and the user's places file is not
    // applied to them.
    if (!path.empty()) return;
    // The user's palettes go back where they stood; without places (an
    // earlier build's workspace) they open at their default places.
    const std::wstring placesFile = GetPlacesFileName();
    std::ifstream places(w_to_utf8(placesFile), std::ios::binary);
    if (placesFile.empty() || !places) return;
    // One byte over the limit is enough to refuse the file.
    std::string text(kMostPlacesBytes + 1, '\0');
    places.read(text.data(), std::streamsize(text.size()));
    // Cuts the buffer to what was read. A file over the limit still fills the extra byte, and
    // applyPlaces refuses it by its size.
    text.resize(size_t(places.gcount()));
    std::string why;
    // Reaching the end of a short file sets the fail and end flags but not bad, so only a real
    // read error counts here.
    if (places.bad()) why = "it cannot be read";
    if (why.empty() && instance().applyPlaces(text, why)) return;
    Content::ContentReporter().report("The custom palettes open at their default places: " + w_to_utf8(placesFile) +
                                      " was not used, " + why + ".");
}

// Saving must come before the deletion, or the file would be written without the palettes. Places
// are also kept in memory, by id, for the destructor.
CustomPalettesSetAside::CustomPalettesSetAside() {
    CustomPalettes::SaveCustomPalettes();
    CustomPalettes& palettes = CustomPalettes::instance();
    for (const auto& palette : palettes.palettes()) mPlaces[palette->id] = Place{palette->bounds, palette->visible};
    palettes.DeleteAllPalettes();
}

CustomPalettesSetAside::~CustomPalettesSetAside() {
    CustomPalettes& palettes = CustomPalettes::instance();
    // The empty path loads the default file, whose cards carry the ids, so the kept places find
    // their palettes again. They override what the places file gave.
    CustomPalettes::LoadCustomPalettes(std::wstring());
    for (const auto& palette : palettes.palettes()) {
        const auto kept = mPlaces.find(palette->id);
        if (kept == mPlaces.end()) continue;
        palette->bounds = kept->second.bounds;
        palette->visible = kept->second.visible;
    }
    // The load already filled the list, but with the visibility from before the loop above; this
    // brings the flags in line with the restored values.
    CustomPalettes::RebuildCustomPalettesMenu();
    CustomPaletteScreen::get().palettesChanged();
}

// ---- the Window menu's list ----

void CustomPalettes::InitCustomPaletteMenu() {
    // The list outlives the registry's clean-ups (a workspace switch, a test's
    // end): it is filed under its name again when it was cleared out.
    ListDataSource<short>& list = Menu().list;
    if (DataBinding::DataSourceRegistry::instance()->find(kMenuList, false) != &list)
        DataBinding::BindingServices()->addToRegistry(&list);
    MenuHandleDatasource::bridge(kMenuList, "MenuWindow|Custom_Palette", "MenuWindow|ToggleCustomPalette");
    MenuHandleDatasource::setType(kMenuList, MenuHandleDatasource::buildToggle);
}

void CustomPalettes::RebuildCustomPalettesMenu() {
    if (isTearOffMenuMode()) return;
    ListDataSource<short>& list = Menu().list;
    list.batchChange(true);
    list.clear();
    list.setSelectedIndex(DataBinding::NoSelection);
    if (gInstance && !gInstance->mPalettes.empty()) {
        // Added only when there are palettes, so the list is either empty or starts with the
        // separator. The loops that start at entry 1 depend on this.
        list.addBack(short(0), kSeparator, true);
        for (const auto& palette : gInstance->mPalettes) list.addBack(short(0), palette->title, false);
    }
    // Brings the new entries' flags in line with the palettes before the outer batch is closed, so
    // that the listener finds no difference to act on.
    UpdateCustomPalettesMenu();
    list.batchChange(false);
}

void CustomPalettes::UpdateCustomPalettesMenu() {
    ListDataSource<short>& list = Menu().list;
    list.batchChange(true);
    for (unsigned long k = 1; k < list.count(); ++k) {
        // An entry without a palette behind it, or without an instance, is flagged as not shown.
        const bool shown = gInstance && k - 1 < gInstance->mPalettes.size() && gInstance->mPalettes[k - 1]->visible;
        list.setIsEnabledAtIndex(k, shown);
    }
    list.batchChange(false);
}

} // namespace Zantiq::Orvella::Workspace
