#include "color/color_scripts.h"

#include "brush/engine/brush_engine.h"
#include "brush/engine/chosen_brush.h"
#include "color/color_neighbours.h"
#include "color/current_color.h"
#include "picture/canvas.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

using Zantiq::Orvella::Color::CurrentColor;

namespace {

namespace Script = Zantiq::Orvella::Script;

// A colour line's record: the colour 0x00RRGGBB, and for a colour change
// whether it is the main colour (bit 0 of the header argument).
struct ColourLine {
    uint32_t rgb = 0;
    bool main = false;
};

// "red R green G blue B": a value outside 0 to 255 fails the line rather
// than being held to a colour nobody wrote. The script list shows a swatch.
Script::TokenField<ColourLine> colourField() {
    Script::TokenField<ColourLine> f{"red green blue", &ColourLine::rgb, {0, 255}, Script::kAnyValue, "%d",
                                     Script::Pixel(65)};
    f.refuses_outside = true;
    f.refusal = kErrNumberTooLarge;
    return f;
}

// "color ..." changes the main colour, "background_color ..." the other.
Script::TokenDescriptor<ColourLine> colourChangeLine() {
    Script::TokenDescriptor<ColourLine> d{kColorChangeToken, "background_color", {colourField()}};
    d.alternate_keyword = "color";
    d.alternate = &ColourLine::main;
    return d;
}
const Script::TokenDescriptor<ColourLine> kColourChangeLine = colourChangeLine();
const Script::TokenDescriptor<ColourLine> kPaperColourLine{kSetPaperColorToken, "set_paper_color", {colourField()}};

void putColourChange(session_channel* channel, bool main, uint32_t rgb) {
    Script::PutToken(kColourChangeLine, channel, ColourLine{rgb & 0xFFFFFFu, main});
}

bool readWord(session_channel* channel, uint32_t* value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(value), 4, 2) == 0;
}

// Plays a colour-change token whose header was read: a run of tokens of the
// same colour collapses into its last value.
bool replayColorChange(session_channel* channel, token_header* header) {
    const bool main = header && (header->flags & 1);
    uint32_t value = 0;
    for (;;) {
        if (!readWord(channel, &value)) return false;
        token_header next;
        const TokenRun run = session_continue_run(channel, kColorChangeToken, 1, main ? 1 : 0, next);
        if (run == TokenRun::kFailed) return false;
        if (run == TokenRun::kEnded) break;
    }
    value &= 0xFFFFFFu;
    CurrentColor& colors = CurrentColor::instance();
    if (main) {
        colors.setForeRGB(value);
        Brush::ChosenBrush::get().change([value](Brush::ActiveBrush& b) { set_brush_state_cur_color(b, value); }, false);
    } else {
        colors.setBackRGB(value);
        Brush::ChosenBrush::get().change([value](Brush::ActiveBrush& b) { set_brush_state_bkg_color(b, value); }, false);
    }
    rec_color_change(main ? 1 : 0, value);
    colors.total_rgb_change(Zantiq::Orvella::Color::kActiveColor);
    Zantiq::Orvella::Color::ColorNeighbours::get().gradientRampUpdate();
    return true;
}

} // namespace

void rec_color_change(short main, uint32_t rgb) {
    CurrentColor& colors = CurrentColor::instance();
    std::optional<uint32_t>& recorded = main ? colors.recordedMain : colors.recordedBack;
    rgb &= 0xFFFFFFu;
    // While broadcasting is held back the recordings do not learn the
    // colour: the next change records it whatever it is.
    if (script_sessions().broadcasting_suspended) {
        recorded.reset();
        return;
    }
    if (recorded == rgb) return;
    recorded = rgb;
    putColourChange(nullptr, main != 0, rgb);
    colors.changed_mask |= main ? 1u : 2u;
}

void rec_color_change_direct(session_channel* channel, short main, uint32_t rgb) {
    if (channel) putColourChange(channel, main != 0, rgb);
    CurrentColor& colors = CurrentColor::instance();
    (main ? colors.recordedMain : colors.recordedBack) = rgb & 0xFFFFFFu;
    colors.changed_mask |= main ? 1u : 2u;
}

void rec_set_paper_color(uint32_t rgb) { Script::PutToken(kPaperColourLine, nullptr, ColourLine{rgb & 0xFFFFFFu}); }

// A run of colour changes is played as one (the replay reads on past the
// token); the other requests are the line's.
bool proc_color_change(short request, session_channel* channel, token_header* header, char** text,
                       bool alternate) {
    if (request == kRequestReplay) return replayColorChange(channel, header);
    return Script::HandleToken(kColourChangeLine, nullptr, request, channel, header, text, alternate);
}

namespace {

bool replayPaperColour(const ColourLine& line) {
    const uint32_t value = line.rgb & 0xFFFFFFu;
    if (Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer()) document->paper_color = value;
    rec_set_paper_color(value);
    return true;
}

} // namespace

bool proc_set_paper_color(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kPaperColourLine, replayPaperColour, request, channel, header, text);
}

bool swap_colors() {
    CurrentColor::instance().swapForeBack(true);
    return true;
}

namespace Zantiq::Orvella::Color {

void attach_color_script_handlers() {
    attach_script_handler("proc_color_change", proc_color_change);
    attach_script_handler("proc_set_paper_color", proc_set_paper_color);
}

} // namespace Zantiq::Orvella::Color
