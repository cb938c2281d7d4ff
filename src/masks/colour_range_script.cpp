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
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Masks {

namespace {

constexpr short kFirstListLabel = 214;

// "colour_select" (or "colour_mask", into a new channel, bit 0 of the
// header) with the hue, saturation and value ranges (0 to 1) and feathers (0
// to 2), the colour and the inversion; a line's value outside is held to
// its range.
struct ColourRangeLine {
    float h_range = 0, h_feather = 0, s_range = 0, s_feather = 0, v_range = 0, v_feather = 0;
    uint32_t colour = 0;
    int16_t invert = 0;
    bool new_channel = false;
};

namespace Script = Zantiq::Orvella::Script;

Script::TokenField<ColourRangeLine> ColourRangeField(const char* name, float ColourRangeLine::*member, float high,
                                               short label) {
    return {name, member, {0, high}, Script::kAnyValue, "%10.5f", Script::SliderFloat(label, 0.0, high, 0.01, 0)};
}

const Script::TokenDescriptor<ColourRangeLine> kColourRangeLine = [] {
    short label = kFirstListLabel;
    Script::TokenDescriptor<ColourRangeLine> d{
        kColourRangeToken,
        "colour_select",
        {ColourRangeField("hueR", &ColourRangeLine::h_range, 1.0f, label++),
         ColourRangeField("hueF", &ColourRangeLine::h_feather, 2.0f, label++),
         ColourRangeField("satR", &ColourRangeLine::s_range, 1.0f, label++),
         ColourRangeField("satF", &ColourRangeLine::s_feather, 2.0f, label++),
         ColourRangeField("valR", &ColourRangeLine::v_range, 1.0f, label++),
         ColourRangeField("valF", &ColourRangeLine::v_feather, 2.0f, label++),
         {"redCol greenCol blueCol", &ColourRangeLine::colour, Script::kAnyValue, Script::kAnyValue, "%d",
          Script::Pixel(label)},
         {"invert", &ColourRangeLine::invert, {0, 255}, Script::kAnyValue, "%d", Script::CheckBox(short(label + 1))}}};
    d.alternate_keyword = "colour_mask";
    d.alternate = &ColourRangeLine::new_channel;
    d.length_check = Script::LengthCheck::kExact;
    d.lists_unread = true;
    return d;
}();

ColourSelectArguments ColourRangeArgumentsOf(const ColourRangeLine& line) {
    ColourSelectArguments p;
    p.h_range = line.h_range;
    p.h_feather = line.h_feather;
    p.s_range = line.s_range;
    p.s_feather = line.s_feather;
    p.v_range = line.v_range;
    p.v_feather = line.v_feather;
    p.colour = line.colour & 0x00FFFFFFu;
    p.inverted = line.invert != 0;
    return p;
}

// A binary token is outside input: values the text reader would refuse (out
// of bounds, NaN, a colour above 24 bits) stop the step.
bool PlayColourRange(const ColourRangeLine& line) {
    const ColourSelectArguments p = ColourRangeArgumentsOf(line);
    if (!colour_range_token_values_valid(p, line.colour)) return false;
    show_colour_select_scripted(!line.new_channel, p);
    return true;
}

} // namespace

void rec_colour_mask(bool select_mode, const ColourSelectArguments& params) {
    ColourRangeLine line{params.h_range, params.h_feather, params.s_range,          params.s_feather,
                         params.v_range, params.v_feather, params.colour & 0x00FFFFFFu, int16_t(params.inverted ? 1 : 0),
                         !select_mode};
    Script::PutToken(kColourRangeLine, nullptr, line);
}

bool colour_range_token_values_valid(const ColourSelectArguments& params, uint32_t raw_colour) {
    return colour_select_params_valid(params) && (raw_colour & 0xFF000000u) == 0;
}

bool read_colour_range_token(session_channel* channel, const token_header* header, ColourSelectArguments& params) {
    if (header != nullptr && header->length != kColourRangeTokenLength) return false;
    ColourRangeLine line;
    if (!Script::ReadToken(kColourRangeLine, channel, header, line)) return false;
    params = ColourRangeArgumentsOf(line);
    return true;
}

bool proc_colour_mask_cs(short what, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kColourRangeLine, PlayColourRange, what, channel, header, text, alternate);
}

void attach_colour_range_script(bool attach) {
    attach_script_handler("proc_colour_mask_cs", attach ? proc_colour_mask_cs : nullptr);
}

} // namespace Zantiq::Orvella::Masks
