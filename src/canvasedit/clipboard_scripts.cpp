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

// "paste", or "paste left L top T": centred on the view, or at the place. A
// token too short for the place is the centred paste; a stored place is
// written as it is and held to the line's range when it plays.
struct PasteLine {
    bool centred = false;
    int16_t left = 0, top = 0;
};

const Script::TokenDescriptor<PasteLine> kPasteLine = [] {
    const Script::TokenField<PasteLine> left{"left", &PasteLine::left, {kLeastPlace, kMostPlace}, Script::kAnyValue,
                                             "%d", Script::ShortValue(kLeftLabel, kLeastPlace, kMostPlace)};
    const Script::TokenField<PasteLine> top{"top", &PasteLine::top, {kLeastPlace, kMostPlace}, Script::kAnyValue,
                                            "%d", Script::ShortValue(kTopLabel, kLeastPlace, kMostPlace)};
    Script::TokenDescriptor<PasteLine> d{kPasteToken, "paste", {left, top}};
    d.bare = &PasteLine::centred;
    return d;
}();

int16_t HeldPlace(int16_t v) { return v < kLeastPlace ? kLeastPlace : v > kMostPlace ? kMostPlace : v; }

bool PlayPaste(const PasteLine& line) {
    (void)paste(!line.centred, HeldPlace(line.left), HeldPlace(line.top));
    return true;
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
    return Script::HandleToken(kPasteLine, PlayPaste, request, channel, header, text);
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
