// Clone documents: the flattened, opaque copy of a document made into a new
// document (File > Clone, File > Quick Clone and the underpainting panel's
// quick clone) or embedded into another document as its clone source, the
// quick-clone options, cloning into a document opened from a file, the
// naming of embedded clone-source images, and the "clone", "clone_open" and
// "quick_clone" script lines.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCloneOpenScriptLine{"proc_clone_open", 44, "clone_open", -1, nullptr, -1, 56, 0x0202, 1, -1, false, nullptr};
inline constexpr ScriptLineRow kCloneScriptLine{"proc_clone", 44, "clone", -1, nullptr, -1, 58, 0x0002, 1, -1, false, nullptr};
inline constexpr ScriptLineRow kQuickCloneScriptLine{"proc_quick_clone", 44, "quick_clone", -1, nullptr, -1, 336, 0x0002, 1, -1, false, nullptr};

class TKvoStringUTF8;
struct session_channel;
struct token_header;

namespace Zantiq::Orvella::AutoPaint {

inline constexpr short kCloneToken = kCloneScriptLine.token,
                       kCloneOpenToken = kCloneOpenScriptLine.token,
                       kQuickCloneToken = kQuickCloneScriptLine.token;

// Bits of the preference record's quick-clone options.
enum : uint8_t {
    kQuickCloneTracingPaper = 0x02,
    kQuickCloneSwitchBrush = 0x04,
    kQuickCloneColor = 0x08,
    kQuickCloneCloseSource = 0x10,
    kQuickCloneShowPanel = 0x20,
    kQuickCloneClear = 0x40,
};

// What cloning asks of the shell above it: opening a file (a path confined
// by the caller; none: the open panel) as the new current document without
// recording it, and showing the clone-source panel. Headless: nothing opens,
// the panel counts as shown.
class ICloneDocumentShell {
public:
    virtual ~ICloneDocumentShell() = default;
    virtual bool open_document(const std::string* /*path*/) { return false; }
    virtual bool clone_source_panel_shown() { return true; }
    virtual void show_clone_source_panel() {}
};
using CloneDocumentShell = Registered<ICloneDocumentShell>;

// The quick-clone options of the preferences (0 without a record).
uint8_t quick_clone_options();

// A new picture holding the composite of `source` with every pixel opaque,
// its attributes copied; null (alert told) when it cannot be made. The copy
// is written in blocks of at most `block` x `block` pixels.
Picture::canvas* make_clone_copy(Picture::canvas* source, int block = 240);
// The clone copy of Clone and Quick Clone: `source` (null: the current
// document) becomes the clone source with its points on its corners; with
// `into` the copy is embedded there as a clone-source image, else it opens
// in its own window as the new current document, embeds itself as its clone
// source, takes the next untitled name and is cleared when `clear`. The new
// document, or `into`; null when nothing was made.
Picture::canvas* clone_copy(Picture::canvas* source, Picture::canvas* into, bool clear);
void quick_clone(bool tracing, bool switch_brush, bool colour, bool close, bool record, bool apply,
                 Picture::canvas* source, Picture::canvas* destination);
void CloneUsingCanvas(Picture::canvas* source, Picture::canvas* destination);
// The current document becomes the clone source and a file is opened as
// the new current document (none: the open panel); recorded as
// "clone_open" when it opened.
bool clone_into_opened(const std::string* path);

// A name for a new embedded clone-source image of `doc` made from `name`.
void create_clone_filename(Picture::canvas* doc, const TKvoStringUTF8& name, TKvoStringUTF8& result);

bool proc_clone(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_clone_open(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_quick_clone(short request, session_channel* channel, token_header* header, char** text, bool);

// The File menu's Clone and Quick Clone, the underpainting panel's quick
// clone and the clone script lines.
void AttachCloneDocuments();
void DetachCloneDocuments();

} // namespace Zantiq::Orvella::AutoPaint
