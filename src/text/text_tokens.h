// The text tool's script lines: a text layer's whole parameter set as one
// token (recorded after every control change, printed as seven lines of text,
// read back and replayed onto the current text layer), and the font name's
// quoted text form.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "script/session_channel.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kTextCharScriptLine{"proc_text_char", 37, "text_char", -1, nullptr, -1, 310, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTextDeleteScriptLine{"proc_text_delete", 37, "text_delete", -1, nullptr, -1, 311, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTextParameterChangeScriptLine{"proc_text_parameter_change", 37, "text_parameter_change", -1, nullptr, -1, 314, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTextCutScriptLine{"proc_text_cut", 37, "text_cut", -1, nullptr, -1, 316, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTextPasteScriptLine{"proc_text_paste", 37, "text_paste", -1, nullptr, -1, 317, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTextClearScriptLine{"proc_text_clear", 37, "text_clear", -1, nullptr, -1, 318, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Text {

// Every parameter of a text as the token holds it, in stream order.
struct TextParameters {
    float x = 0, y = 0;
    char font[64] = {};
    int32_t justification = 0;
    float point_size = 0, ratio = 0, angle = 0, slant = 0, tracking = 0, leading = 0;
    int32_t shadow_method = 0, curve_mode = 0;
    float centering = 0;
    uint32_t color = 0;
    float opacity = 0;
    int16_t composite_method = 0;
    float blur = 0;
    int32_t blur_method = 0;
    float motion_dir = 0;
    uint32_t shadow_color = 0;
    float shadow_opacity = 0;
    int16_t shadow_composite_method = 0;
    float shadow_blur = 0;
    int32_t shadow_blur_method = 0;
    float shadow_motion_dir = 0;
    float shadow_x = 0, shadow_y = 0;
};

constexpr short kTextParameterToken = kTextParameterChangeScriptLine.token;
constexpr uint32_t kTextParameterLength = 172;

// The parameters of a text layer; false for a layer without its text.
bool read_text_parameters(const Picture::text_cruiser* layer, TextParameters& out);
// Sets a layer's parameters to the record's (its font by name, the
// interface font when no listed font has that name) and lays it out again.
// False when the layer has no text or no font can be set.
bool apply_text_parameters(Picture::text_cruiser* layer, const TextParameters& p);

// Records a text layer's parameters into every running recording.
void rec_text_parameter_change(const Picture::text_cruiser* layer);

// A text of a line (a font name, a pasted text) between double quotes, a double quote and a backslash
// written with a backslash before them.
std::string quoted_script_text(const char* name, size_t length);
// Reads such a quoted text at the cursor (after blanks), at most 255 bytes;
// a backslash before any other character stands for itself. False, with the
// script's failure code set, when the quotes do not close on the line.
bool read_quoted_script_text(char** cursor, std::string& out);

// The line's handler (every request of the handler protocol).
bool proc_text_parameter_change(short request, session_channel* channel, token_header* header, char** text,
                                bool alternate);

// The typing a text layer's edit lines replay: the placement's selection,
// typed character, delete, cut, clear and paste. Each answers whether it was
// done; the headless default does nothing and answers false, so that a
// replayed edit line stops the script as not available.
class ITextTyping {
public:
    virtual ~ITextTyping() = default;
    virtual bool SetSelection(Picture::text_cruiser*, int16_t /*start*/, int16_t /*end*/) { return false; }
    // Each records its own line again (its recording flag on).
    virtual bool InsertCharacter(Picture::text_cruiser*, uint16_t /*character*/) { return false; }
    virtual bool DeleteCharacter(Picture::text_cruiser*) { return false; }
    virtual bool Cut(Picture::text_cruiser*) { return false; }
    virtual bool Clear(Picture::text_cruiser*) { return false; }
    virtual bool PasteInner(Picture::text_cruiser*, const TKvoStringUTF8&) { return false; }
};
using TextTyping = Registered<ITextTyping>;

// Recorders of the typing: a character typed over the selection start..end
// (13 for a line break), a delete, cut or clear of a selection, and a paste
// of text (cut to 2047 UTF-8 bytes) over one.
void rec_text_char(int16_t start, int16_t end, int32_t character);
void rec_text_delete(int16_t start, int16_t end);
void rec_text_cut(int16_t start, int16_t end);
void rec_text_clear(int16_t start, int16_t end);
void rec_text_paste(int16_t start, int16_t end, const TKvoStringUTF8& text);

// Handlers of the edit lines.
bool proc_text_char(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_text_delete(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_text_cut(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_text_clear(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_text_paste(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// A text line's playback that found no current text layer: the user is told
// and the script stops (false).
bool stop_without_text_layer(const char* keyword);
// A text line's playback that cannot go on: the stop alert `alert` names the
// line's keyword and the script stops (false).
bool stop_text_line(const char* keyword, short alert);

// Attaches (or detaches) the text lines' handlers to the script vocabulary.
void attach_text_scripts(bool attach);

} // namespace Zantiq::Orvella::Text
