/*
 * Connects the selection commands to the script system. Each command has a descriptor, which maps
 * a line's keywords and values to a small struct, and a replay function, which applies that struct
 * to the main canvas buffer. The proc functions pass both to the shared token handling together
 * with the caller's request, and attach_selection_script_handlers ties them to their handler
 * names. Replay functions answer false when a step cannot be done, except that a marquee step
 * without a canvas counts as done.
 */
#include "selection/selection_scripts.h"

#include <cstdio>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/drop_layers.h"
#include "selection/float_move.h"
#include "selection/float_selection.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"
#include "selection/selection_to_path.h"
#include "selection/selections.h"
#include "selection/whole_selection.h"

namespace Zantiq::Orvella::Selection {

namespace {

// Taken from the rows in the header, so a token number is written down once there. Being
// constexpr, these values are ready before the descriptors below are built at start-up.
constexpr short kMarqueeToken = kMarqueeStateScriptLine.token;
constexpr short kRectToken = kRectSelectionScriptLine.token,
                kDeselectToken = kDeselectScriptLine.token,
                kInvertToken = kInvertSelectionScriptLine.token,
                kRemoveToken = kRemoveSelectionScriptLine.token,
                kReselectToken = kReselectScriptLine.token;
// Scripts before this version had one deselect token for both meanings.
constexpr short kSplitDeselectVersion = 6;

namespace Script = Zantiq::Orvella::Script;

// "rectangle_selection top T left L bottom B right R [style S] [antialias A]":
// the token keeps the rectangle, the antialias switch and the style (new,
// add or subtract). Older scripts' tokens lack the antialias value (18
// bytes), or it and the style (16): a new selection with antialias on. A
// line's value outside its range is refused, not clamped.
struct RectLine {
    // The member order matters: rec_rect_selection fills the struct by position, with antialias
    // before style.
    int16_t top = 0, left = 0, bottom = 0, right = 0, antialias = 1, style = 0;
    uint8_t form = 0;
};

// Built once at start-up by the lambda, because the text order, older forms and form member are
// set after the field list exists.
const Script::TokenDescriptor<RectLine> kRectLine = [] {
    // Makes one field with the settings all six share; the callers vary only name, member, range,
    // listing and whether the value may be left out.
    auto value = [](const char* name, int16_t RectLine::*member, Script::FieldRange range, Script::FieldListing list,
                    bool optional) {
        Script::TokenField<RectLine> f{name, member, range, Script::kAnyValue, "%d", list, optional, true};
        f.wide_number = true;
        f.refusal = kErrNumberTooLarge;
        return f;
    };
    // Symmetric limits: -32768 would fit an int16_t but lies outside the range.
    const Script::FieldRange side{-32767, 32767};
    Script::TokenDescriptor<RectLine> d{kRectToken,
                                        "rectangle_selection",
                                        {value("top", &RectLine::top, side, Script::ShortValue(82, 1, 0), false),
                                         value("left", &RectLine::left, side, Script::ShortValue(83, 1, 0), false),
                                         value("bottom", &RectLine::bottom, side, Script::ShortValue(84, 1, 0), false),
                                         value("right", &RectLine::right, side, Script::ShortValue(85, 1, 0), false),
                                         value("antialias", &RectLine::antialias, {0, 1}, Script::ShortValue(409, 0, 1),
                                               true),
                                         value("style", &RectLine::style, {0, 2}, Script::RadioButtons(430, 3), true)}};
    // Indexes into the field list above. Style (5) comes before antialias (4) in text, as in
    // "style 1 antialias 0", while the field list has them the other way round.
    d.text_order = {0, 1, 2, 3, 5, 4};
    // Each entry pairs a token size with the indexes of the fields it holds: 18 bytes carry the
    // four sides and the style, 16 bytes the sides alone. Reordering the field list would change
    // what these indexes mean.
    d.older_forms = {{18, {0, 1, 2, 3, 5}}, {16, {0, 1, 2, 3}}};
    d.form = &RectLine::form;
    return d;
}();

// Clips the recorded rectangle to the canvas before selecting. On a canvas 100 wide and 100 high,
// top -10, left 20, bottom 50, right 120 becomes 0, 20, 50, 100.
bool ReplayRect(const RectLine& line) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // Tested here as well as by the field's range, so make_rect_selection gets only one of the
    // three combination modes.
    if (line.style < kNew || line.style > kSubtract) return false;
    Rect r{line.top, line.left, line.bottom, line.right};
    Rect inside;
    // A rectangle wholly off the canvas fails the step before any setting is touched.
    if (!SectRect(&r, &c->bounds, &inside)) return false;
    // The antialias switch is state shared through Selections, not an argument of the call below,
    // so it has to be set first. It keeps the line's value after the step.
    Selections::instance().set_antialias(line.antialias != 0);
    return make_rect_selection(c, inside, line.style, true);
}

// A line of two keywords and no values: the second sets bit 0 of the header.
struct TwoKeywords {
    // False means the first keyword (deselect, show_marquee), true the second (sel_none,
    // hide_marquee).
    bool second = false;
};
// The empty field list means the keyword alone carries the meaning; `alternate` names the member
// that tells the two apart.
Script::TokenDescriptor<TwoKeywords> TwoKeywordLine(short token, const char* first, const char* second) {
    Script::TokenDescriptor<TwoKeywords> d{token, first, {}};
    d.alternate_keyword = second;
    d.alternate = &TwoKeywords::second;
    return d;
}

// Keyword order fixes the meaning of the recorded bit: swapping a pair would make existing tokens
// replay as their opposite.
const Script::TokenDescriptor<TwoKeywords> kDeselectLine = TwoKeywordLine(kDeselectToken, "deselect", "sel_none"),
                                           kMarqueeLine = TwoKeywordLine(kMarqueeToken, "show_marquee",
                                                                         "hide_marquee");
const Script::TokenDescriptor<Script::NoValues> kInvertLine = Script::BareLine(kInvertToken, "invert_selection"),
                                                kRemoveLine = Script::BareLine(kRemoveToken, "remove_selection"),
                                                kReselectLine = Script::BareLine(kReselectToken, "reselect");

// Shows or hides ("hide_marquee") the marquee of the current document; the
// step is recorded again either way.
bool ReplayMarquee(const TwoKeywords& line) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return true;
    const bool hide = line.second;
    const uint8_t state = hide ? 0 : 1;
    // Redraws only on a real change; showing a marquee that is already shown just records the
    // step.
    if (c->marquee_state != state) {
        c->marquee_state = state;
        c->Invalidate();
    }
    // The flag matches the descriptor: 0 is show_marquee, 1 is hide_marquee.
    rec_token_and_flags(kMarqueeToken, hide ? 1 : 0);
    return true;
}

