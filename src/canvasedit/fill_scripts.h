// The script commands of the fill: "fill" and "fill_3" (a fill with a fill
// source), "opac_fill_3" (with a fill source and an opacity) and "edit_fill"
// (the Fill effect's source, amount and colour), and the Fill effect's
// recorder.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "script/vocabulary_rows.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::CanvasEdit {

struct FillEffectArguments;

inline constexpr short kFillToken = vocabulary_token("proc_fill"),
                       kFill3Token = vocabulary_token("proc_orvella3_fill"),
                       kOpacityFill3Token = vocabulary_token("proc_orvella3_fill_with_opacity"),
                       kEditFillToken = vocabulary_token("proc_edit_fill");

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
