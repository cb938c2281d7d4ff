// Parsing, writing, replaying and listing the clipboard tokens.
#include "canvasedit/clipboard_scripts.h"

#include <cstdint>
#include <cstdio>

#include "canvasedit/clipboard_commands.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

constexpr short kLeastPlace = -32000, kMostPlace = 32000;
constexpr short kLeftLabel = 83, kTopLabel = 82;

void DoCut() { (void)cut(); }
void DoCopy() { (void)copy(); }
void DoCopyMerged() { (void)copy_merged(); }
void DoClear() { clear(nullptr, true); }
// Success also when no document could be made (the alert was shown).
void DoPasteNew() { (void)paste_into_new_picture(); }

// A command of no values: the keyword alone on its line.
template <void (*Perform)()> bool Play(const Script::NoValues&) {
    Perform();
    return true;
}

const Script::TokenDescriptor<Script::NoValues> kCut = Script::BareLine(kCutToken, "cut"),
                                                kCopy = Script::BareLine(kCopyToken, "copy"),
                                                kCopyMerged = Script::BareLine(kCopyMergedToken, "copy_merged"),
                                                kClear = Script::BareLine(kClearToken, "clear"),
                                                kPasteNew = Script::BareLine(kPasteNewToken, "paste_into_new_picture");

bool ReadPlace(session_channel* channel, int16_t place[2]) {
    return session_get_bytes(channel, reinterpret_cast<char*>(place), 4, 1) == 0;
}

} // namespace

bool proc_cut(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kCut, Play<&DoCut>, request, channel, header, text);
}
bool proc_copy(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kCopy, Play<&DoCopy>, request, channel, header, text);
}
bool proc_copy_merged(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kCopyMerged, Play<&DoCopyMerged>, request, channel, header, text);
}
bool proc_clear(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kClear, Play<&DoClear>, request, channel, header, text);
}
bool proc_paste_into_picture(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kPasteNew, Play<&DoPasteNew>, request, channel, header, text);
}

bool proc_paste(short request, session_channel* channel, token_header* header, char** text, bool) {
    const bool placed = header != nullptr && header->length >= 12;
    int16_t place[2] = {0, 0};
    switch (request) {
    case kRequestParse: {
        if (!kw_optional(text, "left")) {
            // A hand-written bare paste: centred on the view.
            rec_token_direct(channel, kPasteToken);
            return true;
        }
        if (!kw_short(text, nullptr, &place[0], kLeastPlace, kMostPlace) ||
            !kw_short(text, "top", &place[1], kLeastPlace, kMostPlace) || !assure_eol(text))
            return false;
        const token_header h{uint16_t(kPasteToken), 0, 12};
        if (channel) {
            token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, 6);
            token_put_inner(channel, reinterpret_cast<const char*>(place), 4, 1);
        }
        return true;
    }
    case kRequestWrite: {
        if (!placed) {
            script_output("paste\n");
            return true;
        }
        if (!ReadPlace(channel, place)) return false;
        char line[64];
        std::snprintf(line, sizeof line, "paste left %d top %d\n", place[0], place[1]);
        script_output(line);
        return true;
    }
    case kRequestReplay:
        if (!placed) {
            (void)paste(false, 0, 0);
            return true;
        }
        if (!ReadPlace(channel, place)) return false;
        // A token from a file or the socket is held to the line's range.
        for (int16_t& v : place) v = v < kLeastPlace ? kLeastPlace : v > kMostPlace ? kMostPlace : v;
        (void)paste(true, place[0], place[1]);
        return true;
    case kRequestList:
        if (!placed) return true;
        add_sl_short(kLeftLabel, get_session_offset(channel), kLeastPlace, kMostPlace);
        if (session_get_bytes(channel, reinterpret_cast<char*>(&place[0]), 2, 1) != 0) return false;
        add_sl_short(kTopLabel, get_session_offset(channel), kLeastPlace, kMostPlace);
        return session_get_bytes(channel, reinterpret_cast<char*>(&place[1]), 2, 1) == 0;
    default: return true;
    }
}

void attach_clipboard_script_handlers() {
    attach_script_handler("proc_cut", proc_cut);
    attach_script_handler("proc_copy", proc_copy);
    attach_script_handler("proc_copy_merged", proc_copy_merged);
    attach_script_handler("proc_clear", proc_clear);
    attach_script_handler("proc_paste", proc_paste);
    attach_script_handler("proc_paste_into_picture", proc_paste_into_picture);
}

} // namespace Zantiq::Orvella::CanvasEdit
