// The framework on screen (offscreen): the menu bar from the layout and the
// item strings, items running through the command table and following their
// update functions, the toolbox and the tool selector, workspace layouts by
// index, fallbacks for damaged files, dialogs by name with bound controls,
// the message box with nobody to answer, the item catalogue and the
// document area.
#include "commands/dialog_layout_source.h"
#include "commands/palette_dispatch.h"
#include "commands/ui_item_strings.h"
#include "commands/update_dispatch.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "tools/tool_selector.h"
#include "ui_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QComboBox>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <fstream>
#include <functional>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Commands;
using namespace Zantiq::Orvella::UI;
using orvella_test::Reports;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

std::vector<CMDParams> gRuns;
void recordRun(const CMDParams& p) {
    gRuns.push_back(p);
}
bool gEnabled = true;
uint8_t gCheck = 0;
bool switchableUpdate(CMDUpdateParams& p) {
    p.checkState = gCheck;
    return gEnabled;
}

class FrameworkUi : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        gRuns.clear();
        gEnabled = true;
        gCheck = 0;
        Tools::set_tool(Tools::kBrushToolNumber);
    }
    void TearDown() override {
        Tools::set_tool(Tools::kBrushToolNumber);
        UiTest::TearDown();
    }
    bool reported(const std::string& part) const {
        for (const std::string& r : Reports())
            if (r.find(part) != std::string::npos) return true;
        return false;
    }
};

// ---- the menu bar

TEST_F(FrameworkUi, MenuBarHasTheMenusAndItemsOfTheLayoutWithTheirStrings) {
    QtUserExperience& ux = start();
    MainWindow& window = ux.mainWindow();
    std::string error;
    const auto layout = ReadMenuBarLayout(shippedLayouts() + "/MainOrvellaMenuBar.xml", error);
    ASSERT_TRUE(layout) << error;
    const QList<QAction*> titles = window.menuBar()->actions();
    ASSERT_EQ(size_t(titles.size()), layout->menus.size());
    EXPECT_EQ(titles.at(0)->text(), QStringLiteral("&File"));
    for (const MenuLayout& m : layout->menus) {
        QMenu* menu = window.menu(m.titleKey);
        ASSERT_NE(menu, nullptr) << m.titleKey;
        for (const ControlLayout& item : m.items) {
            // A list's entries come from its data source.
            if (item.kind == ControlLayout::Kind::Separator || item.kind == ControlLayout::Kind::MenuList) continue;
            std::wstring text;
            GetUIItemString(item.key, text);
            if (item.kind == ControlLayout::Kind::Submenu) {
                QMenu* sub = window.menu(item.key);
                ASSERT_NE(sub, nullptr) << item.key;
                EXPECT_TRUE(menu->actions().contains(sub->menuAction())) << item.key;
                EXPECT_EQ(sub->title().toStdWString(), text) << item.key;
                continue;
            }
            QAction* action = window.action(item.key);
            ASSERT_NE(action, nullptr) << item.key;
            EXPECT_TRUE(menu->actions().contains(action)) << item.key;
            EXPECT_EQ(action->text().toStdWString(), text) << item.key;
        }
    }
    EXPECT_EQ(window.action("MenuFile|Save")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_TRUE(Reports().empty());

    // Built again, the menu bar leaves nothing of the old one behind.
    const QPointer<QAction> old = window.action("MenuFile|Save");
    const qsizetype menus = window.findChildren<QMenu*>().size();
    ux.menuBar("MainOrvellaMenuBar");
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(window.findChildren<QMenu*>().size(), menus);
    ASSERT_NE(window.action("MenuFile|Save"), nullptr);
}

TEST_F(FrameworkUi, ChoosingAnItemRunsItsCommandThroughTheTable) {
    ASSERT_TRUE(attach_command("MenuEdit|Fade", &recordRun, &CMDGenericUpdate));
    QtUserExperience& ux = start();
    QAction* fade = ux.mainWindow().action("MenuEdit|Fade");
    ASSERT_NE(fade, nullptr);
    fade->trigger();
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gRuns[0].guid, "MenuEdit|Fade");
    EXPECT_EQ(gRuns[0].invokedName, "MenuEdit|Fade");
    EXPECT_EQ(gRuns[0].menuId, 2);
    EXPECT_EQ(gRuns[0].itemIndex, 3); // Undo, Redo, Fade

    // runItem runs the framework's own items only: never one of the table,
    // which would hand it back.
    EXPECT_FALSE(ux.runItem("Nobody|Knows"));
    EXPECT_FALSE(ux.runItem("MenuEdit|Fade"));
    EXPECT_EQ(gRuns.size(), 1u);
}

TEST_F(FrameworkUi, ItemsFollowTheirUpdateFunctions) {
    ASSERT_TRUE(attach_command("MenuEdit|Fade", &recordRun, &switchableUpdate));
    QtUserExperience& ux = start();
    QAction* fade = ux.mainWindow().action("MenuEdit|Fade");
    QMenu* edit = ux.mainWindow().menu("Menu|Edit");
    ASSERT_TRUE(fade && edit);

    gEnabled = false;
    emit edit->aboutToShow(); // what opening the menu does
    EXPECT_FALSE(fade->isEnabled());
    fade->trigger();
    EXPECT_TRUE(gRuns.empty());

    gEnabled = true;
    gCheck = 1;
    emit edit->aboutToShow();
    EXPECT_TRUE(fade->isEnabled());
    EXPECT_TRUE(fade->isChecked());
    gCheck = 2;
    ux.mainWindow().refreshCommandStates();
    EXPECT_FALSE(fade->isChecked());
}

// Answers the aliases from the framework's catalogue, as the shell's host
// does, while it lives.
class CatalogueAliases : public ICommandHost {
public:
    explicit CatalogueAliases(QtUserExperience& ux) : mUx(ux) { CommandHostSlot::set(this); }
    ~CatalogueAliases() override { CommandHostSlot::set(nullptr); }
    bool ItemAlias(const std::string& key, std::string& alias) override {
        const auto* description = mUx.description(key);
        if (description == nullptr) return false;
        alias = description->aliasKey;
        return true;
    }

private:
    QtUserExperience& mUx;
};

std::wstring gCaption;
bool captionedUpdate(CMDUpdateParams& p) {
    p.caption = gCaption;
    return switchableUpdate(p);
}

