// The "set_clone_source" script line: the open document chosen as the clone
// source, recorded by its name and made the clone source again on replay.
#pragma once

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

#include <string>
#include <vector>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kSetCloneSourceScriptLine{"proc_set_clone_source", 17, "set_clone_source", -1, nullptr, -1, 76, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::AutoPaint {

// The open documents in the order the program lists them, which a replay
// searches by name; the shell registers its list. Default: the document
// windows of the Window menu.
class ICloneSourceDocuments {
public:
    virtual ~ICloneSourceDocuments() = default;
    virtual std::vector<Picture::canvas*> documents();
};
using CloneSourceDocuments = Registered<ICloneSourceDocuments>;

// The most bytes of a recorded name (a length byte leads it in the token).
inline constexpr std::size_t kCloneSourceNameBytes = 255;

// Records the line while a script is being recorded. A longer name keeps
// its first 255 bytes, cut before a character that would not fit whole, so
// that the name stays the same text the document's name begins with.
void rec_set_clone_source(const std::string& name);

// Replays the line: the first open document of exactly that name becomes the
// clone source; without one nothing changes. While a script is applied to
// the frames of a movie that clones itself the line changes nothing.
bool proc_set_clone_source(short request, session_channel* channel, token_header* header, char** text, bool);

} // namespace Zantiq::Orvella::AutoPaint
