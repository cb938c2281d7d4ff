// What the sketchbook asks of the user interface: messages, the New Page and
// New Sketch Pad dialogs (layouts of the user-interface framework bound to
// the dialog data by name), the confirmation of a page removal and the file
// panels. The program registers the window's own; the headless default
// tells messages on standard error, makes no dialog and answers every
// question with "no".
#pragma once

#include "platform/core/registered.h"
#include "sketchbook/book_file.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::Sketchbook {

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
    // Runs the dialog of the layout ("New Page Dialog", "New Sketch Pad
    // Dialog") modally over the data sources registered meanwhile: 1 when
    // confirmed, 0 cancelled, -1 when no dialog can be made. The default
    // asks the documents' dialog service.
    virtual int runDialog(const std::string& layout);
    // A folder chooser starting in folder; "" when cancelled.
    virtual std::string chooseFolder(const std::string& /*folder*/) { return {}; }
    // The open and save panels; "" when cancelled.
    virtual std::string chooseBookToOpen(const std::string& /*folder*/) { return {}; }
    // The save panel of a book, starting in folder with the suggested name.
    virtual std::string chooseBookToSave(const std::string& /*folder*/, const std::string& /*suggested*/) { return {}; }
    virtual std::string chooseImageToImport() { return {}; }
    virtual std::string chooseExportPath(const std::string& /*suggested*/) { return {}; }
    // The image browser over the pages of a book (their names in order and
    // the book's path); false when there is none to show.
    virtual bool hasImageBrowser() { return false; }
    virtual void showImageBrowser(const std::string& /*bookPath*/, const std::vector<std::string>& /*pages*/) {}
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

} // namespace Zantiq::Orvella::Sketchbook
