#include "app_qt/on_screen_parts.h"
#include "app_qt/sketchbook_window.h"

#include "app/colour_neighbours.h"
#include "app/content_type_commands.h"
#include "app/docking_offsets.h"
#include "app/feature.h"
#include "brush/engine/chosen_brush.h"
#include "fileio/frame_stack_access.h"
#include "app/file_commands.h"
#include "app/recent_documents_host.h"
#include "app/welcome_urls.h"
#include "app_qt/branded_window_screen.h"
#include "app_qt/web_window.h"
#include "app_qt/welcome_frames_probe.h"
#include "document_qt/touch_frames.h"
#include "app_qt/file_panels.h"
#include "app_qt/print_dialog.h"
#include "app_qt/custom_palette_windows.h"
#include "app_qt/customize_keys_window.h"
#include "app_qt/keyboard_state.h"
#include "app_qt/monitor_profiles.h"
#include "app_qt/navigator_panel_link.h"
#include "app_qt/progress_window.h"
#include "app_qt/semi_modal_host.h"
#include "app_qt/system_clipboard.h"
#include "app/headless_documents.h"
#include "app/selection_commands.h"
#include "app/missing_services.h"
#include "app/platform_services.h"
#include "app/portfolio_commands.h"
#include "app/ux_bridge.h"
#include "autopaint/autopainting.h"
#include "canvasedit/crop_tool.h"
#include "color/color_area.h"
#include "color/color_neighbours.h"
#include "colormgmt/separations.h"
#include "content/types/current_gradient.h"
#include "commands/application_commands.h"
#include "commands/help_links.h"
#include "commands/update_dispatch.h"
#include "databinding/palette_command_services.h"
#include "document/document_host.h"
#include "document/documents.h"
#include "effects/effects_dialog.h"
#include "effects/semi_modal_dialog.h"
#include "effects/show_dialogs.h"
#include "document/enhanced_ghost.h"
#include "document_qt/cursor_shapes.h"
#include "document_qt/idle_work.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "document/picture_link.h"
#include "document/pointer_entry.h"
#include "document_qt/tablet_bridge.h"
#include "layerops/panel_responders.h"
#include "masks/colour_select_dialog.h"
#include "masks/marquee_display.h"
#include "masks/marquee_edges.h"
#include "palettes/channels_palette.h"
#include "palettes/interface_helpers.h"
#include "picture/canvas.h"
#include "platform/linux/lnx_xinput_tablet_source.h"
#include "remote/connect_api.h"
#include "remote/hints_panel.h"
#include "remote/remote_connection.h"
#include "resources/event_clock.h"
#include "script/stroke_driver.h"
#include "tools/context_menus.h"
#include "tools/text_tool_services.h"
#include "tools/tool_selector.h"
#include "ui/library_item_drag.h"
#include "ui/qt_framework.h"
#include "ui/user_experience.h"
#include "wet/wet_services.h"

#include <QApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QColorDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <vector>

