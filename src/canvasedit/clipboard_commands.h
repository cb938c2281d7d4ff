// The Edit menu's clipboard commands: Cut, Copy, Copy Merged and Clear take
// the selected pixels (or the current layer) out of the active document into
// the private clip; Paste and Paste In Place put a copy of the clip back as a
// new layer; Paste In New Image makes a document of it. Each change is one
// undo step; a refused or failed command changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "databinding/data_source.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCutScriptLine{"proc_cut", 34, "cut", -1, nullptr, -1, 37, 0x000A, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCopyScriptLine{"proc_copy", 34, "copy", -1, nullptr, -1, 38, 0x000A, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kPasteScriptLine{"proc_paste", 34, "paste", -1, nullptr, -1, 39, 0x0022, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kPasteIntoPictureScriptLine{"proc_paste_into_picture", 34, "paste_into_new_picture", -1, nullptr, -1, 40, 0x0020, 1, -1, false, nullptr};
inline constexpr ScriptLineRow kClearScriptLine{"proc_clear", 34, "clear", -1, nullptr, -1, 41, 0x000A, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCopyMergedScriptLine{"proc_copy_merged", 34, "copy_merged", -1, nullptr, -1, 343, 0x000A, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::CanvasEdit {

// Undo and script token numbers of the commands.
inline constexpr short kCutToken = kCutScriptLine.token,
                       kCopyToken = kCopyScriptLine.token,
                       kPasteToken = kPasteScriptLine.token,
                       kPasteNewToken = kPasteIntoPictureScriptLine.token,
                       kClearToken = kClearScriptLine.token,
                       kCopyMergedToken = kCopyMergedScriptLine.token;

// True when a clip was made.
bool copy();
bool copy_merged();
// True when something was cut.
bool cut();
// Clears in the area's document (the current one for null). Without
// `undoable` no undo step is made and nothing is recorded.
void clear(Document::EditArea* area, bool undoable);
// Pastes the clip as a new layer: with `at_position` its top-left corner at
// (left, top), else at the place it was copied from (Paste In Place into its
// own document), else centred on the view. True when a layer was pasted.
bool paste(bool at_position, short left, short top);
bool paste_in_place();
// A new document made of an image, watercolour or liquid-ink clip.
bool paste_into_new_picture();

// Makes every pixel of the rectangle (layer coordinates, cut to the layer)
// fully transparent, the colours kept; false when a row could not be written.
bool clear_selmask_rect(Picture::layer* l, Rect r, bool with_progress);
// Clips a copy of width x height from (src_x, src_y) of a src_width x
// src_height picture to (dst_x, dst_y) of a dst_width x dst_height one.
void clip_boxes(int& src_x, int& src_y, int& width, int& height, int& dst_x, int& dst_y, int src_width,
                int src_height, int dst_width, int dst_height);

// The "enable-cut", "enable-copy" and "enable-paste" switches, and their
// recomputation from the menu update categories.
DataBinding::DataSource<bool>& cut_enabled();
DataBinding::DataSource<bool>& copy_enabled();
DataBinding::DataSource<bool>& paste_enabled();
void update_cut_copy_paste_state();

// How a new document made from the clip is named and shown: the program
// names it as other new documents and gives it a window (headless it is made
// current and tracked).
class IClipDocumentShell {
public:
    virtual ~IClipDocumentShell() = default;
    virtual std::string new_document_name();
    virtual bool open_document(Picture::canvas* c);
};
using ClipDocumentShell = Registered<IClipDocumentShell>;

// Attaches the Edit menu's handlers.
void attach_clipboard_commands();

} // namespace Zantiq::Orvella::CanvasEdit
