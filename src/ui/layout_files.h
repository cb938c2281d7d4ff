// The layout files of the user-experience framework: the menu bar, the
// palettes (the toolbox among them), the dialogs and the workspace layouts,
// each read from an XML file of the "Framework/Layouts" folder into the plain
// records below. A file that cannot be read or breaks the format is refused
// as a whole with a message that names the file, the line and the fault; the
// caller then falls back to the built-in layout of that kind.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Zantiq::Orvella::UI {

// One item of a menu, palette or dialog. Texts are item keys of the string
// tables ("MenuFile|Save"), never the texts themselves. A control names the
// update category it follows and the function it reports to by their names
// in the item-name tables (commands/item_names.h); a file naming one the
// tables do not hold is refused.
struct ControlLayout {
    enum class Kind { Item, Separator, Submenu, Tool, CheckBox, Slider, Label, Button, ColorWheel, ColorSwatch, ColorSet, TextField, LibraryItems, LayerList, ListChoice, ItemList, ChoiceList, MenuList, Radio, ColorButton, Popup, Choice, Slot, MixerPad, MixerSwatches, MenuButton, ScratchPad, ChannelList, Tree, GradientBar, Fold, Row, Group };
    Kind kind = Kind::Item;
    std::string key;      // item key: its text and the command it runs
    std::string shortcut; // key sequence in Qt's portable form ("Ctrl+S"); a toolbox button's key ("E")
    std::string alias;    // the key this item stands for in the command table
    std::string palette;  // a menu item that shows or hides this palette
    std::string source;   // the data source a control shows and edits
    std::string event;    // the event responder a button fires (a tool button: on a double-click; an item list: on a hover; a tree: on a double-click of a node)
    // A picture label: the full names of the events of a press, a drag and a
    // release, each in place of the one its "mouse" prefix would give.
    std::string mouseDown, mouseDrag, mouseUp;
    std::string area;     // a picture label: the rectangle source its size is written into
    std::string modifiers; // a picture label: the event fired when a modifier key or the space bar changes over it
    std::string cursor;   // a picture label: the int source of the cursor number shown over it
    std::string fill;     // a submenu the framework fills: "layouts" lists the workspace layouts
                          // (a context menu's <list> shows the entries of `source`, a pick selects one;
                          // a menu's <list fill="toggles"> shows each entry's flag as its check mark)
    std::string function; // the control function its changes go to ("Set Brush Opacity")
    std::string target;   // a colour swatch: the bool source a click sets to targetValue; a gradient bar: the text source its messages go to
    std::string value;    // a radio button: the text its string source holds while it is chosen
    bool targetValue = true;
    std::string enable;   // a bool source the control is enabled by (always enabled without one)
    std::string shown;    // a bool source the control is shown by (always shown without one)
    std::string format;   // a text field: the source of the formatter it shows and reads its number with
    std::string sizeSource; // a channel list: the short source of its thumbnail size in pixels; a colour wheel: its size (1 small)
    int decimals = -1;    // a text field over a number: the decimals it shows (-1: as many as it has)
    int chars = 0;        // a drop-down list: sized to show this many characters, not its longest entry (0)
    bool fixed = false;   // a text field or slider over a whole-number source that holds 16.16 fixed point
    bool degrees = false; // a text field or slider over a source of radians, shown and set in degrees
    short category = -1;  // update category the control listens to (named in the file)
    short tool = 0;       // a toolbox button's tool number
    int minimum = 0;      // slider range
    int maximum = 100;
    int scale = 1;        // slider steps per unit of its source (100: a step is 0.01)
    int length = 0;       // a slider: its least length in pixels, for one of many steps (0: the common least)
    bool percent = false; // a slider: in a row with its name and its position as a percentage of its range
    bool logarithmic = false; // a slider: equal drags change its value by equal ratios (a size from 1 pt to 500)
    // A slider: its value shown beside it, where a click takes a typed one;
    // off when a text field of the same layout shows the same source.
    bool number = true;
    bool icons = false;   // an item list: its items' pictures, in rows of icons; a label: the picture its source names or holds
    int iconWidth = 48;   // an item list's pictures: the size they are shown at (a brush variant's stroke is wide)
    int iconHeight = 48;
    bool row = false;     // a slot: its controls side by side, a slider or pop-up with its name before it (a bar's section)
    std::string part;     // a text field over a point source: "x" or "y", the coordinate it shows and edits
    short choiceValue = 0; // a pop-up's choice: the short it reports (its place in the pop-up unless the file says)
    short table = 0;      // a submenu whose items the program keeps under this id in its menu table (0: none)
    int columns = 1;      // a group: its controls in rows of this many, filled row by row
    std::vector<ControlLayout> children; // a submenu's items; a pop-up's choices; a menu button's menu; the controls of a fold, a row or a group
};

