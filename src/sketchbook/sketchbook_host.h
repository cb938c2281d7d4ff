// What the sketchbook asks of the user interface: messages, the New Page and
// New Sketch Pad dialogs, the confirmation of a page removal and the file
// panels. The program registers the window's own; the headless default
// tells messages on standard error and answers every question with "no"
// (a new page then keeps the book's format, as with the dialog skipped).
#pragma once

#include "platform/core/registered.h"
#include "sketchbook/book_file.h"

#include <string>

namespace Zantiq::Orvella::Zezezuzi {

// What the New Sketch Pad dialog asks for.
struct NewBookChoice {
    std::string folder; // ends with "/"
    std::string name;   // without the extension
    SketchbookPersistentData format;
};

class ISketchbookHost {
public:
    virtual ~ISketchbookHost() = default;
    // A message under its key ("Read-only Sketchbook", "Sketchpad Not Found",
    // ...) with the text that says what happened.
    virtual void tell(const std::string& key, const std::string& text);
    virtual bool confirmRemovePage() { return false; }
    // The New Page dialog, filled with the book's format; true with the
    // user's choice in it.
    virtual bool askNewPage(SketchbookPersistentData&) { return true; }
    // The New Sketch Pad dialog; true with the choice in it.
    virtual bool askNewBook(NewBookChoice&) { return false; }
    // The open and save panels; "" when cancelled.
    virtual std::string chooseBookToOpen(const std::string& /*folder*/) { return {}; }
    virtual std::string chooseBookToSave(const std::string& /*suggested*/) { return {}; }
    virtual std::string chooseImageToImport() { return {}; }
    virtual std::string chooseExportPath(const std::string& /*suggested*/) { return {}; }
    // The active screen's size in pixels and the first screen's resolution;
    // false when there is no screen.
    virtual bool activeScreen(int& /*width*/, int& /*height*/, double& /*dpi*/) { return false; }
    // Told when the page list or the current page changed (the page list
    // panel redraws).
    virtual void pagesChanged() {}
    // Told when the brush drawer opened or closed.
    virtual void drawerChanged() {}
};
using SketchbookHost = Registered<ISketchbookHost>;

} // namespace Zantiq::Orvella::Zezezuzi
