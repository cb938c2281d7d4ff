/*
 * Starts and ends the Qt user interface and carries out what the program asks of it: menus,
 * palettes, workspaces, dialogs and messages. CreateUserExperience() makes the one framework
 * object, prepare() and menuBar() read the layout files, with built-in layouts to fall back on,
 * and both fill the catalogue that the item lookups answer from. Work that could destroy or
 * rebuild the widget now sending a signal is put off with a zero timer until that signal is over.
 * When nobody attends, dialogs and messages are not shown and get fixed answers.
 */
#include "ui/user_experience.h"

#include "commands/command_table.h"
#include "commands/dialog_layout_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/resettable_data_source.h"
#include "databinding/typed_data_source.h"
#include "platform/strings/string_table.h"
#include "platform/ui/keyboard_event_arguments.h"
#include "resources/localized_resources.h"
#include "ui/qt_framework.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QDockWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::UI {
namespace {

// The one framework at a time; CreateUserExperience() sets it and EndUserExperience() clears it.
// The free functions below test it for null, since they may be called before or after its life.
QtUserExperience* gFramework = nullptr;
// Set only when CreateUserExperience() had to make the application itself, so that
// EndUserExperience() leaves a caller's application alone.
QApplication* gOwnApplication = nullptr;
Attendance gAttendance = Attendance::Automatic;
std::string gLayoutFolderOverride;

// A file name made from a name the program passes: a plain name, never a
// path that leaves the layouts folder.
bool plainName(const std::string& name) {
    // The leading dot rules out ".." as well as hidden files, and an empty name is refused:
    // "Toolbox" passes, ".." and "a/b" do not.
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// A name below the layouts folder: plain names joined by "/" (a dialog of
// a group, "Preferences/Main Dialog").
bool plainPath(const std::string& name) {
    // Each piece between slashes must pass plainName(): "Preferences/Main Dialog" is tested as
    // "Preferences" and "Main Dialog". An empty piece fails, so "a//b", "/a" and "a/" are refused,
    // and so is "../a" for its dot.
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = name.find('/', from);
        if (!plainName(name.substr(from, slash == std::string::npos ? std::string::npos : slash - from)))
            return false;
        if (slash == std::string::npos) return true;
        from = slash + 1;
    }
}

// The override wins over the "Framework" resource, whose path gets "Layouts" below it, with a
// slash added when it lacks one. An empty result means there is no layouts folder, which prepare()
// and layoutFile() test for.
std::string resolveLayoutFolder() {
    if (!gLayoutFolderOverride.empty()) return gLayoutFolderOverride;
    TKvoStringUTF8 path;
    if (getLocalizedResource(TKvoStringUTF8("Framework"), path, false)) {
        std::string folder = path.GetUTF8();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        return folder + "Layouts";
    }
    return {};
}

// The responder that key presses in a semi-modal dialog go to.
constexpr const char* kSemiModalKeyboardHandler = "semiModalKeyboardHandler";

// Fires a click at one responder from an event of its own, so that the
// responder may delete the dialog that fired it.
void FireAt(DataBinding::IEventResponder* responder) {
    // A semi-modal dialog may be opened without a responder for one of its buttons; that button
    // then does nothing.
    if (responder == nullptr) return;
    DataBinding::EventClick click;
    click.registerForEvent(responder);
    click.fireEvent(nullptr);
}

// The title of a dialog: what its title source holds when it names one and
// holds a text, else the item text of its title key.
QString DialogTitle(const DialogLayout& layout) {
    // The cast gives null both when no source of that name is filed and when it holds something
    // other than a wide string; either way the title key decides.
    if (!layout.titleSource.empty())
        if (const auto* named = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(
                DataBinding::DataSourceRegistry::instance()->find(layout.titleSource, false)))
            if (!named->getValue().empty()) return QString::fromStdWString(named->getValue());
    return ItemText(layout.titleKey);
}

// What a dialog takes beside its controls, with its frame: its buttons,
// margins and title bar.
constexpr int kDialogChrome = 160;

// A dialog built from its layout file.
class LayoutDialog final : public Framework::IDialog, public QObject {
public:
    // The controls are built first into a widget of their own, because their size hint decides
    // whether they go into the dialog directly or inside a scroller. The buttons are added after
    // that to the outer column, so they never scroll away.
    LayoutDialog(const DialogLayout& layout, QWidget* parent)
        : mDialog(new QDialog(parent)), mUnattendedResult(layout.unattendedResult) {
        mDialog->setObjectName(QString::fromStdString(layout.name));
        mDialog->setWindowTitle(DialogTitle(layout));
        auto* column = new QVBoxLayout(mDialog);
        auto* controls = new QWidget(mDialog);
        auto* rows = new QVBoxLayout(controls);
        rows->setContentsMargins(0, 0, 0, 0);
        for (const ControlLayout& control : layout.controls) {
            if (QWidget* widget = mBindings.build(control, controls)) rows->addWidget(widget);
            // Sources are gathered whether or not build() gave a widget, nested controls included,
            // so that resetControls() reaches them all.
            collectSources(control);
        }
        // Controls taller than the screen leaves room for scroll, so that the
        // dialog and its buttons stay on the screen.
        const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
        // A screen with 1040 free pixels leaves 880 for the controls. Without a screen the limit
        // is the largest widget size, so nothing scrolls; when the screen is no higher than the
        // chrome, the test for a positive room keeps the plain column.
        const int room = screen != nullptr ? screen->availableGeometry().height() - kDialogChrome : QWIDGETSIZE_MAX;
        if (controls->sizeHint().height() > room && room > 0) {
            auto* scroller = new QScrollArea(mDialog);
            scroller->setObjectName(QString::fromStdString(layout.name) + QStringLiteral("-scroller"));
            scroller->setFrameShape(QFrame::NoFrame);
            scroller->setWidgetResizable(true);
            scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroller->setWidget(controls);
            const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
            // The horizontal bar is off, so the width of the vertical bar is added to that of the
            // controls; otherwise it would cover part of what cannot be scrolled to.
            scroller->setMinimumSize(controls->sizeHint().width() + bar, room);
            column->addWidget(scroller);
        } else {
            column->addWidget(controls);
        }
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, mDialog);
        if (!layout.okEnable.empty()) mBindings.enableBy(buttons->button(QDialogButtonBox::Ok), layout.okEnable);
        // The dialog is the context of these connections, so they end with it. Both buttons go
        // through button(), which alone decides between a plain end of the dialog and an answer to
        // a responder.
        QObject::connect(buttons, &QDialogButtonBox::accepted, mDialog, [this] { button(true); });
        QObject::connect(buttons, &QDialogButtonBox::rejected, mDialog, [this] { button(false); });
        // Escape and the close box end a semi-modal dialog as Cancel does.
        QObject::connect(mDialog, &QDialog::rejected, mDialog, [this] {
            // Cancel in a semi-modal dialog does not call reject(), so this does not answer a
            // second time for it.
            if (mSemiModal) answerLater(false);
        });
        column->addWidget(buttons);
        // The filter sits on the dialog, not on its fields: a key press comes by here once the
        // focused child has passed it up unaccepted.
        mDialog->installEventFilter(this);
    }
    // The widgets go first (their handlers point at the bindings); the main
    // window may have taken them already when the framework ended first.
    ~LayoutDialog() override {
        *mAlive = false;
        delete mDialog.data();
    }
    // Blocks until the dialog ends and gives 1 for accepted, 0 for anything else. With nobody to
    // answer, the layout's own unattended result is returned at once and nothing is shown.
    int run() override {
        if (IsUnattended() || !mDialog) return mUnattendedResult;
        placeOverWindow();
        return mDialog->exec() == QDialog::Accepted ? 1 : 0;
    }
    void release() override { delete this; }
    // Shows the dialog without blocking and calls `finished` with 1 or 0 later. On false nothing
    // was shown and `finished` is never called. After true the object deletes itself when the
    // dialog ends, so a release() on top would delete it twice.
    bool open(std::function<void(int)> finished) override {
        if (IsUnattended() || !mDialog) return false;
        mDialog->setModal(false);
        QObject::connect(mDialog.data(), &QDialog::finished, qApp, [this, finished](int result) {
            // Out of the dialog's own signal first, so that its widgets can go
            // before the caller's data sources do.
            QTimer::singleShot(0, qApp, [this, finished, result] {
                // The timer's function holds its own copies of `finished` and `result`, so both
                // can still be used once this object is gone; nothing after this line may touch a
                // member.
                delete this;
                finished(result == QDialog::Accepted ? 1 : 0);
            });
        });
        mDialog->show();
        placeBesideDocument();
        return true;
    }

