// The program's main window in the test's own process (Qt's offscreen
// platform), launched as the program launches it with a new document, and the
// ways a user drives it: menu items, panel buttons, strokes on the canvas view.
#pragma once

#include "app/file_commands.h"
#include "app/program_fixture.h"
#include "app/shell.h"
#include "app_qt/on_screen_parts.h"
#include "effects/semi_modal_dialog.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_neighbour.h"
#include "platform/timer/idle_table.h"
#include "platform/timer/run_loop.h"
#include "script/script_commands.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "ui/layers_panel.h"
#include "ui/qt_framework.h"
#include "ui/user_experience.h"

#include "screen_check.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QMouseEvent>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace window_test {

namespace Orvella = Zantiq::Orvella;

// File panels that open and save the one file named, keeping what they are
// told.
class ChosenFiles : public Orvella::App::IFilePanels {
public:
    std::string chooseFileToOpen(const std::string&) override { return path; }
    std::string chooseFileToSave(const std::string&) override { return path; }
    void tell(const std::string& message) override { told.push_back(message); }
    std::string path;
    std::vector<std::string> told;
};

// Save panels that answer every question with one file.
class ExportPanels : public Orvella::App::IFilePanels, public Orvella::Script::IScriptCommandHost {
public:
    std::string AskSaveFile(short, const std::string&) override { return exportTo; }
    std::string exportTo;
};

// The program's tool environment, registered in its place while alive, with
// the cursors the tools set recorded on the way.
class CursorWatch : public Orvella::Tools::IToolEnvironment {
public:
    CursorWatch() : program_(Orvella::Tools::ToolEnvironment::get()) {
        before_ = Orvella::Tools::ToolEnvironment::set(this);
        shown.clear();
    }
    ~CursorWatch() override { Orvella::Tools::ToolEnvironment::set(before_); }
    CursorWatch(const CursorWatch&) = delete;
    CursorWatch& operator=(const CursorWatch&) = delete;
    bool IsSpaceDown() override { return program_.IsSpaceDown(); }
    bool IsHKeyDown() override { return program_.IsHKeyDown(); }
    bool FeatureEnabled(const char* name) override { return program_.FeatureEnabled(name); }
    uint32_t CurrentModifiers() override { return program_.CurrentModifiers(); }
    void SetCursor(int number) override {
        if (number >= 0) shown.push_back(number);
        program_.SetCursor(number);
    }
    uint32_t DoubleClickTicks() override { return program_.DoubleClickTicks(); }
    bool ShowBrushGhost() override { return program_.ShowBrushGhost(); }
    // Whether the cursor was set since the last clear.
    static bool Showed(int number) { return std::find(shown.begin(), shown.end(), number) != shown.end(); }
    static inline std::vector<int> shown;

private:
    Orvella::Tools::IToolEnvironment& program_;
    Orvella::Tools::IToolEnvironment* before_ = nullptr;
};

// Calls `look` as soon as the event loop turns after a dialog shows (a
// modal one runs its own loop from then on), besides the polling timer it
// is made a child of: a dialog is worked the moment it is up instead of at
// the timer's next tick.
class DialogShowWatch : public QObject {
public:
    DialogShowWatch(QTimer* timer, std::function<void()> look) : QObject(timer), mLook(std::move(look)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched) != nullptr)
            QTimer::singleShot(0, parent(), mLook);
        return false;
    }

private:
    std::function<void()> mLook;
};

// Points Qt's own settings (the file dialogs' QtProject.conf) at a folder.
// Qt finds their folder on first use and keeps it for the process, so each
// test points them at its own configuration folder: a dialog of a later test
// then never writes into the removed folder of an earlier one.
inline void PointQtSettingsAt(const std::string& folder) {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(folder));
}

