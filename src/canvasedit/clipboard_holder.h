// The program's clipboard: the private clip (the layer of the last cut, copy
// or copy merged, or the picture last read from the system clipboard) with
// the document it came from, which side is current, the program's offer of
// a clip to other applications and the plain-text exchange. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvasedit/pasteboard_platform.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::CanvasEdit {

// The clip and the document it came from; both null when empty. The clip
// belongs to no document; its bounds are where it was copied from.
struct scrap_holder {
    Picture::cruiser* clip = nullptr;
    // Only ever compared with a document (Paste In Place); null for a clip
    // read from the system clipboard.
    const Picture::canvas* source = nullptr;
    // The colour settings of the document the clip came from (its profile,
    // managed or not); a document made from the clip takes them. Kept when
    // the clip is cleared, replaced at the next copy.
    Picture::ICMDocument* color_settings = nullptr;

    // Disposes of the clip.
    void clear();
    // Keeps a copy of `settings` (none: keeps what it had).
    void backup_color_settings(const Picture::ICMDocument* settings);
};

// The clipboard's state, reached through clipboard().
class Clipboard {
public:
    scrap_holder& holder() { return mHolder; }
    // True while the private clip is current and the system clipboard holds
    // nothing but the program's offer of it.
    bool private_scrap_write() const { return mPrivateCurrent; }
    // Set only while Paste In Place runs.
    bool paste_in_register = false;

    // The staleness check: another application changed the system
    // clipboard, so the private clip is dropped and the clipboard is read
    // again at the next refresh.
    void check_stale();
    // Makes the clip just stored in the holder current and, for a pixel
    // layer, offers its flat pixels to other applications as PNG and TIFF,
    // rendered only when asked.
    void finalize_copy();
    // Reads the system clipboard into the holder when another application
    // changed it (the refresh); the private clip stays while it is current.
    void read_system_clipboard();
    // At quit: every outstanding offer is rendered now. The holder stays.
    void finalize_at_quit();
    // The clip's flat pixels encoded as PNG or TIFF (empty when the clip is
    // no pixel layer or the encoding failed).
    std::vector<uint8_t> render(CanvasEdit::PasteboardFlavour flavour);

    // Text on the system clipboard (UTF-8), for the text tool.
    int32_t read_text_size();
    bool read_text(std::string& text);
    void write_text(const std::string& text);

private:
    scrap_holder mHolder;
    bool mPrivateCurrent = false;
    // The system clipboard has not been read since another application
    // changed it (true at start: it was never read).
    bool mReadPending = true;
};

Clipboard& clipboard();
scrap_holder& get_scrap_holder();

// The refresh: reads the system clipboard when it changed, then sets the
// enabled state of Cut, Copy and Paste.
void update_private_scrap();
void MAC_read_mac_scrap();
// The quit step.
void finalize_mac_scrap();
// The shell's end: what is offered to other applications is rendered, then
// the clip goes while the raster store its pixels live in still exists.
void release_clipboard();
int32_t read_text_scrap_size();
bool read_text_scrap(std::string& text);
void write_text_scrap(const std::string& text);

// Whether the holder has a clip, and its kind (-1 for none).
bool clipboard_has_clip();
int clipboard_clip_kind();

} // namespace Zantiq::Orvella::CanvasEdit
