// The line "woodcut" (token 303): its head declared once, in the token's
// order and in the text's, then the match and fill colours, each on a line of
// its own in the text and closed by "end_woodcut"; read, written and listed
// whole, played through the Woodcut effect's door and recorded again.
#include "effects/surface/woodcut_effect.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "canvasedit/edit_shared.h"
#include "effects/line_fields.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::CheckBox;
using Script::kAnyValue;
using Script::RadioButtons;
using Script::SliderFloat;
using Script::SliderShort;
using Script::TokenDescriptor;
using Script::TokenField;

constexpr short kMatchColourLabel = 481, kFillColourLabel = 482;
constexpr short kScriptLineRoom = 260;

// The woodcut head's fields by name; the stream and the line take them in
// different orders.
TokenField<WoodcutHead> WoodcutField(const char* name) {
    using F = LineField<WoodcutHead>;
    const TokenField<WoodcutHead> fields[] = {
        F("black_edge", &WoodcutHead::black_edge, {0, 100}, "%8.5f")
            .listedAs(SliderFloat, 450, double(0.1f), 3),
        F("erosion_edge", &WoodcutHead::erosion_edge, {0, 100}, "%8.5f")
            .listedAs(SliderFloat, 451, double(0.1f), 3),
        F("heaviness", &WoodcutHead::heaviness, {0, 1}, "%8.5f")
            .listedAs(SliderFloat, 452, double(0.001f), 0),
        F("color_edge", &WoodcutHead::color_edge, {0, 100}, "%8.5f")
            .listedAs(SliderFloat, 454, double(0.1f), 3),
        F("erosion_time", &WoodcutHead::erosion_time, {0, 20}, "%d").listedAs(SliderShort, 455, 1),
        // A stored token may carry no colours; its length is checked against the count.
        F("n_colors", &WoodcutHead::n_colors, {1, kWoodcutColourTableSize}, "%d")
            .stored({0, kWoodcutColourTableSize})
            .listedAs(SliderShort, 456, 1),
        F("color_source", &WoodcutHead::color_source, {0, 2}, "%d").listedAs(RadioButtons(478, 3)),
        {"output_black", &WoodcutHead::output_black, {0, 1}, kAnyValue, "%d", CheckBox(464)},
        {"output_color", &WoodcutHead::output_color, {0, 1}, kAnyValue, "%d", CheckBox(465)}};
    for (TokenField<WoodcutHead> f : fields) {
        if (std::string_view(f.name) != name) continue;
        // What the effect takes beyond what the line holds a value to (an
        // edge from 1, some colours) is refused as a line is read and as a
        // stored token is played, with the alert naming the field.
        if (std::string_view(name).ends_with("_edge")) f.within = f.played_within = kWoodcutEdges;
        // A count of colours is the number of colour lines that follow: one
        // beyond the table is refused, never held to it.
        if (std::string_view(name) == "n_colors") {
            f.refuses_outside = true;
            f.played_within = kWoodcutColourCounts;
        }
        return f;
    }
    return fields[0];
}

TokenDescriptor<WoodcutHead> WoodcutHeadIn(std::initializer_list<const char*> order) {
    TokenDescriptor<WoodcutHead> d{kWoodcutToken, "woodcut", {}};
    for (const char* name : order) d.fields.push_back(WoodcutField(name));
    return d;
}

const TokenDescriptor<WoodcutHead> kWoodcutHead =
    WoodcutHeadIn({"black_edge", "erosion_edge", "heaviness", "color_edge", "erosion_time", "n_colors",
                   "color_source", "output_black", "output_color"});
const TokenDescriptor<WoodcutHead> kWoodcutTextHead =
    WoodcutHeadIn({"black_edge", "erosion_time", "erosion_edge", "heaviness", "color_source", "n_colors",
                   "color_edge", "output_black", "output_color"});

// One colour line after a woodcut's head.
struct WoodcutColourLine {
    uint32_t colour = 0;
};

TokenDescriptor<WoodcutColourLine> WoodcutColourText(const char* keyword) {
    return {0, keyword, {{"red green blue", &WoodcutColourLine::colour, Script::kAnyValue}}};
}
const TokenDescriptor<WoodcutColourLine> kMatchColourText = WoodcutColourText("match_color");
const TokenDescriptor<WoodcutColourLine> kFillColourText = WoodcutColourText("fill_color");
constexpr const char* kWoodcutEnd = "end_woodcut";

// A whole woodcut: its head and its colours.
using WoodcutToken = WoodcutValues;

uint32_t WoodcutLength(int colours) { return Script::TokenLength(woodcut_head()) + uint32_t(8 * colours); }

// Reads `n` colour lines of `line`'s keyword, each on its own line.
bool ParseWoodcutColours(const TokenDescriptor<WoodcutColourLine>& line, int n, uint32_t* colours) {
    char buffer[kScriptLineRoom];
    for (int i = 0; i < n; ++i) {
        char* cursor = nullptr;
        WoodcutColourLine c;
        if (!continuation_line(&cursor, buffer, line.keyword) || !Script::ParseLine(line, &cursor, c)) return false;
        colours[i] = c.colour;
    }
    return true;
}

bool ParseWoodcut(session_channel* channel, char** text) {
    WoodcutToken w;
    WoodcutHead& head = w;
    if (!Script::ParseLine(woodcut_text_head(), text, head)) return false;
    const int n = head.n_colors;
    if (!ParseWoodcutColours(kMatchColourText, n, w.match_colors) ||
        !ParseWoodcutColours(kFillColourText, n, w.fill_colors))
        return false;
    char buffer[kScriptLineRoom];
    char* cursor = nullptr;
    if (!continuation_line(&cursor, buffer, kWoodcutEnd) || !assure_eol(&cursor)) return false;
    if (channel) put_woodcut_token(channel, head, w.match_colors, w.fill_colors);
    return true;
}

