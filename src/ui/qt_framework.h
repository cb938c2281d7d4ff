// The framework's Qt side: the main window (menu bar, palettes in dock
// panels, the document area) and the object that answers the shell's facets.
// Included by the framework's own sources and its tests only.
#pragma once

#include "commands/command_table.h"
#include "databinding/list_data_source.h"
#include "platform/services/app_services.h"
#include "resources/alerts.h"
#include "ui/bound_controls.h"
#include "ui/layout_files.h"
#include "ui/user_experience.h"

#include <QMainWindow>
#include <QMenu>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QApplication;
class QButtonGroup;
class QDockWidget;
class QMdiArea;
class QMenu;
class QToolButton;

namespace Zantiq::Orvella::UI {

class MainWindow : public QMainWindow, public IDocumentWindowHost {
public:
    MainWindow();
    ~MainWindow() override;

    // Replaces the menu bar by the layout's menus.
    void buildMenuBar(const MenuBarLayout& layout);
    // Adds the palette as a dock panel (replacing one of the same name).
    void addPalette(const PaletteLayout& layout);
    // Places the palettes as the workspace says; palettes it does not name
    // stay where they are.
    void applyWorkspace(const WorkspaceLayout& layout);
    // The palettes as they stand (the property bars and the palettes that
    // float at the pointer aside), area by area in their order, and placing
    // them by such a record: areas, order, tab groups, sizes, floating
    // frames and which show.
    Framework::PaletteArrangement currentArrangement() const;
    void arrange(const Framework::PaletteArrangement& arrangement);
    // Asks every menu item's update function whether it is enabled and
    // checked, and the tool selector which tool is current.
    void refreshCommandStates();
    // Runs a menu item as a click on it would.
    void runMenuItem(const std::string& key);
    // The workspace layouts the "layouts" submenu offers, the one current
    // and what choosing one does; kept for menu bars built later.
    void setLayoutChoices(std::vector<std::string> names, int current,
                          std::function<void(int)> choose);
    // Runs a menu item that only the framework knows (one that shows or
    // hides a palette); false for any other key.
    bool runFrameworkItem(const std::string& key);
    // The panel of a Window menu item by its key: -1 when the window has no
    // such panel, 0 hidden, 1 shown.
    int panelShown(const std::string& key) const;
    // Shows or hides a palette; false when there is none of that name.
    bool togglePalette(const std::string& name);
    // The window closes for good from now on (the quit step).
    void allowClose() { mClosing = true; }
    // Gives the window its first size: the size it prefers, never more than
    // its screen's free area leaves room for (with its frame).
    void fitToScreen();
    // The size the window may take: its screen's free area less its frame.
    QSize roomOnScreen() const;
    // Keeps the window within its size and its screen: docked palettes that
    // no longer fit go into tabs beside others of their side, and the
    // window's least size never exceeds the screen, so that showing a
    // palette never grows the window.
    void keepOnScreen();
    // The place the tools' property bars keep at the top of the window
    // while none shows, so that the canvas stays where it is; null while no
    // palette is a property bar.
    QDockWidget* barPlace() const { return mBarPlace; }
    // Hides every palette and the property bars until shown again (the Hide
    // Panels item); showing brings back the palettes that were showing.
    void setPanelsShown(bool shown);
    // Whether Hide Panels holds palettes hidden now.
    bool panelsHidden() const { return !mHiddenPanels.isEmpty(); }
    // Hides the whole interface around the documents (the panels, the
    // property bars and the menu bar, whose items keep their shortcuts)
    // until shown again; showing brings back what was showing.
    void setApplicationUIShown(bool shown);
    bool applicationUIHidden() const { return mUIHidden; }
    // The presentation mode: the window full screen showing only the
    // document window (a tab of the document area), or back as it was.
    // False for a window the area does not hold.
    bool setPresentation(QWidget* document, bool on);
    bool presenting() const { return mPresenting; }
    void setVisible(bool visible) override;
    // The context menus the tools open by name.
    void setContextMenus(std::vector<ContextMenuLayout> menus) { mContextLayouts = std::move(menus); }
    // Shows the context menu of that name at a global point (its lists as
    // their sources hold them now), replacing one still shown; false when no
    // layout has that name.
    bool openContextMenu(const std::string& name, const QPoint& at);
    // Closes the context menu shown, if any.
    void dropContextMenu();
    // The context menu shown, or null.
    QMenu* contextMenu() const;

    QAction* action(const std::string& key) const;
    QMenu* menu(const std::string& titleKey) const;
    QToolButton* toolButton(short tool) const;
    QDockWidget* palette(const std::string& name) const;
    QMdiArea* documentArea() const { return mArea; }

