// The custom palettes: floating palettes of command buttons that the user
// fills by dropping library items on the screen. This model gives palettes
// and buttons their ids, places buttons on the palette's grid, runs them,
// keeps the Window menu's list of palettes and reads and writes
// "CustomPalettes.pal". The screen draws what it holds (ICustomPaletteScreen).
#pragma once

#include "platform/core/registered.h"
#include "workspace/custom_pal_commands.h"
#include "workspace/palette_object.h"

#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {
class LibraryItem;
}

namespace Zantiq::Orvella::Workspace {

using Platform::ImageBuffer;

// What the screen shows of the palettes; it draws them again when told.
// Default: nothing on screen.
class ICustomPaletteScreen {
public:
    virtual ~ICustomPaletteScreen() = default;
    // Palettes, buttons, titles or visibility changed.
    virtual void palettesChanged() {}
    // The button's context menu, opened at the pointer.
    virtual void showItemMenu(const std::string& /*itemId*/) {}
};
using CustomPaletteScreen = Registered<ICustomPaletteScreen>;

struct PaletteRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// One palette: its id, title, place on screen and its buttons in order.
struct CustomPalette {
    short id = 0;
    std::wstring title;
    bool visible = true;
    PaletteRect bounds;
    std::vector<std::string> items;
};

class CustomPalettes {
public:
    // One button: the palette object that holds its command.
    struct CustomItem {
        std::unique_ptr<palette_obj> object;
        CustomPalette* palette = nullptr;
        std::string id;
        Commands::CCustomPalCommand* command() const;
    };

    static CustomPalettes& instance();
    static void dispose();

    // ---- palettes and buttons ----
    CustomPalette* Create(const PaletteRect& rect, short id, const std::wstring& title);
    short generatePaletteGUID(short start);
    void cacheUsedPaletteGUID(short id);
    std::string generateItemGUID();
    // Takes the command; a command without an icon makes no button.
    void AddObjectButton(CustomPalette* palette, Commands::CCustomPalCommand* command);
    CustomItem* AddMenuCommand(CustomPalette* palette, Commands::CCmdMenuCmd* command);
    // After the last button of the palette.
    CustomItem* AddMenuCommand(CustomPalette* palette, const std::string& name, const unsigned char* data);

    bool isGridPositionEmpty(const CustomPalette& palette, const CustomItem* ignore, int column, int row,
                             int span) const;
    CustomPalette* findDropTarget(const CustomItem* button, int px, int py, short& column, short& row, short span);
    void FindLastGridPos(const CustomPalette& palette, short& lastRow, short& lastColumn) const;
    void reflowItemRow(CustomPalette& palette, const CustomItem* ignore, short row, short column, short shift);
    void reflowOverlappedItemsRightOf(CustomItem& item);
    void compressSpaceRightOf(CustomItem& item);

    // A library item dropped at the screen point: a button on the palette
    // under it, or on a new palette. False when the item makes no command.
    bool DropObject(int px, int py, Content::LibraryItem* item);
    // A button dragged to the point: moved, or deleted off every palette.
    void MoveObject(const std::string& itemId, int px, int py);
    // True when the palette went away with its last button.
    bool DeleteCustomPaletteItem(const std::string& itemId, bool rebuildMenu);
    void DeleteCustomPalette(CustomPalette* palette);
    void DeleteAllPalettes();

    ImageBuffer* getIcon(const std::string& itemId);
    void executeCommand(const std::string& itemId);
    void editObject(const std::string& itemId);
    CustomItem* getItemForContextMenu() const { return mpContextItem; }
    CustomItem* item(const std::string& itemId);

    const std::vector<std::unique_ptr<CustomPalette>>& palettes() const { return mPalettes; }
    CustomPalette* paletteById(short id);
    // Shows or hides palette i (in the palettes' order).
    bool togglePalette(size_t index);

    // ---- the palettes file ----
    static std::wstring GetDefaultFileName();
    // Every palette to the user's file (ids kept).
    static void SaveCustomPalettes();
    // These palettes to the path, with id -1.
    static void SaveCustomPalettes(const std::wstring& path, const std::vector<CustomPalette*>& palettes);
    static void WriteCustomPaletteData(const CustomPalette& palette, std::ostream& out, bool withId);
    // Empty path: the user's file, and the palettes read take the places
    // kept for them. Palettes read are added.
    static void LoadCustomPalettes(const std::wstring& path);
    // The file keeps no places: where the user's palettes stand and whether
    // they show is kept beside it ("CustomPalettePlaces.xml"), written with
    // every save of the user's file and put back by palette id when it is
    // loaded. Empty without a workspace.
    static std::wstring GetPlacesFileName();
    // The places file's text, and putting the palettes of the text's ids
    // where it says; a text that is not one changes nothing and gives false,
    // with why set to one line.
    std::string placesText() const;
    bool applyPlaces(const std::string& text, std::string& why);
    static constexpr size_t kMostPlacesBytes = 1 << 20;
    static constexpr int kMostPlaceCoordinate = 100000;
    // The same from a stream (the file readers and the tests).
    static void ReadCustomPalettes(std::istream& in);

    // ---- the Window menu's list ----
    static void InitCustomPaletteMenu();
    static void RebuildCustomPalettesMenu();
    static void UpdateCustomPalettesMenu();

    static constexpr int kIconSize = 32;

private:
    CustomPalettes() = default;
    CustomItem& makeItem(CustomPalette& palette, Commands::CCustomPalCommand* command);
    void changed();

    std::map<std::string, std::unique_ptr<CustomItem>> mItems;
    std::vector<std::unique_ptr<CustomPalette>> mPalettes;
    CustomItem* mpContextItem = nullptr;
    std::set<short> sPaletteGUIDs;
    int sGUID = 0;
};

// A change of the palette arrangement (a layout switch): while it lives the
// custom palettes are written to the user's file and taken off the screen;
// when it ends they are read back from the file and put where they were,
// shown or hidden as they were, whether the change went through or not.
class CustomPalettesSetAside {
public:
    CustomPalettesSetAside();
    ~CustomPalettesSetAside();
    CustomPalettesSetAside(const CustomPalettesSetAside&) = delete;
    CustomPalettesSetAside& operator=(const CustomPalettesSetAside&) = delete;

private:
    struct Place {
        PaletteRect bounds;
        bool visible = true;
    };
    std::map<short, Place> mPlaces;
};

// The program's button icon size in pixels (32 or 48).
int CustomPalettesIconSize();
// Sets it, telling every listener; the grid uses the new pitch from then on.
void SetCustomPalettesIconSize(int size);

} // namespace Zantiq::Orvella::Workspace