// The program's main window, launched once for the tests of a suite: each
// test finds it as a launch leaves it, with the documents of the test before
// closed unasked and a new document in front (the first test, and the one
// after a test that failed, ended the program or left a dialog open, launches
// it anew). A suite whose tests need a launch each derives from
// OwnStartWindowTest.
class WindowTest : public app_test::ProgramTest {
public:
    static void SetUpTestSuite() { sharedStart = std::make_unique<app_test::SharedStart>(); }
    static void TearDownTestSuite() {
        if (sharedStart && sharedStart->shell) {
            sharedStart->shell.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            TearDownProcess();
        }
        sharedStart.reset();
    }

protected:
    void SetUp() override {
        const bool launched = sharedStart && sharedStart->shell;
        if (launched)
            SetUpTest();
        else
            ProgramTest::SetUp();
        // A launch after one that was not kept finds new, empty folders, as
        // the suite's first does: what the ended program saved stays behind.
        if (sharedStart && !sharedStart->folders) sharedStart->folders = folders;
        PointQtSettingsAt(folders->scratch / "config");
        // The program's timers run on a clock the tests move on (the shell's
        // event loop drives them in the program): one loop for the rest of
        // the process, as the program has, so that a timer armed by one test
        // is still on the loop the next test drives.
        // The idle work (wet paint, marching ants, long-idle housekeeping)
        // counts its idle time on the same clock, so that moving the clock on
        // stands for the user's pause without waiting one out.
        static Orvella::Platform::RunLoop* const loop = [] {
            auto* made = new Orvella::Platform::RunLoop(Orvella::Platform::RunLoop::Clock::Virtual);
            (void)Orvella::Platform::RunLoop::setCurrent(made);
            const uint32_t start = Orvella::Platform::ZelvIdleTable::globalIdleTable().lastEvent();
            Orvella::Platform::ZelvIdleTable::globalIdleTable().setTickSource([made, start] {
                return start + uint32_t(made->now() / std::chrono::microseconds(16667));
            });
            return made;
        }();
        ASSERT_EQ(&Orvella::Platform::RunLoop::current(), loop);
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
        if (launched) {
            shell = std::move(sharedStart->shell);
            ASSERT_NE(Orvella::App::NewHeadlessDocument(), nullptr);
        } else {
            Orvella::App::RegisterOnScreenParts();
            terminations = 0;
            shell = std::make_unique<Orvella::App::Shell>([] { ++terminations; });
            ASSERT_TRUE(shell->launch({}));
            launchedGeometry = window().geometry();
            launchedDocks.clear();
            for (QDockWidget* dock : window().findChildren<QDockWidget*>())
                launchedDocks.emplace_back(dock, dock->isHidden());
        }
        // A script played in a test attaches the script recorder of undo
        // steps for the rest of the process; each test starts as it found it
        // (after the launch, whose services record undo and redo: a test
        // after the launching one records them as the launch did).
        undoServicesBefore = Registered<Zantiq::Orvella::Picture::IUndoServices>::set(nullptr);
        Registered<Zantiq::Orvella::Picture::IUndoServices>::set(undoServicesBefore);
        ASSERT_NE(Orvella::UI::CurrentFramework(), nullptr);
        document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(document, nullptr);
        panel = window().findChild<Orvella::UI::LayersPanel*>(QStringLiteral("layers-panel"));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));
        auto* area = screen_check::AreaOf(document);
        ASSERT_NE(area, nullptr);
        view = area->view();
        ASSERT_NE(view, nullptr);
        screen_check::Settle();
    }
    void TearDown() override {
        // The tool is the process's: the next test starts with the brush.
        (void)Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber);
        // Dialog watches whose dialog never showed stop here, before they
        // could answer one of the next test.
        for (const QPointer<QTimer>& timer : dialogWatches) delete timer.data();
        dialogWatches.clear();
        // The window is kept for the next test only as a launch leaves it:
        // running, with nothing playing, no dialog up and, once its documents
        // are closed, none open.
        const bool keep = sharedStart && shell && !relaunchAfter && !HasFailure() && terminations == 0 && !can_quit &&
                          !were_done && !Orvella::App::WindowScriptBusy() &&
                          QApplication::activeModalWidget() == nullptr &&
                          Orvella::Effects::SemiModalDialog::current() == nullptr && Orvella::App::CloseEveryDocumentUnasked();
        if (keep) {
            // The closed documents' tabs go (their closing is queued), and
            // the window takes the size and the panels the launch gave it.
            screen_check::Settle();
            if (window().geometry() != launchedGeometry) window().setGeometry(launchedGeometry);
            for (const auto& [dock, hidden] : launchedDocks)
                if (dock && dock->isHidden() != hidden) dock->setHidden(hidden);
            sharedStart->shell = std::move(shell);
        }
        else {
            shell.reset();
            if (sharedStart) sharedStart->folders.reset();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
        Registered<Zantiq::Orvella::Picture::IUndoServices>::set(undoServicesBefore);
        if (keep)
            TearDownTest();
        else
            ProgramTest::TearDown();
    }

    Zantiq::Orvella::Picture::IUndoServices* undoServicesBefore = nullptr;
    // Set by a test that leaves the window as only a new launch puts it
    // back: the next test launches anew.
    bool relaunchAfter = false;
    // The launched window's place and size.
    inline static QRect launchedGeometry;
    // The launched window's panels, each with whether it was hidden then.
    inline static std::vector<std::pair<QPointer<QDockWidget>, bool>> launchedDocks;
    // The timers of this test's dialog watches (WhenDialogShows, WhenDialogsShow).
    std::vector<QPointer<QTimer>> dialogWatches;

    Orvella::UI::MainWindow& window() { return Orvella::UI::CurrentFramework()->mainWindow(); }

    // The item's state as the menu shows it when it opens.
    bool enabled(const std::string& key) {
        window().refreshCommandStates();
        QAction* action = window().action(key);
        EXPECT_NE(action, nullptr) << key;
        return action != nullptr && action->isEnabled();
    }
    // Works the next modal dialog with `work` once it shows (someone is
    // there to answer it from now on).
    void WhenDialogShows(std::function<void(QDialog&)> work) {
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Attended);
        auto* timer = new QTimer(&window());
        dialogWatches.emplace_back(timer);
        const auto look = [this, timer, work] {
            if (!timer->isActive()) return; // worked already
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            ++dialogsShown;
            timer->stop();
            timer->deleteLater();
            work(*dialog);
        };
        QObject::connect(timer, &QTimer::timeout, timer, look);
        new DialogShowWatch(timer, look);
        timer->start(5);
    }
    // Works the next modal dialogs in turn as they show, each with its own
    // work (someone is there to answer them from now on); the name of each
    // (its layout, or its class for a message box) is kept in shownDialogs.
    void WhenDialogsShow(std::vector<std::function<void(QDialog&)>> works) {
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Attended);
        auto* timer = new QTimer(&window());
        dialogWatches.emplace_back(timer);
        auto pending = std::make_shared<std::vector<std::function<void(QDialog&)>>>(std::move(works));
        const auto look = [this, timer, pending] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || pending->empty()) return;
            ++dialogsShown;
            shownDialogs.push_back(dialog->objectName().isEmpty()
                                       ? QString::fromLatin1(dialog->metaObject()->className())
                                       : dialog->objectName());
            auto work = pending->front();
            pending->erase(pending->begin());
            if (pending->empty()) {
                timer->stop();
                timer->deleteLater();
            }
            // Closing the dialog hides it at once: the next tick waits for
            // the next one.
            work(*dialog);
        };
        QObject::connect(timer, &QTimer::timeout, timer, look);
        new DialogShowWatch(timer, look);
        timer->start(5);
    }
    // Plays script lines (after the script header) through the shell.
    std::string PlayLines(const std::string& name, const std::string& lines) {
        return shell->handle(
            {"play", scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines)});
    }
    // The document's colour at a pixel, its mask byte left out.
    uint32_t DocumentPixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(document->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0x00FFFFFFu;
    }
    // The view at actual pixels, so that every point of it is one pixel of the
    // document wherever a stroke lies (a window on a small screen starts
    // zoomed out to show the whole picture), in the active window (the view
    // follows drags only then) and with the keyboard focus.
    void ViewAtActualPixelsInFocus() {
        window().runMenuItem("MenuWindow|Zoom_to_Actual_Pixels");
        ASSERT_EQ(document->zoom, 0x10000);
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        view->setFocus();
    }
    // A new white document of that size played from a script, current and at
    // actual pixels in its edit area (`area`, its view in `view`).
    void NewDocumentInView(int width, int height) {
        const std::string script = scratch.write(
            "new.txt", "is_orvella_3\nscript_version_number version 15\nnew width " + std::to_string(width) +
                           " height " + std::to_string(height) +
                           " resolution 72.00000 width_unit 1 height_unit 1 resolution_unit 1 "
                           "paper_color red 255 green 255 blue 255\n");
        ASSERT_EQ(shell->handle({"play", script}), "");
        document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->width, width);
        area = screen_check::AreaOf(document);
        ASSERT_NE(area, nullptr);
        view = area->view();
        ViewAtActualPixelsInFocus();
    }
    // The view point over a picture pixel of `area`.
    QPoint At(int x, int y) const {
        Point in{int16_t(y), int16_t(x)}, out{};
        area->picture_point_to_window_point(&in, &out);
        return QPoint(out.h, out.v);
    }
    // Triggers a menu item's action as a click on it does.
    void Menu(const std::string& key) {
        window().refreshCommandStates();
        QAction* action = window().action(key);
        ASSERT_NE(action, nullptr) << key;
        ASSERT_TRUE(action->isEnabled()) << key << " is disabled";
        action->trigger();
    }
    // Triggers the item of that text in a palette's menu. The menus' items
    // take their states (and may be made again) as the menus open.
    void PaletteMenu(const std::string& palette, const QString& text) {
        QDockWidget* dock = window().palette(palette);
        ASSERT_NE(dock, nullptr) << palette;
        for (QMenu* menu : dock->findChildren<QMenu*>()) Q_EMIT menu->aboutToShow();
        QAction* found = nullptr;
        for (QMenu* menu : dock->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == text) found = action;
        ASSERT_NE(found, nullptr) << text.toStdString();
        ASSERT_TRUE(found->isEnabled()) << text.toStdString();
        found->trigger();
    }
    // The Layers menu's item of that plug-in layer kind ("Kaleidoscope"),
    // the list filled as the menu fills it when it opens.
    QAction* LayerKindItem(const QString& text) {
        for (QMenu* menu : window().findChildren<QMenu*>()) {
            if (menu->title().remove(QLatin1Char('&')) != QStringLiteral("Layers")) continue;
            Q_EMIT menu->aboutToShow();
            for (QAction* action : menu->actions())
                if (action->text().remove(QLatin1Char('&')) == text) return action;
        }
        ADD_FAILURE() << "no Layers item " << text.toStdString();
        return nullptr;
    }
    // Clicks the main window's push button of that text.
    void Button(const QString& text) {
        QPushButton* found = nullptr;
        for (QPushButton* button : window().findChildren<QPushButton*>())
            if (button->text() == text) found = button;
        ASSERT_NE(found, nullptr) << text.toStdString();
        QTest::mouseClick(found, Qt::LeftButton);
    }
    // A drag with the left button from one point of a widget to another,
    // through `steps` moves.
    static void DragOn(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {},
                       int steps = 12) {
        QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(widget, &move);
        }
        QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
    }
    // A stroke dragged across the view, in view coordinates from its middle.
    void Stroke(QPoint from, QPoint to) {
        const QPoint middle(view->width() / 2, view->height() / 2);
        DragOn(view, from + middle, to + middle, {}, 16);
    }
    std::string Mismatch() { return screen_check::ScreenMismatch(document, *panel); }

    // The document's pixels, row after row.
    std::vector<uint32_t> DocumentPixels() {
        std::vector<uint32_t> out(size_t(document->width) * size_t(document->height));
        for (int y = 0; y < document->height; ++y)
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(document->pixel_db.get(), y, 0, document->width,
                                            out.data() + size_t(y) * size_t(document->width)));
        return out;
    }
    int Steps() { return countqueue(&document->undo_queue); }
    // One turn of the program's loop on the virtual clock, and what it shows.
    static void TurnLoop() {
        using namespace std::chrono_literals;
        Orvella::Platform::RunLoop::current().advanceBy(1ms);
        screen_check::Settle();
    }
    // The semi-modal dialog `command` opens beside the document, found by its
    // layout's name; null, with a failure, when it does not show.
    QDialog* OpenBeside(const char* command, const QString& name) {
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Attended);
        Menu(command);
        screen_check::Settle();
        EXPECT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr) << "open beside the document";
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->objectName() == name) return dialog;
        ADD_FAILURE() << "no " << name.toStdString() << " window";
        return nullptr;
    }
    // Work for WhenDialogsShow: clicks the dialog's button of that text (its
    // shortcut's mark left out); without one, a failure naming the buttons
    // there are, and the dialog is turned down.
    // Types `text` into the dialog's one line field and confirms the dialog.
    static std::function<void(QDialog&)> TypeInItsOneLine(const QString& text) {
        return [text](QDialog& dialog) {
            const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
            if (lines.size() != 1) {
                ADD_FAILURE() << lines.size() << " lines in " << dialog.objectName().toStdString();
                dialog.reject();
                return;
            }
            lines[0]->setText(text);
            Q_EMIT lines[0]->editingFinished();
            dialog.accept();
        };
    }
    static std::function<void(QDialog&)> ClickButton(const QString& text) {
        return [text](QDialog& dialog) {
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                if (button->text().remove(QLatin1Char('&')) == text) {
                    button->click();
                    return;
                }
            std::string buttons;
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                buttons += " \"" + button->text().toStdString() + "\"";
            ADD_FAILURE() << "no button " << text.toStdString() << " in " << dialog.objectName().toStdString() << ":"
                          << buttons;
            dialog.reject();
        };
    }
    static QPushButton* DialogButton(QDialog& dialog, const QString& text) {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // Clicks the dialog's button of that text and waits until it has closed.
    static void CloseBeside(QDialog& dialog, const QString& text) {
        QPushButton* found = DialogButton(dialog, text);
        ASSERT_NE(found, nullptr) << text.toStdString();
        QTest::mouseClick(found, Qt::LeftButton);
        for (int turn = 0; turn < 10000 && Orvella::Effects::SemiModalDialog::current() != nullptr; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
        screen_check::Settle();
    }
    // Plays the scripts, in order, in a new program without a display and
    // with folders of its own, and saves its document to `saved`; what it
    // wrote when it failed.
    std::string PlayHeadless(const std::vector<std::string>& scripts, const std::string& saved) {
        orvella_test::ScopedEnv noDisplay{"DISPLAY", nullptr};
        orvella_test::ScopedEnv noWayland{"WAYLAND_DISPLAY", nullptr};
        orvella_test::ScopedEnv noPlatform{"QT_QPA_PLATFORM", nullptr};
        orvella_test::ScopedEnv quietLeaks{"ASAN_OPTIONS", "detect_leaks=0"};
        orvella_test::ScopedEnv data{"XDG_DATA_HOME", scratch.folder("new/data")};
        orvella_test::ScopedEnv config{"XDG_CONFIG_HOME", scratch.folder("new/config")};
        orvella_test::ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.folder("new/runtime")};
        orvella_test::ScopedEnv cache{"XDG_CACHE_HOME", scratch.folder("new/cache")};
        // The program's executable beside the test programs' folder.
        const auto self = std::filesystem::read_symlink("/proc/self/exe");
        std::string command = "timeout 120 '" + (self.parent_path().parent_path() / "src" / "orvella").string() + "'";
        for (const std::string& script : scripts) command += " --play '" + script + "'";
        const std::string out = scratch.path() + "/replay.out";
        command += " --save '" + saved + "' > '" + out + "' 2>&1";
        const int status = std::system(command.c_str());
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
        return "status " + std::to_string(status) + ": " + orvella_test::ScratchFolder::read(out);
    }
    // Exports the recorded script to `file` in the scratch folder through its
    // menu item and gives the file's text.
    std::string ExportRecording(const std::string& file) {
        ExportPanels panels;
        panels.exportTo = scratch.path() + "/" + file;
        Orvella::Script::ScriptCommandHostSlot::set(&panels);
        Orvella::App::FilePanels::set(&panels);
        Menu("MenuScriptsPal|ExportScript");
        Orvella::Script::ScriptCommandHostSlot::set(nullptr);
        Orvella::App::FilePanels::set(nullptr);
        return orvella_test::ScratchFolder::read(panels.exportTo);
    }

    // The row of the Layers panel that shows `item` (the canvas has one too).
    QTreeWidgetItem* RowOf(Zantiq::Orvella::Picture::cruiser* item) {
        for (QTreeWidgetItemIterator it(panel); *it; ++it)
            if (auto* listed = panel->itemOf(*it); listed && static_cast<Zantiq::Orvella::Picture::cruiser*>(*listed) == item) return *it;
        return nullptr;
    }
    // A click on the name of that row, as the user chooses a layer.
    void ClickRow(Zantiq::Orvella::Picture::cruiser* item) {
        panel->rebuild();
        QTreeWidgetItem* row = RowOf(item);
        ASSERT_NE(row, nullptr);
        panel->scrollToItem(row);
        const QRect cell = panel->visualItemRect(row);
        const int x = panel->columnViewportPosition(Orvella::UI::LayersPanel::kName) +
                      panel->columnWidth(Orvella::UI::LayersPanel::kName) * 3 / 4;
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
    }
    // Two layers, each with a stroke, named "Ground" (lower, made with the
    // panel's button) and "Sky" (made with the menu item, and current).
    void MakeTwoLayers() {
        Button(QStringLiteral("New Layer"));
        Stroke({-60, -10}, {60, -10});
        Menu("MenuLayers|New_Layer");
        Stroke({0, -50}, {0, 50});
        int made = 0;
        Zantiq::Orvella::Layers::for_all_floaters_in_group(document,
                                          [&](Zantiq::Orvella::Picture::cruiser* item) { item->name = std::string(made++ == 0 ? "Ground" : "Sky"); });
        ASSERT_EQ(made, 2);
        panel->rebuild();
    }

    std::unique_ptr<Orvella::App::Shell> shell;
    // How often the program asked to end since its launch (a shell that did
    // is not kept, so each test starts from none).
    inline static int terminations = 0;
    int dialogsShown = 0;
    std::vector<QString> shownDialogs;
    Zantiq::Orvella::Picture::canvas* document = nullptr;
    Orvella::UI::LayersPanel* panel = nullptr;
    QWidget* view = nullptr;
    screen_check::EditArea* area = nullptr;
};

