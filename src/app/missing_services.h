// The subsystems the shell calls that are not part of the program yet, each
// behind a small registered interface (Registered<I>::set installs the real
// one once it exists; tests install their own). This header is the one list
// of what is still missing; every default below is what a headless program
// without that subsystem does.
#pragma once

#include "color/shell_colors.h"
#include "picture/picture_forward.h"
#include "platform/classic/events.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <string>
#include <vector>

class frisket_backup;

namespace Zantiq::Orvella::App {

// Where the shell tells the user (or the log) about a problem it recovered
// from. Default: one line on standard error.
class IShellReporter {
public:
    virtual ~IShellReporter() = default;
    virtual void report(const std::string& message);
    // What a request that succeeded did otherwise than asked (a script's
    // value held at its range's end), told beside its success. Default: as
    // report.
    virtual void tell(const std::string& message) { report(message); }
};

// What the display list (app/monitors.h) does not know yet about the
// windows on the screens. Default: no windows, a 22-pixel menu bar.
// Waiting for: a caller: nothing asks for the active screen (Monitors::getActive) or the main window's working area (Rect::getMainWindowRect), and no shipped layout measures in base units ("u"), the one use of the menu bar's height.
class IDisplays {
public:
    virtual ~IDisplays() = default;
    // Whether document windows show scroll bars.
    virtual bool showScrollbars() { return false; }
    // The height of the application's menu bar, in pixels.
    virtual int menuBarHeight() { return 22; }
    // The frame of the current document's window in screen coordinates;
    // false when there is none (headless: never).
    virtual bool frontDocumentWindowFrame(::Rect&) { return false; }
};

// The open documents and the question about their unsaved changes (the
// document window list and the save dialog). Default: no window list; the
// documents the shell opened headless are the ones it was told about with
// App::TrackDocument, and with nobody to ask, a changed one is never closed
// unless the caller said not to ask.
class IDocumentCloser {
public:
    virtual ~IDocumentCloser() = default;
    // Closes every document, asking about changed ones when ask is true;
    // false when one stayed open (the user cancelled, or nobody could be
    // asked): the quit then stops.
    virtual bool close_all_documents(bool ask);
    // Closes the current document the same way; false when it stayed open
    // or there is none.
    virtual bool close_file(bool ask);
    // The names of the open documents with unsaved changes.
    virtual std::vector<std::string> changed_documents();
};

// Whether a person can answer questions and see alerts now. The shell serves
// a request of the socket as one nobody can answer: questions get their
// unattended answers and nothing waits for a click. Default (headless):
// nobody is ever there, nothing to switch.
class IAttendance {
public:
    virtual ~IAttendance() = default;
    // From begin to end nobody is asked anything (the pairs nest).
    virtual void beginUnattended() {}
    virtual void endUnattended() {}
    // Whether the program waits for an answer in a window (a question or an
    // alert is up): the work that asked is unfinished, so a request must not
    // change the documents under it.
    virtual bool waitingForAnswer() { return false; }
};

// Auto-painting, underpainting and movies. Default: nothing plays.
class IPlaybackState {
public:
    virtual ~IPlaybackState() = default;
    virtual bool autopaintingOrUnderpaintingPlaying() { return false; }
    virtual bool moviePlaying() { return false; }
};

// The colour set and the mixer (the colour area's interface, which it
// registers).
using IColorState = Color::IColorState;

// The custom palettes, which a quit or a workspace switch saves with the
// rest of the user's state (the cloner tool and the brush cache are kept by
// the quit itself). The program registers the custom palettes' file
// (app/custom_palettes_app); the headless default saves nothing.
class IUserStateSaver {
public:
    virtual ~IUserStateSaver() = default;
    virtual void saveUserState() {}
};

// The tools and the subsystems that end before termination (a palette
// layout switch still under way is finished by the quit itself). Default:
// nothing to end.
// The sketchbook's step is registered by app/sketchbook_app.
// Waiting for: the subsystems' shut-down steps.
class IShutdownSteps {
public:
    virtual ~IShutdownSteps() = default;
    virtual void set_tool(short) {}
    // Writes the sketchbook's open page and the book, before the other
    // documents are asked about (editions with a sketchbook).
    virtual void saveSketchbook() {}
    // Saves the sketchbook and ends it (editions with a sketchbook).
    virtual void saveAndFinalizeSketchbook() {}
    // Ends scripts (when scripting is on), the display code, the watercolour
    // databases, the brush parameters and the tablet.
    virtual void endSubsystems() {}
    // The updater's relaunch and the system event handlers (the clipboard's
    // offers are settled by the quit check itself).
    virtual void afterQuitCheck() {}
    // The shut-down after termination was accepted.
    virtual void finalizeApplication(bool) {}
};

// The remote connection: started by the last start-up step when the user
// turned it on, stopped once the quit is accepted. The program registers it
// (remote/remote_connection.h); the headless default connects nothing.
class IRemoteConnection {
public:
    virtual ~IRemoteConnection() = default;
    virtual void connect() {}
    virtual void disconnect() {}
};

// Default file names of content kinds (the content library). Default: the
// colour-set kind (14) answers "Orvella Colors", the presets kind (28)
// "Presets", the templates kind (20) entry 5 of string list 9880
// ("Templates" without it); others have no name yet.
inline constexpr int kTemplatesContentKind = 20;
inline constexpr int kPresetsContentKind = 28;
class IContentDefaults {
public:
    virtual ~IContentDefaults() = default;
    virtual TKvoStringUTF8 GetDefaultFileName(int kind);
};

// The open documents in the order of the document list, and making one the
// current document. Default: the documents the headless shell opened.
class IOpenDocuments {
public:
    virtual ~IOpenDocuments() = default;
    virtual std::vector<Picture::canvas*> documents();
    virtual void makeCurrent(Picture::canvas* document);
};

// The brush parameters' jitter switch. Default: jitter on.
class IBrushUIState {
public:
    virtual ~IBrushUIState() = default;
    virtual bool UseJitter() { return true; }
};

// The start-up steps of subsystems that are not part of the program yet, in
// the order the start-up sequence runs them. Each answers whether it
// succeeded; the default of every one is a headless program without that
// subsystem, which succeeds and does nothing.
class IStartupSubsystems {
public:
    virtual ~IStartupSubsystems() = default;
    // Whether Shift is held, which offers the workspace reset
    // (app/workspace_binding.cpp).
    virtual bool shouldResetUserWorkspace();
    // The content folders (the resources folder and the user's workspace in
    // the XDG data folder) and the paper and flow map libraries
    // (app/paper_binding.h); a non-zero result fails start-up. A user folder
    // that cannot be made is reported and the program goes on without content.
    virtual int initializeContents(int16_t main_rsrcid, bool reset);
    virtual void internetDetection() {}
    // The splash screen with the start-up message, and its removal once the
    // user interface is up (app/splash_screen.h).
    virtual void showSplash();
    virtual void disposeSplash();
    virtual void prepareColorPicker() {}
    // The shape kernel's scan converter and Bezier evaluators (init_object_procs).
    virtual bool initObjectProcs();
    // The compositing buffers and the layers model (Layers::composite_init).
    virtual bool initComposite();
    virtual void initPerformanceDataSources() {}
    // The workspace's steps (workspace/workspace_startup.h); a false one ends
    // start-up, its reason reported by the step.
    virtual bool initWorkspaceFiles();
    virtual bool initWorkspacePrefs();
    // Sets the workspace manager's "graphical-tooltips-enabled" source
    // (app/workspace_binding.cpp).
    virtual void setGraphicalTooltips(bool on);
    virtual bool initNativeFormat() { return true; }
    // The channels, the channel list and the selection marquee
    // (app/channel_hosts.h).
    virtual bool initFrisket();
    // The selections area (Selection::selection_init).
    virtual void initWand();
    virtual bool initWorkspacePalettes();
    virtual bool initWorkspaceUI();
    // The palettes' data sources, in their fixed order (palettes/palette_startup.h).
    virtual void initializePaletteDataSources();
    // Plug-ins, the brush workspace, the variant palette and recent brushes;
    // the workspace's brush step opens the brush library the preferences name
    // (else the shipped one), whose remembered variant becomes the current
    // brush; false when neither opens.
    virtual bool initializeBrushWorkspace();
    virtual void startAlwaysRecording() {}
    // Measures the docked palettes (adjust_docking_windows), once the
    // framework has laid them out.
    virtual void afterFirstActivation();
    // Rescans the welcome screen's tip pages and moves on to the next
    // (app/welcome_screen.h).
    virtual void prepareWelcome();
    virtual bool initShapes() { return true; }          // alert index 10
    virtual bool initShapeRendering() { return true; }  // alert index 11
    // The resampler's SSE2 or plain 4 x 4 texture-map neighbourhood procedures;
    // installs the picture sampler (Resample::install).
    virtual void setTextureMapProcs(bool sse2);
    // Opens the pen tablet that the spooler reads (packets per second, points
    // buffered). On screen the window system's tablet is installed with the
    // document windows before start-up; headless there is no pen to read.
    virtual void openTablet(int /*packetRate*/, int /*bufferPoints*/) {}
    // Starts two-finger navigation when a touch framework is registered
    // (document/multi_touch.h).
    virtual void initInputDevices();
    virtual bool initWorkspacePresets();
    virtual void hidePalettes() {}
    virtual void delayedImports() {}
    virtual void checkCrashReport() {}
    // The remote connection (IRemoteConnection), when the user turned it on.
    virtual void connectRemote();
};

// The document-window side of the event dispatcher and the system-event
// handlers: key handling, the edit area, palettes, thumbnails, fonts, the
// tablet's proximity queue, the water-colour simulation and the welcome
// screen. Default: a program without windows, palettes or tablet.
// Waiting for: the classic event dispatcher's window side (the Qt windows handle these events themselves).
class IEventTargets {
public:
    virtual ~IEventTargets() = default;
    virtual void handleKeyDownEvent(EventRecord&, uint16_t /*character*/) {}
    virtual void handleKeyUpEvent(EventRecord&) {}
    // Whether a tablet proximity change waits, and delivering the next one.
    virtual bool tabletProximityPending() { return false; }
    virtual void deliverTabletProximity() {}
    // The current edit area's window (0 for none) and its activation.
    virtual uintptr_t currentEditWindow() { return 0; }
    virtual bool editNullActive() { return false; }
    virtual void activateCurrentWindow() {}
    virtual void menuUpdate() {}
    virtual void showPalettes() {}
    virtual void hidePalettes() {}
    // Reads the system clipboard into the private clip when another
    // application changed it.
    virtual void updatePrivateScrap();
    virtual void stuffFontMenu() {}
    // Layer, channel and preview thumbnails after a main-loop change.
    virtual void updateThumbnails() {}
    // One water-colour simulation step on the current layer (the wet-media
    // area's idle tick).
    virtual void watercolourStep();
    // The welcome screen on its first tab, and the action its page queued
    // (app/welcome_screen.h).
    virtual void showWelcomeScreen();
    virtual void welcomeQueuedAction();
    // Saves the sketchbook before the system sleeps.
    virtual void saveSketchbook() {}
};

// Opening a file by its type (the document files and content libraries).
// Default (OpenHeadlessFile): PNG and JPEG pictures become new documents;
// script text files play onto the current document, or onto a new one.
class IFileOpener {
public:
    virtual ~IFileOpener() = default;
    // print: print the document and close it; atLaunch: part of the launch
    // (content files are imported only later). False when it could not be
    // opened (reported).
    virtual bool auto_open_file(const std::string& path, bool print, bool atLaunch, bool* firstDocument);
};

// Windows of the documents the shell opens. Default: none (headless).
class IDocumentWindowOpener {
public:
    virtual ~IDocumentWindowOpener() = default;
    // The name of the next new document ("Untitled-1", "Untitled-2", ...).
    virtual std::string newDocumentName();
    // Gives a new document its window and makes it the current one.
    virtual void openWindow(Picture::canvas*) {}
    // Closes the document's window and with it the document, unasked;
    // false when the document has no window.
    virtual bool closeWindow(Picture::canvas*) { return false; }
    // Whether a person works in the windows (scripts then play in steps
    // from the event loop, see PlayScriptFile); nobody headless.
    virtual bool attended() { return false; }

private:
    int mUntitled = 0;
};

// Documents the headless shell opened, for the default document closer.
void TrackDocument(Picture::canvas* document);
void UntrackDocument(Picture::canvas* document);
std::vector<Picture::canvas*> TrackedDocuments();

// The name a document shows ("Untitled-1" when it has none).
std::string DocumentName(const Picture::canvas* document);
// "“A”, “B” and “C”": document names for a message.
std::string ListOfNames(const std::vector<std::string>& names);

} // namespace Zantiq::Orvella::App