// The menus and command buttons keep what they looked up between refreshes;
// each refresh still shows what the table and the texts say now: an item or
// button whose key had no row follows the row added for it, an item that
// stood for another follows its own key once the catalogue is gone, and an
// item shows the text its key is given.
TEST_F(FrameworkUi, ItemsShowTheirRowAliasAndTextAsTheyAreNow) {
    // Keys of this run alone: rows and texts, once added, stay.
    static int run = 0;
    const std::string suffix = std::to_string(++run);
    const std::string later = "FrameworkTest|Later_" + suffix, standIn = "FrameworkTest|StandIn_" + suffix;
    ScratchFolder folder;
    folder.write("MainOrvellaMenuBar.xml",
                 "<menubar name=\"MainOrvellaMenuBar\"><menu title=\"Menu|Edit\"><item key=\"" + later +
                     "\"/><item key=\"" + standIn + "\" alias=\"MenuEdit|Fade\"/></menu></menubar>");
    folder.write("Palettes/Controls.xml", "<palette name=\"Controls\"><button text=\"A|command\" command=\"" +
                                              later + "\"/></palette>");
    ASSERT_TRUE(attach_command("MenuEdit|Fade", &recordRun, &switchableUpdate));
    gCaption.clear();
    QtUserExperience& ux = start(folder.path());
    CatalogueAliases aliases(ux);
    QAction* laterItem = ux.mainWindow().action(later);
    QAction* standInItem = ux.mainWindow().action(standIn);
    ASSERT_TRUE(laterItem && standInItem);
    ASSERT_NE(ux.mainWindow().palette("Controls"), nullptr);
    auto* button = ux.mainWindow().palette("Controls")->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    gEnabled = false;
    ux.mainWindow().refreshCommandStates();
    EXPECT_TRUE(laterItem->isEnabled()); // no row: nothing refuses it
    EXPECT_FALSE(standInItem->isEnabled()); // as Fade
    const QString before = laterItem->text(), buttonText = button->text();

    ASSERT_TRUE(add_command_row({later.c_str(), kNoCommandNumber, &recordRun, &captionedUpdate}));
    gCaption = L"Later Now";
    ux.mainWindow().refreshCommandStates();
    EXPECT_FALSE(laterItem->isEnabled());
    EXPECT_EQ(laterItem->text(), QStringLiteral("Later Now"));
    EXPECT_EQ(button->text(), QStringLiteral("Later Now"));
    gEnabled = true;
    gCheck = 1;
    gCaption.clear();
    ux.mainWindow().refreshCommandStates();
    EXPECT_TRUE(laterItem->isEnabled());
    EXPECT_TRUE(laterItem->isChecked());
    EXPECT_EQ(laterItem->text(), before);
    EXPECT_EQ(button->text(), buttonText);

    gEnabled = false;
    ux.end();
    ux.mainWindow().refreshCommandStates();
    EXPECT_TRUE(standInItem->isEnabled()); // its own key, which has no row

    AddUIItemStringDefault(later, L"Later On");
    ux.mainWindow().refreshCommandStates();
    EXPECT_EQ(laterItem->text(), QStringLiteral("Later On"));
    EXPECT_NE(before, laterItem->text());
}

TEST_F(FrameworkUi, ItemsWithACategoryFollowItsEnableAndBoolPushes) {
    ScratchFolder folder;
    folder.write("MainOrvellaMenuBar.xml",
                 "<menubar name=\"MainOrvellaMenuBar\"><menu title=\"Menu|Edit\">"
                 "<item key=\"MenuEdit|Fade\" category=\"AP Enable Smart Settings\"/></menu></menubar>");
    ASSERT_TRUE(attach_command("MenuEdit|Fade", &recordRun, &CMDGenericUpdate));
    QtUserExperience& ux = start(folder.path());
    QAction* fade = ux.mainWindow().action("MenuEdit|Fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->isEnabled());
    enable_disable_objects_in_updt_cat(false, 420, false);
    EXPECT_FALSE(fade->isEnabled());
    ux.mainWindow().refreshCommandStates(); // the command alone does not enable it
    EXPECT_FALSE(fade->isEnabled());
    update_bool_dispatcher(420, true, false);
    EXPECT_TRUE(fade->isChecked());
    enable_disable_objects_in_updt_cat(true, 420, false);
    EXPECT_TRUE(fade->isEnabled());
}

TEST_F(FrameworkUi, AListInAMenuBarMenuShowsItsEntriesAndAChoiceActsOnIt) {
    ScratchFolder folder;
    folder.write("MainOrvellaMenuBar.xml",
                 "<menubar name=\"MainOrvellaMenuBar\"><menu title=\"Menu|Window\" id=\"5\">"
                 "<item key=\"MenuEdit|Fade\"/><submenu title=\"MenuWorkspace|Workspace\">"
                 "<list source=\"test-bar-words\"/><separator/><list source=\"test-bar-numbered\"/>"
                 "</submenu></menu><menu title=\"Menu|Effects\" id=\"4\">"
                 "<list source=\"test-bar-groups\" fill=\"submenus\"/></menu></menubar>");
    ASSERT_TRUE(attach_command("MenuEdit|Fade", &recordRun, &CMDGenericUpdate));
    DataBinding::ListDataSource<std::wstring> words("test-bar-words", std::wstring(), false);
    words.addBack(L"a", L"First");
    DataBinding::ListDataSource<short> numbered("test-bar-numbered", short(0), false);
    numbered.addBack(short(0), L"One");
    numbered.addBack(short(0), L"Two");
    numbered.setItemCommand("MenuEdit|Fade");
    QtUserExperience& ux = start(folder.path());
    EXPECT_EQ(ux.legacyMenu("MenuWorkspace|Workspace"), 5);
    EXPECT_EQ(ux.legacyMenu("MenuWorkspace|Missing"), 0);
    QMenu* menu = ux.mainWindow().menu("MenuWorkspace|Workspace");
    ASSERT_NE(menu, nullptr);
    // Entries added after the build show when the menu opens, in place.
    words.addBack(L"b", L"Second");
    words.setSelectedIndex(1);
    emit menu->aboutToShow();
    std::vector<QString> shown;
    for (QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator()) shown.push_back(action->text());
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("One"),
                                           QStringLiteral("Two")}));
    const QList<QAction*> actions = menu->actions();
    auto entry = [&](const QString& text) -> QAction* {
        for (QAction* action : actions)
            if (action->text() == text) return action;
        return nullptr;
    };
    ASSERT_NE(entry(QStringLiteral("Second")), nullptr);
    EXPECT_TRUE(entry(QStringLiteral("Second"))->isChecked());
    // A list without an item command takes the choice as its selection.
    entry(QStringLiteral("First"))->trigger();
    EXPECT_EQ(words.getSelectedIndex(), 0u);
    // A list with one hands the entry's number (from 1) to that command.
    gRuns.clear();
    entry(QStringLiteral("Two"))->trigger();
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gRuns[0].guid, "MenuEdit|Fade");
    EXPECT_EQ(gRuns[0].itemIndex, 2);
    EXPECT_EQ(gRuns[0].menuId, 5);
    EXPECT_EQ(numbered.getSelectedIndex(), DataBinding::NoSelection);

    // fill="submenus": each entry leads to the list named by the item
    // command and the entry's key; its entries run that list's command.
    DataBinding::ListDataSource<short> groups("test-bar-groups", short(-1), false);
    groups.setItemCommand("test-bar-group-");
    groups.addBack(short(7), L"Looks");
    DataBinding::ListDataSource<short> looks("test-bar-group-7", short(-1), false);
    looks.setItemCommand("MenuEdit|Fade");
    looks.addBack(short(0), L"Blur");
    looks.addBack(short(1), L"Sharpen");
    QMenu* effects = ux.mainWindow().menu("Menu|Effects");
    ASSERT_NE(effects, nullptr);
    emit effects->aboutToShow();
    emit effects->aboutToShow(); // made anew each time it opens
    QMenu* sub = nullptr;
    for (QAction* action : effects->actions())
        if (action->menu() != nullptr && action->text() == QStringLiteral("Looks")) sub = action->menu();
    ASSERT_NE(sub, nullptr);
    emit sub->aboutToShow();
    QAction* sharpen = nullptr;
    for (QAction* action : sub->actions())
        if (action->text() == QStringLiteral("Sharpen")) sharpen = action;
    ASSERT_NE(sharpen, nullptr);
    gRuns.clear();
    sharpen->trigger();
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gRuns[0].itemIndex, 2);
    EXPECT_EQ(gRuns[0].menuId, 4);
}

