// The script commands of the fill: "fill" and "fill_3" (a fill with a fill
// source), "opac_fill_3" (with a fill source and an opacity) and "edit_fill"
// (the Fill effect's source, amount and colour), and the Fill effect's
// recorder.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFillScriptLine{"proc_fill", 34, "fill", -1, nullptr, -1, 48, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kEditFillScriptLine{"proc_edit_fill", 34, "edit_fill", -1, nullptr, -1, 352, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kOrvella3FillWithOpacityScriptLine{"proc_orvella3_fill_with_opacity", 34, "opac_fill_3", -1, nullptr, -1, 145, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kOrvella3FillScriptLine{"proc_orvella3_fill", 34, "fill_3", -1, nullptr, -1, 115, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::CanvasEdit {

struct FillEffectArguments;

inline constexpr short kFillToken = kFillScriptLine.token,
                       kFill3Token = kOrvella3FillScriptLine.token,
                       kOpacityFill3Token = kOrvella3FillWithOpacityScriptLine.token,
                       kEditFillToken = kEditFillScriptLine.token;

// Token 48: "fill with %d" (older sessions hold it without its value: 0).
bool proc_fill(short request, session_channel* channel, token_header* header, char** text, bool alternate);
// Token 115: "fill_3 with %d"; playback sets the fill opacity to 1.
bool proc_orvella3_fill(short request, session_channel* channel, token_header* header, char** text, bool alternate);
// Token 145: "opac_fill_3 with %d opacity %8.5f"; playback keeps the opacity.
bool proc_p3_fill_with_opacity(short request, session_channel* channel, token_header* header, char** text,
                               bool alternate);
// Token 352: "edit_fill apreture_type %d amount %10.5f red1 %d green1 %d blue1 %d".
bool proc_edit_fill(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Records the "edit_fill" token of the Fill effect's arguments.
void rec_fill(const FillEffectArguments& arguments);

// How a played "edit_fill" token fills. The headless default fills the
// current target directly as one undo step; the effects framework registers
// its Fill effect. True when it filled (the caller then records the token).
class IEditFillPlayback {
public:
    virtual ~IEditFillPlayback() = default;
    virtual bool play(const FillEffectArguments& arguments);
};
using EditFillPlayback = Registered<IEditFillPlayback>;

// Attaches the four handlers to the script vocabulary.
void attach_fill_script_handlers();

} // namespace Zantiq::Orvella::CanvasEdit
