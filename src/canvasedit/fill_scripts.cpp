// Parsing, writing, replaying and listing the fill tokens. Only the fill
// sources that produce pixels (0 to 3) are taken: a line naming another is
// refused, and a token carrying one stops the playback with nothing filled.
#include "canvasedit/fill_scripts.h"

#include <cmath>
#include <cstdio>

#include "canvasedit/fill.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "selection/paint_bucket.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

constexpr uint32_t kShortLength = 10, kOlderFillLength = 8, kOpacityLength = 22, kEditLength = 18;
// Script-list labels.
constexpr short kFillSourceLabel = 99, kOpacityLabel = 108, kAmountLabel = 459, kEditSourceLabel = 472,
                kColourLabel = 1;

bool Producible(int16_t source) { return source >= 0 && source <= kLastFillSource; }

// A parsed source the fill cannot fill with: the line is refused.
bool RefuseSource(int16_t source) { return Producible(source) || script_parse_fail(kErrOutOfRange); }

bool ReadShort(session_channel* channel, int16_t* value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(value), 2, 1) == 0;
}

void PutSource(session_channel* channel, short token, int16_t source) {
    token_put_header(channel, token, kShortLength);
    token_put_to(channel, &source, 2, 1);
}

void PutOpacity(session_channel* channel, int16_t source, double opacity) {
    token_put_header(channel, kOpacityFill3Token, kOpacityLength);
    token_put_to(channel, &source, 2, 1);
    token_put_to(channel, &opacity, 8, 5);
}

void PutEdit(session_channel* channel, const FillEffectArguments& a) {
    token_put_header(channel, kEditFillToken, kEditLength);
    token_put_to(channel, &a.fill_with, 2, 1);
    token_put_to(channel, &a.amount, 4, 3);
    token_put_to(channel, &a.colour, 4, 2);
}

// The fill of a played token: `source` becomes the fill source and stays.
// The token is recorded again when it filled.
template <class Record>
bool PlayFill(int16_t source, Record record) {
    if (!Producible(source)) return false;
    selection::external_set_fill_with(source);
    if (do_fill(kKeepFillSource, false, true)) record();
    return true;
}

// "fill" and "fill_3": one source. `older` allows the 8-byte "fill" token.
bool HandleSource(short token, const char* name, bool with_optional, short max, short request,
                  session_channel* channel, token_header* header, char** text) {
    const bool older = token == kFillToken && header != nullptr && header->length == kOlderFillLength;
    int16_t source = 0;
    switch (request) {
    case kRequestParse:
        if (!with_optional || kw_optional(text, "with"))
            if (!kw_short(text, with_optional ? nullptr : "with", &source, 0, max)) return false;
        if (!assure_eol(text) || !RefuseSource(source)) return false;
        PutSource(channel, token, source);
        return true;
    case kRequestWrite: {
        if (!older && !ReadShort(channel, &source)) return false;
        char line[64];
        std::snprintf(line, sizeof line, "%s with %d\n", name, source);
        script_output(line);
        return true;
    }
    case kRequestReplay:
        if (!older && !ReadShort(channel, &source)) return false;
        if (token == kFill3Token) fill_state().set_fill_opacity(1.0);
        return PlayFill(source, [&] { PutSource(nullptr, token, source); });
    case kRequestList:
        if (older) return true;
        add_sl_radio_buttons(kFillSourceLabel, get_session_offset(channel), 4);
        return ReadShort(channel, &source);
    default:
        return true;
    }
}

} // namespace

bool proc_fill(short request, session_channel* channel, token_header* header, char** text, bool) {
    return HandleSource(kFillToken, "fill", true, 20, request, channel, header, text);
}

bool proc_orvella3_fill(short request, session_channel* channel, token_header* header, char** text, bool) {
    return HandleSource(kFill3Token, "fill_3", false, 255, request, channel, header, text);
}

