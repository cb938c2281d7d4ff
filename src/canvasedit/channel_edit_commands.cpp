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


} // namespace

namespace {

// "feather_selection feather F" or "feather_mask feather F" (bit 0 of the
// header), F in pixels; a stored amount is held to the line's range when
// played.
struct FeatherMaskLine {
    int32_t amount = 0;
    bool mask = false;
};

Script::TokenDescriptor<FeatherMaskLine> FeatherMaskDescriptor() {
    Script::TokenField<FeatherMaskLine> amount{
        "feather",
        &FeatherMaskLine::amount,
        {0.0, kMostScriptFeather},
        Script::kAnyValue,
        "%7.3f",
        Script::SliderFixed(kFeatherLabel, 0, int(kMostScriptFeather * 65536.0), 6554, 2)};
    amount.fixed_point = true;
    amount.real_held = true;
    Script::TokenDescriptor<FeatherMaskLine> d{kFeatherMaskToken, "feather_selection", {amount}};
    d.length_check = Script::LengthCheck::kAtLeast;
    d.alternate_keyword = "feather_mask";
    d.alternate = &FeatherMaskLine::mask;
    return d;
}
const auto kFeatherMaskLine = FeatherMaskDescriptor();

bool PlayFeatherMask(const FeatherMaskLine& line) {
    channel_edit_settings().feather_amount = ClampFeather(line.amount);
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) (void)feather_this_mask(c->current_mask, true, !line.mask);
    return true;
}

} // namespace

bool proc_feather_mask(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kFeatherMaskLine, PlayFeatherMask, request, channel, header, text, alternate);
}

// A bare token that claims a payload is not this command's. Without a
// document nothing changes and the playback goes on.
template <bool (*Run)()> bool PlayBare(const Script::NoValues&) {
    if (Picture::canvas::GetCanvasMainBuffer() != nullptr) (void)Run();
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
    attach_command("MenuSelect|Feather", &FeatherSelectionCommand, nullptr);
    attach_command("MenuSelect|Auto_Select", &AutoSelectCommand, &CMDNoDocumentTransformUpdate);
    attach_script_handler("proc_feather_mask", proc_feather_mask);
    attach_script_handler("proc_clear_mask", proc_clear_mask);
    attach_script_handler("proc_invert_mask", proc_invert_mask);
    attach_script_handler("proc_generate_mask", proc_generate_mask);
}

} // namespace Zantiq::Orvella::CanvasEdit
