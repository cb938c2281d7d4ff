// Stroke token writers, readers, text form and replay hand-off.
#include "script/stroke_tokens.h"
#include "script/script_state.h"

#include "script/playback.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/text_args.h"
#include "script/token_descriptor.h"
#include "script/vocabulary_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

stroke_point_queue& recorded_points() { return script_state().points; }


namespace {

constexpr int32_t kOne = 0x10000;
constexpr int32_t kNarrowLimit = 0x7FFFFE;

using PutFn = token_put_proc;

void putPoint(PutFn put, session_channel* c, const Utility::BrushSavePnt& p) {
    Utility::BrushSavePnt copy = p;
    put(c, reinterpret_cast<const char*>(&copy), 36, 3);
}

uint16_t clamp16(int32_t v) { return v >= kOne ? 0xFFFF : uint16_t(v); }

void flushTo(const stroke_point_queue& queue, PutFn put, session_channel* c) {
    const int n = queue.nrecpoint;
    if (n <= 0) return;
    const Utility::BrushSavePnt* q = queue.rec_point_queue;
    if (n == 1) {
        token_header h{334, 0, 44};
        put(c, reinterpret_cast<const char*>(&h), 8, 6);
        putPoint(put, c, q[0]);
        return;
    }
    uint16_t flags = 0;
    for (int i = 1; i < n; ++i) {
        const int64_t dx = int64_t(q[i].x) - q[i - 1].x, dy = int64_t(q[i].y) - q[i - 1].y;
        if (dx < -kNarrowLimit || dx > kNarrowLimit) flags |= 0x01;
        if (dy < -kNarrowLimit || dy > kNarrowLimit) flags |= 0x02;
        if (q[i].tilt != q[0].tilt) flags |= 0x04;
        if (q[i].bearing != q[0].bearing) flags |= 0x08;
        if (q[i].wheel != q[0].wheel) flags |= 0x10;
        if (q[i].rotation != q[0].rotation) flags |= 0x20;
    }
    int d = ((flags & 1) ? 4 : 2) + ((flags & 2) ? 4 : 2) + 2;
    for (uint16_t bit : {0x04, 0x08, 0x10, 0x20})
        if (flags & bit) d += 2;
    token_header h{335, flags, uint32_t(46 + (n - 1) * d)};
    put(c, reinterpret_cast<const char*>(&h), 8, 6);
    short count = short(n);
    put(c, reinterpret_cast<const char*>(&count), 2, 1);
    putPoint(put, c, q[0]);
    int32_t rx = q[0].x, ry = q[0].y;
    auto coord = [&](int32_t value, int32_t& running, bool wide) {
        if (wide) {
            int32_t diff = int32_t(uint32_t(value) - uint32_t(running));
            put(c, reinterpret_cast<const char*>(&diff), 4, 3);
            running = value;
        } else {
            const int32_t diff = int32_t(uint32_t(value) - uint32_t(running));
            int16_t s = int16_t(diff >> 8);
            put(c, reinterpret_cast<const char*>(&s), 2, 1);
            running = int32_t(uint32_t(running) + uint32_t(int32_t(s) * 256));
        }
    };
    for (int i = 1; i < n; ++i) {
        coord(q[i].x, rx, flags & 0x01);
        coord(q[i].y, ry, flags & 0x02);
        const int16_t dt = int16_t(uint32_t(q[i].time) - uint32_t(q[i - 1].time));
        unsigned char bytes[2] = {uint8_t(dt > 255 ? 255 : dt), uint8_t(clamp16(q[i].pressure) >> 8)};
        put(c, reinterpret_cast<const char*>(bytes), 2, 0);
        const int32_t optional[4] = {q[i].tilt, q[i].bearing, q[i].rotation, q[i].wheel};
        const uint16_t bits[4] = {0x04, 0x08, 0x20, 0x10};
        for (int k = 0; k < 4; ++k)
            if (flags & bits[k]) {
                uint16_t v = clamp16(optional[k]);
                put(c, reinterpret_cast<const char*>(&v), 2, 1);
            }
    }
}

// A value as a multipoint token's 16-bit field gives it back.
int32_t as16(int32_t v) {
    const uint16_t u = clamp16(v);
    return u == 0xFFFF ? kOne : u;
}

// A position as a narrow step from `from` gives it back (1/256 pixel below
// it); a step too long for that is kept whole, as a wide one is.
int32_t asStep(int32_t value, int32_t from) {
    const int64_t d = int64_t(value) - from;
    if (d < -kNarrowLimit || d > kNarrowLimit) return value;
    return int32_t(uint32_t(from) + uint32_t((int32_t(d) >> 8) * 256));
}

// Makes `p`, the point after `previous` in a buffer that starts with
// `first`, what its multipoint token will give back when replayed: position
// steps in 1/256 pixel, the time step in a byte, pressure in 8 bits, the
// other pen values in 16, and the first point's audio level. The buffer
// then holds the replayed form of every point, which its token writes
// exactly, so a recorded stroke replays the very points it painted.
void asRecorded(Utility::BrushSavePnt& p, const Utility::BrushSavePnt& previous,
                const Utility::BrushSavePnt& first) {
    p.x = asStep(p.x, previous.x);
    p.y = asStep(p.y, previous.y);
    const int16_t dt = int16_t(uint32_t(p.time) - uint32_t(previous.time));
    p.time = int32_t(uint32_t(previous.time) + uint8_t(dt > 255 ? 255 : dt));
    const int pressure = clamp16(p.pressure) >> 8;
    p.pressure = pressure == 255 ? kOne : pressure * 256;
    p.tilt = as16(p.tilt);
    p.bearing = as16(p.bearing);
    p.wheel = as16(p.wheel);
    p.rotation = as16(p.rotation);
    p.audio_level = first.audio_level;
}

void bufferPoint(stroke_point_queue& queue, PutFn put, session_channel* c,
                 const Utility::BrushSavePnt& p) {
    queue.rec_point_queue[queue.nrecpoint++] = p;
    if (queue.nrecpoint >= kStrokeBufferSize) {
        flushTo(queue, put, c);
        queue.nrecpoint = 0;
    }
}

// ---- reading ----

int firstPointSize(short version) { return version == 2 || version == 53 ? 24 : version == 295 || version == 296 ? 28 : 36; }

bool readFirstPoint(session_channel* c, short version, Utility::BrushSavePnt& p) {
    const int size = firstPointSize(version);
    int32_t v[9] = {};
    if (session_get_bytes(c, reinterpret_cast<char*>(v), short(size), 3) != 0) return false;
    std::memcpy(&p, v, 36);
    if (size <= 24) {
        p.wheel = kOne;
        p.rotation = 0;
    }
    if (size <= 28) {
        if (size == 28) p.rotation = 0;
        p.audio_level = -1.0f;
    }
    return true;
}

bool readShort(session_channel* c, int16_t& v) { return session_get_bytes(c, reinterpret_cast<char*>(&v), 2, 1) == 0; }

// Hands one decoded point to the request: text line, replay or nothing.
bool deliver(short request, const Utility::BrushSavePnt& p, char** text) {
    if (request == kRequestWrite) {
        script_output(stroke_point_line(p).c_str());
        return true;
    }
    if (request == kRequestReplay) {
        return Zantiq::Orvella::Script::StrokePlayback::get().StrokePoint(
            text ? reinterpret_cast<playback_state*>(*text) : nullptr, p);
    }
    return true;
}

bool pointToken(short request, session_channel* c, char** text, short version) {
    Utility::BrushSavePnt p;
    if (!readFirstPoint(c, version, p)) return false;
    return deliver(request, p, text);
}

bool multipointToken(short request, session_channel* c, token_header* h, char** text, short version) {
    int16_t count = 0;
    if (!readShort(c, count)) return false;
    Utility::BrushSavePnt p;
    if (!readFirstPoint(c, version, p)) return false;
    if (!deliver(request, p, text)) return false;
    const float audio = version == 335 ? p.audio_level : -1.0f;
    const uint16_t flags = h ? h->flags : 0;
    for (int i = 1; i < count; ++i) {
        for (int axis = 0; axis < 2; ++axis) {
            int32_t& field = axis == 0 ? p.x : p.y;
            if (flags & (axis == 0 ? 0x01 : 0x02)) {
                int32_t d = 0;
                if (session_get_bytes(c, reinterpret_cast<char*>(&d), 4, 3) != 0) return false;
                field = int32_t(uint32_t(field) + uint32_t(d));
            } else {
                int16_t d = 0;
                if (!readShort(c, d)) return false;
                field = int32_t(uint32_t(field) + uint32_t(int32_t(d) * 256));
            }
        }
        unsigned char bytes[2];
        if (session_get_bytes(c, reinterpret_cast<char*>(bytes), 2, 0) != 0) return false;
        p.time = int32_t(uint32_t(p.time) + bytes[0]); // a damaged stream may run it past the top
        p.pressure = bytes[1] == 255 ? kOne : bytes[1] * 256;
        int32_t* optional[4] = {&p.tilt, &p.bearing, &p.rotation, &p.wheel};
        const uint16_t bits[4] = {0x04, 0x08, 0x20, 0x10};
        for (int k = 0; k < 4; ++k)
            if (flags & bits[k]) {
                int16_t u = 0;
                if (!readShort(c, u)) return false;
                *optional[k] = uint16_t(u) == 0xFFFF ? kOne : uint16_t(u);
            }
        p.audio_level = audio;
        if (!deliver(request, p, text)) return false;
    }
    return true;
}

// ---- the point line

namespace PointLineScript = Zantiq::Orvella::Script;

// A point line's record: the point, its pressure full and no audio level
// (-1) until the line gives them. A line written today carries no audio
// level, so its point carries none, as the stroke it was recorded from
// carried none: a level of 0 would have a brush's audio expression follow
// a silence the painter never made.
struct PointLine : Utility::BrushSavePnt {
    PointLine() { pressure = kOne; }
    explicit PointLine(const Utility::BrushSavePnt& p) : BrushSavePnt(p) {}
};

// After the time, each further pair is optional only where the line ends;
// the audio level ("aud .."), written only by older builds for points that
// carry one, may follow any of them.
bool readPointTail(char** t, PointLine& p) {
    auto atEnd = [t] { return **t == '\r' || **t == 0; };
    bool aud = false;
    auto more = [&]() {
        if (aud || atEnd()) return false;
        if (kw_optional(t, "aud")) {
            aud = true;
            return false;
        }
        return !err_abort;
    };
    if (more() && !kw_fixed(t, "prs", &p.pressure, 0, 1)) return false;
    if (more() && (!kw_fixed(t, "tlt", &p.tilt, 0, 1) || !kw_fixed(t, "brg", &p.bearing, 0, 1))) return false;
    if (more() && !kw_fixed(t, "whl", &p.wheel, 0, 1)) return false;
    if (more() && !kw_fixed(t, "rot", &p.rotation, 0, 1)) return false;
    if (err_abort) return false;
    if (!aud && !atEnd()) {
        if (!kw_next(t, "aud")) return false;
        aud = true;
    }
    if (aud) {
        double a = 0;
        if (!kw_double(t, nullptr, &a, 1, 0)) return false;
        p.audio_level = float(a);
    }
    return true;
}

// A read point is held back in the recorded points, which go out as
// multipoint tokens when the buffer fills or the stroke ends.
void holdReadPoint(const PointLine& p, session_channel* c) { bufferPoint(recorded_points(), token_put_inner, c, p); }

PointLineScript::TokenField<PointLine> pointValue(const char* name,
                                                  int32_t Utility::BrushSavePnt::*member,
                                                  const char* format, bool tail) {
    PointLineScript::TokenField<PointLine> f{name, static_cast<int32_t PointLine::*>(member), {1, 0}, PointLineScript::kAnyValue,
                                             format};
    f.fixed_point = std::strcmp(name, "time") != 0;
    f.read_by_line = tail;
    return f;
}

// "pnt x .. y .. time .. prs .. tlt .. brg .. whl .. rot ..": the values in
// 16.16 but the time; the ones after the time read by readPointTail.
const PointLineScript::TokenDescriptor<PointLine> kPointLine = [] {
    PointLineScript::TokenDescriptor<PointLine> d{
        2,
        "pnt",
        {pointValue("x", &Utility::BrushSavePnt::x, "%7.2f", false),
         pointValue("y", &Utility::BrushSavePnt::y, "%7.2f", false),
         pointValue("time", &Utility::BrushSavePnt::time, "%d", false),
         pointValue("prs", &Utility::BrushSavePnt::pressure, "%4.2f", true),
         pointValue("tlt", &Utility::BrushSavePnt::tilt, "%4.2f", true),
         pointValue("brg", &Utility::BrushSavePnt::bearing, "%4.2f", true),
         pointValue("whl", &Utility::BrushSavePnt::wheel, "%4.2f", true),
         pointValue("rot", &Utility::BrushSavePnt::rotation, "%4.2f", true)}};
    d.parse_text = readPointTail;
    d.on_read = holdReadPoint;
    d.puts_no_token = true;
    return d;
}();

// A point line is read through its descriptor; a stored point token of any
// version is decoded point by point.
bool strokeHandler(short request, session_channel* c, token_header* h, char** t, short version) {
    if (request == kRequestWrite || request == kRequestReplay || request == kRequestList) {
        if (version == 53 || version == 296 || version == 335) return multipointToken(request, c, h, t, version);
        return pointToken(request, c, t, version);
    }
    return PointLineScript::HandleToken(kPointLine, nullptr, request, c, h, t);
}

} // namespace

