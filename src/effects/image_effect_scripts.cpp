// The script commands of Woodcut, Pop Art Fill and Blobs: made from their declared lines, played back through
// the effects' registered doors and recorded again when the effect ran.
#include "effects/image_effect_scripts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "canvasedit/edit_shared.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/tonal/brightness_contrast_effect.h"
#include "platform/strings/string_conversions.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Effects {

namespace {

namespace Edit = CanvasEdit;
using Script::TokenDescriptor;

constexpr short kMatchColourLabel = 481, kFillColourLabel = 482;
constexpr short kScriptLineRoom = 260;

// The outcome of a played line: an effect that ran is recorded again.
template <class Values>
bool PlayedEffectAnswer(ScriptedEffectRun run, const char* keyword, const Values& values, void (*recorder)(const Values&)) {
    if (run == ScriptedEffectRun::applied) recorder(values);
    return played_line_goes_on(run, keyword);
}

bool PlayPopArt(const Edit::PopArtArguments& played) {
    Edit::PopArtArguments v = played;
    // A stored token's switch of any value but 0 plays, and records again, as 1.
    v.inverted = v.inverted != 0 ? 1 : 0;
    return PlayedEffectAnswer(PopArtScript::get().play(v), "pop_art", v, &Edit::rec_pop_art);
}

bool PlayBlobs(const Edit::BlobsLine& line) {
    Edit::BlobsArguments v;
    v.numberOfBlobs = line.numberOfBlobs;
    v.minSize = line.minSize;
    v.maxSize = line.maxSize;
    v.subsample = line.subsample;
    v.usingCurrent = line.usingCurrent;
    int32_t number = line.blobSeed;
    // No seed given: the program's stream draws one.
    if (number == 0) {
        Utility::rnd();
        number = ::Zantiq::Orvella::Utility::seed;
    }
    v.blobSeed = utf8_to_w(std::to_string(number));
    v.randSeed = line.randSeed != 0 ? 1 : 0;
    return PlayedEffectAnswer(BlobsScript::get().play(v), "blobs", v, &Edit::rec_blobs);
}

// ---------------------------------------------------------------- woodcut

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
using WoodcutToken = Edit::WoodcutArguments;

uint32_t WoodcutLength(int colours) { return Script::TokenLength(Edit::woodcut_head()) + uint32_t(8 * colours); }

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
    Edit::WoodcutHead& head = w;
    if (!Script::ParseLine(Edit::woodcut_text_head(), text, head)) return false;
    const int n = head.n_colors;
    if (!ParseWoodcutColours(kMatchColourText, n, w.match_colors) ||
        !ParseWoodcutColours(kFillColourText, n, w.fill_colors))
        return false;
    char buffer[kScriptLineRoom];
    char* cursor = nullptr;
    if (!continuation_line(&cursor, buffer, kWoodcutEnd) || !assure_eol(&cursor)) return false;
    if (channel) Edit::put_woodcut_token(channel, head, w.match_colors, w.fill_colors);
    return true;
}

// Reads a colour word of a stored woodcut; false when it is missing or not 0RGB.
bool ReadWoodcutColour(session_channel* channel, uint32_t& colour) {
    return session_get_bytes(channel, reinterpret_cast<char*>(&colour), 4, Edit::kColourKind) == 0 &&
           colour <= 0xFFFFFFu;
}

// Reads a stored woodcut whole: its head in range and exactly its colours.
bool ReadWoodcut(session_channel* channel, const token_header* header, WoodcutToken& w) {
    Edit::WoodcutHead& head = w;
    if (!channel || !header || !Script::ReadToken(Edit::woodcut_head(), channel, header, head)) return false;
    const int n = head.n_colors;
    if (header->length != WoodcutLength(n)) return false;
    for (uint32_t* table : {w.match_colors, w.fill_colors})
        for (int i = 0; i < n; ++i)
            if (!ReadWoodcutColour(channel, table[i])) return false;
    return true;
}

void WriteWoodcut(const WoodcutToken& w) {
    const Edit::WoodcutHead& head = w;
    script_output(Script::TextLine(Edit::woodcut_text_head(), head).c_str());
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
    return PlayedEffectAnswer(WoodcutScript::get().play(w), "woodcut", static_cast<const WoodcutToken&>(w),
                              &Edit::rec_woodcut);
}

// The script list: the head's controls and values, then a colour line for
// each colour.
bool ListWoodcut(session_channel* channel, const token_header* header) {
    if (!channel || !header) return false;
    Edit::WoodcutHead head;
    for (const auto& f : Edit::woodcut_head().fields) {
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

// ---------------------------------------------------------------- blobs

// The form a stored blobs token is printed in: the seed named only when it
// is not 0.
const TokenDescriptor<Edit::BlobsLine>& BlobsPrinted(const Edit::BlobsLine& v) {
    return Edit::blobs_line(v.blobSeed != 0 ? 32 : 28);
}

// A blobs token is of one of its three forms' lengths.
bool BlobsLengthTaken(const token_header* header) {
    return header && Script::TokenLength(Edit::blobs_line(header->length)) == header->length;
}

} // namespace

bool played_line_goes_on(ScriptedEffectRun run, const char* keyword) {
    if (run != ScriptedEffectRun::unavailable) return true;
    tell_command_unavailable(keyword);
    aborted = true;
    return false;
}

bool proc_pop_art(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(Edit::pop_art_line(), PlayPopArt, request, channel, header, text);
}

bool proc_blobs(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request == kRequestParse) {
        // The seed, the current-image switch and the random-seed switch may
        // each be left out (older lines have no "randSeed"); a line with a
        // seed writes the long form, one without the middle form.
        Edit::BlobsLine v;
        if (!Script::ParseLine(Edit::blobs_text_line(), text, v)) return false;
        if (channel) Script::PutToken(Edit::blobs_line(v.blobSeed != 0 ? 32 : 28), channel, v);
        return true;
    }
    if (request != kRequestWrite && request != kRequestReplay && request != kRequestList) return true;
    if (!BlobsLengthTaken(header)) return false;
    const TokenDescriptor<Edit::BlobsLine>& stored = Edit::blobs_line(header->length);
    if (request == kRequestList) return Script::ListToken(stored, channel, header);
    Edit::BlobsLine v;
    if (!Script::ReadToken(stored, channel, header, v)) return false;
    if (request == kRequestReplay) return PlayBlobs(v);
    script_output(Script::TextLine(BlobsPrinted(v), v).c_str());
    return true;
}

bool proc_woodcut(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request == kRequestParse) return ParseWoodcut(channel, text);
    if (request == kRequestList) return ListWoodcut(channel, header);
    if (request != kRequestWrite && request != kRequestReplay) return true;
    // Too large for the stack of a playback's handler chain.
    auto w = std::make_unique<WoodcutToken>();
    if (!ReadWoodcut(channel, header, *w)) return false;
    if (request == kRequestReplay) return PlayWoodcut(*w);
    WriteWoodcut(*w);
    return true;
}

void attach_image_effect_scripts() {
    // The declared lines enter their vocabulary rows as they are attached.
    declaration<MotionBlurArguments>().attachScript();
    declaration<BrightnessContrastArgs>().attachScript();
    attach_script_handler("proc_woodcut", proc_woodcut);
    attach_script_handler("proc_pop_art", proc_pop_art);
    attach_script_handler("proc_blobs", proc_blobs);
}

} // namespace Zantiq::Orvella::Effects