// ---- the toolbox

TEST_F(FrameworkUi, ToolboxListsTheToolsAndSelectsThroughTheToolSelector) {
    QtUserExperience& ux = start();
    MainWindow& window = ux.mainWindow();
    struct Tool {
        short number;
        const char* key;
        const char* shortcut;
    } const tools[] = {
        {1, "Toolbox|Brush", "B"},         {28, "Toolbox|Eraser", "E"},  {29, "Toolbox|Dropper", "D"},
        {2, "Toolbox|Layer_Adjuster", "F"}, {31, "Toolbox|Magnifier", "M"}, {32, "Toolbox|Grabber", "G"},
        {33, "Toolbox|Rotate_Page", "R"},   {27, "Toolbox|Rubber_Stamp", "S"}, {21, "Toolbox|Dodge", "O"},
        {22, "Toolbox|Burn", "U"},           {26, "Toolbox|Cloner", "C"},
        {4, "Toolbox|Rectangular_Selection", "Q"}, {5, "Toolbox|Oval_Selection", "J"}, {6, "Toolbox|Lasso", "L"},
        {7, "Toolbox|PolySel", "Y"},     {3, "Toolbox|Layer_Transform", "Z"}};
    for (const Tool& t : tools) {
        QToolButton* button = window.toolButton(t.number);
        ASSERT_NE(button, nullptr) << t.key;
        std::wstring text;
        GetUIItemString(t.key, text);
        EXPECT_EQ(button->text().toStdWString(), text);
        EXPECT_TRUE(button->toolTip().endsWith(QString("(%1)").arg(t.shortcut))) << t.key;
    }
    EXPECT_EQ(window.toolButton(34), nullptr) << "a tool the toolbox does not list has no button";
    EXPECT_TRUE(window.toolButton(1)->isChecked());

    // Another control of the current-tool category hears the change.
    ControlUpdateObject listener(148);
    short heard = -1;
    listener.onShort = [&](short index) { heard = index; };

    ux.notify("application-loaded");
    QTest::mouseClick(window.toolButton(29), Qt::LeftButton);
    EXPECT_EQ(Tools::g_Tool().number(), 29);
    EXPECT_TRUE(window.toolButton(29)->isChecked());
    EXPECT_FALSE(window.toolButton(1)->isChecked());
    EXPECT_EQ(heard, 28);
    EXPECT_EQ(DispatchCache::instance()->getShortValue(148), 28);

    // A push to the category moves the pressed button.
    update_short_dispatcher(148, 1, false);
    EXPECT_TRUE(window.toolButton(2)->isChecked());

    // Disabling the category disables the tools.
    enable_disable_objects_in_updt_cat(false, 148, false);
    EXPECT_FALSE(window.toolButton(1)->isEnabled());
    enable_disable_objects_in_updt_cat(true, 148, false);
    EXPECT_TRUE(window.toolButton(1)->isEnabled());

    // The toolbox item of the Window menu shows and hides the palette.
    QDockWidget* toolbox = window.palette("Toolbox");
    ASSERT_NE(toolbox, nullptr);
    const bool shown = !toolbox->isHidden();
    EXPECT_TRUE(ux.runItem("MenuWindow|Toolbox"));
    EXPECT_EQ(toolbox->isHidden(), shown);
    window.action("MenuWindow|Toolbox")->trigger();
    EXPECT_EQ(!toolbox->isHidden(), shown);
}

// A tool's key chooses it from a document window, and the toolbox follows.
TEST_F(FrameworkUi, ToolKeysChooseTools) {
    QtUserExperience& ux = start();
    ux.notify("application-loaded");
    MainWindow& window = ux.mainWindow();
    auto* document = new QWidget;
    document->setFocusPolicy(Qt::StrongFocus);
    window.addDocumentWindow(document, L"Untitled-1", {});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    document->setFocus();
    struct Case {
        Qt::Key key;
        short tool;
    } const cases[] = {{Qt::Key_G, 32}, {Qt::Key_M, 31}, {Qt::Key_R, 33}, {Qt::Key_D, 29}, {Qt::Key_B, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        QTest::keyClick(document, c.key);
        EXPECT_EQ(Tools::g_Tool().number(), c.tool);
        EXPECT_TRUE(window.toolButton(c.tool)->isChecked());
    }
}

// A double-click on a navigation tool's button fires its event by name.
class PanDoubleClicks {
public:
    void onPan(const Zantiq::Orvella::DataBinding::IEventSender*, const Zantiq::Orvella::DataBinding::IEventArguments*) {
        ++count;
    }
    int count = 0;
};

TEST_F(FrameworkUi, ToolButtonsFireTheirDoubleClickEvents) {
    PanDoubleClicks pans;
    Zantiq::Orvella::DataBinding::EventHandler<PanDoubleClicks> responder("onPanDoubleClick", &pans,
                                                                         &PanDoubleClicks::onPan);
    QtUserExperience& ux = start();
    MainWindow& window = ux.mainWindow();
    QToolButton* grabber = window.toolButton(32);
    ASSERT_NE(grabber, nullptr);
    QTest::mouseDClick(grabber, Qt::LeftButton);
    EXPECT_EQ(pans.count, 1);
    QTest::mouseDClick(window.toolButton(29), Qt::LeftButton);
    EXPECT_EQ(pans.count, 1) << "the dropper fires no pan event";
}

// ---- workspace layouts

TEST_F(FrameworkUi, LayoutsSwitchByIndex) {
    QtUserExperience& ux = start();
    QDockWidget* toolbox = ux.mainWindow().palette("Toolbox");
    ASSERT_NE(toolbox, nullptr);
    const std::map<int, std::wstring> layouts = ux.list();
    ASSERT_EQ(layouts.size(), 3u);
    EXPECT_EQ(layouts.at(0), L"Default");
    EXPECT_EQ(ux.currentLayout(), 0);
    EXPECT_FALSE(ux.busy());

    ux.switchTo(1);
    EXPECT_TRUE(ux.busy());
    ux.finish();
    EXPECT_FALSE(ux.busy());
    EXPECT_EQ(ux.currentLayout(), 1);
    EXPECT_EQ(ux.mainWindow().dockWidgetArea(toolbox), Qt::RightDockWidgetArea);

    ux.switchTo(2); // carried out by the event loop
    QCoreApplication::processEvents();
    EXPECT_FALSE(ux.busy());
    EXPECT_EQ(ux.currentLayout(), 2);
    EXPECT_TRUE(toolbox->isHidden());

    for (int outside : {-1, 3, 1000}) {
        ux.switchTo(outside);
        EXPECT_FALSE(ux.busy()) << outside;
    }
    EXPECT_EQ(ux.currentLayout(), 2);

    // A menu bar's layouts submenu lists the layouts, the current one
    // checked, and switches when one is chosen (the shipped menu bar lists
    // the program's palette layouts instead).
    MenuBarLayout bar;
    bar.menus.push_back({"Menu|Window", 5, {}});
    ControlLayout layoutsMenu;
    layoutsMenu.kind = ControlLayout::Kind::Submenu;
    layoutsMenu.key = "MenuWindow|Layout_Click";
    layoutsMenu.fill = "layouts";
    bar.menus.back().items.push_back(layoutsMenu);
    ux.mainWindow().buildMenuBar(bar);
    QMenu* menu = ux.mainWindow().menu("MenuWindow|Layout_Click");
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> choices = menu->actions();
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices[1]->text(), QStringLiteral("Toolbox on the right"));
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    choices[0]->trigger();
    EXPECT_TRUE(ux.busy());
    QCoreApplication::processEvents();
    EXPECT_EQ(ux.currentLayout(), 0);
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_FALSE(menu->actions()[2]->isChecked());
    EXPECT_FALSE(toolbox->isHidden());
}

