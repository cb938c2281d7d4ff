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

namespace selection {

namespace {

constexpr short kMarqueeToken = 29;
constexpr short kRectToken = 25, kDeselectToken = 30, kInvertToken = 279, kRemoveToken = 327,
                kReselectToken = 328;
constexpr uint32_t kRectLength = 20;
// Scripts before this version had one deselect token for both meanings.
constexpr short kSplitDeselectVersion = 6;

struct RectPayload {
    int16_t values[6] = {}; // top, left, bottom, right, antialias, style
};

void PutRect(session_channel* channel, const RectPayload& p) {
    const token_header h{uint16_t(kRectToken), 0, kRectLength};
    if (channel) {
        token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, 6);
        token_put_inner(channel, reinterpret_cast<const char*>(p.values), 12, 1);
    } else {
        token_put(reinterpret_cast<const char*>(&h), 8, 6);
        token_put(reinterpret_cast<const char*>(p.values), 12, 1);
    }
}

// The payload of a rectangle token by its length (older tokens lack the
// antialias value, or it and the style); false when it ends early.
bool ReadRect(session_channel* channel, const token_header* header, RectPayload& p, uint32_t& length) {
    length = header ? header->length : kRectLength;
    p.values[4] = 1;
    p.values[5] = 0;
    if (session_get_bytes(channel, reinterpret_cast<char*>(p.values), 8, 1) != 0) return false;
    if (length >= kRectLength)
        return session_get_bytes(channel, reinterpret_cast<char*>(&p.values[4]), 4, 1) == 0;
    if (length >= 18) return session_get_bytes(channel, reinterpret_cast<char*>(&p.values[5]), 2, 1) == 0;
    return true;
}

// A number after its keyword (none: the keyword was read), refused rather
// than clamped when it lies outside [min, max].
bool ParseValue(char** text, const char* keyword, int16_t* out, int min, int max) {
    int value = 0;
    if (!kw_int(text, keyword, &value, 1, 0)) return false;
    if (value < min || value > max) return script_parse_fail(kErrNumberTooLarge);
    *out = int16_t(value);
    return true;
}

bool ParseRect(char** text, RectPayload& p) {
    static const char* const keys[] = {"top", "left", "bottom", "right"};
    for (int i = 0; i < 4; ++i)
        if (!ParseValue(text, keys[i], &p.values[i], -32767, 32767)) return false;
    p.values[4] = 1;
    p.values[5] = 0;
    if (kw_optional(text, "style") && !ParseValue(text, nullptr, &p.values[5], 0, 2)) return false;
    if (kw_optional(text, "antialias") && !ParseValue(text, nullptr, &p.values[4], 0, 1)) return false;
    return assure_eol(text);
}

bool ReplayRect(session_channel* channel, token_header* header) {
    RectPayload p;
    uint32_t length = 0;
    if (!ReadRect(channel, header, p, length)) return false;
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const int16_t mode = p.values[5];
    if (mode < kNew || mode > kSubtract) return false;
    Rect r{p.values[0], p.values[1], p.values[2], p.values[3]};
    Rect inside;
    if (!SectRect(&r, &c->bounds, &inside)) return false;
    Selections::instance().set_antialias(p.values[4] != 0);
    return make_rect_selection(c, inside, mode, true);
}

namespace Script = Zantiq::Orvella::Script;

// A line of two keywords and no values: the second sets bit 0 of the header.
struct TwoKeywords {
    bool second = false;
};
Script::TokenDescriptor<TwoKeywords> TwoKeywordLine(short token, const char* first, const char* second) {
    Script::TokenDescriptor<TwoKeywords> d{token, first, {}};
    d.alternate_keyword = second;
    d.alternate = &TwoKeywords::second;
    return d;
}

const Script::TokenDescriptor<TwoKeywords> kDeselectLine = TwoKeywordLine(kDeselectToken, "deselect", "sel_none"),
                                           kMarqueeLine = TwoKeywordLine(kMarqueeToken, "show_marquee",
                                                                         "hide_marquee");
const Script::TokenDescriptor<Script::NoValues> kInvertLine = Script::BareLine(kInvertToken, "invert_selection"),
                                                kRemoveLine = Script::BareLine(kRemoveToken, "remove_selection"),
                                                kReselectLine = Script::BareLine(kReselectToken, "reselect");

// Shows or hides ("hide_marquee") the marquee of the current document; the
// step is recorded again either way.
bool ReplayMarquee(const TwoKeywords& line) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return true;
    const bool hide = line.second;
    const uint8_t state = hide ? 0 : 1;
    if (c->marquee_state != state) {
        c->marquee_state = state;
        c->Invalidate();
    }
    rec_token_and_flags(kMarqueeToken, hide ? 1 : 0);
    return true;
}

