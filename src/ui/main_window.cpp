// The main window (declared in qt_framework.h): its menu bar built from the menu
// layout, the context menus the tools ask for, and where documents are shown.
#include "commands/command_table.h"
#include "commands/panel_commands.h"
#include "commands/ui_item_strings.h"
#include "commands/menu_gantry.h"
#include "commands/menu_table.h"
#include "commands/update_dispatch.h"
#include "databinding/events.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "platform/services/app_services.h"
#include "tools/context_menus.h"
#include "tools/tool_selector.h"
#include "ui/bound_controls.h"
#include "ui/layers_panel.h"
#include "ui/mixer_widgets.h"
#include "ui/menu_shortcuts.h"
#include "ui/qt_framework.h"

#include <algorithm>
#include <tuple>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace Zantiq::Orvella::UI {

namespace {

// The shell's brush session, which the commands run and the states asked
// from here are handed.
Brush::IChosenBrush* menuBrush() { return Commands::CommandHost().BrushToHand(); }

// Fires a tool button's double-click event, bound by name at the first one
// so that responders filed after the toolbox was built are found.
class ToolDoubleClickFilter : public QObject {
public:
    ToolDoubleClickFilter(std::string name, QObject* parent) : QObject(parent), mName(std::move(name)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (mEvent.responders().empty()) DataBinding::EventResponderRegistry::instance()->bind(mName, &mEvent);
            mEvent.fireEvent(nullptr);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::string mName;
    DataBinding::EventDoubleClick mEvent;
};

// The frame a window manager adds, before the window shows and it is known:
// room for a title bar and borders.
const QSize kFrameGuess(16, 48);
// The window's least size whatever its screen.
const QSize kLeastWindow(320, 240);
// The width of a property bar's grip (its title, at its side).
constexpr int kBarGripWidth = 8;
// The height of a property bar's sideways scroll bar: thin, as it takes room
// under every bar's row.
constexpr int kBarScrollHeight = 8;

// The length a slider of a property bar grows to, its number included,
// when the bar has room to spare.
constexpr int kLongestBarSlider = 280;

// The tallest palette that always shows whole; a taller one scrolls.
constexpr int kWholePaletteHeight = 300;
// How much of a palette that scrolls stays in view at the window's least
// size: a strip, so that the palettes shown whole keep their room.
constexpr int kScrollingPaletteLeastHeight = 40;

// The least height a column of controls needs to show every control down to
// `last`; 0 without one.
int LeastHeightThrough(QBoxLayout& column, const QWidget* last) {
    if (last == nullptr) return 0;
    const QMargins margins = column.contentsMargins();
    int height = margins.top();
    for (int i = 0; i < column.count(); ++i) {
        QLayoutItem* item = column.itemAt(i);
        if (item->isEmpty()) continue;
        height += item->minimumSize().height();
        if (item->widget() == last) return height + margins.bottom();
        height += std::max(0, column.spacing());
    }
    return 0;
}

} // namespace

// A palette whose visibility a bool source holds: the dock shows while the
// source is true, and closing the dock writes false. A source registered
// after the palette was built is bound when it comes.
class MainWindow::VisibilityBinding : public QObject, public DataBinding::IDataListener {
public:
    VisibilityBinding(QDockWidget* dock, const std::string& name) : mDock(dock) {
        auto* registry = DataBinding::DataSourceRegistry::instance();
        if (DataBinding::IDataSource* source = registry->find(name, false))
            source->registerForChangeNotifications(this, true);
        else
            registry->wait(name, this);
        dock->installEventFilter(this);
    }
    ~VisibilityBinding() override {
        if (DataBinding::IDataSource* source = getDataSource()) source->unregisterForChangeNotifications(this);
    }
    // The source, or null while none is bound.
    DataBinding::TypedDataSource<bool>* source() {
        return dynamic_cast<DataBinding::TypedDataSource<bool>*>(getDataSource());
    }
    void onSourceChanged(const DataBinding::IDataSource* changed) override {
        const auto* value = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(changed);
        if (value != nullptr && mDock) mDock->setVisible(value->getValue());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == mDock && event->type() == QEvent::Close)
            if (DataBinding::TypedDataSource<bool>* s = source()) s->setValue(false, nullptr);
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QDockWidget> mDock;
};

MainWindow::Palette::Palette() = default;
MainWindow::Palette::Palette(Palette&&) noexcept = default;
MainWindow::Palette& MainWindow::Palette::operator=(Palette&&) noexcept = default;
MainWindow::Palette::~Palette() = default;

void MainWindow::placeFloating(Palette& palette) {
    QDockWidget* dock = palette.dock;
    dock->setFloating(true);
    dock->adjustSize();
    bool centred = false;
    if (!palette.centredSource.empty())
        if (auto* flag = dynamic_cast<DataBinding::TypedDataSource<bool>*>(
                DataBinding::DataSourceRegistry::instance()->find(palette.centredSource, false)))
            centred = flag->getValue();
    const QRect area(mArea->mapToGlobal(QPoint(0, 0)), mArea->size());
    QRect frame(QPoint(0, 0), dock->size());
    frame.moveCenter(centred ? area.center() : QCursor::pos());
    // Within the documents' area, whatever the pointer's place.
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    dock->move(frame.topLeft());
}

void MainWindow::setPaletteVisible(Palette& palette, bool visible) {
    if (visible && palette.dock) mLastShown = palette.dock;
    if (visible && palette.floating && palette.dock) placeFloating(palette);
    if (palette.visibility)
        if (DataBinding::TypedDataSource<bool>* s = palette.visibility->source()) {
            s->setValue(visible, nullptr);
            updateBarPlace();
            return;
        }
    if (palette.dock) palette.dock->setVisible(visible);
    updateBarPlace();
}

void MainWindow::setPanelsShown(bool shown) {
    if (shown) {
        // The palettes that were showing come back; the property bars follow
        // the current tool again.
        const QList<QPointer<QDockWidget>> hidden = mHiddenPanels;
        mHiddenPanels.clear();
        mBarsHidden = false;
        for (auto& [name, palette] : mPalettes)
            if (palette.dock && hidden.contains(palette.dock)) setPaletteVisible(palette, true);
        mBarsTool = -1;
        showCurrentTool();
        return;
    }
    mBarsHidden = true;
    for (auto& [name, palette] : mPalettes) {
        if (palette.dock == nullptr || palette.dock->isHidden()) continue;
        if (palette.barTools.empty()) mHiddenPanels.push_back(palette.dock);
        setPaletteVisible(palette, false);
    }
    updateBarPlace();
}

namespace {

// Every item of a menu and its submenus.
void CollectMenuActions(QMenu* menu, QList<QAction*>& out) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            CollectMenuActions(sub, out);
        else if (!action->isSeparator())
            out.push_back(action);
    }
}

} // namespace

void MainWindow::setApplicationUIShown(bool shown) {
    if (shown != mUIHidden) return;
    QList<QAction*> items;
    for (QAction* title : menuBar()->actions())
        if (QMenu* menu = title->menu()) CollectMenuActions(menu, items);
    if (!shown) {
        mUIHidden = true;
        mPanelsHiddenByUI = !panelsHidden();
        if (mPanelsHiddenByUI) setPanelsShown(false);
        // A hidden menu bar takes no shortcuts: the window takes them.
        addActions(items);
        menuBar()->hide();
        return;
    }
    mUIHidden = false;
    for (QAction* item : items)
        removeAction(item);
    menuBar()->show();
    if (mPanelsHiddenByUI) setPanelsShown(true);
    mPanelsHiddenByUI = false;
}

bool MainWindow::setPresentation(QWidget* document, bool on) {
    auto* tab = document != nullptr ? qobject_cast<QMdiSubWindow*>(document->parentWidget()) : nullptr;
    if (tab == nullptr || tab->mdiArea() != mArea) return false;
    if (on == presenting()) return true;
    if (on) {
        mPresentation = geometry();
        mStateBefore = windowState();
        mTabStateBefore = tab->windowState();
        mUIHiddenByPresentation = !mUIHidden;
        mPresenting = true;
        if (mUIHiddenByPresentation) setApplicationUIShown(false);
        mArea->setActiveSubWindow(tab);
        tab->showMaximized();
        showFullScreen();
        return true;
    }
    setWindowState(mStateBefore);
    if (!(mStateBefore & (Qt::WindowFullScreen | Qt::WindowMaximized))) setGeometry(mPresentation);
    tab->setWindowState(mTabStateBefore);
    if (mUIHiddenByPresentation) setApplicationUIShown(true);
    mUIHiddenByPresentation = false;
    mPresenting = false;
    return true;
}

