#include "color/color_scripts.h"

#include "brush/engine/brush_engine.h"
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
#include "script/vocabulary.h"

#include <cstdio>

using Zantiq::Orvella::CurrentColor;

namespace {

constexpr uint32_t kColorTokenLength = 12;

void putColorToken(session_channel* channel, short token, uint16_t flags, uint32_t rgb) {
    const token_header h{uint16_t(token), flags, kColorTokenLength};
    token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, 6);
    const uint32_t value = rgb & 0xFFFFFFu;
    token_put_inner(channel, reinterpret_cast<const char*>(&value), 4, 2);
}

void recordColorToken(short token, uint16_t flags, uint32_t rgb) {
    const token_header h{uint16_t(token), flags, kColorTokenLength};
    token_put(reinterpret_cast<const char*>(&h), 8, 6);
    const uint32_t value = rgb & 0xFFFFFFu;
    token_put(reinterpret_cast<const char*>(&value), 4, 2);
}

bool readWord(session_channel* channel, uint32_t* value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(value), 4, 2) == 0;
}

// One channel: a number 0..255 after its keyword. A value outside that
// range fails the line rather than being clamped to a colour nobody wrote.
bool parseChannel(char** text, const char* keyword, uint32_t* channel) {
    short value = 0;
    if (!kw_short(text, keyword, &value, 1, 0)) return false;
    if (value < 0 || value > 255) return script_parse_fail(kErrNumberTooLarge);
    *channel = uint32_t(value);
    return true;
}

// "red R green G blue B" and the end of the line.
bool parseChannels(char** text, uint32_t* rgb) {
    uint32_t red = 0, green = 0, blue = 0;
    if (!parseChannel(text, "red", &red) || !parseChannel(text, "green", &green) ||
        !parseChannel(text, "blue", &blue) || !assure_eol(text))
        return false;
    *rgb = red << 16 | green << 8 | blue;
    return true;
}

void writeLine(const char* keyword, uint32_t rgb) {
    char line[80];
    std::snprintf(line, sizeof line, "%s red %d green %d blue %d\n", keyword, int(rgb >> 16 & 0xFF),
                  int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
    script_output(line);
}

bool listColor(session_channel* channel) {
    add_sl_Pixel(65, get_session_offset(channel));
    uint32_t value = 0;
    return readWord(channel, &value);
}

// Plays a colour-change token whose header was read: a run of tokens of the
// same colour collapses into its last value.
bool replayColorChange(session_channel* channel, token_header* header) {
    const bool main = header && (header->flags & 1);
    uint32_t value = 0;
    for (;;) {
        if (!readWord(channel, &value)) return false;
        const int after = get_session_offset(channel);
        token_header next{};
        if (session_get_header(channel, &next) != 0) {
            // A damaged header after the value: nothing of the run is applied.
            if (session_header_damaged()) return false;
            // The end of the session: the value read is the run's last.
            if (!session_address(channel, after)) return false;
            break;
        }
        if (next.token == kColorChangeToken && bool(next.flags & 1) == main) {
            if (test_abort()) return false;
            continue;
        }
        if (!session_address(channel, after)) return false;
        break;
    }
    value &= 0xFFFFFFu;
    CurrentColor& colors = CurrentColor::instance();
    if (main) {
        colors.setForeRGB(value);
        set_brush_state_cur_color(value);
    } else {
        colors.setBackRGB(value);
        set_brush_state_bkg_color(value);
    }
    rec_color_change(main ? 1 : 0, value);
    colors.total_rgb_change(Zantiq::Orvella::kActiveColor);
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
    recordColorToken(kColorChangeToken, main ? 1 : 0, rgb);
    colors.changed_mask |= main ? 1u : 2u;
}

void rec_color_change_direct(session_channel* channel, short main, uint32_t rgb) {
    putColorToken(channel, kColorChangeToken, main ? 1 : 0, rgb);
    CurrentColor& colors = CurrentColor::instance();
    (main ? colors.recordedMain : colors.recordedBack) = rgb & 0xFFFFFFu;
    colors.changed_mask |= main ? 1u : 2u;
}

void rec_set_paper_color(uint32_t rgb) { recordColorToken(kSetPaperColorToken, 0, rgb); }

bool proc_color_change(short request, session_channel* channel, token_header* header, char** text,
                       bool alternate) {
    switch (request) {
    case kRequestParse: {
        uint32_t rgb = 0;
        if (!parseChannels(text, &rgb)) return false;
        putColorToken(channel, kColorChangeToken, alternate ? 1 : 0, rgb);
        return true;
    }
    case kRequestWrite: {
        uint32_t value = 0;
        if (!readWord(channel, &value)) return false;
        writeLine(header && (header->flags & 1) ? "color" : "background_color", value);
        return true;
    }
    case kRequestReplay:
        return replayColorChange(channel, header);
    case kRequestList:
        return listColor(channel);
    default:
        return true;
    }
}

bool proc_set_paper_color(short request, session_channel* channel, token_header*, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        uint32_t rgb = 0;
        if (!parseChannels(text, &rgb)) return false;
        putColorToken(channel, kSetPaperColorToken, 0, rgb);
        return true;
    }
    case kRequestWrite: {
        uint32_t value = 0;
        if (!readWord(channel, &value)) return false;
        writeLine("set_paper_color", value);
        return true;
    }
    case kRequestReplay: {
        uint32_t value = 0;
        if (!readWord(channel, &value)) return false;
        value &= 0xFFFFFFu;
        if (canvas* document = canvas::GetCanvasMainBuffer()) document->paper_color = value;
        rec_set_paper_color(value);
        return true;
    }
    case kRequestList:
        return listColor(channel);
    default:
        return true;
    }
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