namespace Zantiq::Orvella::App {

namespace {

// An effect dialog's preview runs once the events waiting are handled.
class OnScreenPreviewTiming final : public Effects::IPreviewTiming {
public:
    bool deferred() override { return true; }
};

QWidget* nativeWidget(Picture::canvas* document) {
    auto* window = dynamic_cast<Document::QtUi::DocWindow*>(Document::window_of(document));
    return window ? window->contentWidget() : nullptr;
}

// The open document whose window is this widget; null for none.
Picture::canvas* documentOfWidget(const QWidget* widget) {
    if (widget == nullptr) return nullptr;
    for (Picture::canvas* document : Document::open_documents())
        if (nativeWidget(document) == widget) return document;
    return nullptr;
}

// A new document window becomes a tab of the main window's document area
// when the framework has one; choosing its tab makes its document the current
// one (what painting, undo, saving and the title follow).
void placeDocumentWindow(QWidget* window, Picture::canvas&) {
    UI::IDocumentWindowHost* host = UI::DocumentWindowHost();
    if (host == nullptr) {
        window->show();
        return;
    }
    QPointer<QWidget> tab(window);
    host->addDocumentWindow(window, window->windowTitle().toStdWString(), [tab] {
        // A window still being opened is made current by its opening.
        if (Picture::canvas* document = documentOfWidget(tab.data())) Document::make_buffer_active(document);
    });
}

// The layers panel lists the layers of the document in front.
void showLayersOf(Picture::canvas* document) {
    LayerOps::Initialize rebuild(document);
    LayerOps::OrvellaLayersDataSource()->PerformOperation(rebuild);
    // The channels panel follows the document that became current.
    Palettes::ChannelsPalette::instance()->reload(document);
}

class OnScreenPresentation : public Document::QtUi::IPresentationHost {
public:
    bool present(QWidget* window, bool on) override {
        UI::QtUserExperience* framework = UI::CurrentFramework();
        return framework != nullptr && framework->mainWindow().setPresentation(window, on);
    }
};

// The menu bar is the main window's, in screen pixels, while it shows one.
class OnScreenMenuBarGeometry final : public Palettes::IMenuBarGeometry {
public:
    Rect menuBarRect() override {
        UI::QtUserExperience* framework = UI::CurrentFramework();
        const QMenuBar* bar = framework != nullptr ? framework->mainWindow().menuBar() : nullptr;
        if (bar == nullptr || !bar->isVisible()) return IMenuBarGeometry::menuBarRect();
        const QPoint at = bar->mapToGlobal(QPoint(0, 0));
        return Rect{int16_t(at.y()), int16_t(at.x()), int16_t(at.y() + bar->height()),
                    int16_t(at.x() + bar->width())};
    }
};

// Every document the shell opens gets a window on screen; closing the shell's
// document closes its window, which disposes of the document.
class OnScreenDocumentWindows : public IDocumentWindowOpener {
public:
    std::string newDocumentName() override { return Document::get_untitled_name(); }
    void openWindow(Picture::canvas* document) override {
        if (document == nullptr) return;
        // The brush is the tool a first window starts with.
        if (Tools::g_Tool().GetCurrentTool() == nullptr) Tools::set_tool(Tools::kBrushToolNumber);
        // A document opened from the recent documents gets the window frame
        // it had when it was last closed.
        const std::string frame = TheRecentDocuments().frameBeingOpened();
        if (!Document::make_edit_window(document, frame.empty() ? nullptr : &frame, true))
            Registered<IShellReporter>::get().report(
                "the new document's window could not be opened");
        showLayersOf(Picture::canvas::GetCanvasMainBuffer());
    }
    bool attended() override { return !UI::IsUnattended(); }
    bool closeWindow(Picture::canvas* document) override {
        if (document == nullptr || Document::window_of(document) == nullptr) return false;
        QWidget* widget = nativeWidget(document);
        if (UI::IDocumentWindowHost* host = UI::DocumentWindowHost(); host && widget)
            host->removeDocumentWindow(widget);
        return Document::close_document(document, false);
    }
};

// The open documents are the document windows' list; making one current
// brings its window forward as the window list does.
class OnScreenOpenDocuments : public IOpenDocuments {
public:
    std::vector<Picture::canvas*> documents() override { return Document::open_documents(); }
    void makeCurrent(Picture::canvas* document) override { Document::make_buffer_active(document); }
};

// The window system's double-click interval.
// The edit area's idle handler for wet data ticks the current watercolour
// layer while its paint is wet, so watercolour flows and dries in the window.
class OnScreenWetIdle : public Document::QtUi::IEditAreaIdleHost {
public:
    // Wet paint runs on once the user has paused for its wait, and goes on
    // while it is wet; a stroke in progress holds it back until its end.
    int wetTimeout() override { return Wet::watercolour_idle_wait(); }
    // The tick runs for the brush chosen as it fires.
    bool handleWetData() override { return Wet::watercolour_idle_step(Brush::ChosenBrush::get().definition()); }
    int animationStep() override { return 1; }
    // The caret of the text layer being typed into blinks.
    void textLoop(Picture::canvas* c) override { Tools::TextToolServices::get().TextIdle(c); }
    // The marching ants move while a selection's marquee shows.
    bool hasSelection(Picture::canvas* c) override { return selection_marquee_shown(c); }
    void marqueeCheckAnim(Picture::canvas* c) override {
        if (c != nullptr) Masks::marquee_checkAnim(c->GetEditArea());
    }
    // The crop rectangle's marquee moves while the crop tool is current and
    // hides (keeping the rectangle) under any other tool.
    bool cropRectShown(Picture::canvas* c) override {
        return c != nullptr && c->crop != nullptr && (c->crop->shown & 0xFF) != 0;
    }
    void animateCrop(Picture::canvas* c) override {
        if (c != nullptr) CanvasEdit::animate_crop(c->GetEditArea());
    }
    void removeCropRect(Picture::canvas* c) override {
        if (c != nullptr && c->crop != nullptr) CanvasEdit::remove_crop_rect(c->GetEditArea());
    }
};

class OnScreenWindowSystem : public IWindowSystem {
public:
    double doubleClickSeconds() override { return QApplication::doubleClickInterval() / 1000.0; }
};

// What the document windows ask of the program on screen: whether to save
// a changed document on closing (only a person can say; unattended the
// document stays open), saving it as File Save does, and letting go of a
// document its window disposed of.
class OnScreenDocumentHost : public Document::IDocumentHost {
public:
    Rect maxEditWindowRect() override { return App::GetMaxEditWindowRect(); }
    // A movie's window closes: its frame in front is written back first.
    void endFrameAccess(Picture::canvas* c) override { (void)FileIO::end_frame_access(c); }
    bool autoPaintingPlaying() override { return AutoPaint::AutoPainting::isAutopaintingOrUnderpaintingPlaying(); }
    void hideBrushGhost(Document::EditArea* area) override {
        if (Document::CBrushGhost* ghost = Document::GetAreaGhost(area)) ghost->hide();
    }
    void showToolContextMenu(Document::EditArea*, const Document::DocEvent& event, int toolNumber) override {
        Tools::show_tool_context_menu(event, short(toolNumber));
    }
    int askSaveChanges(const std::wstring& name) override {
        if (UI::IsUnattended()) return kCancel;
        const QString text = QStringLiteral("Save the changes to “%1” before closing?")
                                 .arg(QString::fromStdWString(name));
        switch (QMessageBox::question(nullptr, QStringLiteral("Orvella"), text,
                                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                      QMessageBox::Save)) {
        case QMessageBox::Save:
            return kSave;
        case QMessageBox::Discard:
            return kDontSave;
        default:
            return kCancel;
        }
    }
    // Saved as File Save saves: to its own file, else through the save panel.
    bool saveDocument(Picture::canvas* document) override {
        if (UI::IsUnattended()) return false;
        return TheFileCommands().save(document);
    }
    void documentDisposed(Picture::canvas* document) override { UntrackDocument(document); }
    // The recent documents: a document saved on closing joins them; a
    // closing window keeps its frame in the entry and clears its open mark.
    void addToRecentDocuments(Picture::canvas* document) override {
        TheRecentDocuments().documentOpenedOrSaved(DocumentFilePath(document), document);
    }
    void storeFrameInRecentDocuments(const std::string& path, const std::string& frame) override {
        TheRecentDocuments().documentClosed(path, frame);
    }
    void showRulerOptionsDialog(Picture::canvas*) override { Effects::showRulerOptionsDialog(); }
    // A zoom, scroll or rotation: the marquee's bits are made again.
    void invalidateMarquee(Picture::canvas* document) override { Masks::inval_marquee_bits(document); }
    // The layers panel lists the layers of the document that became current.
    void currentDocumentChanged(Picture::canvas* document) override { showLayersOf(document); }

private:
    static constexpr int kSave = 1, kDontSave = 2, kCancel = 3;
};

// Quitting and closing go through the document windows, asking about changed
// documents through the windows' own question.
class OnScreenDocumentCloser : public IDocumentCloser {
public:
    bool close_all_documents(bool ask) override { return Document::close_all_documents(ask); }
    bool close_file(bool ask) override { return Document::close_file(ask); }
    std::vector<std::string> changed_documents() override {
        std::vector<std::string> names;
        for (Picture::canvas* document : Document::open_documents())
            if (document->changes) names.push_back(DocumentName(document));
        return names;
    }
};

// Serving a request of the socket, nobody is asked: the framework answers
// its questions unattended meanwhile. While a question or an alert waits for
// the person at the screen, requests are turned away.
class OnScreenAttendance : public IAttendance {
public:
    void beginUnattended() override {
        if (mDepth++ == 0) mBefore = UI::CurrentAttendance();
        UI::SetAttendance(UI::Attendance::Unattended);
    }
    void endUnattended() override {
        if (mDepth > 0 && --mDepth == 0) UI::SetAttendance(mBefore);
    }
    bool waitingForAnswer() override { return QApplication::activeModalWidget() != nullptr; }

private:
    int mDepth = 0;
    UI::Attendance mBefore = UI::Attendance::Automatic;
};

// Help and online pages open in the desktop's browser: xdg-open started on
// its own with the address as its one argument (no shell reads it).
class OnScreenLinkOpener : public Commands::ILinkOpener {
public:
    bool Open(const std::string& address) override {
        return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromStdString(address)});
    }
    void Tell(const std::wstring& message) override {
        if (UI::IsUnattended()) {
            UI::Report(QString::fromStdWString(message).toStdString());
            return;
        }
        QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Orvella"),
                                 QString::fromStdWString(message));
    }
    bool SkipNetworkCheck() override { return Feature::Enabled("dont-check-interenet-access-for-links"); }
    // The language map's code of the interface language; without an entry
    // for it, the desktop's language.
    std::string LanguageCode() override {
        const std::string code = getUILanguageTwoLetterCode();
        return code.find(".lproj") == std::string::npos ? code : ILinkOpener::LanguageCode();
    }
};

