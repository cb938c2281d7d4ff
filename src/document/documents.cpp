/*
 * Holds the open documents and runs their life from creation through switching to closing. A new
 * canvas gets its window in make_edit_window, which enters it in the document list and the menu
 * list before making it current, because switching finds the window through the document list. Two
 * things say what is current, the canvas main buffer and the current edit area, and goto_buffer
 * sets both. Closing runs through CloseFile, which saves, hands over to another window and then
 * calls Dispose, where the window is destroyed before its canvas.
 */
#include "document/documents.h"
#include "picture/composition_grids_neighbour.h"

#include <algorithm>

#include "document/doc_window.h"
#include "document/document_host.h"
#include "document/edit_area.h"
#include "document/zoom.h"
#include "picture/clone_reference.h"
#include "picture/clone_source_neighbour.h"
#include "picture/document_parts_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/undo_neighbour.h"
#include "script/playback.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::Document {

// Advances with each name get_untitled_name hands out, even when no canvas comes of it; a new_file
// given a name of its own uses up no number.
int untitled_index = 1;

namespace {

// The window is owned by its entry; the canvas is a plain pointer that Dispose frees through
// dispose_picture, after the window is gone.
struct OpenDocument {
    Picture::canvas* c;
    std::unique_ptr<DocWindow> window;
};

std::vector<OpenDocument>& Documents() {
    static std::vector<OpenDocument> documents;
    return documents;
}

// Borrowed pointers: Dispose takes an area out of here before its window is destroyed.
std::vector<EditArea*>& MenuWindows() {
    static std::vector<EditArea*> list;
    return list;
}

std::string NameOf(const Picture::canvas* c) {
    const char* s = c->name.GetUTF8();
    // Building a std::string from a null pointer is undefined, so a missing name becomes an empty
    // one.
    return s ? s : "";
}

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string Utf8(const TKvoStringUTF8& text) {
    const char* s = text.GetUTF8();
    return s ? s : "";
}

} // namespace

// An overriding factory must return a window that already has its edit area, since
// make_edit_window turns down one without.
std::unique_ptr<DocWindow> IDocWindowFactory::CreateDocWindow(Picture::canvas& c,
                                                              const Platform::Rect& frame) {
    auto window = std::make_unique<DocWindow>(frame);
    window->CreateControls(c);
    return window;
}

WindowStructure& window_structure() {
    static WindowStructure s;
    return s;
}

const std::vector<EditArea*>& windows_on_menu() { return MenuWindows(); }

// One shared list, refilled on each call: a document opened or closed later does not show until
// the next call, and that call rewrites the list under a caller still looping over it.
const std::vector<Picture::canvas*>& open_documents() {
    static std::vector<Picture::canvas*> list;
    list.clear();
    for (const OpenDocument& d : Documents()) list.push_back(d.c);
    return list;
}

DocWindow* window_of(Picture::canvas* c) {
    for (const OpenDocument& d : Documents())
        if (d.c == c) return d.window.get();
    return nullptr;
}

// Without a pattern in the string table, a counter at 3 gives "Untitled-3" and moves on to 4. A
// pattern lacking {0} is returned as it stands but still uses up a number.
std::string get_untitled_name() {
    std::wstring pattern;
    if (auto* table = Platform::String::Table::instance())
        if (table->stringExists(L"File New Dialog", L"Default Document Name"))
            pattern = table->getString(L"File New Dialog", L"Default Document Name");
    std::string text = pattern.empty() ? std::string("Untitled-{0}")
                                       : std::string(pattern.begin(), pattern.end());
    const std::string number = std::to_string(untitled_index++);
    const size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, number);
    return text;
}

Picture::canvas* new_canvas(short width, short height, double resolution, short sizeUnit,
                   short resolutionUnit, uint32_t paperColor, const std::string& name, bool a,
                   bool b) {
    // make_picture takes the height first. The picture's paper gets full alpha, 0x00FFFFFF
    // becoming 0xFFFFFFFF, while the canvas field set below keeps the colour as it was passed.
    Picture::canvas* c = Picture::make_picture(height, width, TKvoStringUTF8(name), paperColor | 0xff000000u, a, b);
    if (c == nullptr) return nullptr;
    c->resolution = float(resolution);
    c->width_units = sizeUnit;
    c->height_units = sizeUnit;
    c->units_extra = resolutionUnit;
    c->resolution_units = resolutionUnit;
    c->floating_flag1 = c->floating_flag2 = false;
    c->paper_color = paperColor;
    return c;
}

