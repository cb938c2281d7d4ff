// Menu commands and script handlers of feather, invert, clear, New From and
// Auto Select. A token read back (from a session file or the socket) is held
// to the range its text line allows before anything runs.
#include "canvasedit/channel_edit_commands.h"

#include "canvasedit/edit_shared.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "canvasedit/channel_edits.h"
#include "canvasedit/generate_mask.h"
#include "commands/command_table.h"
#include "commands/menu_commands.h"
#include "commands/menu_update_rules.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

constexpr short kFeatherLabel = 104, kMaskSourceLabel = 563, kInvertedLabel = 103;

void Put(session_channel* channel, const void* data, short length, short kind) {
    token_put_to(channel, data, length, kind);
}

int32_t ClampFeather(int32_t fixed) {
    return std::clamp<int32_t>(fixed, 0, int32_t(kMostScriptFeather * 65536.0));
}

// ---- menu commands

// The invert reports its own failures (stop alert 11).
void InvertChannelCommand(const CMDParams&) { (void)invert_the_mask(); }
void FeatherChannelCommand(const CMDParams&) { (void)feather_mask(false, false); }
void ClearChannelCommand(const CMDParams&) { (void)clear_the_mask(); }
void NewFromCommand(const CMDParams&) { (void)do_generate_mask(false); }
void FeatherSelectionCommand(const CMDParams&) { (void)feather_mask(false, true); }
void AutoSelectCommand(const CMDParams&) { (void)do_generate_selection(false); }

// Select > Feather needs a selection to feather.
bool FeatherSelectionUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && selection::is_selection(canvas::GetCanvasMainBuffer());
}

} // namespace

bool proc_feather_mask(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    switch (request) {
    case kRequestParse: {
        double pixels = 0;
        if (!kw_double(text, "feather", &pixels, 0.0, kMostScriptFeather) || !assure_eol(text)) return false;
        const int32_t amount = int32_t(std::trunc(pixels * 65536.0 + 0.5));
        const token_header h{uint16_t(kFeatherMaskToken), uint16_t(alternate ? 1 : 0), 12};
        Put(channel, &h, 8, kHeaderKind);
        Put(channel, &amount, 4, kFixedKind);
        return true;
    }
    case kRequestWrite:
    case kRequestReplay:
    case kRequestList: {
        if (header != nullptr && header->length < 12) return false;
        if (request == kRequestList) {
            add_sl_slider_fixed(kFeatherLabel, get_session_offset(channel), 0, int(kMostScriptFeather * 65536.0),
                                6554, 2);
        }
        int32_t amount = 0;
        if (session_get_bytes(channel, reinterpret_cast<char*>(&amount), 4, kFixedKind) != 0) return false;
        const bool mask = header != nullptr && (header->flags & 1) != 0;
        if (request == kRequestWrite) {
            char line[80];
            std::snprintf(line, sizeof line, "%s feather %7.3f\n", mask ? "feather_mask" : "feather_selection",
                          double(amount) / 65536.0);
            script_output(line);
        } else if (request == kRequestReplay) {
            channel_edit_settings().feather_amount = ClampFeather(amount);
            if (canvas* c = canvas::GetCanvasMainBuffer()) (void)feather_this_mask(c->current_mask, true, !mask);
        }
        return true;
    }
    default: return true;
    }
}

// A bare token that claims a payload is not this command's. Without a
// document nothing changes and the playback goes on.
template <bool (*Run)()> bool PlayBare(const Script::NoValues&) {
    if (canvas::GetCanvasMainBuffer() != nullptr) (void)Run();
    return true;
}

template <bool (*Run)()>
bool BareProc(short request, session_channel* channel, token_header* header, char** text, short token,
              const char* keyword) {
    return Script::HandleToken(Script::BareLine(token, keyword, Script::LengthCheck::kReplayExact), PlayBare<Run>, request, channel, header, text);
}

bool proc_clear_mask(short request, session_channel* channel, token_header* header, char** text, bool) {
    return BareProc<&clear_the_mask>(request, channel, header, text, kClearMaskToken, "clear_the_mask");
}

bool proc_invert_mask(short request, session_channel* channel, token_header* header, char** text, bool) {
    return BareProc<&invert_the_mask>(request, channel, header, text, kInvertMaskToken, "invert_the_mask");
}

namespace {

// "generate_selection SOURCE [inverted]" or "generate_mask SOURCE [inverted]"
// (bit 0 of the header): a selection or mask made from a source of the
// picture. A stored source outside the line's range is held to it.
struct GenerateMaskLine {
    int16_t source = kSourceLuminance;
    int16_t inverted = 0;
    bool mask = false;
};

Script::TokenDescriptor<GenerateMaskLine> GenerateMaskDescriptor() {
    Script::TokenField<GenerateMaskLine> source{
        "",
        &GenerateMaskLine::source,
        {kSourcePaper, kSourceColourDistance},
        {kSourcePaper, kSourceColourDistance},
        "%d",
        Script::ShortValue(kMaskSourceLabel, 1, 6)};
    source.holds_stored = true;
    Script::TokenField<GenerateMaskLine> inverted = Script::FlagWord("inverted", &GenerateMaskLine::inverted);
    inverted.list = Script::CheckBox(kInvertedLabel);
    Script::TokenDescriptor<GenerateMaskLine> d{kGenerateMaskToken, "generate_selection", {source, inverted}};
    d.length_check = Script::LengthCheck::kAtLeast;
    d.alternate_keyword = "generate_mask";
    d.alternate = &GenerateMaskLine::mask;
    return d;
}
const auto kGenerateMaskLine = GenerateMaskDescriptor();

bool PlayGenerateMask(const GenerateMaskLine& line) {
    GenerateMaskSettings& s = generate_mask_settings();
    s.using_source = line.source;
    s.inverted = line.inverted != 0;
    if (line.mask)
        (void)do_generate_mask(true);
    else
        (void)do_generate_selection(true);
    return true;
}

} // namespace

bool proc_generate_mask(short request, session_channel* channel, token_header* header, char** text,
                        bool alternate) {
    return Script::HandleToken(kGenerateMaskLine, PlayGenerateMask, request, channel, header, text, alternate);
}

void attach_channel_edit_commands() {
    attach_command("MenuMasksPal|Invert", &InvertChannelCommand, &CMDMaskUpdate);
    attach_command("MenuMasksPal|Feather", &FeatherChannelCommand, &CMDMaskUpdate);
    attach_command("MenuMasksPal|Clear", &ClearChannelCommand, &CMDClearMaskUpdate);
    attach_command("MenuMasksPal|New_From", &NewFromCommand, &CMDEffectType3Update);
    attach_command("MenuSelect|Feather", &FeatherSelectionCommand, &FeatherSelectionUpdate);
    attach_command("MenuSelect|Auto_Select", &AutoSelectCommand, &CMDNoDocumentTransformUpdate);
    attach_script_handler("proc_feather_mask", proc_feather_mask);
    attach_script_handler("proc_clear_mask", proc_clear_mask);
    attach_script_handler("proc_invert_mask", proc_invert_mask);
    attach_script_handler("proc_generate_mask", proc_generate_mask);
}

} // namespace Zantiq::Orvella::CanvasEdit