// Hide and Show All minimise and restore the program's windows; an X
// desktop has no service that hides other programs' windows, so Hide Others
// stays disabled.
class OnScreenApplicationWindows : public Commands::IApplicationWindows {
public:
    void HideSelf() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->isWindow() && window->parentWidget() == nullptr) {
                window->showMinimized();
                mHidden.push_back(window);
            }
    }
    void ShowAll() override {
        const QWidgetList alive = QApplication::topLevelWidgets();
        for (QWidget* window : mHidden)
            if (alive.contains(window) && window->isMinimized()) window->showNormal();
        mHidden.clear();
    }

private:
    std::vector<QWidget*> mHidden;
};

// The framework on screen: the Qt main window, palettes and dialogs.
class OnScreenFramework : public IUserExperienceEntry {
public:
    Framework::IUserExperience* Create(Framework::ICombinedServices* services) override {
        return UI::CreateUserExperience(services);
    }
    void End(Framework::IUserExperience*) override { UI::EndUserExperience(); }
    bool Installed() const override { return true; }
};

// A context click opens the current tool's menu; an image-portfolio item
// dragged out of its panel is placed where it is let go.
class OnScreenEditAreaHost : public Document::QtUi::IEditAreaHost {
public:
    void ContextClick(const Document::DocEvent& event) override {
        if (Document::EditArea* area = event.GetArea()) area->Document::EditArea::ContextClick(event);
    }
    bool TakesDrop(const QMimeData& data) override {
        return App::PortfolioImageById(UI::DraggedItemId(data)) != nullptr;
    }
    bool Drop(const QMimeData& data, const Document::DocEvent& event) override {
        return App::DropPortfolioImage(UI::DraggedItemId(data), event.GetCanvas(), event.picturePoint.toPoint());
    }
};