    void addDocumentWindow(QWidget* window, const std::wstring& title, std::function<void()> activated) override;
    bool removeDocumentWindow(QWidget* window) override;
    std::size_t documentWindowCount() const override;

protected:
    // Closing the window is the program's quit command; the quit step then
    // closes it.
    void closeEvent(QCloseEvent* event) override;
    // A change of the docks' layout is fitted to the window (keepOnScreen).
    bool event(QEvent* event) override;
    // Before a key is taken as an item's shortcut, the items' enable states
    // are asked again (they change with no menu open: a stroke enables
    // Undo).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A letter typed while a panel's control (one that types no text) has
    // the keyboard goes to the front document when its view takes it as
    // typing (into a text on the canvas), instead of to a tool's key; true
    // when it went there.
    bool passTypingToDocument(QObject* watched, QEvent* event);
    struct MenuItem {
        explicit MenuItem(const std::string& itemKey) : command(itemKey) {}
        const std::string& key() const { return command.key(); }
        QAction* action = nullptr;
        // The item's key and its command row, looked up again only when the
        // table's look-up may answer otherwise.
        Commands::KeptCommandRow command;
        std::string palette;
        uint16_t menuId = 0;
        short index = 0;
        bool categoryEnabled = true;
        // The item's own text (its key's caption) and the caption revision it
        // was read at: read again only when the string tables change.
        QString text;
        uint64_t textRevision = 0;
    };
    void fillMenu(QMenu* menu, const std::vector<ControlLayout>& items, uint16_t menuId);
    // The entries of a list source in a menu of the menu bar, in place of
    // their marker; shown anew each time the menu opens.
    struct MenuListEntries {
        QMenu* menu = nullptr;
        QAction* marker = nullptr; // the entries go before it
        std::string source;
        uint16_t menuId = 0;
        bool toggles = false; // flags are check marks, every entry can be chosen
        bool submenus = false; // each entry is a submenu of another list
        std::vector<QAction*> rows;
        // With submenus: one submenu and its entries per entry.
        std::vector<QMenu*> subs;
        std::vector<std::unique_ptr<MenuListEntries>> children;
    };
    void fillMenuList(MenuListEntries& entries);
    void fillListSubmenus(MenuListEntries& entries, DataBinding::IListDataSource& list);
    void fillContextMenu(QMenu* menu, const std::vector<ControlLayout>& items);
    void fillLayoutsMenu();
    // The items of the program's own menu `id` of its menu table, made anew
    // each time the menu opens.
    void fillTableMenu(QMenu* menu, short id);
    void showCurrentTool();
    // When the current tool has changed since the last call: its property
    // bars show and the other tools' bars hide. Between changes the Window
    // menu shows and hides them as any palette.
    void showToolBars(int current);
    // The window's title follows the document in front.
    void showFrontDocument();
    // The palettes docked and shown at the left and the right, one group per
    // tab group, each with the height it needs (its tallest member's).
    struct DockGroup {
        std::vector<QDockWidget*> docks;
        int least = 0;
    };
    std::map<Qt::DockWidgetArea, std::vector<DockGroup>> sideGroups() const;
    // The palettes shown (docked or floating), the property bars aside, in
    // address order.
    std::vector<QDockWidget*> shownPalettes() const;
    // Each tabbed palette's group's shown tab, and the palette's place in
    // its group, as the tab bars show them.
    struct TabPlace {
        QDockWidget* front;
        int index;
    };
    std::map<QDockWidget*, TabPlace> tabPlaces() const;
    // Puts one group of the palettes of a side into a tab of another; false
    // when no side has two groups left.
    bool tabifyOneGroup();
    // The groups of each side share its height: each has its least height,
    // and what is left goes to the groups that show more with more (a
    // scrolling palette such as the Brush Selector), so that a palette opened
    // beside them takes its part from all and gives it back as it closes.
    void shareSides();
    // Whether a side's groups have changed since they last shared its height.
    bool sharedGroupsChanged() const;
    // A press on a divider between docked palettes lets the palettes shown
    // whole give room down to a strip (their controls then scroll), so that
    // the divider follows the drag; once it is let go, each keeps the height
    // the drag left it, up to its whole height.
    void loosenWholePalettes();
    void holdDraggedPalettes();
    // Every property bar as tall as the tallest one's row, the bar place too.
    void fitBarHeights();
    // The bar place shows while no property bar shows docked at the top.
    void updateBarPlace();