class MainWindow::MenuGantry : public Commands::IMenuGantry {
public:
    explicit MenuGantry(MainWindow& window) : mWindow(window) {}
    void EnableMenuGroup(const std::string& group, bool enable) override {
        if (group == "MainOrvellaMenuBar") mWindow.menuBar()->setEnabled(enable);
    }
    void MenusRefreshed() override { mWindow.refreshCommandStates(); }
    int PanelsState() override {
        if (mWindow.findChildren<QDockWidget*>().isEmpty()) return -1;
        return mWindow.panelsHidden() ? 0 : 1;
    }
    void SetPanelsShown(bool shown) override { mWindow.setPanelsShown(shown); }
    int PanelShown(const std::string& key) override { return mWindow.panelShown(key); }
    int ApplicationUIState() override { return mWindow.applicationUIHidden() ? 0 : 1; }
    void SetApplicationUIShown(bool shown) override { mWindow.setApplicationUIShown(shown); }

private:
    MainWindow& mWindow;
};

// The tools' context menus open here, at the pointer.
class MainWindow::ContextPresenter : public Tools::IContextMenuPresenter {
public:
    explicit ContextPresenter(MainWindow& window) : mWindow(window) {}
    void OpenContextMenu(const std::string& name) override {
        if (!mWindow.openContextMenu(name, QCursor::pos()))
            Report("No context menu is laid out under the name \"" + name + "\".");
    }
    void DropContextMenu(const std::string&) override { mWindow.dropContextMenu(); }

private:
    MainWindow& mWindow;
};

MainWindow::MainWindow()
    : mArea(new QMdiArea(this)), mGantry(std::make_unique<MenuGantry>(*this)),
      mContextLayouts(BuiltInContextMenus()), mPresenter(std::make_unique<ContextPresenter>(*this)) {
    Commands::MenuGantry::set(mGantry.get());
    Tools::ContextMenuPresenter::set(mPresenter.get());
    setObjectName(QStringLiteral("OrvellaMainWindow"));
    mArea->setObjectName(QStringLiteral("DocumentArea"));
    mArea->setViewMode(QMdiArea::TabbedView);
    mArea->setDocumentMode(true);
    mArea->setTabsClosable(false);
    setCentralWidget(mArea);
    fitToScreen();
    showFrontDocument();
    QObject::connect(mArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { showFrontDocument(); });
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

void MainWindow::fitToScreen() {
    resize(QSize(1600, 1000).boundedTo(roomOnScreen()));
}

QSize MainWindow::roomOnScreen() const {
    const QScreen* screen = this->screen();
    if (screen == nullptr) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize frame = isVisible() ? frameGeometry().size() - size() : kFrameGuess;
    return (screen->availableGeometry().size() - frame).expandedTo(kLeastWindow);
}

void MainWindow::setVisible(bool visible) {
    // Before the first show lays the docks out, so that they fit at once.
    if (visible) keepOnScreen();
    QMainWindow::setVisible(visible);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) keepOnScreen();
    // The window itself takes a press only where no child covers it: on a
    // divider between the docked palettes.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QWidget* under = childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (under == nullptr || under->objectName() == QLatin1String("qt_qmainwindow_extended_splitter"))
            loosenWholePalettes();
    }
    if (event->type() == QEvent::MouseButtonRelease && mDividerPressed) {
        const bool taken = QMainWindow::event(event);
        // The drag's last move is laid out first.
        QTimer::singleShot(0, this, [this] { holdDraggedPalettes(); });
        return taken;
    }
    // The tabs of panels that share a place show whole names: with many
    // panels in one place the tabs scroll instead of cutting the names to a
    // few letters.
    if (event->type() == QEvent::ChildPolished)
        if (auto* bar = qobject_cast<QTabBar*>(static_cast<QChildEvent*>(event)->child())) {
            bar->setElideMode(Qt::ElideNone);
            bar->setUsesScrollButtons(true);
        }
    return QMainWindow::event(event);
}

namespace {

// The palettes of each group of each side, the way shareSides last saw them.
using SideMembers = std::map<Qt::DockWidgetArea, std::vector<std::vector<QDockWidget*>>>;

template <class Groups> SideMembers MembersOf(const Groups& sides) {
    SideMembers members;
    for (const auto& [area, groups] : sides) {
        for (const auto& group : groups) {
            std::vector<QDockWidget*> docks = group.docks;
            std::sort(docks.begin(), docks.end());
            members[area].push_back(std::move(docks));
        }
        std::sort(members[area].begin(), members[area].end());
    }
    return members;
}

} // namespace

void MainWindow::keepOnScreen() {
    if (mFitting) return;
    mFitting = true;
    const QSize room = roomOnScreen();
    const int height = std::min(room.height(), this->height());
    // Palettes opened since the layout last fitted may go into tabs; once
    // they have closed again, the layout goes back to how it was then, the
    // groups put into tabs for want of room out of them again.
    const std::vector<QDockWidget*> shown = shownPalettes();
    bool tabbed = false;
    for (int round = 0; round < 64 && minimumSizeHint().height() > height; ++round) {
        if (!tabifyOneGroup()) break;
        tabbed = true;
    }
    const auto holdsAll = [&](const std::vector<QDockWidget*>& some) {
        return std::includes(shown.begin(), shown.end(), some.begin(), some.end());
    };
    if (tabbed) {
        if (mBeforeTabs.shown.empty() && !mLastFitted.shown.empty() && shown != mLastFitted.shown &&
            holdsAll(mLastFitted.shown))
            mBeforeTabs = mLastFitted;
    } else if (!mBeforeTabs.shown.empty() && shown == mBeforeTabs.shown) {
        const QByteArray state = mBeforeTabs.state;
        mBeforeTabs = {};
        restoreState(state);
        // The bars follow the current tool, not the state kept.
        mBarsTool = -1;
        showCurrentTool();
        mShared = MembersOf(sideGroups());
    } else if (!mBeforeTabs.shown.empty() && !holdsAll(mBeforeTabs.shown)) {
        // A palette shown then has closed: that layout cannot come back.
        mBeforeTabs = {};
    }
    // A least size of the window's own: the docks' layout no longer raises
    // it (and the window with it) past what the screen holds.
    setMinimumSize(minimumSizeHint().boundedTo(room).expandedTo(kLeastWindow));
    if (this->width() > room.width() || this->height() > room.height()) resize(size().boundedTo(room));
    mFitting = false;
    // Once the layout has settled, the groups of a side whose palettes
    // changed share its height anew, and a layout that fits is kept.
    if (!mSharePending) {
        mSharePending = true;
        QTimer::singleShot(0, this, [this, height] {
            mSharePending = false;
            if (sharedGroupsChanged()) shareSides();
            const std::vector<QDockWidget*> now = shownPalettes();
            if (mBeforeTabs.shown.empty() && now != mLastFitted.shown && minimumSizeHint().height() <= height)
                mLastFitted = {saveState(), now};
        });
    }
    // The docks may have moved: document windows keep clear of them.
    _AppServices()->adjust_docking_windows(true);
}

void MainWindow::loosenWholePalettes() {
    mDividerPressed = true;
    for (auto& [name, palette] : mPalettes)
        if (palette.wholeHeight > 0 && palette.dock != nullptr)
            if (QWidget* scroller = palette.dock->widget())
                scroller->setMinimumHeight(std::min(palette.wholeHeight, kScrollingPaletteLeastHeight));
}

