// The user-experience framework's facets: the object that draws the palettes,
// panels, menus and dialogs from the data sources and calls the program back
// through the application-services object. Declared in the lowest layer, beside
// the services object, because both sides use them: the shell calls them
// (app/ux_bridge.h) and the on-screen framework (src/ui) implements them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/binding/data_binding_events.h"

class TKvoStringUTF8;

namespace Zantiq::Orvella::Framework {

class ICombinedServices;

// A dialog made from a layout by name.
class IDialog {
public:
    virtual ~IDialog() = default;
    // Runs the dialog modally: 1 for OK, anything else for cancel.
    virtual int run() = 0;
    // Gives the dialog back to the framework; the pointer is dead afterwards.
    virtual void release() = 0;
    // Shows the dialog and returns at once, the rest of the program staying
    // live. When the user closes it the framework gives the dialog back (its
    // widgets are gone) and then calls `finished` with 1 for OK, anything
    // else for cancel. False when it cannot be shown that way (nobody attends
    // the window): the dialog is still the caller's and `finished` is never called.
    virtual bool open(std::function<void(int)> /*finished*/) { return false; }

    // The semi-modal form, for a dialog object that its caller keeps: shows
    // the dialog beside the documents and returns at once. OK and Cancel fire
    // `ok` and `cancel` (null: none) once the button's own handling is over
    // and leave the dialog shown until closeSemiModal; the responders must
    // outlive the dialog's showing. A key pressed in the dialog goes as
    // KeyboardEventArguments to the responder registered under
    // "semiModalKeyboardHandler". False when it cannot be shown that way
    // (nobody attends the window).
    virtual bool openSemiModal(DataBinding::IEventResponder* /*ok*/, DataBinding::IEventResponder* /*cancel*/) {
        return false;
    }
    // Hides a dialog that openSemiModal showed; nothing otherwise.
    virtual void closeSemiModal() {}
    // Puts every control and its data source back to its default.
    virtual void resetControls() {}
    // Whether the dialog's window exists and can be shown.
    virtual bool isReady() { return false; }
};

class IItemFactory {
public:
    virtual ~IItemFactory() = default;
    // A message to the framework by name ("application-loaded" ends start-up).
    virtual void notify(const std::string& message) = 0;
    // Called once before the first data-source activation.
    virtual void prepare() = 0;
    // A plug-in's user interface ends (at shut-down).
    virtual void pluginEnd(const std::string& name) = 0;
    // A dialog from the layout of that name, or null.
    virtual IDialog* openDialog(const std::wstring& name, int flags) = 0;
    // Builds and shows the menu bar of that name ("MainOrvellaMenuBar").
    virtual void menuBar(const std::string& name) = 0;
    // Reads the interface definitions (the menu bar shown) again from their
    // files and rebuilds from them, once the item that asked has finished.
    // Default: nothing to reload.
    virtual void reloadDefinitions() {}
    // Runs an item whose key the program does not know; false when the
    // framework does not know it either.
    virtual bool runItem(const std::string& key) = 0;
    // Takes the name of a menu list the program fills ("workspace-menu-
    // workspace-list"); the framework may show it by that name.
    virtual void takeMenuListName(const std::string& /*name*/) {}
    // The room the docked palettes take at each edge, in pixels, written in
    // the order top, left, bottom, right. Default: none docked (untouched).
    virtual void dockedInsets(int32_t* /*top*/, int32_t* /*left*/, int32_t* /*bottom*/, int32_t* /*right*/) {}
};

// The menus of the loaded menu bar by GUID ("MenuWorkspace|Workspace").
class IMenuService {
public:
    virtual ~IMenuService() = default;
    // The number of the menu the GUID names in the menu bar, 0 when there is
    // none; the program relies on no result of it.
    virtual int legacyMenu(const std::string& /*menuGuid*/) { return 0; }
    // Whether the menus can be asked for (the framework is up).
    virtual bool isReady() { return true; }
};

// Where one palette sits in an arrangement: its dock area ("left", "right",
// "top", "bottom" or "floating"), whether it shows, its place and size in
// pixels (a docked palette's size; a floating one's frame), the palette it
// shares a tab group with (empty for none, the group in tab order) and
// whether its tab is the one the group shows.
struct PalettePlace {
    std::string palette;
    std::string area = "left";
    bool visible = true;
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::string tabbedWith;
    bool front = false; // the tab its group shows
    bool operator==(const PalettePlace& o) const {
        return palette == o.palette && area == o.area && visible == o.visible && x == o.x && y == o.y &&
               width == o.width && height == o.height && tabbedWith == o.tabbedWith && front == o.front;
    }
};

// The palettes as the user arranged them, in the order they stand in their
// areas; `panelsShown` false hides the palettes it does not name.
struct PaletteArrangement {
    std::vector<PalettePlace> places;
    bool panelsShown = true;
    bool operator==(const PaletteArrangement& o) const { return places == o.places && panelsShown == o.panelsShown; }
};

// The palettes' arrangements: the current one and the saved layouts.
class IPaletteService {
public:
    virtual ~IPaletteService() = default;
    // The layouts the program comes with, by key (their file name) with the
    // name the menus show; and arranging the palettes by the one at a
    // position of that set in key order (nothing when there is none).
    virtual std::map<std::wstring, std::wstring> stockLayouts() { return {}; }
    virtual void applyStockLayout(const uint64_t& /*position*/) {}
    // The palettes as they are now, and arranging them by a record (palettes
    // it names that the framework does not have are left out).
    virtual PaletteArrangement currentArrangement() { return {}; }
    virtual void arrange(const PaletteArrangement& /*arrangement*/) {}
    // Saves the current arrangement of the palettes; no result is used.
    virtual void saveArrangement() {}
    // The saved layouts' names by position, and deleting one; false when
    // there is no layout at that position or it cannot be deleted.
    virtual std::vector<std::wstring> layoutNames() { return {}; }
    int layoutCount() { return int(layoutNames().size()); }
    virtual bool deleteLayout(int /*index*/) { return false; }
};

class IAnimation {
public:
    virtual ~IAnimation() = default;
    // Holds (true) or releases (false) the framework's animations.
    virtual void hold(bool on) = 0;
};

class ISystemAccess {
public:
    virtual ~ISystemAccess() = default;
    // The framework's own step of quitting.
    virtual void quitStep() = 0;
    // Calls the function once the event loop runs (the welcome check).
    virtual void call(void (*function)()) = 0;
};

class ILayouts {
public:
    virtual ~ILayouts() = default;
    virtual bool busy() = 0;
    virtual void finish() = 0;
    // Switches to the layout at that index of list().
    virtual void switchTo(int index) = 0;
    // The layouts in order, by index.
    virtual std::map<int, std::wstring> list() = 0;
};

class IItemCatalogue {
public:
    virtual ~IItemCatalogue() = default;
    struct MenuOfItem {
        uint16_t menuId = 0; // 0: the item is in no menu
    };
    struct Description {
        std::string aliasKey;
    };
    // The item's keyboard shortcut, 0 for none.
    virtual int shortcut(const std::string& key) = 0;
    virtual MenuOfItem menuOf(const std::string& key) = 0;
    // The item's description, or null when the catalogue has no such item.
    virtual const Description* description(const std::string& key) = 0;
    // The catalogue ends (at shut-down).
    virtual void end() = 0;
};

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // A question with a button set (5: yes and no); 1 for yes.
    virtual int ask(const std::wstring& text, int buttons) = 0;
    // A message from the string table by key ("Str#|1_" and a decimal code).
    virtual void keyed(const std::string& key, int kind) = 0;
    virtual void show(const TKvoStringUTF8& text) = 0;
};

// The user-experience object: one of each facet, alive as long as it is.
class IUserExperience {
public:
    virtual ~IUserExperience() = default;
    virtual IItemFactory& itemFactory() = 0;
    virtual IAnimation& animation() = 0;
    virtual ISystemAccess& systemAccess() = 0;
    virtual ILayouts& layouts() = 0;
    virtual IItemCatalogue& itemCatalogue() = 0;
    virtual IMessageBox& messageBox() = 0;
    // A framework without menus or saved layouts answers with the defaults.
    virtual IMenuService& menuService() {
        static IMenuService none;
        return none;
    }
    virtual IPaletteService& paletteService() {
        static IPaletteService none;
        return none;
    }
};

} // namespace Zantiq::Orvella::Framework
