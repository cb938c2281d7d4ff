// The on-screen user-experience framework on Qt 6 Widgets, as the rest of the
// program sees it (no Qt header needed): the entry points the executable
// registers with the shell (its UserExperienceEntry), the hook through which document windows
// enter the main window, the switch that tells whether a person can answer
// questions, and where the framework reports the problems it recovered from.
//
// The framework reads its layouts from the "Framework/Layouts" folder of the
// localised resources:
//   <menu bar name>.xml   the menu bar ("MainOrvellaMenuBar.xml")
//   Palettes/*.xml        one palette per file (the toolbox among them)
//   Dialogs/<name>.xml    one dialog per file, opened by name
//   Workspaces.xml        the workspace layouts: where each palette sits
// A missing or damaged file is reported and the built-in layout of its kind
// is used (a dialog without a usable file does not open).
// Besides the common controls a palette may hold <menubutton text="...">, a
// button whose drop-down menu holds items, separators, submenus and
// <list source="..."/> as a context menu does, and the colour mixer's
// <mixerpad/> (the pad the program registers) and <mixerswatches
// source="..." event="..."/> (its swatches; a click fires the event), and
// <scratchpad event="..."/>, an area to draw a stroke on whose every touch,
// move and lift fires the event. A menu bar's <submenu title="..."
// table="N"/> shows the items of the program's own menu N of its menu table
// (commands/menu_table.h), read each time it opens, each with its command's
// text and state; a pick runs the item by its name.
#pragma once

#include "platform/core/registered.h"
#include "platform/services/user_experience_facets.h"

#include <cstddef>
#include <functional>
#include <string>

class QWidget;

namespace Zantiq::Orvella::UI {

// Makes the framework and its main window (not shown until the program says
// "application-loaded"). Makes the QApplication when none exists yet, on
// Qt's offscreen platform when there is no display. Null when a framework
// already exists.
Framework::IUserExperience* CreateUserExperience(Framework::ICombinedServices* services);
// Destroys the framework, its windows and a QApplication it made.
void EndUserExperience();

// Where document windows go: the central area of the main window, one tab
// each. The main window's title names the document of the tab in front.
class IDocumentWindowHost {
public:
    virtual ~IDocumentWindowHost() = default;
    // Shows the window in the central area, which owns it from now on (it
    // leaves the area when it is destroyed); activated runs whenever its tab
    // comes to the front.
    virtual void addDocumentWindow(QWidget* window, const std::wstring& title,
                                   std::function<void()> activated) = 0;
    // Takes the window out of the area and hands it back to the caller;
    // false when the area does not hold it.
    virtual bool removeDocumentWindow(QWidget* window) = 0;
    virtual std::size_t documentWindowCount() const = 0;
};
// The main window's host, or null while no framework exists.
IDocumentWindowHost* DocumentWindowHost();

// Whether a person is there to answer message boxes and dialogs. Automatic:
// nobody on Qt's offscreen and minimal platforms. Unattended, a question
// gets its unattended answer at once (see messageBox and the dialog files)
// and a message goes to the report instead of a window.
enum class Attendance { Automatic, Attended, Unattended };
void SetAttendance(Attendance attendance);
Attendance CurrentAttendance();
bool IsUnattended();

// Where the lines about problems the framework recovered from go (a refused
// layout file, a message nobody could see). The default writes each to
// standard error; a test registers its own.
class IFrameworkReport {
public:
    virtual ~IFrameworkReport() = default;
    virtual void Report(const std::string& line);
};
using FrameworkReport = Registered<IFrameworkReport>;
// One such line, to the registered report.
void Report(const std::string& line);

// The layouts folder; empty (the default) means "Framework/Layouts" of the
// localised resources. Read when the framework is made.
void SetLayoutFolder(const std::string& folder);
// The path of a file below the layouts folder ("Dialogs/Part.xml"), of the
// running framework or else of the folder set above; empty for a name that
// would leave the folder or when no folder is known.
std::string LayoutFilePath(const std::string& relative);

} // namespace Zantiq::Orvella::UI