// ---- damaged files

TEST_F(FrameworkUi, DamagedLayoutFilesFallBackWithAReport) {
    ScratchFolder folder;
    folder.write("MainOrvellaMenuBar.xml",
                 "<menubar name=\"MainOrvellaMenuBar\"><menu title=\"Menu|File\">");
    folder.write("Palettes/Toolbox.xml",
                 "<palette name=\"Toolbox\"><tool key=\"Toolbox|Brush\" tool=\"99\"/></palette>");
    folder.write("Palettes/Broken.xml", "not a layout");
    folder.write("Workspaces.xml", "<layouts/>");
    QtUserExperience& ux = start(folder.path());
    MainWindow& window = ux.mainWindow();

    EXPECT_TRUE(reported(folder / "MainOrvellaMenuBar.xml"));
    EXPECT_TRUE(reported(folder / "Palettes/Toolbox.xml"));
    EXPECT_TRUE(reported(folder / "Palettes/Broken.xml"));
    EXPECT_TRUE(reported(folder / "Workspaces.xml"));

    // The built-in layouts: File and Edit menus, a toolbox with the brush,
    // one workspace.
    EXPECT_EQ(window.menuBar()->actions().size(), 2);
    for (const char* key :
         {"MenuFile|New", "MenuFile|Open", "MenuFile|Save", "MenuFile|Quit", "MenuEdit|Undo"})
        EXPECT_NE(window.action(key), nullptr) << key;
    ASSERT_NE(window.toolButton(1), nullptr);
    EXPECT_EQ(window.palette("Broken"), nullptr);
    EXPECT_EQ(ux.list().size(), 1u);

    // A menu bar name that is not a plain file name is not looked for.
    Reports().clear();
    ux.menuBar("../MainOrvellaMenuBar");
    EXPECT_TRUE(reported("not a layout name"));
    EXPECT_NE(window.action("MenuFile|Quit"), nullptr);
}

TEST_F(FrameworkUi, WithoutResourcesTheBuiltInLayoutsServe) {
    // No resources folder to find "Framework" in: nothing is read from
    // elsewhere (the root's or the working folder's files).
    orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", "/nonexistent-orvella-resources");
    QtUserExperience& ux = start();
    EXPECT_TRUE(ux.layoutFolder().empty());
    EXPECT_EQ(ux.mainWindow().menuBar()->actions().size(), 2);
    EXPECT_NE(ux.mainWindow().toolButton(1), nullptr);
    EXPECT_EQ(ux.list().size(), 1u);
    EXPECT_EQ(ux.openDialog(L"Options", 0), nullptr);
}

TEST_F(FrameworkUi, MissingLayoutFolderStillStarts) {
    ScratchFolder folder;
    QtUserExperience& ux = start(folder / "nowhere");
    EXPECT_FALSE(Reports().empty());
    EXPECT_NE(ux.mainWindow().action("MenuFile|Quit"), nullptr);
    EXPECT_NE(ux.mainWindow().toolButton(1), nullptr);
    ux.notify("application-loaded");
    EXPECT_TRUE(ux.mainWindow().isVisible());
}

// ---- dialogs

TEST_F(FrameworkUi, DialogsOpenByNameWithBoundControls) {
    ScratchFolder folder;
    folder.write("Dialogs/Options.xml", "<dialog name=\"Options\" unattended=\"ok\">"
                                        "<checkbox text=\"MenuEdit|Fade\" source=\"ui-test-flag\"/>"
                                        "<label source=\"ui-test-count\"/></dialog>");
    folder.write("Dialogs/Broken.xml",
                 "<dialog name=\"Broken\"><tool key=\"Toolbox|Brush\" tool=\"1\"/></dialog>");
    QtUserExperience& ux = start(folder.path());
    Reports().clear(); // the folder has no palettes or workspaces

    DataBinding::DataSource<bool> flag("ui-test-flag", true, false);
    DataBinding::DataSource<int> count("ui-test-count", 7, false);
    Framework::IDialog* dialog = ux.openDialog(L"Options", 0);
    ASSERT_NE(dialog, nullptr);
    auto* widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Options"));
    ASSERT_NE(widget, nullptr);
    QCheckBox* box = widget->findChild<QCheckBox*>();
    QLabel* label = widget->findChild<QLabel*>();
    ASSERT_TRUE(box && label);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(label->text(), QStringLiteral("7"));

    flag.setValue(false, nullptr);
    count.setValue(12, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(label->text(), QStringLiteral("12"));
    box->setChecked(true);
    EXPECT_TRUE(flag.getValue());

    EXPECT_EQ(dialog->run(), 1); // nobody there: the file's answer
    SetAttendance(Attendance::Attended);
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    EXPECT_EQ(dialog->run(), 0);
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->accept();
    });
    EXPECT_EQ(dialog->run(), 1);
    dialog->release();
    EXPECT_EQ(ux.mainWindow().findChild<QDialog*>(QStringLiteral("Options")), nullptr);
    flag.setValue(false, nullptr); // the released dialog no longer listens

    EXPECT_EQ(ux.openDialog(L"Missing", 0), nullptr);
    EXPECT_EQ(ux.openDialog(L"../Dialogs/Options", 0), nullptr);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(ux.openDialog(L"Broken", 0), nullptr);
    EXPECT_TRUE(reported("Broken.xml"));
}

// A dialog the program lays out itself opens from its source's text before
// any file of that name; a made layout that is damaged is refused and
// reported under its name; a name the source does not make is read from its
// file as before.
TEST_F(FrameworkUi, MadeDialogLayoutsOpenBeforeTheirFiles) {
    struct MadeLayouts final : Commands::IDialogLayoutSource {
        std::string dialogLayout(const std::string& name) const override {
            if (name == "Group/Made")
                return "<dialog name=\"Made\" unattended=\"ok\">"
                       "<slider text=\"MenuEdit|Fade\" source=\"ui-test-made\" min=\"0\" max=\"50\" scale=\"10\"/>"
                       "</dialog>";
            if (name == "Damaged") return "<dialog name=\"Damaged\"><slider";
            return {};
        }
    } made;
    ScratchFolder folder;
    folder.write("Dialogs/Group/Made.xml", "<dialog name=\"FromTheFile\"/>");
    folder.write("Dialogs/Damaged.xml", "<dialog name=\"DamagedFile\"/>");
    folder.write("Dialogs/Plain.xml", "<dialog name=\"Plain\"/>");
    QtUserExperience& ux = start(folder.path());
    Reports().clear(); // the folder has no palettes or workspaces
    Commands::IDialogLayoutSource* before = Commands::DialogLayoutSource::set(&made);

    DataBinding::DataSource<float> value("ui-test-made", 2.5f, false);
    Framework::IDialog* dialog = ux.openDialog(L"Group/Made", 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ux.mainWindow().findChild<QDialog*>(QStringLiteral("FromTheFile")), nullptr);
    auto* widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Made"));
    ASSERT_NE(widget, nullptr);
    QSlider* slider = widget->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maximum(), 50);
    EXPECT_EQ(slider->value(), 25);
    dialog->release();

    EXPECT_EQ(ux.openDialog(L"Damaged", 0), nullptr);
    EXPECT_TRUE(reported("Damaged"));
    EXPECT_EQ(ux.mainWindow().findChild<QDialog*>(QStringLiteral("DamagedFile")), nullptr);
    Framework::IDialog* plain = ux.openDialog(L"Plain", 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(ux.mainWindow().findChild<QDialog*>(QStringLiteral("Plain")), nullptr);
    plain->release();
    // The name is checked before the source is asked.
    EXPECT_EQ(ux.openDialog(L"../Dialogs/Plain", 0), nullptr);
    (void)Commands::DialogLayoutSource::set(before);
}

