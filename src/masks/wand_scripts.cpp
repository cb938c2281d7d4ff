// The wand's two script lines: their tokens written and read against the
// header's length, their values range-checked before playback uses them.
#include "masks/wand_scripts.h"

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

namespace masks {

namespace {

constexpr short kDownToken = 267, kOptionsToken = 268;
constexpr uint32_t kOptionsLength = 20;
constexpr int32_t kWandTokenFixedMax = 255 << 16;
constexpr int kLargestPoint = 100000000;
constexpr short kToleranceLabel = 407, kWandFeatherLabel = 408, kFlagsLabel = 409, kStyleLabel = 426;

struct WandOptions {
    int32_t tolerance = 0, feather = 0;
    int16_t flags = 0, style = 0;
};

void PutWandBytes(session_channel* channel, const void* data, short n, short kind) {
    if (channel != nullptr)
        token_put_inner(channel, static_cast<const char*>(data), n, kind);
    else
        token_put(static_cast<const char*>(data), n, kind);
}

void PutOptions(session_channel* channel, const WandOptions& o) {
    const token_header header{uint16_t(kOptionsToken), 0, kOptionsLength};
    PutWandBytes(channel, &header, 8, 6);
    PutWandBytes(channel, &o.tolerance, 4, 3);
    PutWandBytes(channel, &o.feather, 4, 3);
    PutWandBytes(channel, &o.flags, 2, 1);
    PutWandBytes(channel, &o.style, 2, 1);
}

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

bool ReadWandBytes(session_channel* channel, void* out, short n, short kind) {
    return session_get_bytes(channel, static_cast<char*>(out), n, kind) == 0;
}

// The token's fields, refused when the header gives another length or a
// value lies outside its range.
bool ReadOptions(session_channel* channel, const token_header* header, WandOptions& o) {
    if (header != nullptr && header->length != kOptionsLength) return false;
    if (!ReadWandBytes(channel, &o.tolerance, 4, 3) || !ReadWandBytes(channel, &o.feather, 4, 3) || !ReadWandBytes(channel, &o.flags, 2, 1) ||
        !ReadWandBytes(channel, &o.style, 2, 1))
        return false;
    return o.tolerance >= 0 && o.tolerance <= kWandTokenFixedMax && o.feather >= 0 && o.feather <= kWandTokenFixedMax &&
           o.flags >= 0 && o.flags <= 3 && o.style >= 0 && o.style <= 2;
}


int32_t WandRounded(int32_t fixed) { return int32_t((int64_t(fixed) + 32768) >> 16); }

// The settings pushed to their controls as a played line leaves them.
void PushWandSettings() {
    const magic_wand_state& w = wand_state();
    set_wand_tolerance(w.wand_tolerance);
    set_wand_color_feather(w.wand_feather);
    set_wand_antialias(w.wand_antialias != 0);
    set_wand_contiguous(w.wand_contiguous != 0);
}

} // namespace

void rec_wand_selection(short sel_style, int h, int v) {
    const magic_wand_state& w = wand_state();
    WandOptions o;
    o.tolerance = w.wand_tolerance;
    o.feather = w.wand_feather;
    o.flags = int16_t((w.wand_antialias ? 1 : 0) + (w.wand_contiguous ? 2 : 0));
    o.style = sel_style;
    PutOptions(nullptr, o);
    PutDown(nullptr, h, v);
}

bool proc_magic_wand_options(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        int tolerance = 0, feather = 0;
        WandOptions o;
        if (!kw_int(text, "tolerance", &tolerance, 0, 255) || !kw_int(text, "feather", &feather, 0, 255) ||
            !kw_short(text, "antialias", &o.flags, 0, 3) || !kw_short(text, "sel_style", &o.style, 0, 2) ||
            !assure_eol(text))
            return false;
        o.tolerance = tolerance * 65536;
        o.feather = feather * 65536;
        PutOptions(channel, o);
        return true;
    }
    case kRequestWrite: {
        WandOptions o;
        if (!ReadOptions(channel, header, o)) return false;
        char line[120];
        std::snprintf(line, sizeof line, "magic_wand_options tolerance %d feather %d antialias %d sel_style %d\n",
                      WandRounded(o.tolerance), WandRounded(o.feather), o.flags, o.style);
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        WandOptions o;
        if (!ReadOptions(channel, header, o)) return false;
        magic_wand_state& w = wand_state();
        w.wand_tolerance = o.tolerance;
        w.wand_feather = o.feather;
        w.wand_contiguous = int16_t((o.flags >> 1) & 1);
        w.wand_antialias = int16_t(o.flags & 1);
        w.wand_sel_style = o.style;
        PushWandSettings();
        return true;
    }
    case kRequestList: {
        int32_t skipped = 0;
        int16_t skipped_short = 0;
        add_sl_slider_fixed(kToleranceLabel, get_session_offset(channel), 0, kWandTokenFixedMax, 65536, 0);
        (void)ReadWandBytes(channel, &skipped, 4, 3);
        add_sl_slider_fixed(kWandFeatherLabel, get_session_offset(channel), 0, kWandTokenFixedMax, 65536, 0);
        (void)ReadWandBytes(channel, &skipped, 4, 3);
        add_sl_short(kFlagsLabel, get_session_offset(channel), 0, 3);
        (void)ReadWandBytes(channel, &skipped_short, 2, 1);
        add_sl_short(kStyleLabel, get_session_offset(channel), 0, 2);
        (void)ReadWandBytes(channel, &skipped_short, 2, 1);
        return true;
    }
    default:
        return true;
    }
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

} // namespace masks