// Reads a colour word of a stored woodcut; false when it is missing or not 0RGB.
bool ReadWoodcutColour(session_channel* channel, uint32_t& colour) {
    return session_get_bytes(channel, reinterpret_cast<char*>(&colour), 4, CanvasEdit::kColourKind) == 0 &&
           colour <= 0xFFFFFFu;
}

// Reads a stored woodcut whole: its head in range and exactly its colours.
// One to be played that holds a value the effect would not take is refused
// with the alert naming the field.
bool ReadWoodcut(session_channel* channel, const token_header* header, WoodcutToken& w, bool playing) {
    WoodcutHead& head = w;
    if (!channel || !header) return false;
    if (!(playing ? Script::ReadPlayedToken(woodcut_head(), channel, header, head)
                  : Script::ReadToken(woodcut_head(), channel, header, head)))
        return false;
    const int n = head.n_colors;
    if (header->length != WoodcutLength(n)) return false;
    const std::pair<const TokenDescriptor<WoodcutColourLine>*, uint32_t*> tables[] = {
        {&kMatchColourText, w.match_colors}, {&kFillColourText, w.fill_colors}};
    for (const auto& [line, table] : tables)
        for (int i = 0; i < n; ++i)
            if (!ReadWoodcutColour(channel, table[i]))
                return playing && table[i] > 0xFFFFFFu && Script::RefusePlayedValue(line->keyword, line->fields[0]);
    return true;
}

void WriteWoodcut(const WoodcutToken& w) {
    const WoodcutHead& head = w;
    script_output(Script::TextLine(woodcut_text_head(), head).c_str());
    const std::pair<const TokenDescriptor<WoodcutColourLine>*, const uint32_t*> tables[] = {
        {&kMatchColourText, w.match_colors}, {&kFillColourText, w.fill_colors}};
    for (const auto& [line, colours] : tables)
        for (int i = 0; i < head.n_colors; ++i)
            script_output(("  " + Script::TextLine(*line, WoodcutColourLine{colours[i]})).c_str());
    script_output((std::string(kWoodcutEnd) + "\n").c_str());
}

bool PlayWoodcut(WoodcutToken& w) {
    // A stored token's switches of any value but 0 play, and record again, as 1.
    w.output_black = w.output_black != 0 ? 1 : 0;
    w.output_color = w.output_color != 0 ? 1 : 0;
    return played_effect_answer(WoodcutScript::get().play(w), "woodcut", static_cast<const WoodcutToken&>(w),
                                &rec_woodcut);
}

// The script list: the head's controls and values, then a colour line for
// each colour.
bool ListWoodcut(session_channel* channel, const token_header* header) {
    if (!channel || !header) return false;
    WoodcutHead head;
    for (const auto& f : woodcut_head().fields) {
        Script::descriptor_detail::ListField(f, get_session_offset(channel));
        if (!Script::descriptor_detail::ReadField(f, channel, head, true)) return false;
    }
    if (header->length != WoodcutLength(head.n_colors)) return false;
    uint32_t colour = 0;
    for (const short label : {kMatchColourLabel, kFillColourLabel})
        for (int i = 0; i < head.n_colors; ++i) {
            add_sl_Pixel(label, get_session_offset(channel));
            if (!ReadWoodcutColour(channel, colour)) return false;
        }
    return true;
}

} // namespace

const TokenDescriptor<WoodcutHead>& woodcut_head() { return kWoodcutHead; }
const TokenDescriptor<WoodcutHead>& woodcut_text_head() { return kWoodcutTextHead; }

void put_woodcut_token(session_channel* channel, const WoodcutHead& head, const uint32_t* match,
                       const uint32_t* fill) {
    const int n = head.n_colors < 0 ? 0 : head.n_colors;
    Script::PutToken(kWoodcutHead, channel, head, Script::TokenLength(kWoodcutHead) + uint32_t(8 * n));
    for (int i = 0; i < n; ++i) token_put_to(channel, &match[i], 4, CanvasEdit::kColourKind);
    for (int i = 0; i < n; ++i) token_put_to(channel, &fill[i], 4, CanvasEdit::kColourKind);
}

void rec_woodcut(const WoodcutValues& a) {
    // The count written is the number of colours that follow, within the
    // tables, so a reader that trusts it never runs past the token.
    WoodcutHead head = a;
    head.n_colors = int16_t(std::clamp<int>(a.n_colors, 0, kWoodcutColourTableSize));
    put_woodcut_token(nullptr, head, a.match_colors, a.fill_colors);
}

bool proc_woodcut(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request == kRequestFields) return Script::DescribeLines(text, kWoodcutTextHead, kMatchColourText);
    if (request == kRequestParse) return ParseWoodcut(channel, text);
    if (request == kRequestList) return ListWoodcut(channel, header);
    if (request != kRequestWrite && request != kRequestReplay) return true;
    // Too large for the stack of a playback's handler chain.
    auto w = std::make_unique<WoodcutToken>();
    if (!ReadWoodcut(channel, header, *w, request == kRequestReplay)) return false;
    if (request == kRequestReplay) return PlayWoodcut(*w);
    WriteWoodcut(*w);
    return true;
}

} // namespace Zantiq::Orvella::Effects