// A dialog's line over a number source shows it with the file's decimals
// and takes a typed number when the line is done; text that is no number
// puts the source's value back. A control with an enabling source follows
// it. A dialog of a group opens by its folder's name.
TEST_F(FrameworkUi, DialogLinesEditNumbersAndFollowTheirEnablingSource) {
    ScratchFolder folder;
    folder.write("Dialogs/Group/Numbers.xml",
                 "<dialog name=\"Numbers\"><textfield source=\"ui-test-width\" decimals=\"1\" "
                 "enable=\"ui-test-editable\"/><textfield source=\"ui-test-steps\"/>"
                 "<textfield source=\"ui-test-items\"/></dialog>");
    QtUserExperience& ux = start(folder.path());
    DataBinding::DataSource<float> width("ui-test-width", 12.34f, false);
    DataBinding::DataSource<int> steps("ui-test-steps", 3, false);
    DataBinding::DataSource<bool> editable("ui-test-editable", false, false);
    DataBinding::DataSource<unsigned int> items("ui-test-items", 4u, false);
    EXPECT_EQ(ux.openDialog(L"Group/../Group/Numbers", 0), nullptr);
    Framework::IDialog* dialog = ux.openDialog(L"Group/Numbers", 0);
    ASSERT_NE(dialog, nullptr);
    auto* widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Numbers"));
    ASSERT_NE(widget, nullptr);
    const QList<QLineEdit*> lines = widget->findChildren<QLineEdit*>();
    ASSERT_EQ(lines.size(), 3);
    QLineEdit* widthLine = lines[0];
    QLineEdit* stepsLine = lines[1];
    QLineEdit* itemsLine = lines[2];
    EXPECT_EQ(widthLine->text(), QStringLiteral("12.3"));
    EXPECT_EQ(stepsLine->text(), QStringLiteral("3"));
    EXPECT_FALSE(widthLine->isEnabled());
    editable.setValue(true, nullptr);
    EXPECT_TRUE(widthLine->isEnabled());

    struct Case {
        QLineEdit* line;
        const char* typed;
        float width;
        int steps;
        const char* shown;
        unsigned items = 4;
    } const cases[] = {
        {widthLine, "40.5", 40.5f, 3, "40.5"},
        {widthLine, "", 40.5f, 3, "40.5"},       // no number: the value comes back
        {widthLine, "4x", 40.5f, 3, "40.5"},
        {stepsLine, "7.6", 40.5f, 8, "8"},       // a whole source takes it rounded
        {stepsLine, "1e12", 40.5f, 2147483647, "2147483647"},
        {itemsLine, "12", 40.5f, 2147483647, "12", 12},  // a count takes it
        {itemsLine, "-3", 40.5f, 2147483647, "0", 0},    // and nothing below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const float widthBefore = width.getValue();
        const int stepsBefore = steps.getValue();
        c.line->setText(QString::fromLatin1(c.typed));
        // While typed, nothing is taken yet.
        EXPECT_EQ(width.getValue(), widthBefore);
        EXPECT_EQ(steps.getValue(), stepsBefore);
        Q_EMIT c.line->editingFinished();
        EXPECT_FLOAT_EQ(width.getValue(), c.width);
        EXPECT_EQ(steps.getValue(), c.steps);
        EXPECT_EQ(items.getValue(), c.items);
        EXPECT_EQ(c.line->text(), QString::fromLatin1(c.shown));
    }
    dialog->release();
}

// Radio buttons over one text source: the one whose value the source holds
// is on; choosing another writes its value and turns the first off. A line
// edits a string source of the program's own string type.
TEST_F(FrameworkUi, RadioButtonsShareTheirSourceAndLinesEditProgramStrings) {
    ScratchFolder folder;
    folder.write("Dialogs/Choice.xml",
                 "<dialog name=\"Choice\"><radio text=\"A|one\" source=\"ui-test-choice\" value=\"0\"/>"
                 "<radio text=\"A|two\" source=\"ui-test-choice\" value=\"1\" enable=\"ui-test-open\"/>"
                 "<textfield source=\"ui-test-label\"/></dialog>");
    QtUserExperience& ux = start(folder.path());
    DataBinding::DataSource<std::wstring> choice("ui-test-choice", L"0", false);
    DataBinding::DataSource<bool> open("ui-test-open", true, false);
    DataBinding::DataSource<TKvoStringUTF8> label("ui-test-label", TKvoStringUTF8("Sky"), false);
    Framework::IDialog* dialog = ux.openDialog(L"Choice", 0);
    ASSERT_NE(dialog, nullptr);
    auto* widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Choice"));
    ASSERT_NE(widget, nullptr);
    const QList<QRadioButton*> buttons = widget->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    buttons[1]->click();
    EXPECT_EQ(choice.getValue(), L"1");
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    buttons[1]->click();
    EXPECT_TRUE(buttons[1]->isChecked()) << "choosing the chosen one keeps it";
    choice.setValue(L"0", nullptr);
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    open.setValue(false, nullptr);
    EXPECT_FALSE(buttons[1]->isEnabled());
    auto* line = widget->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Sky"));
    line->setText(QStringLiteral("Lake"));
    EXPECT_STREQ(label.getValue().GetUTF8(), "Lake");
    dialog->release();
}

TEST_F(FrameworkUi, ControlsWaitForSourcesRegisteredLater) {
    ScratchFolder folder;
    folder.write(
        "Palettes/Late.xml",
        "<palette name=\"Late\"><checkbox text=\"A|b\" source=\"ui-test-late\"/></palette>");
    QtUserExperience& ux = start(folder.path());
    QCheckBox* box = ux.mainWindow().palette("Late")->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    {
        DataBinding::DataSource<bool> late("ui-test-late", true, false);
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
        EXPECT_FALSE(late.getValue());
    }
    // The source has gone: the control still works and writes nowhere.
    box->setChecked(true);
    EXPECT_TRUE(box->isChecked());
}

// A responder found by name in the registry, counting its clicks.
class ClickCounter : public DataBinding::EventResponder {
public:
    const std::string& getName() const override { return name; }
    void onClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) override {
        ++clicks;
    }
    std::string name = "ui-test-responder";
    int clicks = 0;
};

