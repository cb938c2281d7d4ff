// The script faces of the Delete command, the playback pause and the mask
// view switch.
#include "document/edit_commands.h"
#include "document/grid_paper.h"
#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Document {

namespace {

// The playing session's state: the player hands it over in place of the text.
const playback_state* playingState(char** text) {
    return text ? reinterpret_cast<const playback_state*>(*text) : nullptr;
}

// "delete" and "delete_btn": the second keyword sets bit 0 of the header.
struct DeleteLine {
    bool button = false;
};
const Script::TokenDescriptor<DeleteLine> kDeleteLine = [] {
    Script::TokenDescriptor<DeleteLine> d{kDeleteToken, "delete", {}};
    d.alternate_keyword = "delete_btn";
    d.alternate = &DeleteLine::button;
    return d;
}();

// "view_mask is_on N": a switch of 0 or 1, any other value refused, not
// held to it.
struct ViewMaskLine {
    int16_t on = 0;
};
const Script::TokenDescriptor<ViewMaskLine> kViewMaskLine = [] {
    Script::TokenDescriptor<ViewMaskLine> d{
        kViewMaskToken,
        "view_mask",
        {{"is_on", &ViewMaskLine::on, {0, 1}, Script::kAnyValue, "%d", Script::ShortValue(106, 0, 1), false, true}}};
    d.fields[0].refusal = kErrNumberTooLarge;
    return d;
}();

// "delay S": the playback waits S seconds; a change of the delay setting.
struct DelayLine {
    int16_t seconds = 0;
};
const auto kDelayLine = Script::ShortParameterLine<DelayLine>(
    kDelayParameter, "delay", {{"", &DelayLine::seconds, {-32768, 32767}, Script::kAnyValue, "%d",
                                Script::ShortValue(98, 1, 0)}});
bool PlayDelay(const DelayLine& line) {
    EditCommandHost::get().delayTicks(line.seconds * 60);
    rec_delay(line.seconds);
    return true;
}

} // namespace

bool proc_backspace(short request, session_channel* channel, token_header* header, char** text,
                    bool alternate) {
    if (request != kRequestReplay)
        return Script::HandleToken(kDeleteLine, nullptr, request, channel, header, text, alternate);
    DeleteLine line;
    if (!Script::ReadToken(kDeleteLine, channel, header, line)) return false;
    // Scripts before version 6 knew one Delete, which the button form of
    // later scripts narrows to the floating layers.
    const playback_state* state = playingState(text);
    const bool newer = state && state->script_version > 5;
    if (newer)
        do_pixel_delete(Picture::canvas::GetCanvasMainBuffer(), line.button, false);
    else
        do_pixel_delete(Picture::canvas::GetCanvasMainBuffer(), false, true);
    rec_backspace(line.button);
    return true;
}

bool proc_delay(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kDelayLine, PlayDelay, request, channel, header, text);
}

bool proc_view_mask(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Older versions switched the mask view on replay; the value is read past.
    return Script::HandleToken(kViewMaskLine, [](const ViewMaskLine&) { return true; }, request, channel, header,
                               text);
}

void attach_document_script_handlers() {
    attach_script_handler("proc_backspace", proc_backspace);
    attach_script_handler("proc_delay", proc_delay);
    attach_script_handler("proc_view_mask", proc_view_mask);
    attach_script_handler("proc_grid_paper", proc_grid_paper);
}

} // namespace Zantiq::Orvella::Document