void MainWindow::holdDraggedPalettes() {
    if (!mDividerPressed) return;
    mDividerPressed = false;
    // A palette in a tab holds the height of the tab shown.
    const std::map<QDockWidget*, TabPlace> tabs = tabPlaces();
    for (auto& [name, palette] : mPalettes) {
        if (palette.wholeHeight <= 0 || palette.dock == nullptr || palette.dock->widget() == nullptr) continue;
        const auto tab = tabs.find(palette.dock);
        const QDockWidget* shown = tab == tabs.end() ? palette.dock : tab->second.front;
        int held = palette.wholeHeight;
        if (!palette.dock->isHidden() && !palette.dock->isFloating() && shown->widget() != nullptr)
            held = std::clamp(shown->widget()->height(), std::min(palette.wholeHeight, kScrollingPaletteLeastHeight),
                              palette.wholeHeight);
        palette.dock->widget()->setMinimumHeight(held);
    }
}

std::vector<QDockWidget*> MainWindow::shownPalettes() const {
    std::vector<QDockWidget*> shown;
    for (const auto& [name, palette] : mPalettes)
        if (palette.dock != nullptr && palette.barTools.empty() && !palette.dock->isHidden()) shown.push_back(palette.dock);
    std::sort(shown.begin(), shown.end());
    return shown;
}

bool MainWindow::sharedGroupsChanged() const { return MembersOf(sideGroups()) != mShared; }

namespace {

// Hands `spare` pixels out to the entries whose weight is above 0, in
// proportion to it, none past its weight (what it can still show); gives
// what is left over.
int HandOut(int spare, const std::vector<int>& weights, std::vector<int>& heights) {
    long total = 0;
    for (const int w : weights) total += std::max(w, 0);
    if (total == 0 || spare <= 0) return spare;
    const int given = int(std::min<long>(spare, total));
    int handed = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const int part = int(long(given) * std::max(weights[i], 0) / total);
        heights[i] += part;
        handed += part;
    }
    return spare - handed;
}

} // namespace

void MainWindow::shareSides() {
    const auto sides = sideGroups();
    const std::map<QDockWidget*, TabPlace> tabs = tabPlaces();
    mShared = MembersOf(sides);
    for (const auto& [area, groups] : sides) {
        if (groups.size() < 2) continue;
        // Each group has its least height. What is left of the side's height
        // goes first to the groups that scroll (the Brush Selector), as far
        // as they show more with it, then to those that grow, then to all.
        QList<QDockWidget*> fronts;
        std::vector<int> heights, scrolled, grows, wants;
        int spare = 0;
        for (const DockGroup& group : groups) {
            // A tab group's size is its shown tab's.
            const auto tab = tabs.find(group.docks.front());
            QDockWidget* front = tab == tabs.end() ? group.docks.front() : tab->second.front;
            int most = group.least, hidden = 0;
            for (QDockWidget* dock : group.docks) {
                most = std::max(most, dock->sizeHint().height());
                // The part of its controls a palette's scrolling keeps out of view.
                if (const auto* scroller = qobject_cast<const QScrollArea*>(dock->widget()); scroller && scroller->widget())
                    hidden = std::max(hidden, scroller->widget()->minimumSizeHint().height() - scroller->minimumHeight());
            }
            fronts.push_back(front);
            heights.push_back(group.least);
            scrolled.push_back(std::min(hidden, most - group.least));
            grows.push_back(most - group.least);
            wants.push_back(most);
            spare += front->height() - group.least;
        }
        if (spare <= 0) continue;
        spare = HandOut(spare, scrolled, heights);
        for (size_t i = 0; i < grows.size(); ++i) grows[i] = wants[i] - heights[i];
        spare = HandOut(spare, grows, heights);
        HandOut(spare, wants, heights);
        resizeDocks(fronts, QList<int>(heights.begin(), heights.end()), Qt::Vertical);
    }
}

std::map<Qt::DockWidgetArea, std::vector<MainWindow::DockGroup>> MainWindow::sideGroups() const {
    std::map<Qt::DockWidgetArea, std::vector<DockGroup>> sides;
    for (const auto& [name, palette] : mPalettes) {
        QDockWidget* dock = palette.dock;
        if (dock == nullptr || dock->isHidden() || dock->isFloating() || !palette.barTools.empty()) continue;
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea) continue;
        std::vector<DockGroup>& groups = sides[area];
        const QList<QDockWidget*> tabbed = tabifiedDockWidgets(dock);
        auto joined = std::find_if(groups.begin(), groups.end(), [&](const DockGroup& g) {
            return std::any_of(g.docks.begin(), g.docks.end(), [&](QDockWidget* d) { return tabbed.contains(d); });
        });
        if (joined == groups.end()) joined = groups.insert(groups.end(), DockGroup{});
        joined->docks.push_back(dock);
        joined->least = std::max(joined->least, dock->minimumSizeHint().height());
    }
    return sides;
}

bool MainWindow::tabifyOneGroup() {
    using Group = DockGroup;
    std::map<Qt::DockWidgetArea, std::vector<Group>> sides = sideGroups();
    // The side that needs the most height, of those with two groups or more.
    std::vector<Group>* side = nullptr;
    int tallest = 0;
    for (auto& [area, groups] : sides) {
        if (groups.size() < 2) continue;
        int need = 0;
        for (const Group& g : groups) need += g.least;
        if (side == nullptr || need > tallest) side = &groups, tallest = need;
    }
    if (side == nullptr) return false;
    // The group of the palette shown last goes (else the lowest one), into
    // the tallest other group, where it costs no more than its tab.
    auto holds = [](const Group& g, QDockWidget* dock) {
        return std::find(g.docks.begin(), g.docks.end(), dock) != g.docks.end();
    };
    auto moving = std::find_if(side->begin(), side->end(), [&](const Group& g) { return holds(g, mLastShown.data()); });
    if (moving == side->end())
        moving = std::min_element(side->begin(), side->end(),
                                  [](const Group& a, const Group& b) { return a.least < b.least; });
    const Group* into = nullptr;
    for (const Group& g : *side)
        if (&g != &*moving && (into == nullptr || g.least > into->least)) into = &g;
    for (QDockWidget* dock : moving->docks) tabifyDockWidget(into->docks.front(), dock);
    // What was just opened is the tab in front; otherwise the palette that
    // needs the group's height.
    QDockWidget* front = holds(*moving, mLastShown.data()) ? mLastShown.data() : nullptr;
    for (QDockWidget* dock : into->docks)
        if (front == nullptr || (!holds(*moving, mLastShown.data()) &&
                                 dock->minimumSizeHint().height() > front->minimumSizeHint().height()))
            front = dock;
    front->raise();
    return true;
}