namespace {

// The point line's text form as one format, made once from its descriptor
// (its fields' names and formats, in order: the reals of x and y, the
// whole time, the other reals): a line is written for every point.
std::string PointLineFormat() {
    std::string format = kPointLine.keyword;
    for (const auto& f : kPointLine.fields) format += std::string(" ") + f.name + " " + f.format;
    return format + "\n";
}
const std::string kPointLineFormat = PointLineFormat();

// The decimals a field's format writes ("%7.2f": 2), or -1 for a format that is not a plain
// fixed decimal of at most nine.
int FixedDecimals(const char* format) {
    const char* p = format;
    if (*p++ != '%') return -1;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p++ != '.' || *p < '0' || *p > '9') return -1;
    const int digits = *p++ - '0';
    return *p == 'f' && p[1] == 0 ? digits : -1;
}

// Each point line field's decimals, in the descriptor's order.
const std::vector<int> kPointDecimals = [] {
    std::vector<int> decimals;
    for (const auto& f : kPointLine.fields) decimals.push_back(FixedDecimals(f.format));
    return decimals;
}();

} // namespace

std::string stroke_point_line(const Utility::BrushSavePnt& p) {
    char line[256];
    const int n = std::snprintf(line, sizeof line, kPointLineFormat.c_str(), p.x / 65536.0, p.y / 65536.0, p.time,
                                p.pressure / 65536.0, p.tilt / 65536.0, p.bearing / 65536.0, p.wheel / 65536.0,
                                p.rotation / 65536.0);
    return std::string(line, size_t(std::clamp(n, 0, int(sizeof line) - 1)));
}