// "deselect" drops the floating layers' selection, "sel_none" the pixel
// selection; scripts before the split did both.
bool ReplayDeselect(const TwoKeywords& line) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const playback_state* played = script_playback().global_pbs;
    // Without a playback state the line counts as current. A version 5 script's "deselect"
    // therefore drops both selections, a version 6 one only the floating layers'.
    const bool old = played && played->script_version < kSplitDeselectVersion;
    const bool sel_none = line.second;
    // deselect_step records its own sel_none token, and only if a selection was active.
    if (old || sel_none) deselect_step(c);
    if (old || !sel_none) Registered<Picture::ILayersModel>::get().deselect_floater(c, true);
    return true;
}

// Passes on the command's own answer, unlike the remove and reselect steps below, which succeed
// whenever there is a canvas.
bool ReplayInvert() { return invert_selection(Picture::canvas::GetCanvasMainBuffer(), true); }

bool ReplayRemove() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    do_selection_remove(c);
    return true;
}

bool ReplayReselect() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // Nothing to bring back is no failure of the script: the state stays.
    do_selection_reselect(c);
    return true;
}

} // namespace

void rec_rect_selection(const Rect& r, int16_t mode, bool antialias) {
    // The mode goes last although it is the second parameter, because RectLine holds antialias
    // before style. `form` keeps its default 0.
    Script::PutToken(kRectLine, nullptr,
                     RectLine{r.top, r.left, r.bottom, r.right, int16_t(antialias ? 1 : 0), mode});
}

bool proc_rect_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kRectLine, ReplayRect, request, channel, header, text);
}

// Passes `alternate` on because this line has two keywords; the handlers of one-keyword lines
// leave that parameter unnamed.
bool proc_deselect(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kDeselectLine, ReplayDeselect, request, channel, header, text, alternate);
}

bool proc_marquee_state(short request, session_channel* channel, token_header* header, char** text,
                        bool alternate) {
    return Script::HandleToken(kMarqueeLine, ReplayMarquee, request, channel, header, text, alternate);
}

bool proc_invert_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(kInvertLine, ReplayInvert, request, channel, header, text);
}

bool proc_remove_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(kRemoveLine, ReplayRemove, request, channel, header, text);
}

bool proc_reselect(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(kReselectLine, ReplayReselect, request, channel, header, text);
}

// The strings must equal the handler names in the header's ScriptLineRow entries. The
// floating-selection and transform handlers are attached here too, though they are defined
// elsewhere.
void attach_selection_script_handlers() {
    attach_script_handler("proc_rect_selection", proc_rect_selection);
    attach_script_handler("proc_deselect", proc_deselect);
    attach_script_handler("proc_marquee_state", proc_marquee_state);
    attach_script_handler("proc_invert_selection", proc_invert_selection);
    attach_script_handler("proc_remove_selection", proc_remove_selection);
    attach_script_handler("proc_reselect", proc_reselect);
    attach_script_handler("proc_drop_selection", proc_drop_selection);
    attach_script_handler("proc_float", proc_float);
    attach_script_handler("proc_float_kill", proc_float_kill);
    attach_script_handler("proc_float_delta_move", proc_float_delta_move);
    attach_script_handler("proc_transform_selection", proc_transform_selection);
}

} // namespace Zantiq::Orvella::Selection