    // The two responders are kept as plain pointers and not owned: they have to live until
    // closeSemiModal() or the end of this object. The dialog stays open after an answer until the
    // program closes it.
    bool openSemiModal(DataBinding::IEventResponder* ok, DataBinding::IEventResponder* cancel) override {
        if (IsUnattended() || !mDialog) return false;
        mOk = ok;
        mCancel = cancel;
        mSemiModal = true;
        mDialog->setModal(false);
        mDialog->show();
        placeBesideDocument();
        return true;
    }
    void closeSemiModal() override {
        if (!mSemiModal) return;
        // The flag falls first, so an answer still waiting in its timer is dropped rather than
        // sent to a responder that has been let go. The dialog is hidden, not deleted, and can be
        // opened again.
        mSemiModal = false;
        mOk = mCancel = nullptr;
        if (mDialog) mDialog->hide();
    }
    // The sources are looked up by name at each call, so one filed or replaced since the dialog
    // was built is still found; missing ones and those that cannot be reset are passed over.
    void resetControls() override {
        for (const std::string& name : mSources)
            if (auto* source = dynamic_cast<DataBinding::IDataSourceResettable*>(
                    DataBinding::DataSourceRegistry::instance()->find(name, false)))
                source->reset();
    }
    bool isReady() override { return !mDialog.isNull(); }

protected:
    // Keys pressed in a semi-modal dialog go to the keyboard responder first;
    // the dialog's own handling (Escape cancels) follows.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (mSemiModal && watched == mDialog.data() && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A fresh event is bound for each key, so a responder registered after the dialog
            // opened is found too.
            DataBinding::Event pressed;
            if (DataBinding::EventResponderRegistry::instance()->bind(kSemiModalKeyboardHandler, &pressed)) {
                // The program's key codes are the classic virtual ones; the
                // forward delete key is 117 wherever the system numbers it.
                const int32_t code = key->key() == Qt::Key_Delete ? 117 : int32_t(key->nativeVirtualKey() & 0xff);
                const Framework::KeyboardEventArguments arguments(code);
                // The copy keeps the flag itself in existence after the dialog is deleted; reading
                // a member instead would read freed memory.
                const std::shared_ptr<bool> alive = mAlive;
                pressed.fireEvent(nullptr, &arguments);
                if (!*alive) return true; // the responder closed and deleted the dialog
            }
            // The document is worked on while the dialog is open: Return in
            // a field takes what was typed (the field has taken it) and does
            // not press OK for it. A focused button still takes its Return.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // OK or Cancel: a semi-modal dialog tells its responder once the button's
    // signal is over (the responder may delete the dialog), and only while it
    // is still open; a modal or opened one ends as a dialog does.
    void button(bool ok) {
        // The main window may have deleted the dialog as its child, which leaves the pointer null.
        if (!mDialog) return;
        if (!mSemiModal) {
            if (ok)
                mDialog->accept();
            else
                mDialog->reject();
            return;
        }
        answerLater(ok);
    }
    void answerLater(bool ok) {
        const std::shared_ptr<bool> alive = mAlive;
        QTimer::singleShot(0, qApp, [this, alive, ok] {
            // The order matters: `alive` is the timer's own and tells whether mSemiModal can be
            // read at all. The second test drops the answer when closeSemiModal() came in between.
            if (!*alive || !mSemiModal) return;
            FireAt(ok ? mOk : mCancel);
        });
    }
    // Against the main window's right edge, leaving the document in the
    // middle free for the clicks it waits for.
    void placeBesideDocument() {
        if (QWidget* parent = mDialog->parentWidget()) {
            const QRect frame = parent->frameGeometry();
            // With a window frame from 0 to 1919 and a dialog 400 wide, the dialog starts at 1519.
            // A dialog wider than the window starts at the window's left edge instead, and
            // placeOnScreen() may still move it.
            placeOnScreen(QPoint(std::max(frame.left(), frame.right() - frameSize().width()), frame.top() + 40));
        }
    }
    // A modal dialog opens centred on the window.
    void placeOverWindow() {
        QWidget* parent = mDialog->parentWidget();
        if (parent == nullptr) return;
        // The dialog is not shown yet, so it is given its final size here; centring on an earlier
        // size would put it off the middle.
        mDialog->adjustSize();
        const QSize frame = frameSize();
        placeOnScreen(parent->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
    // The dialog's size with its frame; before the window system has framed
    // it, with a frame as thick as the main window's.
    QSize frameSize() const {
        const QSize frame = mDialog->frameGeometry().size();
        const QWidget* parent = mDialog->parentWidget();
        // A frame as large as the dialog itself means none has been added yet. The main window's
        // own difference is then used: a frame of 1208 by 838 around 1200 by 800 adds 8 by 38.
        if (frame != mDialog->size() || parent == nullptr) return frame;
        return frame + (parent->frameGeometry().size() - parent->size());
    }
    // Puts the dialog's frame at `at`, moved as little as it takes to lie
    // wholly within the free area of the window's screen (its top left kept
    // on the screen when it is larger).
    void placeOnScreen(QPoint at) {
        const QWidget* parent = mDialog->parentWidget();
        const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr) return;
        const QRect room = screen->availableGeometry();
        const QSize frame = frameSize();
        // On a screen 1920 wide from 0, a dialog 400 wide asked to go to 1700 is moved to 1520.
        // The outer maximum comes last on purpose: for one 2000 wide the limit is -80, and the
        // left edge is still put at 0.
        at.setX(std::max(room.left(), std::min(at.x(), room.left() + room.width() - frame.width())));
        at.setY(std::max(room.top(), std::min(at.y(), room.top() + room.height() - frame.height())));
        mDialog->move(at);
    }
    void collectSources(const ControlLayout& control) {
        if (!control.source.empty()) mSources.push_back(control.source);
        for (const ControlLayout& child : control.children) collectSources(child);
    }

    // The dialog is a child of the main window when it has a parent, and the window deletes its
    // children; the guarded pointer turns null then, and the methods that use it test for that.
    QPointer<QDialog> mDialog;
    ControlBindings mBindings;
    int mUnattendedResult;
    std::vector<std::string> mSources;
    bool mSemiModal = false;
    DataBinding::IEventResponder* mOk = nullptr;
    DataBinding::IEventResponder* mCancel = nullptr;
    // Shared with timers and the key filter, so it outlives this object and can tell them that it
    // is gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

std::string utf8(const std::wstring& text) {
    return QString::fromStdWString(text).toStdString();
}

} // namespace

// ---- the switches

void SetAttendance(Attendance attendance) {
    gAttendance = attendance;
}

Attendance CurrentAttendance() {
    return gAttendance;
}

// A forced attendance wins over the platform. On Automatic an empty platform name, as it is before
// a Qt GUI application exists, counts as nobody there, like the two platforms without a display.
bool IsUnattended() {
    if (gAttendance != Attendance::Automatic) return gAttendance == Attendance::Unattended;
    const QString platform = QGuiApplication::platformName();
    return platform.isEmpty() || platform == QLatin1String("offscreen") ||
           platform == QLatin1String("minimal");
}

void IFrameworkReport::Report(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

void Report(const std::string& line) {
    FrameworkReport::get().Report(line);
}

// A framework already running keeps the folder it was created with; the override counts for the
// next one and for LayoutFilePath() while there is none.
void SetLayoutFolder(const std::string& folder) {
    gLayoutFolderOverride = folder;
}

QtUserExperience* CurrentFramework() {
    return gFramework;
}

// Gives an empty string for a name that leaves the folder or when there is no folder. It does not
// look whether the file exists.
std::string LayoutFilePath(const std::string& relative) {
    if (!plainPath(relative)) return {};
    const std::string folder = gFramework ? gFramework->layoutFolder() : gLayoutFolderOverride;
    return folder.empty() ? std::string() : folder + "/" + relative;
}

IDocumentWindowHost* DocumentWindowHost() {
    return gFramework ? &gFramework->mainWindow() : nullptr;
}

// ---- entry points

Framework::IUserExperience* CreateUserExperience(Framework::ICombinedServices* services) {
    // A second framework is refused, not shared: the caller gets null until EndUserExperience()
    // has run.
    if (gFramework) return nullptr;
    if (!QCoreApplication::instance()) {
        // Without a display there is nobody to show windows to: Qt's
        // offscreen platform, unless the caller chose one.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to the count and the arguments for its whole life, so they
        // are static and not locals of this call.
        static int argc = 1;
        static char name[] = "orvella";
        static char* argv[] = {name, nullptr};
        gOwnApplication = new QApplication(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Report("The user interface cannot start: the running application has no widgets.");
        return nullptr;
    }
    gFramework = new QtUserExperience(services, resolveLayoutFolder());
    // Alerts are routed here once the object is complete; EndUserExperience() takes the route away
    // before it deletes the object.
    Resources::AlertPresenterSlot::set(gFramework);
    return gFramework;
}

void EndUserExperience() {
    if (gFramework) {
        Resources::AlertPresenterSlot::set(nullptr);
        // The framework owns the main window, and widgets must be gone before their application,
        // so this comes ahead of deleting gOwnApplication.
        delete gFramework;
        gFramework = nullptr;
    }
    if (gOwnApplication) {
        delete gOwnApplication;
        gOwnApplication = nullptr;
    }
}

// ---- the framework object

QtUserExperience::QtUserExperience(Framework::ICombinedServices* services, std::string layoutFolder)
    : mServices(services), mLayoutFolder(std::move(layoutFolder)),
      mWindow(std::make_unique<MainWindow>()) {}

QtUserExperience::~QtUserExperience() = default;

// Joins the path without testing `relative`: menuBar() and openDialog() check the names they are
// given first, and prepare() passes fixed ones.
std::string QtUserExperience::layoutFile(const std::string& relative) const {
    return mLayoutFolder.empty() ? std::string() : mLayoutFolder + "/" + relative;
}

void QtUserExperience::notify(const std::string& message) {
    if (message == "application-loaded") {
        // The states are refreshed before the window is shown, so that its first appearance has
        // them right. Other messages are ignored.
        mWindow->refreshCommandStates();
        mWindow->show();
    }
}

// Widens the four insets to the area the docked palettes cover. The values are read as well as
// written and never shrink, so the caller sets them first. A left palette reaching pixel 249 gives
// 250; of several on one side the furthest reaching counts. Floating and hidden palettes take no
// room.
void QtUserExperience::dockedInsets(int32_t* top, int32_t* left, int32_t* bottom, int32_t* right) {
    const QRect inside = mWindow->rect();
    for (QDockWidget* dock : mWindow->findChildren<QDockWidget*>()) {
        if (dock->isFloating() || dock->isHidden()) continue;
        const QRect g = dock->geometry();
        switch (mWindow->dockWidgetArea(dock)) {
        case Qt::LeftDockWidgetArea:
            *left = std::max(*left, int32_t(g.right() + 1 - inside.left()));
            break;
        case Qt::RightDockWidgetArea:
            *right = std::max(*right, int32_t(inside.right() + 1 - g.left()));
            break;
        case Qt::TopDockWidgetArea:
            *top = std::max(*top, int32_t(g.bottom() + 1 - inside.top()));
            break;
        case Qt::BottomDockWidgetArea:
            *bottom = std::max(*bottom, int32_t(inside.bottom() + 1 - g.top()));
            break;
        default:
            break;
        }
    }
}

// Loads everything the layouts folder holds once; later calls return at once. A palette file that
// cannot be read is reported and skipped, so one bad file does not cost the others.
void QtUserExperience::prepare() {
    if (mPrepared) return;
    mPrepared = true;
    bool haveToolbox = false;
    const QDir palettes(QString::fromStdString(mLayoutFolder + "/Palettes"));
    // Without a layouts folder nothing is looked for (not the root's).
    const QStringList files = mLayoutFolder.empty() ? QStringList()
                                                    : palettes.entryList({QStringLiteral("*.xml")},
                                                                         QDir::Files, QDir::Name);
    for (const QString& file : files) {
        std::string error;
        const std::optional<PaletteLayout> layout =
            ReadPaletteLayout(palettes.filePath(file).toStdString(), error);
        if (!layout) {
            Report(error);
            continue;
        }
        // The toolbox is known by the name inside its layout, not by its file name. If no file
        // that could be read has it, the built-in one is added below.
        haveToolbox = haveToolbox || layout->name == "Toolbox";
        mWindow->addPalette(*layout);
        // Menu 0 means that the item stands in no menu; catalogue() then leaves an id it already
        // knows in place.
        catalogue(layout->controls, 0);
    }
    if (!haveToolbox) {
        Report("No usable toolbox layout in \"" + palettes.path().toStdString() +
               "\"; the built-in toolbox is used.");
        const PaletteLayout toolbox = BuiltInToolbox();
        mWindow->addPalette(toolbox);
        catalogue(toolbox.controls, 0);
    }
    // The tools' context menus; without the file the program's lists still show.
    if (!mLayoutFolder.empty()) {
        std::string menuError;
        if (auto menus = ReadContextMenuLayouts(layoutFile("ContextMenus.xml"), menuError))
            mWindow->setContextMenus(std::move(*menus));
        else
            Report(menuError + "; the built-in context menus are used.");
    }
    std::string error;
    const std::string path = layoutFile("Workspaces.xml");
    if (auto layouts = ReadWorkspaceLayouts(path, error)) {
        mWorkspaces = std::move(*layouts);
    } else {
        Report(error + "; the built-in workspace layout is used.");
        mWorkspaces = BuiltInWorkspaces();
    }
    // Comes last, when the palettes are in the window and mWorkspaces is filled.
    applyLayout(0);
}

void QtUserExperience::pluginEnd(const std::string& name) {
    mEndedPlugins.push_back(name);
}

// A layout made by the program goes before a file of the same name. A refused name and a missing
// file give null silently, a layout that cannot be read is reported as well. The caller gets a new
// object, which goes by release() or, after open(), by itself.
Framework::IDialog* QtUserExperience::openDialog(const std::wstring& name, int) {
    const std::string file = utf8(name);
    if (!plainPath(file)) return nullptr;
    std::string error;
    std::optional<DialogLayout> layout;
    // A dialog the program lays out itself has no file.
    if (const std::string made = Commands::DialogLayoutSource::get().dialogLayout(file); !made.empty()) {
        layout = ReadDialogLayoutText(made, file, error);
    } else {
        const std::string path = layoutFile("Dialogs/" + file + ".xml");
        if (!QFile::exists(QString::fromStdString(path))) return nullptr;
        layout = ReadDialogLayout(path, error);
    }
    if (!layout) {
        Report(error);
        return nullptr;
    }
    return new LayoutDialog(*layout, mWindow.get());
}

void QtUserExperience::menuBar(const std::string& name) {
    // Kept even when the name is refused or its file fails, so that reloadDefinitions() tries the
    // same name again.
    mMenuBarName = name;
    std::optional<MenuBarLayout> layout;
    if (plainName(name)) {
        std::string error;
        layout = ReadMenuBarLayout(layoutFile(name + ".xml"), error);
        if (!layout) Report(error + "; the built-in menu bar is used.");
    } else {
        Report("The menu bar \"" + name +
               "\" is not a layout name; the built-in menu bar is used.");
    }
    if (!layout) layout = BuiltInMenuBar(name);
    // The menu ids are rebuilt from nothing, while the catalogue is added to: shortcuts and
    // descriptions of items from the bar before stay known.
    mMenuIds.clear();
    for (const MenuLayout& menu : layout->menus) {
        mMenuIds[menu.titleKey] = menu.id;
        catalogue(menu.items, menu.id);
    }
    mWindow->buildMenuBar(*layout);
}

void QtUserExperience::reloadDefinitions() {
    if (mMenuBarName.empty()) return;
    // The item that asks sits in the menu bar being replaced: the rebuild
    // waits until its action has returned.
    QTimer::singleShot(0, mWindow.get(), [this] { menuBar(mMenuBarName); });
}

bool QtUserExperience::runItem(const std::string& key) {
    // Only the framework's own items: the program asks for keys its table
    // does not know, so handing a key back to the table would go round.
    return mWindow->runFrameworkItem(key);
}

// Stops repainting of the main window until it is called with false. The arranging methods below
// put back the state they found instead of switching updates on, so a hold lasts through them.
void QtUserExperience::hold(bool on) {
    mHeld = on;
    mWindow->setUpdatesEnabled(!on);
}

void QtUserExperience::quitStep() {
    // The window has to be told that it may close before close() asks it to.
    mWindow->allowClose();
    mWindow->close();
    QCoreApplication::exit(0);
}

void QtUserExperience::call(void (*function)()) {
    if (!function) return;
    // The function runs from the event loop after the present handler has returned; if the window
    // is destroyed first, it is not called.
    QTimer::singleShot(0, mWindow.get(), [function] { function(); });
}

void QtUserExperience::finish() {
    if (mPendingLayout < 0) return;
    const int index = mPendingLayout;
    // -1 stands for no switch waiting. It is set before the layout is applied, so that a switch
    // asked for meanwhile gets a timer of its own.
    mPendingLayout = -1;
    applyLayout(index);
}

// Several switches in one turn of the event loop become one: after switchTo(1) and switchTo(2) a
// single timer applies 2. An index out of range leaves a waiting switch as it is.
void QtUserExperience::switchTo(int index) {
    if (index < 0 || index >= int(mWorkspaces.size())) return;
    const bool scheduled = mPendingLayout >= 0;
    mPendingLayout = index;
    if (!scheduled) QTimer::singleShot(0, mWindow.get(), [this] { finish(); });
}

std::map<int, std::wstring> QtUserExperience::list() {
    std::map<int, std::wstring> layouts;
    for (size_t i = 0; i < mWorkspaces.size(); ++i)
        layouts[int(i)] = QString::fromStdString(mWorkspaces[i].name).toStdWString();
    return layouts;
}

void QtUserExperience::applyLayout(int index) {
    if (index < 0 || index >= int(mWorkspaces.size())) return;
    mWindow->applyWorkspace(mWorkspaces[size_t(index)]);
    mCurrentLayout = index;
    std::vector<std::string> names;
    for (const WorkspaceLayout& layout : mWorkspaces)
        names.push_back(layout.name);
    // The choices are handed over again each time because the current index goes with them. A
    // choice runs through switchTo(), so it is applied after the handler that reported it has
    // returned.
    mWindow->setLayoutChoices(std::move(names), index, [this](int chosen) { switchTo(chosen); });
}

// Walks the items of a menu or palette into mCatalogue, one entry for each key, to which every
// place that shows the item adds. Groups add just their children; items in a submenu get the id of
// the menu around it.
void QtUserExperience::catalogue(const std::vector<ControlLayout>& items, uint16_t menuId) {
    for (const ControlLayout& item : items) {
        if (item.kind == ControlLayout::Kind::Submenu) {
            // emplace keeps an id that is already there, so a submenu does not replace that of a
            // menu with the same key.
            mMenuIds.emplace(item.key, menuId);
            catalogue(item.children, menuId);
            continue;
        }
        if (item.kind == ControlLayout::Kind::Group) {
            catalogue(item.children, menuId);
            continue;
        }
        if (item.key.empty() || item.kind == ControlLayout::Kind::Separator) continue;
        CatalogueEntry& entry = mCatalogue[item.key];
        if (!item.shortcut.empty()) {
            const QKeySequence sequence(QString::fromStdString(item.shortcut));
            // Just the first chord is kept, as key and modifiers in one number: "Ctrl+S" gives
            // 0x04000053. The test also keeps sequence[0] from being read on an empty sequence; an
            // earlier shortcut then stays.
            if (!sequence.isEmpty()) entry.shortcut = sequence[0].toCombined();
        }
        // An item first met in a palette and then in menu 5 ends with 5, and a palette met later
        // does not take it away.
        if (menuId != 0) entry.menuId = menuId;
        // The change is announced only when the alias differs, so reading the same menu bar again
        // does not announce it anew.
        if (!item.alias.empty() && item.kind == ControlLayout::Kind::Item && entry.description.aliasKey != item.alias) {
            entry.description.aliasKey = item.alias;
            Commands::note_command_lookup_changed();
        }
    }
}

int QtUserExperience::legacyMenu(const std::string& menuGuid) {
    const auto found = mMenuIds.find(menuGuid);
    return found == mMenuIds.end() ? 0 : found->second;
}

void QtUserExperience::saveArrangement() {
    if (mServices == nullptr) return;
    const std::wstring folder = mServices->getUserFolderPath();
    if (folder.empty()) return;
    // Nothing is put between the folder and "Framework", so the folder has to end in a separator.
    const QString path = QString::fromStdWString(folder) + QStringLiteral("Framework/Palettes.state");
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        Report("The palette arrangement could not be saved: no folder for " + path.toStdString());
        return;
    }
    QSaveFile file(path);
    // QSaveFile writes beside the target and replaces it at commit(), so a failed write leaves the
    // former arrangement in place. The steps stop at the first that fails, and errorString() tells
    // of that one.
    if (!file.open(QIODevice::WriteOnly) || file.write(mWindow->saveState()) < 0 || !file.commit())
        Report("The palette arrangement could not be saved in " + path.toStdString() + ": " +
               file.errorString().toStdString());
}

// The map is sorted by key, not in the order of mWorkspaces, and of two layouts with the same key
// it keeps the first. applyStockLayout() counts its positions in this order.
std::map<std::wstring, std::wstring> QtUserExperience::stockLayouts() {
    std::map<std::wstring, std::wstring> set;
    for (const WorkspaceLayout& layout : mWorkspaces)
        set.emplace(QString::fromStdString(layout.key).toStdWString(), QString::fromStdString(layout.name).toStdWString());
    return set;
}

void QtUserExperience::applyStockLayout(const uint64_t& position) {
    const std::map<std::wstring, std::wstring> set = stockLayouts();
    if (position >= set.size()) return;
    // The position is turned into a key and the key into an index: with the keys "b" and "a" in
    // mWorkspaces, position 0 is "a" and so index 1. A position past the end does nothing.
    const std::string key = QString::fromStdWString(std::next(set.begin(), std::ptrdiff_t(position))->first).toStdString();
    for (size_t i = 0; i < mWorkspaces.size(); ++i)
        if (mWorkspaces[i].key == key) {
            // A switch still waiting is overtaken by this one; one repaint
            // for the whole arrangement.
            mPendingLayout = -1;
            const bool updates = mWindow->updatesEnabled();
            mWindow->setUpdatesEnabled(false);
            applyLayout(int(i));
            mWindow->setUpdatesEnabled(updates);
            return;
        }
}

void QtUserExperience::arrange(const Framework::PaletteArrangement& arrangement) {
    // A workspace switch still waiting would otherwise run afterwards and undo this arrangement;
    // its timer then finds nothing to do.
    mPendingLayout = -1;
    // One repaint for the whole arrangement, not one per palette moved.
    const bool updates = mWindow->updatesEnabled();
    mWindow->setUpdatesEnabled(false);
    mWindow->arrange(arrangement);
    mWindow->setUpdatesEnabled(updates);
}

std::vector<std::wstring> QtUserExperience::layoutNames() {
    std::vector<std::wstring> names;
    for (const WorkspaceLayout& layout : mWorkspaces) names.push_back(QString::fromStdString(layout.name).toStdWString());
    return names;
}

// 0 stands both for an unknown key and for an item without a shortcut.
int QtUserExperience::shortcut(const std::string& key) {
    const auto found = mCatalogue.find(key);
    return found == mCatalogue.end() ? 0 : found->second.shortcut;
}

Framework::IItemCatalogue::MenuOfItem QtUserExperience::menuOf(const std::string& key) {
    const auto found = mCatalogue.find(key);
    MenuOfItem menu;
    if (found != mCatalogue.end()) menu.menuId = found->second.menuId;
    return menu;
}

// The pointer leads into mCatalogue and is dead once end() has cleared it; an unknown key gives
// null.
const Framework::IItemCatalogue::Description*
QtUserExperience::description(const std::string& key) {
    const auto found = mCatalogue.find(key);
    return found == mCatalogue.end() ? nullptr : &found->second.description;
}

void QtUserExperience::end() {
    mCatalogue.clear();
    // The aliases went with the catalogue, so whoever looks commands up by them is told.
    Commands::note_command_lookup_changed();
}

// Style 5 asks Yes or No, any other OK or Cancel. The answer is 1 for the affirmative button and 2
// for everything else, closing the box included; with nobody to ask it is 2 too, so nothing is
// agreed to.
int QtUserExperience::ask(const std::wstring& text, int buttons) {
    const bool yesNo = buttons == 5;
    if (IsUnattended()) {
        Report("Question answered " + std::string(yesNo ? "no" : "cancel") +
               " with nobody to ask: " + utf8(text));
        return 2;
    }
    QMessageBox box(QMessageBox::Question, QString(), QString::fromStdWString(text),
                    QMessageBox::NoButton, mWindow.get());
    QAbstractButton* affirmative =
        yesNo ? box.addButton(QMessageBox::Yes) : box.addButton(QMessageBox::Ok);
    box.addButton(yesNo ? QMessageBox::No : QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == affirmative ? 1 : 2;
}

void QtUserExperience::keyed(const std::string& key, int kind) {
    show(TKvoStringUTF8(Platform::String::Table::instance()->getString(key)));
    (void)kind;
}

void QtUserExperience::show(const TKvoStringUTF8& text) {
    const QString message = QString::fromUtf8(text.GetUTF8());
    if (IsUnattended()) {
        Report("Message: " + message.toStdString());
        return;
    }
    QMessageBox::information(mWindow.get(), QString(), message);
}

// Answers with the button's place in the order added, from 1: for style 9 Save is 1, Discard 2 and
// Cancel 3. Style 1 has just OK, and any other style Yes and No. Unattended the answer is 1
// whatever the style, where ask() gives 2.
signed char QtUserExperience::showMessage(const std::wstring& text, int style) {
    if (IsUnattended()) {
        Report("Alert: " + utf8(text));
        return 1;
    }
    QMessageBox box(style == 1 ? QMessageBox::Information : QMessageBox::Warning, QString(),
                    QString::fromStdWString(text), QMessageBox::NoButton, mWindow.get());
    std::vector<QAbstractButton*> buttons;
    if (style == 1) {
        buttons.push_back(box.addButton(QMessageBox::Ok));
    } else if (style == 9) {
        buttons.push_back(box.addButton(QMessageBox::Save));
        buttons.push_back(box.addButton(QMessageBox::Discard));
        buttons.push_back(box.addButton(QMessageBox::Cancel));
    } else {
        buttons.push_back(box.addButton(QMessageBox::Yes));
        buttons.push_back(box.addButton(QMessageBox::No));
    }
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<signed char>(i + 1);
    return static_cast<signed char>(buttons.size()); // closed: the last, least committing button
}

// The message and the captions are keys into the string table. The answer counts the buttons
// shown, not the parameters: with an empty button2, the third one answers 2. `style` has no effect
// here.
signed char QtUserExperience::showKeyedMessage(const std::string& key, int style,
                                               const std::string& button1,
                                               const std::string& button2,
                                               const std::string& button3) {
    using Platform::String::Table;
    const std::wstring text =
        Table::instance()->getString(L"Str#", QString::fromStdString(key).toStdWString());
    if (IsUnattended()) {
        Report("Alert: " + utf8(text));
        return 1;
    }
    QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdWString(text),
                    QMessageBox::NoButton, mWindow.get());
    std::vector<QAbstractButton*> buttons;
    for (const std::string* b : {&button1, &button2, &button3}) {
        if (b->empty()) continue;
        const std::wstring caption =
            Table::instance()->getString(L"Str#", QString::fromStdString(*b).toStdWString());
        buttons.push_back(box.addButton(QString::fromStdWString(caption), QMessageBox::AcceptRole));
    }
    // Without any caption the box still needs a button to close it; its answer is 1.
    if (buttons.empty()) buttons.push_back(box.addButton(QMessageBox::Ok));
    (void)style;
    box.exec();
    // All the named buttons have the same role, so the one clicked is found by its pointer.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<signed char>(i + 1);
    return static_cast<signed char>(buttons.size());
}

} // namespace Zantiq::Orvella::UI