TEST_F(FrameworkUi, PaletteButtonsAndSlidersReachTheProgram) {
    ScratchFolder folder;
    folder.write("Palettes/Controls.xml", "<palette name=\"Controls\">"
                                          "<button text=\"A|event\" event=\"ui-test-responder\"/>"
                                          "<button text=\"A|command\" command=\"MenuEdit|Fade\"/>"
                                          "<slider source=\"ui-test-size\" min=\"-40000\" "
                                          "max=\"40000\" category=\"AP Speed\"/></palette>");
    ASSERT_TRUE(attach_command("MenuEdit|Fade", &recordRun, &CMDGenericUpdate));
    DataBinding::DataSource<short> size("ui-test-size", 5, false);
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Controls");
    ASSERT_NE(palette, nullptr);
    const QList<QPushButton*> buttons = palette->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QSlider* slider = palette->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);

    // The responder registers after the palette was built: found at the click.
    ClickCounter responder;
    DataBinding::EventResponderRegistry::instance()->add(&responder);
    buttons[0]->click();
    buttons[0]->click();
    EXPECT_EQ(responder.clicks, 2);
    DataBinding::EventResponderRegistry::instance()->remove(&responder);

    buttons[1]->click();
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gRuns[0].guid, "MenuEdit|Fade");

    // The slider shows the source, writes back within the source's range,
    // and shows pushes to its category without writing them back.
    EXPECT_EQ(slider->value(), 5);
    slider->setValue(-35000);
    EXPECT_EQ(size.getValue(), -32768);
    update_short_dispatcher(421, 17, false);
    EXPECT_EQ(slider->value(), 17);
    EXPECT_EQ(size.getValue(), -32768);
    enable_disable_objects_in_updt_cat(false, 421, false);
    EXPECT_FALSE(slider->isEnabled());
}

// Controls that name a function report their changes through the palette
// function dispatcher with their value; their category's pushes come back
// without being reported again.
TEST_F(FrameworkUi, ControlsReportToTheirFunctionByName) {
    ScratchFolder folder;
    folder.write("Palettes/Brush.xml",
                 "<palette name=\"Brush\">"
                 "<slider function=\"Set Brush Opacity\" category=\"Brush Opacity\" max=\"100\"/>"
                 "<checkbox text=\"A|wand\" function=\"Toggle Wand Antialias\" "
                 "category=\"Wand Antialias\"/>"
                 "<button text=\"A|clear\" function=\"Clear reference image\"/></palette>");
    std::vector<std::string> heard;
    using Commands::PaletteActions;
    using Commands::PaletteCall;
    PaletteActions& actions = PaletteActions::instance();
    ASSERT_TRUE(actions.attach(327, [&](const PaletteCall& c) { heard.push_back("opacity " + std::to_string(c.fixed)); }));
    ASSERT_TRUE(actions.attach(587, [&](const PaletteCall& c) { heard.push_back(c.on ? "wand on" : "wand off"); }));
    ASSERT_TRUE(actions.attach(839, [&](const PaletteCall&) { heard.push_back("clear"); }));
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Brush");
    ASSERT_NE(palette, nullptr);
    QSlider* slider = palette->findChild<QSlider*>();
    QCheckBox* box = palette->findChild<QCheckBox*>();
    QPushButton* button = palette->findChild<QPushButton*>();
    ASSERT_TRUE(slider && box && button);

    slider->setValue(30);
    box->click();
    button->click();
    EXPECT_EQ(heard, (std::vector<std::string>{"opacity 1966080", "wand on", "clear"}));

    // Pushes to the categories (by their numbers, 74 and 333) move the
    // controls and report nothing.
    heard.clear();
    update_fixed_dispatcher(74, 0x2C8000, false); // 44.5
    EXPECT_EQ(slider->value(), 45);
    update_bool_dispatcher(333, false, false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(heard.empty());
    for (short number : {short(327), short(587), short(839)}) actions.detach(number);
}

// A control made after its category was pushed (a property bar first shown
// after its tool published its settings) starts from the pushed value and
// reports nothing for it.
TEST_F(FrameworkUi, ControlsMadeAfterAPushStartFromItsValue) {
    ScratchFolder folder;
    folder.write("Palettes/Brush.xml",
                 "<palette name=\"Brush\">"
                 "<slider function=\"Set Brush Opacity\" category=\"Brush Opacity\" max=\"100\"/>"
                 "<checkbox text=\"A|wand\" function=\"Toggle Wand Antialias\" "
                 "category=\"Wand Antialias\"/></palette>");
    std::vector<std::string> heard;
    using Commands::PaletteActions;
    using Commands::PaletteCall;
    PaletteActions& actions = PaletteActions::instance();
    ASSERT_TRUE(actions.attach(327, [&](const PaletteCall&) { heard.push_back("opacity"); }));
    ASSERT_TRUE(actions.attach(587, [&](const PaletteCall&) { heard.push_back("wand"); }));
    update_fixed_dispatcher(74, 0x2C8000, false); // 44.5
    update_bool_dispatcher(333, true, false);
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Brush");
    ASSERT_NE(palette, nullptr);
    QSlider* slider = palette->findChild<QSlider*>();
    QCheckBox* box = palette->findChild<QCheckBox*>();
    ASSERT_TRUE(slider && box);
    EXPECT_EQ(slider->value(), 45);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(heard.empty());
    for (short number : {short(327), short(587)}) actions.detach(number);
}

// A pop-up shows the choice whose value its category pushes (none for a value
// no choice stands for) without reporting it, and a choice of the user's
// reports that choice's value as a short.
TEST_F(FrameworkUi, PopupFollowsItsCategoryAndReportsTheChosenValue) {
    ScratchFolder folder;
    folder.write("Palettes/Wand.xml",
                 "<palette name=\"Wand\">"
                 "<popup text=\"A|mode\" category=\"Wand Selection Mode\" function=\"Set Wand Selection Mode\">"
                 "<choice text=\"A|new\" value=\"2\"/><choice text=\"A|add\" value=\"1\"/>"
                 "<choice text=\"A|subtract\" value=\"0\"/></popup>"
                 "<popup text=\"A|plain\" function=\"Set Selection Mode\"><choice text=\"A|first\"/>"
                 "<choice text=\"A|second\"/></popup></palette>");
    std::vector<std::string> heard;
    using Commands::PaletteActions;
    using Commands::PaletteCall;
    PaletteActions& actions = PaletteActions::instance();
    ASSERT_TRUE(actions.attach(668, [&](const PaletteCall& c) { heard.push_back("wand " + std::to_string(c.value)); }));
    ASSERT_TRUE(actions.attach(629, [&](const PaletteCall& c) { heard.push_back("mode " + std::to_string(c.value)); }));
    update_short_dispatcher(392, 1, false); // pushed before the bar is made
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Wand");
    ASSERT_NE(palette, nullptr);
    const QList<QComboBox*> boxes = palette->findChildren<QComboBox*>();
    ASSERT_EQ(boxes.size(), 2);
    QComboBox* wand = boxes[0];
    QComboBox* plain = boxes[1];
    ASSERT_EQ(wand->count(), 3);
    EXPECT_EQ(wand->currentIndex(), 1) << "starts from the pushed value";

    struct Push {
        short value;
        int shown;
    } const pushes[] = {{0, 2}, {2, 0}, {5, -1}, {1, 1}};
    for (const Push& p : pushes) {
        update_short_dispatcher(392, p.value, false);
        EXPECT_EQ(wand->currentIndex(), p.shown) << "pushed " << p.value;
    }
    EXPECT_TRUE(heard.empty()) << "pushes are not reported back";

    wand->setCurrentIndex(2);
    wand->setCurrentIndex(0);
    plain->setCurrentIndex(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"wand 0", "wand 2", "mode 1"}));
    for (short number : {short(668), short(629)}) actions.detach(number);
}