// "deselect" drops the floating layers' selection, "sel_none" the pixel
// selection; scripts before the split did both.
bool ReplayDeselect(const TwoKeywords& line) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const playback_state* played = script_playback().global_pbs;
    const bool old = played && played->script_version < kSplitDeselectVersion;
    const bool sel_none = line.second;
    if (old || sel_none) deselect_step(c);
    if (old || !sel_none) Neighbour<ILayersModel>::get().deselect_floater(c, true);
    return true;
}

bool ReplayInvert() { return invert_selection(canvas::GetCanvasMainBuffer(), true); }

bool ReplayRemove() {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    do_selection_remove(c);
    return true;
}

bool ReplayReselect() {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // Nothing to bring back is no failure of the script: the state stays.
    do_selection_reselect(c);
    return true;
}

} // namespace

void rec_rect_selection(const Rect& r, int16_t mode, bool antialias) {
    RectPayload p;
    p.values[0] = r.top;
    p.values[1] = r.left;
    p.values[2] = r.bottom;
    p.values[3] = r.right;
    p.values[4] = antialias ? 1 : 0;
    p.values[5] = mode;
    PutRect(nullptr, p);
}

bool proc_rect_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        RectPayload p;
        if (!ParseRect(text, p)) return false;
        PutRect(channel, p);
        return true;
    }
    case kRequestWrite: {
        RectPayload p;
        uint32_t length = 0;
        if (!ReadRect(channel, header, p, length)) return false;
        char line[160];
        if (length >= kRectLength)
            std::snprintf(line, sizeof line,
                          "rectangle_selection top %d left %d bottom %d right %d style %d antialias %d\n",
                          p.values[0], p.values[1], p.values[2], p.values[3], p.values[5], p.values[4]);
        else if (length >= 18)
            std::snprintf(line, sizeof line, "rectangle_selection top %d left %d bottom %d right %d style %d\n",
                          p.values[0], p.values[1], p.values[2], p.values[3], p.values[5]);
        else
            std::snprintf(line, sizeof line, "rectangle_selection top %d left %d bottom %d right %d\n", p.values[0],
                          p.values[1], p.values[2], p.values[3]);
        script_output(line);
        return true;
    }
    case kRequestReplay:
        return ReplayRect(channel, header);
    case kRequestList: {
        const uint32_t length = header ? header->length : kRectLength;
        static const short labels[] = {82, 83, 84, 85};
        for (short label : labels) {
            add_sl_short(label, get_session_offset(channel), 1, 0);
            int16_t value = 0;
            if (session_get_bytes(channel, reinterpret_cast<char*>(&value), 2, 1) != 0) return false;
        }
        if (length >= kRectLength) {
            add_sl_short(409, get_session_offset(channel), 0, 1);
            int16_t value = 0;
            if (session_get_bytes(channel, reinterpret_cast<char*>(&value), 2, 1) != 0) return false;
        }
        if (length >= 18) {
            add_sl_radio_buttons(430, get_session_offset(channel), 3);
            int16_t value = 0;
            if (session_get_bytes(channel, reinterpret_cast<char*>(&value), 2, 1) != 0) return false;
        }
        return true;
    }
    default:
        return true;
    }
}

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

} // namespace selection
