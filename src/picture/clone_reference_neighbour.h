// The document windows, dialogs and preferences the clone reference document
// works through. The headless default does nothing and answers "none"; the
// neighbour registers its own (Registered<I>::set).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Picture {

class canvas;

// The document windows, dialogs and preferences the clone reference document
// works through; the program registers its own (app/clone_reference_windows.h).
class ICloneReferenceWindows {
public:
    virtual ~ICloneReferenceWindows() = default;
    // A new document without a window; the default makes a plain one.
    virtual canvas* new_canvas(short width, short height, float resolution, uint32_t paper,
                               const TKvoStringUTF8& name);
    // Opens a document's window at "left top right bottom"; false when not made.
    virtual bool make_edit_window(canvas*, const std::string& /*placement*/, bool) { return false; }
    virtual int window_top_structure_height() { return 0; }
    // The window's bounds in its own coordinates; false without a window.
    virtual bool window_bounds(canvas*, int& /*left*/, int& /*top*/, int& /*width*/,
                               int& /*height*/) {
        return false;
    }
    virtual void resize_window(canvas*) {}
    virtual void set_view_transform(canvas*) {}
    // Closes the document's window without asking.
    virtual void close_file(canvas*) {}
    virtual void make_buffer_active(canvas*) {}
    // The content folder's full path, ending in a separator.
    virtual TKvoStringUTF8 content_folder() { return TKvoStringUTF8(); }
    virtual void set_single_document_view(bool) {}
    // The preference not to warn before a reference is edited.
    virtual bool do_not_warn() { return false; }
    // Embeds a document as a new clone source of `into` (null: the active
    // document); the default embeds it as it is.
    virtual void CloneUsingCanvas(canvas* source, canvas* into);
    // The commit dialog with its question and hint: 0 keep as another clone
    // source, 1 replace the current one, 2 discard; -1 cancelled or no dialog.
    virtual int commit_dialog(const std::wstring& /*question*/, const std::wstring& /*hint*/) {
        return -1;
    }
};

} // namespace Zantiq::Orvella::Picture
