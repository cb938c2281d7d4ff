// Parsing, writing, replaying and listing the fill tokens. Only the fill
// sources that produce pixels (0 to 3) are taken: a line naming another is
// refused, and a token carrying one stops the playback with nothing filled.
#include "canvasedit/fill_scripts.h"

#include <cmath>

#include "canvasedit/fill.h"
#include "script/builtin_vocabulary.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/paint_bucket.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

using Script::TokenDescriptor;

// Script-list labels.
constexpr short kFillSourceLabel = 99, kOpacityLabel = 108, kAmountLabel = 459, kEditSourceLabel = 472,
                kColourLabel = 1;

struct SourceLine {
    int16_t source = 0;
};
struct OpacityLine {
    int16_t source = 0;
    double opacity = 1.0;
};

bool Producible(int16_t source) { return source >= 0 && source <= kLastFillSource; }

// A parsed source the fill cannot fill with: the line is refused.
bool RefuseSource(int16_t source) { return Producible(source) || script_parse_fail(kErrOutOfRange); }

// "fill" may leave out "with" and its value (source 0); older sessions hold
// the token without its value.
const TokenDescriptor<SourceLine> kFillLine{
    kFillToken,
    "fill",
    {{"with", &SourceLine::source, {0, 20}, Script::kAnyValue, "%d", Script::RadioButtons(kFillSourceLabel, 4), true}},
    true,
    [](const SourceLine& l) { return RefuseSource(l.source); }};

const TokenDescriptor<SourceLine> kFill3Line{
    kFill3Token,
    "fill_3",
    {{"with", &SourceLine::source, {0, 255}, Script::kAnyValue, "%d", Script::RadioButtons(kFillSourceLabel, 4)}},
    false,
    [](const SourceLine& l) { return RefuseSource(l.source); }};

const TokenDescriptor<OpacityLine> kOpacityFillLine{
    kOpacityFill3Token,
    "opac_fill_3",
    {{"with", &OpacityLine::source, {0, 255}, Script::kAnyValue, "%d", Script::RadioButtons(kFillSourceLabel, 4)},
     {"opacity", &OpacityLine::opacity, {0.0, 1.0}, Script::kAnyValue, "%8.5f",
      Script::SliderDouble(kOpacityLabel, 0.0, 1.0, 1.0 / 256.0, 0)}},
    false,
    [](const OpacityLine& l) { return RefuseSource(l.source); }};

// The Fill effect knows sources 0 to 4; 4 produces no pixels and is refused.
const TokenDescriptor<FillEffectArguments> kEditFillLine{
    kEditFillToken,
    "edit_fill",
    {{"apreture_type", &FillEffectArguments::fill_with, {0, 4}, Script::kAnyValue, "%d",
      Script::SliderShort(kEditSourceLabel, 0, kLastFillSource, 1)},
     {"amount", &FillEffectArguments::amount, {0.0, 1.0}, Script::kAnyValue, "%10.5f",
      Script::SliderFloat(kAmountLabel, 0.0099f, 1.0f, 0.01f, 3)},
     {"red1 green1 blue1", &FillEffectArguments::colour, {0, 255}, Script::kAnyValue, "%d",
      Script::Pixel(kColourLabel)}},
    false,
    [](const FillEffectArguments& a) { return RefuseSource(a.fill_with); }};

// The fill of a played token: `source` becomes the fill source and stays.
// The token is recorded again when it filled.
template <class Record>
bool PlayFill(int16_t source, Record record) {
    if (!Producible(source)) return false;
    Selection::external_set_fill_with(source);
    if (do_fill(kKeepFillSource, false, true)) record();
    return true;
}

bool ReplayFill(const SourceLine& l) {
    return PlayFill(l.source, [&] { Script::PutToken(kFillLine, nullptr, l); });
}

bool ReplayFill3(const SourceLine& l) {
    fill_state().set_fill_opacity(1.0);
    return PlayFill(l.source, [&] { Script::PutToken(kFill3Line, nullptr, l); });
}

bool ReplayOpacityFill(const OpacityLine& l) {
    if (!std::isfinite(l.opacity) || !Producible(l.source)) return false;
    fill_state().set_fill_opacity(l.opacity);
    return PlayFill(l.source, [&] {
        Script::PutToken(kOpacityFillLine, nullptr, OpacityLine{l.source, fill_state().fill_opacity()});
    });
}

// The Fill effect's run, through whoever plays it; recorded again when it filled.
bool ReplayEditFill(const FillEffectArguments& a) {
    if (!Producible(a.fill_with) || !std::isfinite(a.amount)) return false;
    if (EditFillPlayback::get().play(a)) rec_fill(a);
    return true;
}

} // namespace

bool proc_fill(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kFillLine, ReplayFill, request, channel, header, text);
}

bool proc_orvella3_fill(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kFill3Line, ReplayFill3, request, channel, header, text);
}

bool proc_p3_fill_with_opacity(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kOpacityFillLine, ReplayOpacityFill, request, channel, header, text);
}

bool proc_edit_fill(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kEditFillLine, ReplayEditFill, request, channel, header, text);
}

// Its source for this fill, its amount as the opacity and its colour as the
// fill colour; the opacity put back.
bool IEditFillPlayback::play(const FillEffectArguments& a) {
    FillState& s = fill_state();
    const double was = s.fill_opacity();
    s.set_fill_opacity(double(a.amount));
    const bool filled = do_fill_with_colour(a.fill_with, false, true, a.colour & 0x00FFFFFFu);
    s.set_fill_opacity(was);
    return filled;
}

void rec_fill(const FillEffectArguments& arguments) {
    FillEffectArguments a = arguments;
    a.amount = std::isfinite(a.amount) ? std::fmin(std::fmax(a.amount, 0.0f), 1.0f) : 1.0f;
    a.colour &= 0x00FFFFFFu;
    Script::PutToken(kEditFillLine, nullptr, a);
}

void attach_fill_script_handlers() {
    attach_script_handler("proc_fill", proc_fill);
    attach_script_handler("proc_orvella3_fill", proc_orvella3_fill);
    attach_script_handler("proc_orvella3_fill_with_opacity", proc_p3_fill_with_opacity);
    attach_script_handler("proc_edit_fill", proc_edit_fill);
}

} // namespace Zantiq::Orvella::CanvasEdit
