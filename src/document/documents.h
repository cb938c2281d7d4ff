// Open documents: new blank canvases with untitled names, a document window
// for each canvas, the list of open documents and the Window menu's list,
// switching the current document, and closing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "picture/canvas.h"
#include "platform/core/registered.h"
#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::Document {

class DocWindow;
class EditArea;

// Makes the document window of a canvas; headless windows by default.
class IDocWindowFactory {
public:
    virtual ~IDocWindowFactory() = default;
    virtual std::unique_ptr<DocWindow> CreateDocWindow(Picture::canvas& c, const Platform::Rect& frame);
};
using DocWindowFactory = Registered<IDocWindowFactory>;

// Frame sizes the document window measures (structure and scroll bars).
struct WindowStructure {
    int16_t top = 22, left = 0, right = 0, bottom = 0;
    int16_t scrollBarWidth = 15, scrollBarHeight = 15;
};
WindowStructure& window_structure();

extern int untitled_index;
const std::vector<EditArea*>& windows_on_menu();
const std::vector<Picture::canvas*>& open_documents();
DocWindow* window_of(Picture::canvas* c);

// The next untitled name; the first is number 1.
std::string get_untitled_name();
Picture::canvas* new_canvas(short width, short height, double resolution, short sizeUnit,
                   short resolutionUnit, uint32_t paperColor, const std::string& name, bool a,
                   bool b);
bool new_file(short width, short height, double resolution, short sizeUnit, short resolutionUnit,
              uint32_t paperColor, const std::string* name);
// The window rectangle for a canvas: the largest of the trial scales at which
// the whole picture fits the working area, else the whole working area.
Rect get_default_window_rect(const Picture::canvas& c);
Rect default_window_rect_in(Rect working, const WindowStructure& s, int pictureWidth,
                            int pictureHeight);
bool make_edit_window(Picture::canvas* c, const std::string* frameString, bool activate);
void make_buffer_active(Picture::canvas* c);
void goto_buffer(Picture::canvas* c);
// Asks whether to save a changed document; true when the caller may go on.
bool test_changes(Picture::canvas* c);
// Closes a document and its window; false when the user cancelled.
bool close_document(Picture::canvas* c, bool ask);
bool close_file(bool ask);
bool close_all_documents(bool ask);

} // namespace Zantiq::Orvella::Document