// ---- the message box

TEST_F(FrameworkUi, MessageBoxAnswersWithoutBlockingWhenNobodyIsThere) {
    QtUserExperience& ux = start();
    EXPECT_TRUE(IsUnattended()); // offscreen
    EXPECT_EQ(ux.ask(L"Save the changes?", 5), 2);
    EXPECT_TRUE(reported("Save the changes?"));
    ux.show(TKvoStringUTF8("The brush is dry."));
    EXPECT_TRUE(reported("The brush is dry."));
    ux.keyed("Menu|Window", 1);
    EXPECT_TRUE(reported("&Window"));
    // The resources layer's alerts come here too.
    ASSERT_EQ(Resources::AlertPresenter(), static_cast<Resources::IAlertPresenter*>(&ux));
    EXPECT_EQ(Resources::AlertPresenter()->showMessage(L"Disk full", 2), 1);
    EXPECT_TRUE(reported("Disk full"));

    SetAttendance(Attendance::Attended);
    EXPECT_FALSE(IsUnattended());
    SetAttendance(Attendance::Unattended);
    EXPECT_TRUE(IsUnattended());
}

// Presses the button of that role in the next modal window, once it is up.
void pressWhenModal(QMessageBox::StandardButton which) {
    QTimer::singleShot(0, [which] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->button(which)) box->button(which)->click();
    });
}