// A window test that launches the program for each of its tests, for suites
// whose tests change what only a new launch makes afresh.
class OwnStartWindowTest : public WindowTest {
public:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
};

// The control under `parent` showing `text`; a failure of the test when there is none.
template <class W> W* ChildWithText(QWidget* parent, const QString& text) {
    for (W* w : parent->findChildren<W*>())
        if (w->text() == text) return w;
    ADD_FAILURE() << "no control " << text.toStdString();
    return nullptr;
}
// The slider under `parent` whose tool tip is `tip`.
inline QSlider* SliderWithTip(QWidget* parent, const QString& tip) {
    for (QSlider* s : parent->findChildren<QSlider*>())
        if (s->toolTip() == tip) return s;
    ADD_FAILURE() << "no slider " << tip.toStdString();
    return nullptr;
}

// Answers a question as the user would: its agreeing button (Accept or Yes)
// when agreed, else the box is turned down. False when it has no agreeing
// button to press.
inline bool AnswerQuestion(QMessageBox& box, bool agreed) {
    if (agreed)
        for (QAbstractButton* button : box.buttons()) {
            const QMessageBox::ButtonRole role = box.buttonRole(button);
            if (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole) {
                button->click();
                return true;
            }
        }
    box.reject();
    return !agreed;
}

} // namespace window_test