void stroke_point_as_written(Utility::BrushSavePnt& p) {
    PointLine line(p);
    for (size_t i = 0; i < kPointLine.fields.size(); ++i) {
        const auto& f = kPointLine.fields[i];
        if (!f.fixed_point) continue; // the time is written whole
        int32_t& value = *static_cast<int32_t*>(f.in(line).at);
        int fixed = 0;
        if (kPointDecimals[i] >= 0) {
            // Rounded as the text rounds it, without printing: a stroke point takes this for
            // each of its values.
            if (!fixed_as_written(value, kPointDecimals[i], &fixed)) continue;
        } else {
            char text[64];
            std::snprintf(text, sizeof text, f.format, value / 65536.0);
            const char* cursor = text;
            double read = 0;
            if (!getdouble(&cursor, &read) || !fixed_from_double(read, &fixed)) continue;
        }
        value = f.read_by_line ? std::clamp(fixed, 0, kOne) : fixed;
    }
    static_cast<Utility::BrushSavePnt&>(p) = line;
}

void rec_stroke_start() {
    recorded_points().nrecpoint = 0;
    rec_token(vocabulary_token("proc_stroke_start"));
}

short rec_point(Utility::BrushSavePnt* point) {
    stroke_point_queue& queue = recorded_points();
    short& n = queue.nrecpoint;
    if (!point) return n;
    if (n > 0) asRecorded(*point, queue.rec_point_queue[n - 1], queue.rec_point_queue[0]);
    queue.rec_point_queue[n++] = *point;
    if (n >= kStrokeBufferSize) {
        flush_stroke_buffer();
        n = 0;
    }
    return n;
}