TEST_F(FrameworkUi, MessageBoxAnswersWhatThePersonPressed) {
    QtUserExperience& ux = start();
    SetAttendance(Attendance::Attended);
    struct Case {
        const char* what;
        QMessageBox::StandardButton press;
        std::function<int()> show;
        int answer;
    } const cases[] = {
        {"yes", QMessageBox::Yes, [&] { return ux.ask(L"Save?", 5); }, 1},
        {"no", QMessageBox::No, [&] { return ux.ask(L"Save?", 5); }, 2},
        {"ok", QMessageBox::Ok, [&] { return ux.ask(L"Go on?", 1); }, 1},
        {"cancel", QMessageBox::Cancel, [&] { return ux.ask(L"Go on?", 1); }, 2},
        {"alert: don't save", QMessageBox::Discard,
         [&] { return int(ux.showMessage(L"Close?", 9)); }, 2},
        {"alert: cancel", QMessageBox::Cancel, [&] { return int(ux.showMessage(L"Close?", 9)); },
         3},
        {"alert: one button", QMessageBox::Ok, [&] { return int(ux.showMessage(L"Done", 1)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pressWhenModal(c.press);
        EXPECT_EQ(c.show(), c.answer);
    }
    EXPECT_TRUE(Reports().empty());
}

// ---- the item catalogue

TEST_F(FrameworkUi, CatalogueKnowsTheItemsOfTheLayouts) {
    ScratchFolder folder;
    folder.write(
        "MainOrvellaMenuBar.xml",
        "<menubar name=\"MainOrvellaMenuBar\"><menu title=\"Menu|File\" id=\"7\">"
        "<item key=\"MenuFile|Save\" shortcut=\"Ctrl+S\"/><submenu title=\"MenuFile|OpenRecent\">"
        "<item key=\"MenuFile|Exit\" alias=\"MenuFile|Quit\"/></submenu></menu></menubar>");
    QtUserExperience& ux = start(folder.path());
    EXPECT_EQ(ux.shortcut("MenuFile|Save"), QKeySequence(QStringLiteral("Ctrl+S"))[0].toCombined());
    EXPECT_EQ(ux.shortcut("MenuFile|Exit"), 0);
    EXPECT_EQ(ux.menuOf("MenuFile|Save").menuId, 7);
    EXPECT_EQ(ux.menuOf("MenuFile|Exit").menuId, 7);
    EXPECT_EQ(ux.menuOf("Toolbox|Brush").menuId, 0); // built-in toolbox: in no menu
    ASSERT_NE(ux.description("MenuFile|Exit"), nullptr);
    EXPECT_EQ(ux.description("MenuFile|Exit")->aliasKey, "MenuFile|Quit");
    ASSERT_NE(ux.description("MenuFile|Save"), nullptr);
    EXPECT_TRUE(ux.description("MenuFile|Save")->aliasKey.empty());
    EXPECT_EQ(ux.description("Nobody|Knows"), nullptr);
    ux.end();
    EXPECT_EQ(ux.description("MenuFile|Save"), nullptr);
}

// ---- the window, the document area and the system

TEST_F(FrameworkUi, DocumentWindowsEnterTheCentralArea) {
    EXPECT_EQ(DocumentWindowHost(), nullptr);
    start();
    IDocumentWindowHost* host = DocumentWindowHost();
    ASSERT_NE(host, nullptr);
    auto* document = new QWidget;
    host->addDocumentWindow(document, L"Untitled-1", {});
    host->addDocumentWindow(nullptr, L"nothing", {});
    EXPECT_EQ(host->documentWindowCount(), 1u);
    EXPECT_EQ(document->windowTitle(), QStringLiteral("Untitled-1"));
    QWidget other;
    EXPECT_FALSE(host->removeDocumentWindow(&other));
    ASSERT_TRUE(host->removeDocumentWindow(document));
    EXPECT_EQ(host->documentWindowCount(), 0u);
    EXPECT_EQ(document->parent(), nullptr);
    delete document;
}

// Two documents: choosing a tab tells the program which document is in front,
// the window's title names it, and a window disposed of by its document takes
// its tab with it (no empty tab is left over).
TEST_F(FrameworkUi, TheTabInFrontIsTheCurrentDocument) {
    QtUserExperience& ux = start();
    ux.notify("application-loaded");
    MainWindow& window = ux.mainWindow();
    std::vector<std::string> activated;
    QPointer<QWidget> first = new QWidget, second = new QWidget;
    window.addDocumentWindow(first, L"First", [&] { activated.push_back("First"); });
    window.addDocumentWindow(second, L"Second", [&] { activated.push_back("Second"); });
    EXPECT_EQ(activated, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Second - Orvella"));

    QMdiArea* area = window.documentArea();
    ASSERT_EQ(area->subWindowList().size(), 2);
    area->setActiveSubWindow(area->subWindowList().first());
    EXPECT_EQ(activated.back(), "First");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("First - Orvella"));
    // The document's own title (its zoom, say) reaches the window's.
    first->setWindowTitle(QStringLiteral("First @ 50%"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("First @ 50% - Orvella"));

    activated.clear();
    delete first.data();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.documentWindowCount(), 1u);
    EXPECT_EQ(activated, std::vector<std::string>{"Second"});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Second - Orvella"));
    second->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.documentWindowCount(), 0u);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvella"));
}

// Ctrl+W is the File menu's Close alone: with a document in front the key
// runs it once (two bindings of one key would run neither).
TEST_F(FrameworkUi, CloseKeyHasOneBinding) {
    ASSERT_TRUE(attach_command("MenuFile|Close", &recordRun, &CMDGenericUpdate));
    QtUserExperience& ux = start();
    ux.notify("application-loaded");
    MainWindow& window = ux.mainWindow();
    auto* document = new QWidget;
    document->setFocusPolicy(Qt::StrongFocus);
    window.addDocumentWindow(document, L"Untitled-1", {});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    document->setFocus();
    QTest::keyClick(document, Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gRuns[0].guid, "MenuFile|Close");
}

int gUpdates = 0;
bool countedUpdate(CMDUpdateParams&) {
    ++gUpdates;
    return gEnabled;
}

// A key's override event stops at the window, the focus widget and each of
// its parents: the items' states are asked once for it, and asked again for
// the next key, so a state changed between two presses without a refresh
// being asked for is the one the second press finds. Ctrl+W is two keys
// pressed, the Control key and the W.
TEST_F(FrameworkUi, EachKeyAsksTheItemStatesOnceBeforeItsShortcut) {
    ASSERT_TRUE(attach_command("MenuFile|Close", &recordRun, &countedUpdate));
    QtUserExperience& ux = start();
    ux.notify("application-loaded");
    MainWindow& window = ux.mainWindow();
    auto* document = new QWidget;
    auto* inner = new QWidget(document);
    auto* innermost = new QWidget(inner);
    innermost->setFocusPolicy(Qt::StrongFocus);
    window.addDocumentWindow(document, L"Untitled-1", {});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    innermost->setFocus();
    QAction* close = window.action("MenuFile|Close");
    ASSERT_NE(close, nullptr);

    gEnabled = false;
    gUpdates = 0;
    QTest::keyClick(innermost, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(gRuns.empty());
    EXPECT_EQ(gUpdates, 2);
    EXPECT_FALSE(close->isEnabled());

    gEnabled = true; // nothing tells the window
    QTest::keyClick(innermost, Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gRuns[0].guid, "MenuFile|Close");

    gEnabled = false;
    gUpdates = 0;
    QTest::keyClick(innermost, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gUpdates, 2);
}

int gCalled = 0;
void countCall() {
    ++gCalled;
}

TEST_F(FrameworkUi, ClosingRunsQuitAndTheQuitStepCloses) {
    ASSERT_TRUE(attach_command("MenuFile|Quit", &recordRun, nullptr));
    QtUserExperience& ux = start();
    ux.notify("application-loaded");
    MainWindow& window = ux.mainWindow();
    window.close();
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gRuns[0].guid, "MenuFile|Quit");
    EXPECT_TRUE(window.isVisible()); // the program decides

    gCalled = 0;
    ux.call(&countCall);
    EXPECT_EQ(gCalled, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(gCalled, 1);

    ux.hold(true);
    EXPECT_TRUE(ux.animationHeld());
    ux.hold(false);
    EXPECT_FALSE(ux.animationHeld());

    ux.quitStep();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(gRuns.size(), 1u);
    ux.pluginEnd("FlurrinPlugin_ui");
    EXPECT_EQ(ux.endedPlugins(), std::vector<std::string>{"FlurrinPlugin_ui"});
}

TEST_F(FrameworkUi, ADialogOutlivingTheFrameworkIsReleasedSafely) {
    ScratchFolder folder;
    folder.write(
        "Dialogs/Options.xml",
        "<dialog name=\"Options\"><checkbox text=\"A|b\" source=\"ui-test-late2\"/></dialog>");
    QtUserExperience& ux = start(folder.path());
    Framework::IDialog* dialog = ux.openDialog(L"Options", 0);
    ASSERT_NE(dialog, nullptr);
    EndUserExperience(); // the main window takes its dialogs with it
    EXPECT_EQ(dialog->run(), 0);
    dialog->release();
}

TEST_F(FrameworkUi, OnlyOneFrameworkAtATime) {
    start();
    EXPECT_EQ(CreateUserExperience(nullptr), nullptr);
    EndUserExperience();
    EXPECT_EQ(CurrentFramework(), nullptr);
    EXPECT_NE(CreateUserExperience(nullptr), nullptr);
}

// Hide Panels hides every panel showing and brings back only those.
TEST_F(FrameworkUi, HidePanelsHidesThePanelsAndShowsThemAgain) {
    QtUserExperience& ux = start();
    MainWindow& window = ux.mainWindow();
    QDockWidget* toolbox = window.palette("Toolbox");
    QDockWidget* colours = window.palette("Colors");
    ASSERT_NE(toolbox, nullptr);
    ASSERT_NE(colours, nullptr);
    toolbox->show();
    colours->hide();
    EXPECT_TRUE(is_command_enabled("MenuWindow|Hide_Panels", ""));
    EXPECT_EQ(get_command_caption("MenuWindow|Hide_Panels", ""), L"Hide Panels");
    EXPECT_TRUE(execute_command("MenuWindow|Hide_Panels", CMDParams(0, 0, "MenuWindow|Hide_Panels", "", "")));
    EXPECT_TRUE(toolbox->isHidden());
    EXPECT_EQ(get_command_caption("MenuWindow|Hide_Panels", ""), L"Show Panels");
    EXPECT_TRUE(execute_command("MenuWindow|Hide_Panels", CMDParams(0, 0, "MenuWindow|Hide_Panels", "", "")));
    EXPECT_FALSE(toolbox->isHidden());
    EXPECT_TRUE(colours->isHidden()) << "a panel hidden before stays hidden";
    EXPECT_EQ(get_command_caption("MenuWindow|Hide_Panels", ""), L"Hide Panels");
}

// The docked palettes' room at each edge follows where they dock: a palette
// moved to the right edge takes room there and none at the left, and hidden
// or floating palettes take none.
TEST_F(FrameworkUi, DockedInsetsFollowTheShownDockedPalettes) {
    QtUserExperience& ux = start();
    MainWindow& window = ux.mainWindow();
    window.show();
    const auto insets = [&] {
        QCoreApplication::processEvents();
        std::array<int32_t, 4> tlbr{0, 0, 0, 0};
        ux.dockedInsets(&tlbr[0], &tlbr[1], &tlbr[2], &tlbr[3]);
        return tlbr;
    };
    const QList<QDockWidget*> docks = window.findChildren<QDockWidget*>();
    for (QDockWidget* d : docks) d->hide();
    EXPECT_EQ(insets(), (std::array<int32_t, 4>{0, 0, 0, 0})) << "all hidden";
    QDockWidget* toolbox = window.palette("Toolbox");
    ASSERT_NE(toolbox, nullptr);
    window.addDockWidget(Qt::RightDockWidgetArea, toolbox);
    toolbox->show();
    std::array<int32_t, 4> r = insets();
    EXPECT_EQ(r[3], window.rect().right() + 1 - toolbox->geometry().left());
    EXPECT_GE(r[3], toolbox->width());
    EXPECT_EQ(r[1], 0);
    window.addDockWidget(Qt::LeftDockWidgetArea, toolbox);
    r = insets();
    EXPECT_EQ(r[1], toolbox->geometry().right() + 1);
    EXPECT_EQ(r[3], 0);
    toolbox->setFloating(true);
    EXPECT_EQ(insets(), (std::array<int32_t, 4>{0, 0, 0, 0})) << "floating";
}

} // namespace
