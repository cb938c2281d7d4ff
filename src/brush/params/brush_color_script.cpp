// The script face of the main and background colours ("color" and
// "background_color"): the colour a stroke's brush paints with. A replayed
// change gives the brush state its colour, tells the colour selection
// (IColorSelection) and is recorded again.
#include "brush/params/brush_parameters.h"

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr short kColorToken = 7;

void put_color(token_put_proc put, session_channel* channel, bool main, uint32_t rgb) {
    const token_header h{uint16_t(kColorToken), uint16_t(main ? 1 : 0), 12};
    put(channel, reinterpret_cast<const char*>(&h), 8, 6);
    if (put == token_put_broadcast && broadcasting_suspended) return;
    put(channel, reinterpret_cast<const char*>(&rgb), 4, 3);
}

bool read_rgb(session_channel* channel, uint32_t& rgb) {
    return session_get_bytes(channel, reinterpret_cast<char*>(&rgb), 4, 3) == 0;
}

bool proc_color_change(short request, session_channel* channel, token_header* header, char** text, bool main) {
    switch (request) {
    case kRequestParse: {
        // Read over the whole 16-bit range, so that a channel above 255 is
        // refused rather than cut to 255.
        short r = 0, g = 0, b = 0;
        if (!kw_short(text, "red", &r, -32768, 32767) || !kw_short(text, "green", &g, -32768, 32767) ||
            !kw_short(text, "blue", &b, -32768, 32767))
            return false;
        for (short channel_value : {r, g, b})
            if (channel_value < 0 || channel_value > 255) return script_parse_fail(kErrOutOfRange);
        if (!assure_eol(text)) return false;
        put_color(token_put_inner, channel, main, uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
        return true;
    }
    case kRequestWrite: {
        uint32_t rgb = 0;
        if (!read_rgb(channel, rgb)) return false;
        char line[96];
        std::snprintf(line, sizeof line, "%s red %u green %u blue %u\n",
                      header && (header->flags & 1) ? "color" : "background_color", (rgb >> 16) & 255u,
                      (rgb >> 8) & 255u, rgb & 255u);
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        if (!header) return false;
        const bool main_colour = (header->flags & 1) != 0;
        uint32_t rgb = 0;
        if (!read_rgb(channel, rgb)) return false;
        rgb &= 0x00FFFFFFu;
        if (main_colour) {
            set_brush_state_cur_color(rgb);
            *glbOrvella.current_rgb = rgb;
        } else {
            set_brush_state_bkg_color(rgb);
            *glbOrvella.current_background_rgb = rgb;
        }
        Registered<IColorSelection>::get().color_changed(main_colour, rgb);
        put_color(token_put_broadcast, nullptr, main_colour, rgb);
        return true;
    }
    case kRequestList: {
        // The script list has no colour element yet: the value is read past.
        uint32_t rgb = 0;
        return read_rgb(channel, rgb);
    }
    default: return true;
    }
}

} // namespace

void attach_color_script_handler(bool attach) {
    attach_script_handler("proc_color_change", attach ? proc_color_change : nullptr);
}