// The system colour picker on screen: Qt's colour dialog over the active
// window, starting from the colour asked about; Cancel changes nothing. The
// open Colour Select window hears when the colour sliders change; the shape
// defaults follow the current colours as they do headless.
class OnScreenColourPicker : public App::ProgramColourNeighbours {
public:
    bool chooseColor(uint32_t initial, uint32_t& chosen, const std::string& prompt) override {
        const QColor colour = QColorDialog::getColor(QColor::fromRgb(QRgb(initial & 0x00FFFFFFu)),
                                                     QApplication::activeWindow(), QString::fromStdString(prompt));
        if (!colour.isValid()) return false;
        chosen = uint32_t(colour.rgb()) & 0x00FFFFFFu;
        return true;
    }
    // A two-colour gradient takes the new current colours.
    void gradientRampUpdate() override { Content::update_global_ramp(); }
    // Printable colours go through the colour management's separation of
    // the printing device.
    bool separationSetup() override { return ColorMgmt::printable_separation_setup(); }
    void separationTerminate() override { ColorMgmt::separation_terminate(); }
    uint32_t printableColor(uint32_t rgb) override { return ColorMgmt::printable_separation_color(rgb); }
    // An open Colour Select window or semi-modal dialog follows the colour sliders.
    void colorSelectChanged() override {
        ::Zantiq::Orvella::Masks::colour_select_current_colour_changed();
        if (Effects::SemiModalDialog* dialog = Effects::SemiModalDialog::current()) dialog->onColorSelectChanged();
    }
};

// Escape, or Ctrl with period, held down now: the key state the window's
// events left, or, while long work keeps the main thread and no event is
// handled, the display server asked directly at most every 50 ms (each
// question is a round trip). The pointer button the same way.
class HeldInput {
public:
    bool cancelKeys() {
        poll();
        return mKeys || Document::QtUi::DocWindow::CheckForUserCancel();
    }
    bool button() {
        poll();
        return mButton;
    }

private:
    void poll() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - mLastPoll < std::chrono::milliseconds(50)) return;
        mLastPoll = now;
        mButton = Platform::Kvo::PointerButtonHeld();
        mKeys = Platform::Kvo::CancelKeysHeld();
    }
    std::chrono::steady_clock::time_point mLastPoll{};
    bool mButton = false, mKeys = false;
};