// A null name asks for the next untitled one. False means that no canvas could be made, which also
// raises an alert, or that no window could.
bool new_file(short width, short height, double resolution, short sizeUnit, short resolutionUnit,
              uint32_t paperColor, const std::string* name) {
    const std::string title = name ? *name : get_untitled_name();
    Picture::canvas* c = new_canvas(width, height, resolution, sizeUnit, resolutionUnit, paperColor, title,
                           true, true);
    if (c == nullptr) {
        DocumentHost::get().stopAlert(73);
        return false;
    }
    return make_edit_window(c, nullptr, true);
}

// With the default frame sizes and a working area of 1920 by 1080, the usable rectangle runs from
// 23 to 1079 down and from 1 to 1919 across. A picture of 3000 by 2000 needs 3015 by 2015 at full
// size and 2015 by 1348 at two thirds, both too large; at one half it needs 1515 by 1015, which
// fits, so right becomes 1516 and bottom 1038.
Rect default_window_rect_in(Rect r, const WindowStructure& s, int pictureWidth,
                            int pictureHeight) {
    r.top = int16_t(r.top + s.top);
    r.left = int16_t(r.left + s.left);
    r.right = int16_t(r.right - s.right);
    r.bottom = int16_t(r.bottom - s.bottom);
    r.top += 1;
    r.left += 1;
    r.right -= 1;
    r.bottom -= 1;
    // Must stay in descending order, since the loop takes the first scale that fits.
    static const double kLevels[11] = {1.0,        2.0 / 3.0,  0.5,        1.0 / 3.0,
                                       0.25,       1.0 / 6.0,  1.0 / 8.0,  1.0 / 12.0,
                                       1.0 / 16.0, 1.0 / 20.0, 0.0425};
    for (double z : kLevels) {
        // The scroll bars are part of the size, and a tiny picture still gets a window of 100 by
        // 100.
        const int w = std::max(100, int(pictureWidth * z + s.scrollBarWidth));
        const int h = std::max(100, int(pictureHeight * z + s.scrollBarHeight));
        if (r.left + w <= r.right && r.top + h <= r.bottom) {
            r.right = int16_t(r.left + w);
            r.bottom = int16_t(r.top + h);
            break;
        }
    }
    return r;
}

Rect get_default_window_rect(const Picture::canvas& c) {
    // Zoom is 16.16 fixed point, and 0 is taken as 100 %. Adding 0x8000 rounds to the nearest
    // pixel, so a width of 1001 at 50 % gives 501; the 64-bit product keeps large zooms from
    // overflowing.
    const int scale = c.zoom != 0 ? c.zoom : 0x10000;
    const int w = int((int64_t(c.width) * scale + 0x8000) >> 16);
    const int h = int((int64_t(c.height) * scale + 0x8000) >> 16);
    return default_window_rect_in(DocumentHost::get().maxEditWindowRect(), window_structure(), w,
                                  h);
}

