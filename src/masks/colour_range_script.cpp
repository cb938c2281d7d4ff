// The colour-range token: 38 bytes (header, six floats, the colour as one
// 32-bit word, the inversion as a short), each value read with its type. A
// played token is checked against the bounds the text reader enforces
// before anything runs.
#include "masks/colour_range_script.h"

#include <cmath>
#include <cstdio>

#include "masks/colour_select_dialog.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

namespace masks {

namespace {

constexpr short kFloatKind = 4, kLongKind = 2, kShortKind = 1, kHeaderKind = 6;
constexpr short kFirstListLabel = 214;

// The floats in the token's order, with the bound each must keep.
struct FloatField {
    const char* name;
    float ColourSelectArguments::*field;
    float high;
};
constexpr FloatField kFloats[6] = {
    {"hueR", &ColourSelectArguments::h_range, 1.0f}, {"hueF", &ColourSelectArguments::h_feather, 2.0f},
    {"satR", &ColourSelectArguments::s_range, 1.0f}, {"satF", &ColourSelectArguments::s_feather, 2.0f},
    {"valR", &ColourSelectArguments::v_range, 1.0f}, {"valF", &ColourSelectArguments::v_feather, 2.0f},
};

void Put(session_channel* channel, const void* data, short length, short kind) {
    const auto* bytes = static_cast<const char*>(data);
    if (channel != nullptr)
        token_put_inner(channel, bytes, length, kind);
    else
        token_put(bytes, length, kind);
}

void PutToken(session_channel* channel, bool new_channel, const ColourSelectArguments& p, int16_t invert) {
    const token_header header{uint16_t(kColourRangeToken), uint16_t(new_channel ? 1 : 0), kColourRangeTokenLength};
    Put(channel, &header, 8, kHeaderKind);
    for (const FloatField& f : kFloats) {
        const float value = p.*(f.field);
        Put(channel, &value, 4, kFloatKind);
    }
    const int32_t colour = int32_t(p.colour & 0x00FFFFFFu);
    Put(channel, &colour, 4, kLongKind);
    Put(channel, &invert, 2, kShortKind);
}

// The values as they were recorded: the raw colour word and invert short.
struct RawToken {
    ColourSelectArguments params;
    int32_t colour = 0;
    int16_t invert = 0;
};

bool ReadRaw(session_channel* channel, const token_header* header, RawToken& raw) {
    if (header != nullptr && header->length != kColourRangeTokenLength) return false;
    for (const FloatField& f : kFloats) {
        float value = 0;
        if (session_get_bytes(channel, reinterpret_cast<char*>(&value), 4, kFloatKind) != 0) return false;
        raw.params.*(f.field) = value;
    }
    if (session_get_bytes(channel, reinterpret_cast<char*>(&raw.colour), 4, kLongKind) != 0) return false;
    if (session_get_bytes(channel, reinterpret_cast<char*>(&raw.invert), 2, kShortKind) != 0) return false;
    raw.params.colour = uint32_t(raw.colour) & 0x00FFFFFFu;
    raw.params.inverted = raw.invert != 0;
    return true;
}

bool NewChannelFlag(const token_header* header) { return header != nullptr && (header->flags & 1) != 0; }

} // namespace

void rec_colour_mask(bool select_mode, const ColourSelectArguments& params) {
    PutToken(nullptr, !select_mode, params, int16_t(params.inverted ? 1 : 0));
}

bool colour_range_token_values_valid(const ColourSelectArguments& params, uint32_t raw_colour) {
    return colour_select_params_valid(params) && (raw_colour & 0xFF000000u) == 0;
}

bool read_colour_range_token(session_channel* channel, const token_header* header, ColourSelectArguments& params) {
    RawToken raw;
    if (!ReadRaw(channel, header, raw)) return false;
    params = raw.params;
    return true;
}

bool proc_colour_mask_cs(short what, session_channel* channel, token_header* header, char** text, bool alternate) {
    switch (what) {
    case kRequestParse: {
        ColourSelectArguments p;
        for (const FloatField& f : kFloats)
            if (!kw_float(text, f.name, &(p.*(f.field)), 0.0f, f.high)) return false;
        short red = 0, green = 0, blue = 0, invert = 0;
        if (!kw_short(text, "redCol", &red, 0, 255) || !kw_short(text, "greenCol", &green, 0, 255) ||
            !kw_short(text, "blueCol", &blue, 0, 255) || !kw_short(text, "invert", &invert, 0, 255) ||
            !assure_eol(text))
            return false;
        p.colour = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
        PutToken(channel, alternate, p, invert);
        return true;
    }
    case kRequestWrite: {
        RawToken raw;
        if (!ReadRaw(channel, header, raw)) return false;
        std::string line = NewChannelFlag(header) ? "colour_mask" : "colour_select";
        char item[64];
        for (const FloatField& f : kFloats) {
            std::snprintf(item, sizeof item, " %s %10.5f", f.name, double(raw.params.*(f.field)));
            line += item;
        }
        const uint32_t c = uint32_t(raw.colour);
        std::snprintf(item, sizeof item, " redCol %u greenCol %u blueCol %u invert %d\n", (c >> 16) & 0xFFu,
                      (c >> 8) & 0xFFu, c & 0xFFu, int(raw.invert));
        line += item;
        script_output(line.c_str());
        return true;
    }
    case kRequestReplay: {
        RawToken raw;
        if (!ReadRaw(channel, header, raw)) return false;
        // A binary token is outside input: values the text reader would
        // refuse (out of bounds, NaN, a colour above 24 bits) stop the step.
        if (!colour_range_token_values_valid(raw.params, uint32_t(raw.colour))) return false;
        show_colour_select_scripted(!NewChannelFlag(header), raw.params);
        return true;
    }
    case kRequestList: {
        short label = kFirstListLabel;
        float skipped = 0;
        for (const FloatField& f : kFloats) {
            add_sl_slider_float(label++, get_session_offset(channel), 0.0f, f.high, 0.01f, 0);
            (void)session_get_bytes(channel, reinterpret_cast<char*>(&skipped), 4, kFloatKind);
        }
        add_sl_Pixel(label++, get_session_offset(channel));
        int32_t colour = 0;
        (void)session_get_bytes(channel, reinterpret_cast<char*>(&colour), 4, kLongKind);
        add_sl_check_box(label, get_session_offset(channel));
        return true;
    }
    default:
        return true;
    }
}

void attach_colour_range_script(bool attach) {
    attach_script_handler("proc_colour_mask_cs", attach ? proc_colour_mask_cs : nullptr);
}

} // namespace masks