// An auto-painting run keeps the main thread: it lets the window system
// dispatch at its start and between paced strokes, and is stopped by a
// mouse button held down in the program or by Escape.
class OnScreenAutoPaintingEvents final : public AutoPaint::IAutoPaintingEvents {
public:
    explicit OnScreenAutoPaintingEvents(HeldInput& input) : mInput(input) {}
    void DispatchEvents() override { Document::QtUi::DocWindow::DispatchEvents(); }
    void DispatchCurrentEvent() override { Document::QtUi::DocWindow::DispatchCurrentEvent(); }
    void DiscardEventsUpToLeftMouseUp() override { Document::QtUi::DocWindow::DiscardEventsUpToLeftMouseUp(); }
    bool MouseButtonDownInFront() override {
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) return false;
        if (QGuiApplication::mouseButtons() != Qt::NoButton) return true;
        return mInput.button();
    }
    bool CancelKeysHeld() override { return mInput.cancelKeys(); }
    void DrawPicture(Picture::canvas* c) override {
        if (c != nullptr) c->Invalidate();
    }

private:
    HeldInput& mInput;
};

// Long work (effects, progress, conversions) and the played strokes stop on
// the cancel keys; a double click is the desktop's interval.
class OnScreenEventClock final : public IEventClock {
public:
    explicit OnScreenEventClock(HeldInput& input) : mInput(input) {}
    UInt32 double_click_ticks() override {
        return UInt32(std::max(1, QApplication::doubleClickInterval() * 60 / 1000));
    }
    bool user_cancelled() override { return mInput.cancelKeys(); }

private:
    HeldInput& mInput;
};

class OnScreenStrokeDisplay final : public ::IStrokeDisplay {
public:
    explicit OnScreenStrokeDisplay(HeldInput& input) : mInput(input) {}
    bool cancelled() override { return mInput.cancelKeys(); }

private:
    HeldInput& mInput;
};

// Each edit area on screen owns its ghost, handed the owner of the brush it
// shows (the program's current brush, a tool's own while it is swapped in)
// at each look-up; another kind of area has none.
class OnScreenAreaGhosts final : public Document::IAreaGhosts {
public:
    Document::CBrushGhost* GhostOf(Document::EditArea* area) override {
        auto* own = dynamic_cast<Document::QtUi::EditArea*>(area);
        return own ? own->ghost(Brush::ActiveBrushOwner::get()) : nullptr;
    }
};

// The on-screen parts object: everything RegisterOnScreenParts registers,
// in the order it registers them (and so torn down in the reverse order at
// exit), and the pointer and keys the windows last polled, which the event
// parts read.
struct OnScreenParts {
    HeldInput input;
    OnScreenPreviewTiming previewTiming;
    OnScreenColourPicker picker;
    App::XdgDesktopOpener desktopOpener;
    OnScreenFramework framework;
    OnScreenEditAreaHost editAreaHost;
    OnScreenAreaGhosts areaGhosts;
    OnScreenDocumentHost host;
    OnScreenDocumentWindows windows;
    OnScreenDocumentCloser closer;
    OnScreenAttendance attendance;
    OnScreenOpenDocuments openDocuments;
    OnScreenWindowSystem windowSystem;
    Remote::RemoteConnection remoteConnection;
    OnScreenWetIdle wetIdle;
    OnScreenAutoPaintingEvents autoPaintingEvents{input};
    OnScreenEventClock eventClock{input};
    OnScreenStrokeDisplay strokeDisplay{input};
    Document::QtUi::IDocWindowQuestions windowQuestions;
    OnScreenPresentation presentation;
    OnScreenMenuBarGeometry menuBarGeometry;
    UI::IFrameworkReport frameworkReport;
    OnScreenLinkOpener links;
    OnScreenApplicationWindows applicationWindows;
};

} // namespace