bool proc_p3_fill_with_opacity(short request, session_channel* channel, token_header*, char** text, bool) {
    int16_t source = 0;
    double opacity = 1.0;
    switch (request) {
    case kRequestParse:
        if (!kw_short(text, "with", &source, 0, 255) || !kw_double(text, "opacity", &opacity, 0.0, 1.0) ||
            !assure_eol(text) || !RefuseSource(source))
            return false;
        PutOpacity(channel, source, opacity);
        return true;
    case kRequestWrite: {
        if (!ReadShort(channel, &source) ||
            session_get_bytes(channel, reinterpret_cast<char*>(&opacity), 8, 5) != 0)
            return false;
        char line[96];
        std::snprintf(line, sizeof line, "opac_fill_3 with %d opacity %8.5f\n", source, opacity);
        script_output(line);
        return true;
    }
    case kRequestReplay:
        if (!ReadShort(channel, &source) ||
            session_get_bytes(channel, reinterpret_cast<char*>(&opacity), 8, 5) != 0 || !std::isfinite(opacity) ||
            !Producible(source))
            return false;
        fill_state().set_fill_opacity(opacity);
        return PlayFill(source, [&] { PutOpacity(nullptr, source, fill_state().fill_opacity()); });
    case kRequestList:
        add_sl_radio_buttons(kFillSourceLabel, get_session_offset(channel), 4);
        if (!ReadShort(channel, &source)) return false;
        add_sl_slider_double(kOpacityLabel, get_session_offset(channel), 0.0, 1.0, 1.0 / 256.0, 0);
        return session_get_bytes(channel, reinterpret_cast<char*>(&opacity), 8, 5) == 0;
    default:
        return true;
    }
}

bool proc_edit_fill(short request, session_channel* channel, token_header*, char** text, bool) {
    FillEffectArguments a;
    const auto read = [&] {
        return ReadShort(channel, &a.fill_with) &&
               session_get_bytes(channel, reinterpret_cast<char*>(&a.amount), 4, 3) == 0 &&
               session_get_bytes(channel, reinterpret_cast<char*>(&a.colour), 4, 2) == 0;
    };
    switch (request) {
    case kRequestParse: {
        short rgb[3] = {0, 0, 0};
        // The effect knows sources 0 to 4; 4 produces no pixels and is refused.
        if (!kw_short(text, "apreture_type", &a.fill_with, 0, 4) || !kw_float(text, "amount", &a.amount, 0.0f, 1.0f) ||
            !kw_short(text, "red1", &rgb[0], 0, 255) || !kw_short(text, "green1", &rgb[1], 0, 255) ||
            !kw_short(text, "blue1", &rgb[2], 0, 255) || !assure_eol(text) || !RefuseSource(a.fill_with))
            return false;
        a.colour = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
        PutEdit(channel, a);
        return true;
    }
    case kRequestWrite: {
        if (!read()) return false;
        char line[160];
        std::snprintf(line, sizeof line, "edit_fill apreture_type %d amount %10.5f red1 %d green1 %d blue1 %d\n",
                      a.fill_with, double(a.amount), int((a.colour >> 16) & 0xFF), int((a.colour >> 8) & 0xFF),
                      int(a.colour & 0xFF));
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        if (!read() || !Producible(a.fill_with) || !std::isfinite(a.amount)) return false;
        // The Fill effect's run: its source for this fill, its amount as the
        // opacity and its colour as the fill colour; the opacity put back.
        FillState& s = fill_state();
        const double was = s.fill_opacity();
        s.set_fill_opacity(double(a.amount));
        const bool filled = do_fill_with_colour(a.fill_with, false, true, a.colour & 0x00FFFFFFu);
        s.set_fill_opacity(was);
        if (filled) rec_fill(a);
        return true;
    }
    case kRequestList:
        add_sl_slider_short(kEditSourceLabel, get_session_offset(channel), 0, kLastFillSource, 1);
        if (!ReadShort(channel, &a.fill_with)) return false;
        add_sl_slider_float(kAmountLabel, get_session_offset(channel), 0.0099f, 1.0f, 0.01f, 3);
        if (session_get_bytes(channel, reinterpret_cast<char*>(&a.amount), 4, 3) != 0) return false;
        add_sl_Pixel(kColourLabel, get_session_offset(channel));
        return session_get_bytes(channel, reinterpret_cast<char*>(&a.colour), 4, 2) == 0;
    default:
        return true;
    }
}

void rec_fill(const FillEffectArguments& arguments) {
    FillEffectArguments a = arguments;
    a.amount = std::isfinite(a.amount) ? std::fmin(std::fmax(a.amount, 0.0f), 1.0f) : 1.0f;
    a.colour &= 0x00FFFFFFu;
    PutEdit(nullptr, a);
}

void attach_fill_script_handlers() {
    attach_script_handler("proc_fill", proc_fill);
    attach_script_handler("proc_orvella3_fill", proc_orvella3_fill);
    attach_script_handler("proc_orvella3_fill_with_opacity", proc_p3_fill_with_opacity);
    attach_script_handler("proc_edit_fill", proc_edit_fill);
}

} // namespace Zantiq::Orvella::CanvasEdit