    QMdiArea* mArea;
    std::vector<std::unique_ptr<MenuItem>> mItems;
    // The first item of each key that shows a palette: every refresh asks
    // each panel button's state by key.
    std::unordered_map<std::string, const MenuItem*> mPaletteItems;
    std::vector<std::unique_ptr<MenuListEntries>> mMenuLists;
    std::map<std::string, QMenu*> mMenus;
    std::unique_ptr<ControlBindings> mMenuBindings;
    // The key override event the states were last refreshed for, until any
    // other event passes (one key's override visits several widgets in turn).
    const QEvent* mRefreshedForKey = nullptr;
    class VisibilityBinding;
    struct Palette {
        Palette();
        Palette(Palette&&) noexcept;
        Palette& operator=(Palette&&) noexcept;
        ~Palette();
        QDockWidget* dock = nullptr;
        std::unique_ptr<ControlBindings> bindings;
        QButtonGroup* tools = nullptr;
        std::vector<short> barTools; // a property bar: the tools it belongs to
        int barHeight = 0;           // a property bar: the height of its row
        // A palette shown whole: the height its controls need; 0 for one
        // that scrolls and for a bar.
        int wholeHeight = 0;
        // The bool source the dock's visibility follows, if the layout names one.
        std::unique_ptr<VisibilityBinding> visibility;
        // A floating palette: where it shows (see PaletteLayout).
        bool floating = false;
        std::string centredSource;
    };
    // A floating palette about to show: at the pointer, or centred over the
    // document area.
    void placeFloating(Palette& palette);
    // Shows or hides a palette: through its visibility source when it has one.
    void setPaletteVisible(Palette& palette, bool visible);
    std::map<std::string, Palette> mPalettes;
    int mBarsTool = -1; // the tool the property bars were last shown for
    QDockWidget* mBarPlace = nullptr;
    int mBarHeight = 0;         // the common height of the property bars
    bool mBarsHidden = false;   // the panels are hidden: no property bar shows
    bool mFitting = false;      // keepOnScreen is at work
    bool mDividerPressed = false; // a divider between palettes is being dragged
    // The window's docks with the palettes shown then: as they last fitted
    // without new tabs, and as they were before the tabs made since.
    struct Fitted {
        QByteArray state;
        std::vector<QDockWidget*> shown;
    };
    Fitted mLastFitted, mBeforeTabs;
    // The palettes of each side's groups as they last shared its height, and
    // whether they are about to share it again.
    std::map<Qt::DockWidgetArea, std::vector<std::vector<QDockWidget*>>> mShared;
    bool mSharePending = false;
    QPointer<QDockWidget> mLastShown; // the palette shown last, first to go into a tab
    QList<QPointer<QDockWidget>> mHiddenPanels; // what Hide Panels hid
    bool mUIHidden = false;       // Hide Application UI is in force
    bool mPanelsHiddenByUI = false; // and it hid the panels too
    // While presenting: the window's and the tab's states before, and
    // whether the presentation hid the interface.
    bool mPresenting = false;
    QRect mPresentation;
    Qt::WindowStates mStateBefore;
    Qt::WindowStates mTabStateBefore;
    bool mUIHiddenByPresentation = false;
    std::map<short, QToolButton*> mToolButtons;
    QMenu* mLayoutsMenu = nullptr;
    std::vector<std::string> mLayoutNames;
    int mCurrentLayout = -1;
    std::function<void(int)> mChooseLayout;
    bool mClosing = false;
    // The menu groups, refreshes and modal messages of the command layer
    // reach this window while it exists.
    class MenuGantry;
    std::unique_ptr<MenuGantry> mGantry;
    std::vector<ContextMenuLayout> mContextLayouts;
    QPointer<QMenu> mContextMenu; // owned by the window
    class ContextPresenter;
    std::unique_ptr<ContextPresenter> mPresenter;
};

// The framework object: every facet the shell reaches, and the alert
// presenter of the resources layer.
class QtUserExperience final : public Framework::IUserExperience,
                               public Framework::IItemFactory,
                               public Framework::IAnimation,
                               public Framework::ISystemAccess,
                               public Framework::ILayouts,
                               public Framework::IItemCatalogue,
                               public Framework::IMessageBox,
                               public Framework::IMenuService,
                               public Framework::IPaletteService,
                               public Resources::IAlertPresenter {
public:
    QtUserExperience(Framework::ICombinedServices* services, std::string layoutFolder);
    ~QtUserExperience() override;

    Framework::IItemFactory& itemFactory() override { return *this; }
    Framework::IAnimation& animation() override { return *this; }
    Framework::ISystemAccess& systemAccess() override { return *this; }
    Framework::ILayouts& layouts() override { return *this; }
    Framework::IItemCatalogue& itemCatalogue() override { return *this; }
    Framework::IMessageBox& messageBox() override { return *this; }
    Framework::IMenuService& menuService() override { return *this; }
    Framework::IPaletteService& paletteService() override { return *this; }

    // Menu service: the number of the menu-bar menu that holds the menu of a
    // GUID (its title key), 0 for none.
    int legacyMenu(const std::string& menuGuid) override;
    bool isReady() override { return true; }
    // Palette service: the arrangement is saved as the main window's state in
    // the "Framework" folder of the user's workspace; the layouts are the
    // shipped ones, which cannot be deleted.
    void saveArrangement() override;
    std::vector<std::wstring> layoutNames() override;
    // The stock palette layouts are the workspace layouts, by their keys; one
    // applied from the menus is applied at once.
    std::map<std::wstring, std::wstring> stockLayouts() override;
    void applyStockLayout(const uint64_t& position) override;
    Framework::PaletteArrangement currentArrangement() override { return mWindow->currentArrangement(); }
    void arrange(const Framework::PaletteArrangement& arrangement) override;
    const std::vector<std::string>& menuListNames() const { return mMenuListNames; }
    void takeMenuListName(const std::string& name) override { mMenuListNames.push_back(name); }
    // How far the shown, docked palettes reach in from each edge of the main window.
    void dockedInsets(int32_t* top, int32_t* left, int32_t* bottom, int32_t* right) override;

    // Item factory. prepare builds the palettes and places them by the first
    // workspace layout (once); "application-loaded" shows the main window.
    void notify(const std::string& message) override;
    void prepare() override;
    void pluginEnd(const std::string& name) override;
    Framework::IDialog* openDialog(const std::wstring& name, int flags) override;
    void menuBar(const std::string& name) override;
    void reloadDefinitions() override;
    bool runItem(const std::string& key) override;

    void hold(bool on) override;

    void quitStep() override;
    void call(void (*function)()) override;

    // A switch is carried out once the event loop runs; busy until then, or
    // until finish carries it out at once.
    bool busy() override { return mPendingLayout >= 0; }
    void finish() override;
    void switchTo(int index) override;
    std::map<int, std::wstring> list() override;

    int shortcut(const std::string& key) override;
    MenuOfItem menuOf(const std::string& key) override;
    const Description* description(const std::string& key) override;
    void end() override;

    // Yes/no questions (button set 5) answer 1 for yes and 2 for no; nobody
    // there, the answer is no. Other sets are OK (1) and cancel (2).
    int ask(const std::wstring& text, int buttons) override;
    void keyed(const std::string& key, int kind) override;
    void show(const TKvoStringUTF8& text) override;

    // Alerts: with nobody there the text is reported and the answer is 1,
    // as with alerts off.
    signed char showMessage(const std::wstring& text, int style) override;
    signed char showKeyedMessage(const std::string& key, int style, const std::string& button1,
                                 const std::string& button2, const std::string& button3) override;

    MainWindow& mainWindow() { return *mWindow; }
    Framework::ICombinedServices* services() const { return mServices; }
    const std::string& layoutFolder() const { return mLayoutFolder; }
    int currentLayout() const { return mCurrentLayout; }
    bool animationHeld() const { return mHeld; }
    const std::vector<std::string>& endedPlugins() const { return mEndedPlugins; }

private:
    struct CatalogueEntry {
        int shortcut = 0;
        uint16_t menuId = 0;
        Description description;
    };
    void catalogue(const std::vector<ControlLayout>& items, uint16_t menuId);
    // The path of a file of the layouts folder; empty when there is no folder.
    std::string layoutFile(const std::string& relative) const;
    void applyLayout(int index);

    Framework::ICombinedServices* mServices; // the program's services object, as given at creation
    std::string mLayoutFolder;
    std::unique_ptr<MainWindow> mWindow;
    std::vector<WorkspaceLayout> mWorkspaces;
    // Hashed: each refresh of the menus' states asks it of every item.
    std::unordered_map<std::string, CatalogueEntry> mCatalogue;
    std::map<std::string, uint16_t> mMenuIds; // menu title keys to menu-bar menu numbers
    std::string mMenuBarName; // the menu bar last built
    std::vector<std::string> mMenuListNames;
    std::vector<std::string> mEndedPlugins;
    int mCurrentLayout = -1;
    int mPendingLayout = -1;
    bool mPrepared = false;
    bool mHeld = false;
};

// The live framework, or null.
QtUserExperience* CurrentFramework();

} // namespace Zantiq::Orvella::UI