void rec_stroke_end() {
    flush_stroke_buffer();
    rec_token(vocabulary_token("proc_stroke_end"));
}

void flush_stroke_buffer() {
    if (!script_sessions().broadcasting_suspended) flushTo(recorded_points(), token_put_broadcast, nullptr);
}

void flush_stroke_buffer_direct(session_channel* channel) {
    if (channel) flushTo(recorded_points(), token_put_inner, channel);
}

namespace {

namespace StrokeLineScript = Zantiq::Orvella::Script;

// "stroke_start" and "stroke_end": a stroke's bounds, tokens of no values.
// Reading either begins the recorded points afresh; the end first writes the
// points still held back, so that they come before it.
void StartReadStroke(const StrokeLineScript::NoValues&, session_channel*) { recorded_points().nrecpoint = 0; }

void EndReadStroke(const StrokeLineScript::NoValues&, session_channel* c) {
    flush_stroke_buffer_direct(c);
    recorded_points().nrecpoint = 0;
}

const StrokeLineScript::TokenDescriptor<StrokeLineScript::NoValues> kStrokeStartLine = [] {
    auto d = StrokeLineScript::BareLine(vocabulary_token("proc_stroke_start"), "stroke_start");
    d.on_read = StartReadStroke;
    return d;
}();

const StrokeLineScript::TokenDescriptor<StrokeLineScript::NoValues> kStrokeEndLine = [] {
    auto d = StrokeLineScript::BareLine(vocabulary_token("proc_stroke_end"), "stroke_end");
    d.on_read = EndReadStroke;
    return d;
}();

// The player's state is its own to change; the descriptor hands it on as it
// came.
playback_state* PlayerStateOf(const playback_state* state) { return const_cast<playback_state*>(state); }

} // namespace

