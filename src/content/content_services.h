// What the content libraries need of the program above them, behind small
// registered interfaces with headless defaults: where recovered problems are
// reported (a damaged or locked item store) and the dialog that previews
// with the current content.
#pragma once

#include "platform/core/registered.h"
#include "platform/image/image_forward.h"

namespace Zantiq::Orvella::Resources {
class IFileDialogLocations;
}

#include <string>

namespace Zantiq::Orvella::Content {

// Tells the user (or the log) about a content problem the library recovered
// from. Default: one line on standard error.
class IContentReporter {
public:
    virtual ~IContentReporter() = default;
    virtual void report(const std::string& message);
    // A failure of something the user asked for (a package that cannot be
    // made or read), which the program shows in an alert. Default: reported.
    virtual void alert(const std::string& message) { report(message); }
};

// The open semi-modal dialog that previews with the current content: told
// when the installed item of a content type changes. Default: no dialog.
class IContentHost {
public:
    virtual ~IContentHost() = default;
    // type: the content type's four-character exported file type.
    virtual void libraryItemChanged(unsigned) {}
};

// The library chooser dialog and the confirmation message boxes of the
// library commands. Default: no dialog and no box, which count as cancelled.
class ILibraryDialogs {
public:
    static constexpr int kNoAnswer = -1;
    virtual ~ILibraryDialogs() = default;
    // Runs the dialog of that layout modally, bound to the data sources that
    // live during the call; 1 for OK.
    virtual int runDialog(const std::wstring& /*layout*/) { return 0; }
    // Asks the message box of that name with that button set; the answer.
    virtual int ask(const std::string& /*box*/, int /*buttons*/) { return kNoAnswer; }
    // The remembered folder of the custom-icon file dialog; none: no dialog.
    virtual Resources::IFileDialogLocations* iconLocation() { return nullptr; }
    // An icon of the current picture (its selection, else the whole), at
    // most `size` pixels on its longer side; false when there is none.
    virtual bool captureIcon(Platform::ImageBuffer& /*icon*/, int /*size*/) { return false; }
};

inline ILibraryDialogs& LibraryDialogs() {
    return Registered<ILibraryDialogs>::get();
}
inline IContentHost& ContentHost() {
    return Registered<IContentHost>::get();
}
inline IContentReporter& ContentReporter() {
    return Registered<IContentReporter>::get();
}

} // namespace Zantiq::Orvella::Content