bool make_edit_window(Picture::canvas* c, const std::string* frameString, bool activate) {
    if (c == nullptr) return false;
    IDocumentHost& host = DocumentHost::get();
    host.toolResetAction();
    if (activate)
        if (EditArea* current = EditArea::GetCurrent())
            if (DocWindow* w = current->GetDocWindow()) w->OnActivate(false);
    Rect r{0, 0, 0, 0};
    if (frameString) r = c->decodeWindowFrameString(TKvoStringUTF8(*frameString));
    // A stored frame under 50 pixels either way gives way to the default rectangle.
    if (frameString == nullptr || r.right - r.left < 50 || r.bottom - r.top < 50)
        r = get_default_window_rect(*c);
    std::unique_ptr<DocWindow> window = DocWindowFactory::get().CreateDocWindow(
        *c, Platform::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
    if (!window || window->GetEditArea() == nullptr) return false;
    // Kept as a plain pointer because the unique_ptr is empty once it has been moved into the
    // list.
    DocWindow* w = window.get();
    c->window = w;
    c->rotation = 0;
    w->resize_window();
    w->GetEditArea()->set_view_transform();
    w->UpdateScrollBarPositions();
    c->UpdateWindowTitle();
    // Has to come before make_buffer_active: that looks the window up with window_of, and without
    // the entry the current edit area would be set to null.
    Documents().push_back(OpenDocument{c, std::move(window)});
    MenuWindows().push_back(w->GetEditArea());
    Registered<Picture::ICloneSourceServices>::get().redo_windows_menu();
    if (activate) make_buffer_active(c);
    zoom_to_fit(EditArea::GetCurrent(), false, true);
    return true;
}

// Switches without asking the tools; make_buffer_active adds that check. A null canvas, or one
// without a window, leaves no current edit area.
void goto_buffer(Picture::canvas* c) {
    // A pending underpainting belongs to the document it was made on.
    Picture::canvas* losing = Picture::canvas::GetCanvasMainBuffer();
    if (c != losing) {
        // Runs while the losing document is still the main buffer.
        Registered<Picture::IUndoServices>::get().ApplyUnderpainting();
        Registered<Picture::IDocumentParts>::get().document_activation(losing, c);
    }
    DocWindow* w = window_of(c);
    EditArea* area = w ? w->GetEditArea() : nullptr;
    // Edit area and main buffer change together before the updates below, so that whoever is told
    // of the switch finds the new document in place.
    EditArea::SetCurrent(area);
    Picture::canvas::SetCanvasMainBuffer(c);
    Registered<Picture::IDocumentParts>::get().current_document_changed(c);
    if (area) area->invalidate();
    update_zoom_menus();
    rot_angle_update_proc(false);
    DocumentHost::get().currentDocumentChanged(c);
    Picture::CloneSourcePanelFollow(c);
    // The grids' controls show the settings of the document now current.
    Registered<Picture::ICompositionGrids>::get().update_golden_grid_controls(true);
    Registered<Picture::ICompositionGrids>::get().update_layout_grid_controls(true);
    Registered<Picture::ICloneSourceServices>::get().redo_windows_menu();
    DocumentHost::get().menusChanged();
}

void make_buffer_active(Picture::canvas* c) {
    // A document made current before its window opened still needs its view
    // made the current one.
    DocWindow* window = c ? window_of(c) : nullptr;
    EditArea* view = window ? window->GetEditArea() : nullptr;
    // Both must match: the same canvas with another view still has to go through the switch.
    if (c == Picture::canvas::GetCanvasMainBuffer() && EditArea::GetCurrent() == view) return;
    IDocumentHost& host = DocumentHost::get();
    // On a refusal nothing has been changed yet, and the earlier document stays current.
    if (!host.acceptStateChange(842)) return;
    // Stamped before goto_buffer, after which the outgoing window can no longer be reached as the
    // current one.
    if (EditArea* old = EditArea::GetCurrent())
        if (DocWindow* w = old->GetDocWindow()) w->lastDeactivation = TickCount();
    host.toolResetAction();
    goto_buffer(c);
    // What is shown is what takes the paint: the current document's window
    // comes to the front (its tab, in the main window's document area).
    // (Its window looked up again: going to the document may have made it anew.)
    if (DocWindow* shown = c ? window_of(c) : nullptr) shown->BringWindowToFront();
    if (c != nullptr) {
        host.recordDocumentSwitch(NameOf(c));
        c->UpdateWindowTitle();
    }
}

namespace {

// The save question: Save writes the document (and a saved document joins
// the recent documents), Cancel stops; true when the caller may go on.
bool AskAndSave(Picture::canvas* c) {
    IDocumentHost& host = DocumentHost::get();
    const int answer = host.askSaveChanges(Widen(NameOf(c)));
    if (answer == 3) return false;
    if (answer == 1) {
        // A failed save counts like a cancel, so the caller does not go on to discard the changes.
        if (!host.saveDocument(c)) return false;
        host.addToRecentDocuments(c);
    }
    return true;
}

// The current window leaves the system's full-screen mode.
void LeaveSystemFullScreen() {
    if (DocWindow* w = DocWindow::GetCurrent())
        if (w->isInMacFullScreenMode()) w->togglePresentationMode();
}

// Takes a window out of the open documents; null for a window they don't hold.
std::unique_ptr<DocWindow> TakeWindow(DocWindow* window) {
    auto& docs = Documents();
    auto it = std::find_if(docs.begin(), docs.end(),
                           [window](const OpenDocument& d) { return d.window.get() == window; });
    if (it == docs.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy a window whose own Dispose is
    // still running.
    std::unique_ptr<DocWindow> taken = std::move(it->window);
    docs.erase(it);
    return taken;
}

} // namespace

// True without a question for a null or unchanged canvas.
bool test_changes(Picture::canvas* c) {
    if (c == nullptr || !c->changes) return true;
    return AskAndSave(c);
}

bool close_document(Picture::canvas* c, bool ask) {
    DocWindow* w = window_of(c);
    return w != nullptr && w->CloseFile(ask);
}

bool DocWindow::isActive() const { return editArea != nullptr && editArea->IsCurrent(); }

// False leaves this window open: a tool refused, the user cancelled or a save failed. After true
// the window object has been destroyed, so a caller must not touch it again.
bool DocWindow::CloseFile(bool ask) {
    EditArea* area = editArea;
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    if (c == nullptr) return false;
    // Name and current state are copied now because they are needed after Dispose.
    const std::string name = NameOf(c);
    const bool wasCurrent = area->IsCurrent();
    IDocumentHost& host = DocumentHost::get();
    if (!host.acceptStateChange(842)) return false;
    // Done before c->changes is read, so the save question follows the committed picture.
    host.applyUnderpainting();
    if (!isFullPlayback()) {
        if (c->frame_stack != nullptr) {
            // A frame stack keeps its frames in its file: nothing to ask.
            host.saveCurrentFrame(c);
        } else if (ask) {
            if (Picture::IsCloneReferenceCanvas(*c)) {
                Picture::canvas* owner = c->clone_reference_owner;
                if (Picture::CloneReferenceCanUserClose(*c, nullptr) && owner != nullptr) {
                    // The owner closes its reference; when it could not (no
                    // reference windows), the window closes here, unasked.
                    Picture::CloneReferenceClose(*owner);
                    // No window left means the owner's close has already destroyed this object, so
                    // nothing but a return is allowed here.
                    if (window_of(c) == nullptr) return true;
                }
            } else if (Picture::IsCloneSourceCanvas(*c) && c->clone_reference->window != nullptr) {
                // The reference window closes first; if that is cancelled, the source stays open
                // too. The source is then made current again before its own save question.
                if (!c->clone_reference->window->CloseFile(true)) return false;
                make_buffer_active(c);
                if (c->changes && !AskAndSave(c)) return false;
                LeaveSystemFullScreen();
            } else if (!Picture::IsCloneSourceCanvas(*c)) {
                if (c->changes && !AskAndSave(c)) return false;
                LeaveSystemFullScreen();
            }
        } else if (Picture::IsCloneSourceCanvas(*c) && c->clone_reference->window != nullptr) {
            c->clone_reference->window->CloseFile(false);
        }
    }
    // Both strings are read from the canvas, which Dispose frees.
    host.storeFrameInRecentDocuments(Utf8(c->getFullPathPOSIX()), Utf8(c->getWindowFrameString()));
    if (Picture::clone_source == c) host.disablePointToPointCloning();
    bool nextActivated = false;
    // Asked afresh, because the clone source branch above can have made this document current
    // since wasCurrent was taken.
    if (isActive() || wasCurrent) {
        if (c->frame_stack != nullptr) host.endFrameAccess(c);
        make_buffer_active(nullptr);
        if (DocWindow* next = NextDocumentWindow()) {
            next->BringWindowToFront();
            make_buffer_active(next->GetEditArea()->GetCanvas());
            nextActivated = true;
        }
    }
    Dispose(); // this window is gone from here on
    host.menusChanged();
    if (!nextActivated && wasCurrent) {
        host.noDocumentLeft();
        Picture::CloneSourcePanel::get().noDocument();
    }
    host.recordClose(!wasCurrent, name);
    return true;
}

// Goes from the outside in: native window, menu entry, current area, list entry, window object and
// last the canvas.
void DocWindow::Dispose() {
    disposing = true;
    DocumentHost::get().toolResetAction();
    disposeNativeWindow();
    // Area and canvas go into locals because self.reset() destroys this object; no member may be
    // used after it.
    EditArea* area = editArea;
    auto& menu = MenuWindows();
    menu.erase(std::remove(menu.begin(), menu.end(), area), menu.end());
    if (area != nullptr && area->IsCurrent()) EditArea::SetCurrent(nullptr);
    Registered<Picture::ICloneSourceServices>::get().redo_windows_menu();
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    std::unique_ptr<DocWindow> self = TakeWindow(this);
    // A window the open documents don't hold belongs to whoever made it.
    if (!self) return;
    if (c != nullptr) c->window = nullptr;
    self.reset();
    if (c == nullptr) return;
    // Nothing may go on pointing at the disposed document.
    if (Picture::canvas::GetCanvasMainBuffer() == c) Picture::canvas::SetCanvasMainBuffer(nullptr);
    // Told while the canvas still exists, so that holders can drop their pointers before it is
    // freed.
    DocumentHost::get().documentDisposed(c);
    Picture::dispose_picture(c);
}

bool close_file(bool ask) {
    Picture::canvas* current = Picture::canvas::GetCanvasMainBuffer();
    if (current == nullptr || window_of(current) == nullptr) return false;
    return close_document(current, ask);
}

// Closes the current document first, or the earliest entry when none is current. The first refusal
// stops the loop, and documents closed until then stay closed.
bool close_all_documents(bool ask) {
    while (!Documents().empty()) {
        Picture::canvas* current = Picture::canvas::GetCanvasMainBuffer();
        if (current == nullptr || window_of(current) == nullptr) current = Documents().front().c;
        if (!close_document(current, ask)) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Document
