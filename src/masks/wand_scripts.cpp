// The wand's two script lines: their tokens written and read against the
// header's length, their values range-checked before playback uses them.
#include "masks/wand_scripts.h"

#include <cmath>
#include <cstdio>

#include "masks/magic_wand.h"
#include "masks/wand_settings.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/bucket_scripts.h"

namespace Zantiq::Orvella::Masks {

namespace {

constexpr short kDownToken = kMagicWandDownScriptLine.token,
                kOptionsToken = kMagicWandOptionsScriptLine.token;
constexpr int32_t kWandTokenFixedMax = 255 << 16;
constexpr int kLargestPoint = 100000000;
constexpr short kStyleLabel = 426;

struct WandOptions {
    int32_t tolerance = 0, feather = 0;
    int16_t flags = 0, style = 0;
};

// "magic_wand_options tolerance T feather F antialias A sel_style S": the
// tolerance and feather as whole numbers from 0 to 255 (16.16 in the token),
// the antialias and contiguous flags (0 to 3) and the selection style (0 to
// 2); a line's value outside is held to its range, a token holding one is
// refused, and the list shows every control however much the token holds.
int32_t WandFixed(double whole) { return int32_t(std::lround(whole)) * 65536; }
double WandWhole(int32_t fixed) { return double((int64_t(fixed) + 32768) >> 16); }

const Zantiq::Orvella::Script::TokenDescriptor<WandOptions> kWandOptionsLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    const Script::FieldRange fixed{0, kWandTokenFixedMax};
    Script::TokenField<WandOptions> tolerance{"tolerance", &WandOptions::tolerance, {0, 255}, fixed, "%.0f",
                                              Script::SliderFixed(Selection::kToleranceLabel, 0, kWandTokenFixedMax, 65536, 0)};
    Script::TokenField<WandOptions> feather{"feather", &WandOptions::feather, {0, 255}, fixed, "%.0f",
                                            Script::SliderFixed(Selection::kFeatherLabel, 0, kWandTokenFixedMax, 65536, 0)};
    for (Script::TokenField<WandOptions>* f : {&tolerance, &feather}) {
        f->from_line = WandFixed;
        f->to_line = WandWhole;
    }
    Script::TokenDescriptor<WandOptions> d{
        kOptionsToken,
        "magic_wand_options",
        {tolerance, feather,
         {"antialias", &WandOptions::flags, {0, 3}, {0, 3}, "%d", Script::ShortValue(Selection::kAntialiasLabel, 0, 3)},
         {"sel_style", &WandOptions::style, {0, 2}, {0, 2}, "%d", Script::ShortValue(kStyleLabel, 0, 2)}}};
    d.length_check = Script::LengthCheck::kExact;
    d.lists_unread = true;
    return d;
}();

// "magic_wand_down h H v V": the point the wand was put down, each value
// from 0 to the largest point in the line and in a stored token of exactly
// its length; the script list shows nothing of it.
struct WandDown {
    int32_t h = 0, v = 0;
};
const Zantiq::Orvella::Script::TokenDescriptor<WandDown> kDownLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    const Script::FieldRange point{0, kLargestPoint};
    Script::TokenDescriptor<WandDown> d{
        kDownToken, "magic_wand_down", {{"h", &WandDown::h, point, point}, {"v", &WandDown::v, point, point}}};
    d.length_check = Script::LengthCheck::kExact;
    d.unlisted = true;
    return d;
}();

void PutDown(session_channel* channel, int32_t h, int32_t v) {
    Zantiq::Orvella::Script::PutToken(kDownLine, channel, WandDown{h, v});
}

// The settings pushed to their controls as a played line leaves them.
void PushWandSettings() {
    const magic_wand_state& w = wand_state();
    set_wand_tolerance(w.wand_tolerance);
    set_wand_color_feather(w.wand_feather);
    set_wand_antialias(w.wand_antialias != 0);
    set_wand_contiguous(w.wand_contiguous != 0);
}

bool PlayWandOptions(const WandOptions& o) {
    magic_wand_state& w = wand_state();
    w.wand_tolerance = o.tolerance;
    w.wand_feather = o.feather;
    w.wand_contiguous = int16_t((o.flags >> 1) & 1);
    w.wand_antialias = int16_t(o.flags & 1);
    w.wand_sel_style = o.style;
    PushWandSettings();
    return true;
}

} // namespace

void rec_wand_selection(short sel_style, int h, int v) {
    const magic_wand_state& w = wand_state();
    WandOptions o;
    o.tolerance = w.wand_tolerance;
    o.feather = w.wand_feather;
    o.flags = int16_t((w.wand_antialias ? 1 : 0) + (w.wand_contiguous ? 2 : 0));
    o.style = sel_style;
    Zantiq::Orvella::Script::PutToken(kWandOptionsLine, nullptr, o);
    PutDown(nullptr, h, v);
}

bool proc_magic_wand_options(short request, session_channel* channel, token_header* header, char** text,
                             bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(kWandOptionsLine, PlayWandOptions, request, channel, header, text,
                                                alternate);
}

bool proc_magic_wand_down(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kDownLine, [](const WandDown& down) {
        PushWandSettings();
        magic_wand_state& w = wand_state();
        // A recording made while this plays gets the whole selection again.
        rec_wand_selection(w.wand_sel_style, down.h, down.v);
        const wand_outcome done = wand_select_at(down.h, down.v, w.wand_sel_style);
        return done != wand_outcome::nothing;
    }, request, channel, header, text);
}

void attach_wand_scripts(bool attach) {
    attach_script_handler("proc_magic_wand_options", attach ? proc_magic_wand_options : nullptr);
    attach_script_handler("proc_magic_wand_down", attach ? proc_magic_wand_down : nullptr);
}

} // namespace Zantiq::Orvella::Masks