bool proc_stroke_start(short r, session_channel* c, token_header* h, char** t, bool) {
    if (r == kRequestRegister) {
        register_keyword("stroke_start", proc_stroke_start);
        register_token(vocabulary_token("proc_stroke_start"), proc_stroke_start, 0x0102);
        return true;
    }
    return StrokeLineScript::HandleTokenWith(
        kStrokeStartLine,
        [](const StrokeLineScript::NoValues&, const playback_state* state) {
            return Zantiq::Orvella::Script::StrokePlayback::get().StrokeStart(PlayerStateOf(state));
        },
        r, c, h, t);
}

bool proc_stroke_end(short r, session_channel* c, token_header* h, char** t, bool) {
    if (r == kRequestRegister) {
        register_keyword("stroke_end", proc_stroke_end);
        register_token(vocabulary_token("proc_stroke_end"), proc_stroke_end, 0x0002);
        return true;
    }
    return StrokeLineScript::HandleTokenWith(
        kStrokeEndLine,
        [](const StrokeLineScript::NoValues&, const playback_state* state) {
            return Zantiq::Orvella::Script::StrokePlayback::get().StrokeEnd(PlayerStateOf(state));
        },
        r, c, h, t);
}

#define STROKE_PROC(name, token, keyword)                                                  \
    bool name(short r, session_channel* c, token_header* h, char** t, bool) {               \
        if (r == kRequestRegister) {                                                        \
            if (keyword) register_keyword(keyword, name);                                   \
            register_token(token, name, 0x0102);                                            \
            return true;                                                                    \
        }                                                                                   \
        return strokeHandler(r, c, h, t, token);                                            \
    }

STROKE_PROC(proc_point, 2, "pnt")
STROKE_PROC(proc_point_6, 295, "pnt6")
STROKE_PROC(proc_point_9, 334, "pnt9")
STROKE_PROC(proc_stroke_multipoint, 53, static_cast<const char*>(nullptr))
STROKE_PROC(proc_stroke_multipoint_6, 296, static_cast<const char*>(nullptr))
STROKE_PROC(proc_stroke_multipoint_9, 335, static_cast<const char*>(nullptr))

void register_stroke_script_handlers() {
    const script_handler handlers[] = {proc_stroke_start, proc_stroke_end, proc_point, proc_point_6,
                                       proc_point_9, proc_stroke_multipoint, proc_stroke_multipoint_6,
                                       proc_stroke_multipoint_9};
    for (script_handler h : handlers) h(kRequestRegister, nullptr, nullptr, nullptr, false);
}