bool MainWindow::passTypingToDocument(QObject* watched, QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty() || !(text.at(0).isPrint() || text.at(0) == QLatin1Char(' ')) ||
        (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != 0)
        return false;
    // Only the widget with the keyboard, found by its address (the web
    // engine's objects pass here too), in one of the window's panels, and
    // one that types no text of its own.
    const QWidget* widget = QApplication::focusWidget();
    if (widget == nullptr || static_cast<const QObject*>(widget) != watched ||
        std::none_of(mPalettes.begin(), mPalettes.end(),
                     [&](const auto& entry) { return entry.second.dock && entry.second.dock->isAncestorOf(widget); }))
        return false;
    const auto* box = qobject_cast<const QComboBox*>(widget);
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
        (box != nullptr && box->isEditable()))
        return false;
    // A space presses a button, ticks a box, opens a drop-down or picks a
    // list's row; elsewhere (the panel around a colour wheel that was
    // clicked) it is the text's.
    if (text.at(0).isSpace() &&
        (text.at(0) != QLatin1Char(' ') || qobject_cast<const QAbstractButton*>(widget) || box != nullptr ||
         qobject_cast<const QAbstractItemView*>(widget)))
        return false;
    // The front document's view: the widget in it that last had the keyboard.
    QMdiSubWindow* front = mArea->activeSubWindow();
    QWidget* view = front && front->widget() ? front->widget()->focusWidget() : nullptr;
    if (view == nullptr || !view->isVisible() || !view->isEnabled()) return false;
    QKeyEvent asked(QEvent::ShortcutOverride, key->key(), key->modifiers(), text, key->isAutoRepeat());
    asked.ignore();
    QApplication::sendEvent(view, &asked);
    if (!asked.isAccepted()) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // No tool's key: the press comes next, and goes to the view.
        event->accept();
        return true;
    }
    view->setFocus(Qt::OtherFocusReason);
    QKeyEvent typed(event->type(), key->key(), key->modifiers(), text, key->isAutoRepeat(), ushort(key->count()));
    QApplication::sendEvent(view, &typed);
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) mRefreshedForKey = nullptr;
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        passTypingToDocument(watched, event))
        return true;
    if (event->type() == QEvent::ShortcutOverride) {
        // A key typed in this window while the window system has made no
        // window active (a dialog has just closed and nothing handed the
        // focus back) makes it the active one first: its items' shortcuts
        // work only in the active window.
        // The widget is found among the widgets by its address: nothing is
        // asked of the object itself, since the web engine's items pass here
        // too and carry no type information.
        const QWidget* widget = nullptr;
        for (const QWidget* candidate : QApplication::allWidgets())
            if (static_cast<const QObject*>(candidate) == watched) widget = candidate;
        const bool here = widget ? widget->window() == this : watched == windowHandle();
        if (here && QApplication::activeWindow() == nullptr && QApplication::activeModalWidget() == nullptr &&
            isVisible()) {
            QApplication::setActiveWindow(this);
            activateWindow();
        }
        // The override event goes to the window, then to the focus widget
        // and each of its parents: the states it finds are those of its
        // first stop, unless some other event came between.
        if (mMenuBindings && event != mRefreshedForKey) {
            refreshCommandStates();
            mRefreshedForKey = event;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showFrontDocument() {
    QMdiSubWindow* front = mArea->activeSubWindow();
    setWindowTitle(front ? front->windowTitle() + QStringLiteral(" - Orvella") : QStringLiteral("Orvella"));
}

// The bindings leave the update table and their data sources before the
// widgets they point at go with the window; the document area's tabs,
// hidden as the window goes, tell nobody.
MainWindow::~MainWindow() {
    if (&Commands::MenuGantry::get() == mGantry.get()) Commands::MenuGantry::set(nullptr);
    if (&Tools::ContextMenuPresenter::get() == mPresenter.get()) Tools::ContextMenuPresenter::set(nullptr);
    dropContextMenu();
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
    mArea->disconnect();
    // A bar still shown hides as the window's widgets go: that is no move of
    // the user's for the bar place to follow.
    for (auto& [name, palette] : mPalettes)
        if (palette.dock != nullptr) palette.dock->disconnect(this);
    mPalettes.clear();
    mMenuBindings.reset();
}

void MainWindow::buildMenuBar(const MenuBarLayout& layout) {
    mMenuBindings = std::make_unique<ControlBindings>();
    mItems.clear();
    mPaletteItems.clear();
    mMenuLists.clear();
    mMenus.clear();
    mLayoutsMenu = nullptr;
    QMenuBar* bar = menuBar();
    // The old menus go with their actions: left behind, their shortcuts
    // would still run items whose records are gone.
    for (QAction* title : bar->actions())
        delete title->menu();
    bar->clear();
    for (const MenuLayout& m : layout.menus) {
        QMenu* menu = bar->addMenu(ItemText(m.titleKey));
        menu->setObjectName(QString::fromStdString(m.titleKey));
        mMenus[m.titleKey] = menu;
        fillMenu(menu, m.items, m.id);
    }
    // A menu bar built while the interface is hidden stays hidden, its
    // items' shortcuts with the window.
    if (mUIHidden) {
        QList<QAction*> items;
        for (QAction* title : bar->actions())
            if (QMenu* menu = title->menu()) CollectMenuActions(menu, items);
        addActions(items);
        bar->hide();
    }
    refreshCommandStates();
}

void MainWindow::fillMenu(QMenu* menu, const std::vector<ControlLayout>& items, uint16_t menuId) {
    // The update functions are asked each time the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { refreshCommandStates(); });
    for (const ControlLayout& item : items) {
        switch (item.kind) {
        case ControlLayout::Kind::Separator:
            menu->addSeparator();
            break;
        case ControlLayout::Kind::MenuList: {
            auto entries = std::make_unique<MenuListEntries>();
            entries->menu = menu;
            entries->marker = menu->addSeparator();
            entries->marker->setVisible(false);
            entries->source = item.source;
            entries->menuId = menuId;
            entries->toggles = item.fill == "toggles";
            entries->submenus = item.fill == "submenus";
            MenuListEntries* raw = entries.get();
            mMenuLists.push_back(std::move(entries));
            fillMenuList(*raw);
            QObject::connect(menu, &QMenu::aboutToShow, menu, [this, raw] { fillMenuList(*raw); });
            break;
        }
        case ControlLayout::Kind::Submenu: {
            QMenu* sub = menu->addMenu(ItemText(item.key));
            sub->setObjectName(QString::fromStdString(item.key));
            mMenus[item.key] = sub;
            if (item.fill == "layouts") {
                mLayoutsMenu = sub;
                fillLayoutsMenu();
            } else if (item.table != 0) {
                QObject::connect(sub, &QMenu::aboutToShow, sub, [this, sub, id = item.table] { fillTableMenu(sub, id); });
            } else {
                fillMenu(sub, item.children, menuId);
            }
            break;
        }
        default: {
            auto entry = std::make_unique<MenuItem>(item.key);
            entry->palette = item.palette;
            QAction* action = menu->addAction(ItemText(item.key));
            action->setObjectName(QString::fromStdString(item.key));
            action->setShortcut(
                MenuShortcuts::get().shortcutFor(item.key, QKeySequence(QString::fromStdString(item.shortcut))));
            entry->action = action;
            entry->menuId = menuId;
            entry->index = short(menu->actions().size());
            MenuItem* raw = entry.get();
            QObject::connect(action, &QAction::triggered, this,
                             [this, raw] { runMenuItem(raw->key()); });
            if (item.category >= 0) {
                ControlUpdateObject& object = mMenuBindings->updateObject(item.category);
                object.onEnable = [raw](bool on) {
                    raw->categoryEnabled = on;
                    raw->action->setEnabled(
                        on && (!raw->palette.empty() || is_command_enabled(raw->key(), {}, menuBrush())));
                };
                object.onBool = [raw](bool on) {
                    raw->action->setCheckable(true);
                    raw->action->setChecked(on);
                };
                Commands::DispatchCache* cache = Commands::DispatchCache::instance();
                if (cache->hasEnableValue(item.category))
                    raw->categoryEnabled = cache->getEnableValue(item.category);
            }
            if (!raw->palette.empty()) mPaletteItems.emplace(raw->key(), raw);
            mItems.push_back(std::move(entry));
            break;
        }
        }
    }
}

bool MainWindow::openContextMenu(const std::string& name, const QPoint& at) {
    const auto layout = std::find_if(mContextLayouts.begin(), mContextLayouts.end(),
                                     [&](const ContextMenuLayout& m) { return m.name == name; });
    if (layout == mContextLayouts.end()) return false;
    dropContextMenu();
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromStdString(name));
    mContextMenu = menu;
    // A closed menu goes once the pick it closed for has run.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater, Qt::QueuedConnection);
    fillContextMenu(menu, layout->items);
    // A menu with nothing in it (the tool's items are all elsewhere) shows nothing.
    if (!menu->actions().isEmpty()) menu->popup(at);
    return true;
}

void MainWindow::fillContextMenu(QMenu* menu, const std::vector<ControlLayout>& items) {
    // The entries as the tool left them; a pick selects the entry, which the
    // tool hears as the list's selection changing.
    FillCommandMenu(menu, items, [this](const std::string& key) { runMenuItem(key); });
}

void MainWindow::dropContextMenu() {
    QMenu* menu = mContextMenu.data();
    mContextMenu.clear();
    if (menu == nullptr) return;
    menu->hide();
    menu->deleteLater();
}

QMenu* MainWindow::contextMenu() const { return mContextMenu.data(); }

void MainWindow::setLayoutChoices(std::vector<std::string> names, int current,
                                  std::function<void(int)> choose) {
    mLayoutNames = std::move(names);
    mCurrentLayout = current;
    mChooseLayout = std::move(choose);
    fillLayoutsMenu();
}

void MainWindow::fillLayoutsMenu() {
    if (!mLayoutsMenu) return;
    mLayoutsMenu->clear();
    for (size_t i = 0; i < mLayoutNames.size(); ++i) {
        QAction* action = mLayoutsMenu->addAction(QString::fromStdString(mLayoutNames[i]));
        action->setCheckable(true);
        action->setChecked(int(i) == mCurrentLayout);
        const int index = int(i);
        QObject::connect(action, &QAction::triggered, this, [this, index] {
            if (mChooseLayout) mChooseLayout(index);
        });
    }
}

void MainWindow::fillTableMenu(QMenu* menu, short id) {
    menu->clear();
    const menu_table_item* entry = get_menu_table_item(id);
    if (entry == nullptr) return;
    for (short n = 1; n <= entry->item_count; ++n) {
        // The text and state of the command the item's name stands for.
        const std::string key = menu_table_item_key(entry, n);
        const CommandState state = get_command_state(key, {}, menuBrush());
        QAction* action = menu->addAction(state.caption.empty() ? ItemText(key) : QString::fromStdWString(state.caption));
        action->setEnabled(state.enabled);
        QObject::connect(action, &QAction::triggered, this, [this, id, n] {
            // Found again: the menu may have changed since it opened.
            execute_menu_command(get_menu_table_item(id), n, 0, nullptr);
            refreshCommandStates();
        });
    }
}

void MainWindow::refreshCommandStates() {
    for (const auto& item : mItems) {
        if (!item->palette.empty()) {
            QDockWidget* dock = palette(item->palette);
            item->action->setEnabled(dock != nullptr && item->categoryEnabled);
            item->action->setCheckable(true);
            item->action->setChecked(dock && !dock->isHidden());
            continue;
        }
        const CommandState state = get_command_state(item->command, {}, menuBrush());
        item->action->setEnabled(item->categoryEnabled && state.enabled);
        // Toggled items name the action a click performs ("Unlock").
        if (state.caption.empty()) {
            if (item->textRevision != UIItemCaptionRevision()) {
                item->text = ItemText(item->key());
                item->textRevision = UIItemCaptionRevision();
            }
            item->action->setText(item->text);
        } else {
            item->action->setText(QString::fromStdWString(state.caption));
        }
        const bool checked = state.checked;
        if (checked) item->action->setCheckable(true);
        if (item->action->isCheckable()) item->action->setChecked(checked);
    }
    // A submenu that holds nothing but a list is greyed while the list is
    // empty (no plug-in to acquire or export with, no recent document):
    // opened, it would show nothing and say nothing.
    for (const auto& entries : mMenuLists) {
        QMenu* menu = entries->menu;
        if (menu == nullptr || mMenus.count(menu->objectName().toStdString()) == 0 ||
            menuBar()->actions().contains(menu->menuAction()))
            continue;
        // The list's own count: its rows are made again only as the submenu
        // opens (one may be running its item now).
        auto* list = dynamic_cast<DataBinding::IListDataSource*>(
            DataBinding::DataSourceRegistry::instance()->find(entries->source, false));
        const bool empty = list == nullptr || list->count() == 0;
        bool onlyTheList = true;
        for (QAction* action : menu->actions())
            if (action != entries->marker &&
                std::find(entries->rows.begin(), entries->rows.end(), action) == entries->rows.end() &&
                std::find_if(entries->subs.begin(), entries->subs.end(),
                             [action](QMenu* sub) { return sub->menuAction() == action; }) == entries->subs.end())
                onlyTheList = false;
        if (onlyTheList) menu->menuAction()->setEnabled(!empty);
    }
    for (QPushButton* button : findChildren<QPushButton*>()) RefreshCommandButton(button);
    showCurrentTool();
}

void MainWindow::fillMenuList(MenuListEntries& entries) {
    for (QAction* row : entries.rows) delete row;
    entries.rows.clear();
    for (QMenu* sub : entries.subs) delete sub;
    entries.subs.clear();
    entries.children.clear();
    // Found by name each time: a list made again is the one shown.
    auto* list = dynamic_cast<DataBinding::IListDataSource*>(
        DataBinding::DataSourceRegistry::instance()->find(entries.source, false));
    if (list == nullptr) return;
    if (entries.submenus) {
        fillListSubmenus(entries, *list);
        return;
    }
    const unsigned long selected = list->getSelectedIndex();
    for (unsigned long row = 0; row < list->count(); ++row) {
        const std::wstring text = list->getValueAtIndex(row);
        // A list's separator entry is drawn as the menu's line.
        const bool line = text == L"MenuFile|(-";
        auto* action = new QAction(line ? QString() : QString::fromStdWString(text), entries.menu);
        if (line) {
            action->setSeparator(true);
            entries.menu->insertAction(entries.marker, action);
            entries.rows.push_back(action);
            continue;
        }
        // Entries of a list that chooses one of them (or toggles each) show
        // their state; a list of commands with nothing chosen shows none.
        action->setCheckable(entries.toggles || selected < list->count());
        action->setChecked(entries.toggles ? list->getIsEnabledAtIndex(row) : row == selected);
        action->setEnabled(entries.toggles || list->getIsEnabledAtIndex(row));
        entries.menu->insertAction(entries.marker, action);
        entries.rows.push_back(action);
        QObject::connect(action, &QAction::triggered, this, [source = entries.source, menuId = entries.menuId, row] {
            auto* now = dynamic_cast<DataBinding::IListDataSource*>(
                DataBinding::DataSourceRegistry::instance()->find(source, false));
            if (now == nullptr || row >= now->count()) return;
            // A list with an item command hands the choice (its number, from
            // 1) to that command; any other list selects the entry.
            const std::string command = now->getItemCommand();
            if (command.empty() || row >= 0x7FFF)
                now->setSelectedIndex(row);
            else
                execute_command(command, CMDParams(short(menuId), short(row + 1), command, std::string(), command, menuBrush()));
        });
    }
}

void MainWindow::fillListSubmenus(MenuListEntries& entries, DataBinding::IListDataSource& list) {
    const auto* keyed = dynamic_cast<DataBinding::ListDataSource<short>*>(&list);
    const std::string prefix = list.getItemCommand();
    for (unsigned long row = 0; row < list.count(); ++row) {
        auto* sub = new QMenu(QString::fromStdWString(list.getValueAtIndex(row)), entries.menu);
        sub->setEnabled(list.getIsEnabledAtIndex(row));
        entries.menu->insertAction(entries.marker, sub->menuAction());
        entries.subs.push_back(sub);
        auto child = std::make_unique<MenuListEntries>();
        child->menu = sub;
        child->marker = sub->addSeparator();
        child->marker->setVisible(false);
        child->source = prefix + std::to_string(keyed != nullptr ? int(keyed->getKeyAtIndex(row)) : int(row) + 1);
        child->menuId = entries.menuId;
        MenuListEntries* raw = child.get();
        entries.children.push_back(std::move(child));
        fillMenuList(*raw);
        QObject::connect(sub, &QMenu::aboutToShow, sub, [this, raw] { fillMenuList(*raw); });
    }
}

void MainWindow::runMenuItem(const std::string& key) {
    const auto found =
        std::find_if(mItems.begin(), mItems.end(), [&](const auto& i) { return i->key() == key; });
    // A palette's item toggles the palette, unless its row has a command of
    // its own that shows it (and does more first).
    const bool ownCommand = found != mItems.end() && command_available(key) && get_handler(key) != &CMDTogglePanel;
    if (found != mItems.end() && !(*found)->palette.empty() && !ownCommand) {
        togglePalette((*found)->palette);
    } else {
        // The menu's number and the item's place in it (from 1) travel with the key.
        const short menuId = found == mItems.end() ? short(0) : short((*found)->menuId);
        const short index = found == mItems.end() ? short(0) : (*found)->index;
        execute_command(key, CMDParams(menuId, index, key, std::string(), key, menuBrush()));
    }
    refreshCommandStates();
}

bool MainWindow::runFrameworkItem(const std::string& key) {
    const auto found =
        std::find_if(mItems.begin(), mItems.end(), [&](const auto& i) { return i->key() == key; });
    if (found == mItems.end() || (*found)->palette.empty()) return false;
    const bool toggled = togglePalette((*found)->palette);
    refreshCommandStates();
    return toggled;
}

int MainWindow::panelShown(const std::string& key) const {
    const auto found = mPaletteItems.find(key);
    if (found == mPaletteItems.end()) return -1;
    const QDockWidget* dock = palette(found->second->palette);
    if (dock == nullptr) return -1;
    return dock->isHidden() ? 0 : 1;
}

bool MainWindow::togglePalette(const std::string& name) {
    const auto found = mPalettes.find(name);
    if (found == mPalettes.end() || !found->second.dock) return false;
    setPaletteVisible(found->second, found->second.dock->isHidden());
    keepOnScreen();
    return true;
}

void MainWindow::addPalette(const PaletteLayout& layout) {
    // A layout kept from before names the palettes as they were.
    mBeforeTabs = {};
    mLastFitted = {};
    if (auto old = mPalettes.find(layout.name); old != mPalettes.end()) {
        if (old->second.tools)
            for (QAbstractButton* button : old->second.tools->buttons())
                mToolButtons.erase(short(old->second.tools->id(button)));
        old->second.bindings.reset();
        old->second.visibility.reset();
        delete old->second.dock;
        mPalettes.erase(old);
    }
    Palette entry;
    entry.bindings = std::make_unique<ControlBindings>();
    entry.barTools = layout.barTools;
    const bool bar = !layout.barTools.empty();
    auto* dock = new QDockWidget(ItemText(layout.titleKey), this);
    dock->setObjectName(QString::fromStdString(layout.name));
    auto* body = new QWidget(dock);
    // A property bar lays its controls out in one row, its title beside them.
    QBoxLayout* column = bar ? static_cast<QBoxLayout*>(new QHBoxLayout(body)) : new QVBoxLayout(body);
    column->setContentsMargins(4, bar ? 0 : 4, 4, bar ? 0 : 4);
    if (bar && layout.spacing >= 0) column->setSpacing(layout.spacing);
    bool growing = false;             // a control takes the spare height
    QWidget* keptInView = nullptr;    // a picture that takes the spare height
    QWidget* keptBy = nullptr;        // the control the least height keeps in view
    QHBoxLayout* buttonRow = nullptr; // the row the next button joins
    QHBoxLayout* toolRow = nullptr;   // the toolbox row the next tool joins
    for (const ControlLayout& control : layout.controls) {
        if (control.kind == ControlLayout::Kind::Tool) {
            if (!entry.tools) {
                entry.tools = new QButtonGroup(body);
                entry.tools->setExclusive(true);
            }
            auto* button = new QToolButton(body);
            button->setText(ItemText(control.key));
            button->setToolTip(ItemText(control.key));
            button->setObjectName(QString::fromStdString(control.key));
            button->setCheckable(true);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            entry.tools->addButton(button, control.tool);
            mToolButtons[control.tool] = button;
            // The button reports its toolbox index (one less than the tool
            // number) to the palette's function ("Set Tool"), which chooses
            // the tool and tells the toolbox's category.
            ControlUpdateObject& carrier = entry.bindings->updateObject(-1);
            const short tool = control.tool;
            carrier.getShort = [tool] { return short(tool - 1); };
            QObject::connect(button, &QToolButton::clicked, this,
                             [this, object = &carrier, function = layout.function] {
                                 ReportToFunction(function, object);
                                 showCurrentTool();
                             });
            // A double-click on the button fires the tool's event by name.
            if (!control.event.empty()) button->installEventFilter(new ToolDoubleClickFilter(control.event, button));
            // The tool's key presses the button from anywhere in the window.
            // Every tool has its key action (named by the tool's key), so
            // that a shortcut given later has an action to take it.
            {
                const QKeySequence key = MenuShortcuts::get().shortcutFor(
                    control.key, QKeySequence(QString::fromStdString(control.shortcut)));
                auto* action = new QAction(button);
                action->setObjectName(QString::fromStdString(control.key));
                action->setShortcut(key);
                action->setShortcutContext(Qt::WindowShortcut);
                addAction(action);
                QObject::connect(action, &QAction::triggered, button, &QToolButton::click);
                if (!key.isEmpty())
                    button->setToolTip(ItemText(control.key) + " (" + key.toString(QKeySequence::NativeText) + ")");
            }
            // Two tools to a row, so that the whole toolbox shows.
            if (toolRow == nullptr || toolRow->count() >= 2) {
                toolRow = new QHBoxLayout;
                toolRow->setSpacing(2);
                column->addLayout(toolRow);
            }
            toolRow->addWidget(button);
            continue;
        }
        // In a bar's row a slider or a pop-up has its name beside it.
        if (bar && NamedInARow(control)) column->addWidget(new QLabel(ItemText(control.key), body));
        if (QWidget* widget = entry.bindings->build(control, body)) {
            if (!layout.keep.empty() && control.source == layout.keep) keptBy = widget;
            // Below the layers list (or the mixer's pad) its buttons go two
            // to a row, so that the list keeps the height.
            if (growing && qobject_cast<QPushButton*>(widget) != nullptr) {
                if (buttonRow == nullptr || buttonRow->count() >= 2) {
                    buttonRow = new QHBoxLayout;
                    column->addLayout(buttonRow);
                }
                buttonRow->addWidget(widget);
                continue;
            }
            buttonRow = nullptr;
            // The layers list (or the mixer's pad) takes the palette's spare
            // height, so that it shows as many rows (as much pad) as fit; so
            // does a picture that takes the room it is given (the
            // navigator's), which stays in view however the palette scrolls.
            // Otherwise the spare height goes below the controls.
            const bool grows = qobject_cast<LayersPanel*>(widget) != nullptr ||
                               qobject_cast<MixerPadView*>(widget) != nullptr;
            const bool fills = control.kind == ControlLayout::Kind::Label && !control.area.empty();
            // In a bar, the sliders share the row's spare width (up to a
            // length that still reads as one control), so that a drag moves
            // them in finer steps.
            const bool lengthens = bar && control.kind == ControlLayout::Kind::Slider;
            if (lengthens) widget->setMaximumWidth(std::max(widget->minimumSizeHint().width(), kLongestBarSlider));
            column->addWidget(widget, grows || fills || lengthens ? 1 : 0);
            growing = growing || grows;
            if (fills && keptInView == nullptr) keptInView = widget;
        }
    }
    if (!growing && keptInView == nullptr) column->addStretch(1);
    // A tall palette scrolls inside its dock, so that what a panel shows
    // never sets the window's least size; a short one shows whole (its
    // buttons always in reach), and so does the layers palette, whose list
    // keeps its least rows in view. The least size is taken once, from the
    // palette as built: later content changes it no more.
    auto* scroller = new QScrollArea(dock);
    scroller->setObjectName(QString::fromStdString(layout.name) + QStringLiteral("-scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    const QSize least = body->minimumSizeHint();
    scroller->setWidget(body);
    if (bar) {
        // A bar wider than the window scrolls sideways; it keeps its one row,
        // with room under it for the scroll bar (which would otherwise cover
        // the row), so that no bar changes height as the window narrows.
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->horizontalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:horizontal { height: %1px; }").arg(kBarScrollHeight));
        entry.barHeight = least.height() + kBarScrollHeight;
        scroller->setFixedHeight(entry.barHeight);
        scroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Its title is a thin grip at its side (named in the tip), which
        // drags it as a title would: the bar is no taller than its row.
        dock->setFeatures(dock->features() | QDockWidget::DockWidgetVerticalTitleBar);
        dock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
        auto* grip = new QFrame(dock);
        grip->setObjectName(QString::fromStdString(layout.name) + QStringLiteral("-grip"));
        grip->setFrameShape(QFrame::VLine);
        grip->setFrameShadow(QFrame::Sunken);
        grip->setFixedWidth(kBarGripWidth);
        grip->setToolTip(ItemText(layout.titleKey));
        dock->setTitleBarWidget(grip);
    } else if (least.height() <= kWholePaletteHeight || growing) {
        scroller->setMinimumSize(least);
        entry.wholeHeight = least.height();
    } else {
        // A strip, or the controls down to the picture kept in view (or to
        // the control the layout keeps in view: the Brush Selector's
        // categories, so that it never shrinks to its menu alone).
        const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
        scroller->setMinimumSize(least.width() + bar,
                                 std::max(kScrollingPaletteLeastHeight,
                                          LeastHeightThrough(*column, keptInView ? keptInView : keptBy)));
    }
    dock->setWidget(scroller);
    if (entry.tools && layout.category >= 0) {
        // The toolbox shows the tool its category names: the toolbox index,
        // one less than the tool number.
        ControlUpdateObject& object = entry.bindings->updateObject(layout.category);
        QButtonGroup* group = entry.tools;
        object.onShort = [this, group](short index) {
            if (QAbstractButton* button = group->button(index + 1)) button->setChecked(true);
            showToolBars(Tools::g_Tool().number());
        };
        object.getShort = [group] { return short(group->checkedId() - 1); };
        object.onEnable = [group](bool on) {
            for (QAbstractButton* button : group->buttons())
                button->setEnabled(on);
        };
    }
    addDockWidget(bar ? Qt::TopDockWidgetArea : Qt::LeftDockWidgetArea, dock);
    if (bar) {
        const int current = Tools::g_Tool().number();
        dock->setVisible(!mBarsHidden &&
                         std::find(layout.barTools.begin(), layout.barTools.end(), current) != layout.barTools.end());
        // Moved, floated or shown from the Window menu, the bar place follows.
        QObject::connect(dock, &QDockWidget::dockLocationChanged, this, [this] { updateBarPlace(); });
        QObject::connect(dock, &QDockWidget::topLevelChanged, this, [this] { updateBarPlace(); });
        QObject::connect(dock, &QDockWidget::visibilityChanged, this, [this] { updateBarPlace(); });
    }
    entry.dock = dock;
    entry.floating = layout.floating;
    entry.centredSource = layout.centredSource;
    // A floating palette floats when it first shows (see placeFloating).
    if (layout.floating) {
        dock->setAllowedAreas(Qt::NoDockWidgetArea);
        dock->hide();
    }
    if (!layout.visibleSource.empty()) entry.visibility = std::make_unique<VisibilityBinding>(dock, layout.visibleSource);
    mPalettes[layout.name] = std::move(entry);
    if (bar) fitBarHeights();
    showCurrentTool();
}

void MainWindow::fitBarHeights() {
    int tallest = 0;
    for (const auto& [name, palette] : mPalettes)
        if (!palette.barTools.empty() && palette.dock) tallest = std::max(tallest, palette.barHeight);
    mBarHeight = tallest;
    for (const auto& [name, palette] : mPalettes)
        if (!palette.barTools.empty() && palette.dock && palette.dock->widget())
            palette.dock->widget()->setFixedHeight(tallest);
    if (mBarPlace == nullptr && tallest > 0) {
        // Built as a bar is, with an empty row and grip: as tall as any bar.
        mBarPlace = new QDockWidget(this);
        mBarPlace->setObjectName(QStringLiteral("PropertyBarPlace"));
        mBarPlace->setFeatures(QDockWidget::DockWidgetVerticalTitleBar);
        mBarPlace->setAllowedAreas(Qt::TopDockWidgetArea);
        auto* grip = new QLabel(mBarPlace); // drawn as nothing, sized as a bar's grip
        grip->setFixedWidth(kBarGripWidth);
        mBarPlace->setTitleBarWidget(grip);
        auto* row = new QWidget(mBarPlace);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        mBarPlace->setWidget(row);
        addDockWidget(Qt::TopDockWidgetArea, mBarPlace);
    }
    if (mBarPlace) mBarPlace->widget()->setFixedHeight(tallest);
    updateBarPlace();
}

void MainWindow::updateBarPlace() {
    if (mBarPlace == nullptr) return;
    bool barShown = false;
    for (const auto& [name, palette] : mPalettes)
        if (!palette.barTools.empty() && palette.dock && !palette.dock->isHidden() && !palette.dock->isFloating() &&
            dockWidgetArea(palette.dock) == Qt::TopDockWidgetArea)
            barShown = true;
    const bool place = !mBarsHidden && mBarHeight > 0 && !barShown;
    if (mBarPlace->isHidden() == place) mBarPlace->setVisible(place);
}

void MainWindow::showToolBars(int current) {
    if (current == mBarsTool) return;
    mBarsTool = current;
    // The tool's bar shows before the others hide, in the same place and at
    // the same height, so that nothing below it moves.
    for (const bool showing : {true, false})
        for (auto& [name, palette] : mPalettes) {
            if (palette.barTools.empty() || !palette.dock) continue;
            const bool mine = !mBarsHidden && std::find(palette.barTools.begin(), palette.barTools.end(), current) !=
                                                  palette.barTools.end();
            if (mine == showing && palette.dock->isHidden() == mine) palette.dock->setVisible(mine);
        }
    updateBarPlace();
}

void MainWindow::showCurrentTool() {
    const int current = Tools::g_Tool().number();
    showToolBars(current);
    const auto found = mToolButtons.find(short(current));
    if (found != mToolButtons.end()) {
        found->second->setChecked(true);
        return;
    }
    // A tool the toolbox does not list: no button stays pressed.
    for (auto& [name, palette] : mPalettes) {
        if (!palette.tools || !palette.tools->checkedButton()) continue;
        palette.tools->setExclusive(false);
        palette.tools->checkedButton()->setChecked(false);
        palette.tools->setExclusive(true);
    }
}

void MainWindow::applyWorkspace(const WorkspaceLayout& layout) {
    mHiddenPanels.clear();
    // The layout places the palettes anew: no earlier layout comes back.
    mBeforeTabs = {};
    mLastFitted = {};
    // Palettes a divider's drag left short show whole again.
    for (auto& [name, palette] : mPalettes)
        if (palette.wholeHeight > 0 && palette.dock != nullptr && palette.dock->widget() != nullptr)
            palette.dock->widget()->setMinimumHeight(palette.wholeHeight);
    mBarsHidden = !layout.panelsShown;
    if (!layout.panelsShown)
        for (auto& entry : mPalettes) {
            const bool named = std::any_of(layout.placements.begin(), layout.placements.end(),
                                           [&](const PalettePlacement& p) { return p.palette == entry.first; });
            Palette& palette = entry.second;
            if (!named && palette.barTools.empty() && palette.dock) setPaletteVisible(palette, false);
        }
    for (const PalettePlacement& place : layout.placements) {
        const auto found = mPalettes.find(place.palette);
        QDockWidget* dock = found == mPalettes.end() ? nullptr : found->second.dock;
        if (!dock) continue;
        if (place.area == "floating") {
            dock->setFloating(true);
            dock->move(place.x, place.y);
        } else {
            const Qt::DockWidgetArea area = place.area == "right"    ? Qt::RightDockWidgetArea
                                            : place.area == "top"    ? Qt::TopDockWidgetArea
                                            : place.area == "bottom" ? Qt::BottomDockWidgetArea
                                                                     : Qt::LeftDockWidgetArea;
            dock->setFloating(false);
            addDockWidget(area, dock);
        }
        setPaletteVisible(found->second, place.visible);
    }
    // The property bars follow the current tool whatever the layout says
    // (unless it shows the canvas alone). Should the layout not fit, its
    // smallest groups of palettes go into tabs.
    mBarsTool = -1;
    mLastShown.clear();
    refreshCommandStates();
    keepOnScreen();
}

namespace {

const char* AreaName(Qt::DockWidgetArea area) {
    switch (area) {
    case Qt::RightDockWidgetArea:
        return "right";
    case Qt::TopDockWidgetArea:
        return "top";
    case Qt::BottomDockWidgetArea:
        return "bottom";
    default:
        return "left";
    }
}

Qt::DockWidgetArea AreaOf(const std::string& name) {
    return name == "right"    ? Qt::RightDockWidgetArea
           : name == "top"    ? Qt::TopDockWidgetArea
           : name == "bottom" ? Qt::BottomDockWidgetArea
                              : Qt::LeftDockWidgetArea;
}

} // namespace

std::map<QDockWidget*, MainWindow::TabPlace> MainWindow::tabPlaces() const {
    std::map<QDockWidget*, TabPlace> tabs;
    for (QTabBar* bar : findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A tab names its palette by the palette's address.
        const auto dockAt = [&](int i) -> QDockWidget* {
            const auto address = quintptr(bar->tabData(i).toULongLong());
            for (const auto& [name, palette] : mPalettes)
                if (palette.dock && palette.barTools.empty() && !palette.floating && quintptr(palette.dock) == address)
                    return palette.dock;
            return nullptr;
        };
        QDockWidget* front = dockAt(bar->currentIndex());
        if (front == nullptr) continue;
        for (int i = 0; i < bar->count(); ++i)
            if (QDockWidget* dock = dockAt(i)) tabs[dock] = {front, i};
    }
    return tabs;
}

Framework::PaletteArrangement MainWindow::currentArrangement() const {
    std::map<QDockWidget*, const std::string*> names;
    for (const auto& [name, palette] : mPalettes)
        if (palette.dock && palette.barTools.empty() && !palette.floating) names[palette.dock] = &name;
    // Only the shown tab's geometry is current.
    const std::map<QDockWidget*, TabPlace> tabs = tabPlaces();
    struct Entry {
        const std::string* name;
        QDockWidget* dock;
        QDockWidget* front;
        std::tuple<int, bool, int, int, int, std::string> order;
    };
    std::vector<Entry> entries;
    for (const auto& [dock, name] : names) {
        const auto tab = tabs.find(dock);
        QDockWidget* front = tab == tabs.end() ? dock : tab->second.front;
        const int index = tab == tabs.end() ? 0 : tab->second.index;
        if (dock->isFloating()) {
            entries.push_back({name, dock, dock, {4, false, 0, 0, 0, *name}});
            continue;
        }
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        const bool sideways = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
        const int rank = area == Qt::LeftDockWidgetArea    ? 0
                         : area == Qt::RightDockWidgetArea ? 1
                         : area == Qt::TopDockWidgetArea   ? 2
                                                           : 3;
        const QRect g = front->geometry();
        // Area by area in their order, the hidden after the shown, a group
        // in its tab order.
        entries.push_back({name, dock, front,
                           {rank, front->isHidden(), sideways ? g.x() : g.y(), sideways ? g.y() : g.x(), index, *name}});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    Framework::PaletteArrangement arrangement;
    arrangement.panelsShown = !mBarsHidden;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        Framework::PalettePlace place;
        place.palette = *e.name;
        place.visible = !e.dock->isHidden();
        if (e.dock->isFloating()) {
            place.area = "floating";
            place.x = e.dock->x();
            place.y = e.dock->y();
            place.width = e.dock->width();
            place.height = e.dock->height();
        } else {
            place.area = AreaName(dockWidgetArea(e.dock));
            // Sizes only of what shows: a hidden palette's are stale.
            if (!e.front->isHidden()) {
                place.width = e.front->width();
                place.height = e.front->height();
            }
            place.front = e.front == e.dock && tabs.count(e.dock) != 0;
            // The first of its tab group in the order is the one it joins.
            const QList<QDockWidget*> group = tabifiedDockWidgets(e.dock);
            for (size_t j = 0; j < i && place.tabbedWith.empty(); ++j)
                if (group.contains(entries[j].dock)) place.tabbedWith = *entries[j].name;
        }
        arrangement.places.push_back(std::move(place));
    }
    return arrangement;
}

void MainWindow::arrange(const Framework::PaletteArrangement& arrangement) {
    mHiddenPanels.clear();
    mBeforeTabs = {};
    mLastFitted = {};
    mBarsHidden = !arrangement.panelsShown;
    const auto named = [&](const std::string& name) {
        return std::any_of(arrangement.places.begin(), arrangement.places.end(),
                           [&](const Framework::PalettePlace& p) { return p.palette == name; });
    };
    if (!arrangement.panelsShown)
        for (auto& [name, palette] : mPalettes)
            if (!named(name) && palette.barTools.empty() && palette.dock) setPaletteVisible(palette, false);
    QList<QDockWidget*> sized, fronts;
    QList<int> widths, heights;
    for (const Framework::PalettePlace& place : arrangement.places) {
        const auto found = mPalettes.find(place.palette);
        if (found == mPalettes.end() || !found->second.dock || !found->second.barTools.empty()) continue;
        QDockWidget* dock = found->second.dock;
        if (place.area == "floating") {
            dock->setFloating(true);
            // Shown first: showing sizes a floating palette anew.
            setPaletteVisible(found->second, place.visible);
            dock->move(place.x, place.y);
            if (place.width > 0 && place.height > 0) dock->resize(place.width, place.height);
            continue;
        } else {
            dock->setFloating(false);
            QDockWidget* partner = place.tabbedWith.empty() ? nullptr : palette(place.tabbedWith);
            if (partner != nullptr && partner != dock && !partner->isFloating() && dockWidgetArea(partner) == AreaOf(place.area))
                tabifyDockWidget(partner, dock);
            else
                addDockWidget(AreaOf(place.area), dock);
            if (place.visible && (place.front || place.tabbedWith.empty()) && place.width > 0 && place.height > 0) {
                sized.push_back(dock);
                widths.push_back(place.width);
                heights.push_back(place.height);
            }
        }
        setPaletteVisible(found->second, place.visible);
        if (place.front) fronts.push_back(dock);
    }
    // Each group shows the tab it showed.
    for (QDockWidget* front : fronts)
        if (!front->isHidden()) front->raise();
    if (!sized.isEmpty()) {
        resizeDocks(sized, widths, Qt::Horizontal);
        resizeDocks(sized, heights, Qt::Vertical);
    }
    mBarsTool = -1;
    mLastShown.clear();
    refreshCommandStates();
    keepOnScreen();
    // The sizes kept with the arrangement stand until a palette opens or closes.
    if (!sized.isEmpty()) mShared = MembersOf(sideGroups());
}

QAction* MainWindow::action(const std::string& key) const {
    for (const auto& item : mItems)
        if (item->key() == key) return item->action;
    return nullptr;
}

QMenu* MainWindow::menu(const std::string& titleKey) const {
    const auto found = mMenus.find(titleKey);
    return found == mMenus.end() ? nullptr : found->second;
}

QToolButton* MainWindow::toolButton(short tool) const {
    const auto found = mToolButtons.find(tool);
    return found == mToolButtons.end() ? nullptr : found->second;
}

QDockWidget* MainWindow::palette(const std::string& name) const {
    const auto found = mPalettes.find(name);
    return found == mPalettes.end() ? nullptr : found->second.dock;
}

void MainWindow::addDocumentWindow(QWidget* window, const std::wstring& title, std::function<void()> activated) {
    if (!window) return;
    QMdiSubWindow* sub = mArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The File menu has the one Close (Ctrl+W); the tab's own window menu
    // would bind the same keys a second time.
    sub->setSystemMenu(nullptr);
    sub->setWindowTitle(QString::fromStdWString(title));
    window->setWindowTitle(QString::fromStdWString(title));
    QObject::connect(sub, &QWidget::windowTitleChanged, this, [this, sub] {
        if (mArea->activeSubWindow() == sub) showFrontDocument();
    });
    if (activated)
        QObject::connect(mArea, &QMdiArea::subWindowActivated, sub, [sub, activated = std::move(activated)](
                                                                        QMdiSubWindow* front) {
            if (front == sub) activated();
        });
    // A document window disposed of elsewhere takes its tab with it.
    QObject::connect(window, &QObject::destroyed, sub, &QMdiSubWindow::close, Qt::QueuedConnection);
    sub->show();
    mArea->setActiveSubWindow(sub);
}

bool MainWindow::removeDocumentWindow(QWidget* window) {
    for (QMdiSubWindow* sub : mArea->subWindowList()) {
        if (sub->widget() != window) continue;
        sub->setWidget(nullptr);
        window->setParent(nullptr);
        mArea->removeSubWindow(sub);
        delete sub;
        return true;
    }
    return false;
}

std::size_t MainWindow::documentWindowCount() const {
    return std::size_t(mArea->subWindowList().size());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (mClosing) {
        event->accept();
        return;
    }
    event->ignore();
    execute_command("MenuFile|Quit",
                    CMDParams(0, 0, "MenuFile|Quit", std::string(), "MenuFile|Quit", menuBrush()));
}

} // namespace Zantiq::Orvella::UI