void RegisterOnScreenParts() {
    // Made at the first call; later calls (a second start in the same
    // process) register the same parts again.
    static OnScreenParts parts;
    // The current colours, their scripts and commands (headless too).
    Color::RegisterColorArea();
    // An effect dialog's preview follows its controls from the event loop.
    Effects::PreviewTiming::set(&parts.previewTiming);
    // The colour picker of the current colours and the mask colour.
    Color::ColorNeighbours::set(&parts.picker);
    // Edit Look opens its text file in the desktop's editor.
    App::DesktopOpener::set(&parts.desktopOpener);
    // The framework: menu bar, toolbox, palettes, dialogs and message boxes.
    UserExperienceEntry::set(&parts.framework);
    // Controls bound by update category reach the update table and its cache.
    DataBinding::CommandServiceSlot::set(&Commands::DispatchServices());
    // Document windows, the pen and mouse samples they take, and the tools
    // their events reach.
    Document::DocumentTool::set(&Tools::g_Tool());
    // A right or control click in the picture opens the current tool's menu
    // (unless a stroke or the tool's own drag is under way).
    // The layers panel's thumbnails follow the document's pixels.
    Document::QtUi::EditAreaHost::set(&parts.editAreaHost);
    // Each edit area on screen owns its brush ghost, which the tools move and
    // the overlay draws.
    Document::AreaGhosts::set(&parts.areaGhosts);
    // Two fingers on a touch screen or pad steer the document view.
    Document::QtUi::RegisterTouchFramework();
    // The cursors the tools ask for show over the edit area.
    Document::QtUi::InstallCursorDisplay();
    // The picture model's redraws and window questions reach the windows.
    Document::InstallDocumentWindowsLink(true);
    Document::QtUi::QtDocWindowFactory::Install(&placeDocumentWindow);
    Document::QtUi::TabletBridge::Install();
    Document::DocumentHost::set(&parts.host);
    Registered<IDocumentWindowOpener>::set(&parts.windows);
    Registered<IDocumentCloser>::set(&parts.closer);
    Registered<IAttendance>::set(&parts.attendance);
    Registered<IOpenDocuments>::set(&parts.openDocuments);
    Registered<IWindowSystem>::set(&parts.windowSystem);
    // The remote connection: its commands reach the main thread through Qt's
    // event queue (safe from any thread); it starts with the last start-up
    // step when the user turned it on.
    Registered<IRemoteConnection>::set(&parts.remoteConnection);
    // The hints panel shows the advice page of the current tool and brush.
    HintsPanel::RegisterHintsPanel();
    Remote::API::setMainThreadPost([](std::function<void()> call) {
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
    });
    Document::QtUi::EditAreaIdleHost::set(&parts.wetIdle);
    AutoPaint::AutoPaintingEvents::set(&parts.autoPaintingEvents);
    EventClock::set(&parts.eventClock);
    ::StrokeDisplay::set(&parts.strokeDisplay);
    // The windows poll the cancel keys on the steady clock and know of no
    // modal menu state; the framework's problem lines go to standard error.
    Document::QtUi::DocWindowQuestions::set(&parts.windowQuestions);
    // A document window presents through the main window (full screen, the
    // document alone) while the framework has one.
    Document::QtUi::PresentationHost::set(&parts.presentation);
    Palettes::MenuBarGeometry::set(&parts.menuBarGeometry);
    UI::FrameworkReport::set(&parts.frameworkReport);
    Commands::LinkOpener::set(&parts.links);
    Commands::ApplicationWindows::set(&parts.applicationWindows);
    // The navigator asks whether its dock is open and hears when it shows.
    RegisterNavigatorPanelLink();
    // The New dialog, the open and save panels and the file questions.
    RegisterOnScreenFilePanels();
    RegisterSketchbookWindow();
    // Long work shows the busy cursor and its progress, and the windows paint.
    RegisterProgressWindow();
    // Cut, copy and paste exchange pictures and text with other applications.
    RegisterSystemClipboard();
    // The dialogs that stay open beside the documents.
    RegisterSemiModalHost();
    // The tools read the modifiers and the space bar held now.
    RegisterKeyboardState();
    // The custom palettes' windows, and library items dropped on the screen.
    RegisterCustomPaletteWindows();
    // The menus' shortcuts follow the shortcut table; Customize Keys edits it.
    RegisterCustomizeKeys();
    // File > Print: Qt's print dialog with the program's options.
    RegisterPrintDialog();
    // The splash screen's window.
    RegisterBrandedWindowScreen();
    // The welcome screen's web views and keys.
    RegisterWebViews();
    // The welcome frames' probe of their online host.
    RegisterWelcomeHostProbe();
    // The documents show through the monitors' colour profiles.
    RegisterMonitorProfiles();
}

void RegisterHeadlessJobParts() {
    Color::RegisterColorArea();
}

} // namespace Zantiq::Orvella::App