struct MenuLayout {
    std::string titleKey; // "Menu|File"
    uint16_t id = 0;      // 1 and up; never 0 (0 means "in no menu")
    std::vector<ControlLayout> items;
};

struct MenuBarLayout {
    std::string name;
    std::vector<MenuLayout> menus;
};

// A context menu, opened by name at the pointer (a right-click in the
// picture opens the current tool's): items, separators and submenus as in the
// menu bar, and <list source="..."/> for the entries of a list data source
// that the tool fills before the menu shows.
struct ContextMenuLayout {
    std::string name; // "ContextMenu|BrushTool"
    std::vector<ControlLayout> items;
};

// A palette: a docked panel of controls (the toolbox is one).
struct PaletteLayout {
    std::string name;
    std::string titleKey;
    short category = -1; // toolbox: the category that names the current tool
    std::string function; // toolbox: the function its tool buttons report to ("Set Tool")
    // A property bar: the tools it belongs to. The window docks it at the
    // top, one row high, and shows it while one of them is current.
    std::vector<short> barTools;
    // The bool source the palette's visibility follows and sets (none when empty).
    std::string visibleSource;
    // A floating palette starts hidden and shows over the window, never
    // docked: at the pointer, or centred over the documents while the bool
    // source `centredSource` is true.
    bool floating = false;
    std::string centredSource;
    // The room between a property bar's controls in pixels; -1: the style's.
    // A bar with many controls packs them closer so that it fits the window.
    int spacing = -1;
    // A palette that scrolls: the source of the control that its least
    // height keeps in view (with every control above it); none: a strip.
    std::string keep;
    std::vector<ControlLayout> controls;
};

struct DialogLayout {
    std::string name;
    std::string titleKey;
    std::string titleSource; // a string source naming the dialog, over the title key, for dialogs of several commands
    int unattendedResult = 0; // what run() answers when nobody can: 1 OK, 0 cancel
    std::string okEnable;     // a bool source the OK button is enabled by (always enabled without one)
    std::vector<ControlLayout> controls;
};

// Where one palette sits in a workspace layout.
struct PalettePlacement {
    std::string palette;
    std::string area = "left"; // left, right, top, bottom or floating
    bool visible = true;
    int x = 0, y = 0; // floating position
};

struct WorkspaceLayout {
    std::string name;
    // The key the program knows the layout by, a file name ("Tablet.xml");
    // the name with ".xml" when the file gives none.
    std::string key;
    std::vector<PalettePlacement> placements;
    // With panels="false" the palettes it does not name hide too, and so do
    // the tools' property bars while it is in use: the canvas alone.
    bool panelsShown = true;
};

// A part of a dialog that its external slot shows: <fragment> holding
// controls, swapped in while the dialog runs.
struct FragmentLayout {
    std::vector<ControlLayout> controls;
};

// Each reader gives the record, or nothing with error set to one line that
// names the file and what is wrong with it.
// A menu bar also shows the items the program's libraries added to its
// menus and submenus (Commands::add_menu_item), each where it was placed.
std::optional<MenuBarLayout> ReadMenuBarLayout(const std::string& path, std::string& error);
std::optional<PaletteLayout> ReadPaletteLayout(const std::string& path, std::string& error);
std::optional<DialogLayout> ReadDialogLayout(const std::string& path, std::string& error);
// A dialog's layout held as text (a layout the program made); `name` stands
// for the file in the error.
std::optional<DialogLayout> ReadDialogLayoutText(const std::string& text, const std::string& name,
                                                 std::string& error);
std::optional<FragmentLayout> ReadFragmentLayout(const std::string& path, std::string& error);
std::optional<std::vector<WorkspaceLayout>> ReadWorkspaceLayouts(const std::string& path,
                                                                 std::string& error);
// The file "ContextMenus.xml": <contextmenus> holding <contextmenu name="...">
// elements; two menus of one name are refused.
std::optional<std::vector<ContextMenuLayout>> ReadContextMenuLayouts(const std::string& path,
                                                                     std::string& error);

// The layouts used when the file of that kind is missing or refused: a File
// menu (New, Open, Save, Quit) and an Edit menu (Undo, Redo); a toolbox of
// the brush; one workspace with every palette on the left.
MenuBarLayout BuiltInMenuBar(const std::string& name);
PaletteLayout BuiltInToolbox();
std::vector<WorkspaceLayout> BuiltInWorkspaces();
// The context menus whose items the program fills: the brush tool's variants
// and the layer adjuster's layers, each a list alone.
std::vector<ContextMenuLayout> BuiltInContextMenus();

} // namespace Zantiq::Orvella::UI
