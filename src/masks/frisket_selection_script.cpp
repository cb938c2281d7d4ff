// The "frisket_selection" script line: recording the canvas's path
// selections, their text form, and playing them back into the canvas.
#include "masks/frisket_selection_script.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "masks/adjuster_drags.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/geometry_mapping.h"
#include "script/playback.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Masks {

namespace {

constexpr short kTokenFrisketSelection = kFrisketSelectionScriptLine.token;
// The parser's failure code when memory for the outlines runs out.
constexpr short kErrNoWorkingBuffer = 21;
// The bit of the token header's flags that asks playback for an undo step.
constexpr uint16_t kCreateUndo = 0x100;
constexpr uint32_t kFixedPart = 20;
constexpr size_t kPiece = 32000;
// What one token may carry: far more than any selection the program makes,
// small enough that a damaged length cannot ask for the machine's memory.
constexpr uint32_t kLargestData = 64u << 20;
constexpr int kMostRecords = 32767;
// Lines of a polygon: its 32767 points and the closing point.
constexpr int kMostPointsPerRecord = 32768;
constexpr int kMostHoles = 32767;
constexpr int kDeepestGroupLevel = 100;
// Bounds the recursion of parse_a_frisket, so a text of endlessly nested holes fails instead of
// exhausting the stack.
constexpr int kDeepestHoles = 64;
constexpr short kFeatherLabel = 120;
constexpr int kLineBuffer = 260;

// ---- text form

void append_line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats through a fixed buffer, so one call adds at most 511 characters and anything longer is
// cut; names are appended to the string directly instead.
void append_line(std::string& out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// From 16.16 to pixels: 98304 gives 1.5.
double pixels(int32_t v) { return v / 65536.0; }

// Writes one record and, by recursion, its holes, in the grammar parse_a_frisket reads. The order
// of the items is part of that grammar, so a change here needs the same change there.
void write_record(std::string& out, const frisket* f) {
    const bool polygon = f->has_points() && !f->group;
    const int holes = countqueue(const_cast<Utility::queue*>(&f->subpaths));
    // A polygon's points as its packed record holds them: the closing point
    // (a copy of the first) included.
    const int count = f->group ? 0
                      : polygon ? (f->point_count > 0 ? f->point_count + 1 : 0)
                                : (f->has_controls() ? f->control_count : 0);
    // A group or an empty record is written as `points 0`, whatever kind it is; `cpoints` appears
    // only with control points to follow.
    append_line(out, "frisket %s %d holes %d", polygon || f->group || count == 0 ? "points" : "cpoints", count,
                holes);
    // Level 0, opacity 65535 and feather 0 are left out of the line; the parser puts the 65535
    // back itself.
    if (f->grouplevel != 0) append_line(out, " grouplevel %d", f->grouplevel);
    if (f->opacity != 65535) append_line(out, " opacity %d", f->opacity);
    if (f->feather_radius != 0) append_line(out, " feather_radius %d", f->feather_radius);
    const char* name = f->name.GetUTF8();
    if (name != nullptr && *name != 0) {
        std::string kept(name);
        // The text form carries at most 63 bytes of a name; quotes would end it.
        kept = kept.substr(0, 63);
        std::replace(kept.begin(), kept.end(), '"', '\'');
        out += " name \"" + kept + "\"";
    }
    if (f->flags & FRI_INVERTED) out += " inverted";
    if (f->open) out += " open";
    if (f->group) out += " group";
    if (f->flags & FRI_BEZIER_CLOSED) out += " bezier_closed";
    if (f->flags & FRI_CONTROL_POINTS) out += " control_points";
    if (f->flags & FRI_WINDING) out += " winding";
    out += "\nfrisket_start_points\n";
    if (polygon) {
        const frisket_point* p = f->point_array();
        // Two decimals make the text approximate: 21845, a third of a pixel, prints as 0.33 and is
        // read back as 21627.
        for (int i = 0; i < count; ++i) append_line(out, "  fpnt x %7.2f y %7.2f\n", pixels(p[i].x), pixels(p[i].y));
    } else if (count > 0) {
        const frisket_control_point* c = f->control_array();
        for (int i = 0; i < count; ++i)
            append_line(out, "cpt fl %d x %8.3f y %8.3f c1x %8.3f c1y %8.3f c2x %8.3f c2y %8.3f\n", c[i].fl,
                        pixels(c[i].x), pixels(c[i].y), pixels(c[i].c1x), pixels(c[i].c1y), pixels(c[i].c2x),
                        pixels(c[i].c2y));
    }
    out += "frisket_end_points\n";
    int i = 0;
    // Holes are numbered from 0 in queue order; the parser insists on the same numbers at both the
    // opening and the closing line.
    for_each_frisket(const_cast<Utility::queue*>(&f->subpaths), [&](frisket* hole) {
        append_line(out, "frisket_hole %d\n", i);
        write_record(out, hole);
        append_line(out, "frisket_end_hole %d\n", i);
        ++i;
    });
    out += "end_frisket\n";
}

} // namespace

// Reads the next line of the script and requires the keyword, then the number unless `number` is
// negative, then the end of the line. A readable but different number fails with kErrOutOfRange,
// which catches missing or reordered holes.
bool frisket_keyword_line(const char* keyword, int number) {
    char buffer[kLineBuffer];
    char* cursor = nullptr;
    if (!continuation_line(&cursor, buffer, keyword)) return false;
    if (number >= 0) {
        int read = 0;
        if (!kw_int(&cursor, nullptr, &read, INT32_MIN, INT32_MAX)) return false;
        if (read != number) return script_parse_fail(kErrOutOfRange);
    }
    return assure_eol(&cursor);
}

// Hands the text on line by line, each with its newline kept; a last line without one is sent as
// it stands, and empty text sends nothing.
void script_output_lines(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        script_output(line.c_str());
        at = end == std::string::npos ? text.size() : end + 1;
    }
}

namespace {

bool keyword_line(const char* keyword, int number = -1) { return frisket_keyword_line(keyword, number); }

bool coordinate(char** cursor, const char* keyword, int32_t& out) {
    double value = 0;
    // The limit keeps the 16.16 value inside 32 bits: 32767 becomes 2147418112. `out` is untouched
    // on failure.
    if (!kw_double(cursor, keyword, &value, -32767.0, 32767.0)) return false;
    // Rounds a positive value to the nearest unit: 0.33 · 65536 + 0.5 = 21627.38 becomes 21627.
    out = int32_t(std::trunc(value * 65536.0 + 0.5));
    return true;
}

} // namespace

std::string frisket_to_text(const frisket* f) {
    std::string out;
    if (f != nullptr) write_record(out, f);
    return out;
}

// Parses one record whose `frisket` keyword has already been consumed; `cursor` covers the rest of
// that line, and further lines are pulled from the script as needed. The caller owns the record
// returned. Null means a failure, with nothing left for the caller to free.
frisket* parse_a_frisket(char** cursor, int depth) {
    if (depth > kDeepestHoles) {
        script_parse_fail(kErrOutOfRange);
        return nullptr;
    }
    bool polygon = true;
    if (kw_optional(cursor, "points")) {
        polygon = true;
    } else if (kw_optional(cursor, "cpoints")) {
        polygon = false;
    } else {
        script_parse_fail(bad_kw("points"));
        return nullptr;
    }
    int count = 0, holes = 0;
    if (!kw_int(cursor, nullptr, &count, 0, kMostPointsPerRecord) || !kw_int(cursor, "holes", &holes, 0, kMostHoles))
        return nullptr;
    // Owns the unfinished record, so every early return below hands it to freefrisket.
    std::unique_ptr<frisket, void (*)(frisket*)> f(new (std::nothrow) frisket, [](frisket* r) {
        if (r) freefrisket(r);
    });
    if (!f) {
        script_parse_fail(kErrNoWorkingBuffer);
        return nullptr;
    }
    // Set before the optional items, because the writer leaves out an opacity of 65535.
    f->opacity = 65535;
    // The optional items, each at most once and in this order.
    int value = 0;
    if (kw_optional(cursor, "grouplevel")) {
        if (!kw_int(cursor, nullptr, &value, 0, kDeepestGroupLevel)) return nullptr;
        f->grouplevel = int16_t(value);
    }
    if (kw_optional(cursor, "opacity")) {
        if (!kw_int(cursor, nullptr, &value, 0, 65535)) return nullptr;
        f->opacity = uint16_t(value);
    }
    if (kw_optional(cursor, "feather_radius")) {
        if (!kw_long(cursor, nullptr, &value, 0, INT32_MAX)) return nullptr;
        f->feather_radius = value;
    }
    if (kw_optional(cursor, "name")) {
        std::string name;
        if (!input_qstring(cursor, name)) return nullptr;
        f->name = TKvoStringUTF8(name.substr(0, 63).c_str());
    }
    static const struct {
        const char* keyword;
        uint16_t flag;
    } kFlags[] = {{"inverted", FRI_INVERTED}, {"open", 0}, {"group", 0},
                  {"bezier_closed", FRI_BEZIER_CLOSED}, {"control_points", FRI_CONTROL_POINTS},
                  {"winding", FRI_WINDING}};
    // Each flag is tried once, in table order. `inverted open` is accepted; in `open inverted` the
    // second word is left over and assure_eol rejects the line. `open` and `group` carry no bit
    // and set their members instead.
    for (const auto& flag : kFlags) {
        if (!kw_optional(cursor, flag.keyword)) continue;
        f->flags |= flag.flag;
        if (std::strcmp(flag.keyword, "open") == 0) f->open = true;
        if (std::strcmp(flag.keyword, "group") == 0) f->group = true;
    }
    if (!assure_eol(cursor) || !keyword_line("frisket_start_points")) return nullptr;
    if (count > 0) {
        // One slot more than the text's polygon points, for the closing point that may have to be
        // added. Control points need none.
        const Size bytes = Size(polygon ? (count + 1) * sizeof(frisket_point) : count * sizeof(frisket_control_point));
        Handle h = NewHandle(bytes);
        if (h == nullptr) {
            script_parse_fail(kErrNoWorkingBuffer);
            return nullptr;
        }
        (polygon ? f->points : f->controls) = h;
        for (int i = 0; i < count; ++i) {
            char buffer[kLineBuffer];
            char* line = nullptr;
            if (polygon) {
                frisket_point& p = f->point_array()[i];
                if (!continuation_line(&line, buffer, "fpnt") || !coordinate(&line, "x", p.x) ||
                    !coordinate(&line, "y", p.y) || !assure_eol(&line))
                    return nullptr;
            } else {
                frisket_control_point& c = f->control_array()[i];
                if (!continuation_line(&line, buffer, "cpt") || !kw_long(&line, "fl", &c.fl, INT32_MIN, INT32_MAX) ||
                    !coordinate(&line, "x", c.x) || !coordinate(&line, "y", c.y) || !coordinate(&line, "c1x", c.c1x) ||
                    !coordinate(&line, "c1y", c.c1y) || !coordinate(&line, "c2x", c.c2x) ||
                    !coordinate(&line, "c2y", c.c2y) || !assure_eol(&line))
                    return nullptr;
            }
        }
        if (polygon) {
            // The points end with the closing point, as a packed record's do;
            // a text of older builds left it out, and then it is added.
            frisket_point* p = f->point_array();
            // point_count leaves the closing point out: five points ending on the first give 4,
            // and four that do not also give 4, with the first copied into the fifth slot.
            const bool closed = p[count - 1].x == p[0].x && p[count - 1].y == p[0].y;
            // Without a closing point all `count` points are counted, and 32768 does not fit the
            // int16_t.
            if (!closed && count > INT16_MAX) {
                script_parse_fail(kErrOutOfRange);
                return nullptr;
            }
            f->point_count = int16_t(closed ? count - 1 : count);
            if (!closed) p[count] = p[0];
        } else {
            f->control_count = int16_t(count);
        }
    }
    if (!keyword_line("frisket_end_points")) return nullptr;
    for (int i = 0; i < holes; ++i) {
        if (!keyword_line("frisket_hole", i)) return nullptr;
        char buffer[kLineBuffer];
        char* line = nullptr;
        if (!continuation_line(&line, buffer, "frisket")) return nullptr;
        frisket* hole = parse_a_frisket(&line, depth + 1);
        if (hole == nullptr) return nullptr;
        // From here the hole belongs to the record's queue and is no longer this loop's to free.
        append_frisket(&f->subpaths, hole);
        if (!keyword_line("frisket_end_hole", i)) return nullptr;
    }
    if (!keyword_line("end_frisket")) return nullptr;
    // Bounds are not in the text; they are worked out once the points and holes are complete.
    frisket_bounds(f.get());
    return f.release();
}

namespace {

namespace Script = Zantiq::Orvella::Script;

// "frisket_selection [create_undo] top T left L bottom B right R count C
// feather F", then the C path selections' lines and "frisket_selection_end":
// the token holds the bounds, the feather (16.16) and the selections' packed
// bytes as they are; its undo rides in the header, and the count is the
// packed records'.
struct FrisketSelectionLine {
    int16_t create_undo = 0;
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    int16_t count = 0;
    int32_t feather = 0;
    std::string bytes;
};

// Turns the text records into the packed bytes a token stores: they are parsed into a temporary
// queue, the end line is required, and the queue is packed. The queue is freed whether or not this
// succeeds, and l.bytes changes only on success.
bool ReadFrisketRecords(FrisketSelectionLine& l) {
    Utility::queue q;
    initqueue(&q);
    bool ok = true;
    for (int i = 0; ok && i < l.count; ++i) {
        char buffer[kLineBuffer];
        char* line = nullptr;
        frisket* f = continuation_line(&line, buffer, "frisket") ? parse_a_frisket(&line) : nullptr;
        if (f == nullptr) {
            ok = false;
            break;
        }
        append_frisket(&q, f);
    }
    ok = ok && keyword_line("frisket_selection_end");
    std::vector<uint8_t> data;
    std::string error;
    if (ok && !pack_frisket_queue(&q, 0, false, data, error)) ok = script_parse_fail(kErrOutOfRange);
    free_frisket_queue(&q);
    if (ok) l.bytes.assign(data.begin(), data.end());
    return ok;
}

// The stored bytes' path selections into `q`; false when they are not.
bool UnpackStored(const FrisketSelectionLine& l, Utility::queue& q, bool for_play) {
    // Initialised before unpacking, so the failure path can free whatever was unpacked so far.
    // After a false the caller has nothing to release.
    initqueue(&q);
    if (unpack_frisket_queue(&q, reinterpret_cast<const uint8_t*>(l.bytes.data()), l.bytes.size(), for_play,
                             nullptr))
        return true;
    free_frisket_queue(&q);
    return false;
}

bool CountStoredRecords(FrisketSelectionLine& l) {
    Utility::queue q;
    if (!UnpackStored(l, q, false)) return false;
    // The token does not store the count, so it is taken from the records before the text form is
    // written. Only top-level records count, not holes or group members.
    l.count = int16_t(countqueue(&q));
    free_frisket_queue(&q);
    return true;
}

std::string FrisketRecordsText(const FrisketSelectionLine& l) {
    std::string out;
    Utility::queue q;
    // Bytes that do not unpack give no records, only the end line.
    if (UnpackStored(l, q, false)) {
        for_each_frisket(&q, [&](frisket* f) { write_record(out, f); });
        free_frisket_queue(&q);
    }
    return out + "frisket_selection_end\n";
}

// The list goes on past a token only when its bytes are path selections.
bool HoldsPathSelections(const FrisketSelectionLine& l) {
    uint32_t magic = 0;
    // Copied out because the string's bytes carry no alignment for a uint32_t; fewer than four
    // bytes leave zero.
    if (l.bytes.size() >= 4) std::memcpy(&magic, l.bytes.data(), 4);
    return magic == kFrisketMagic;
}

Script::TokenField<FrisketSelectionLine> FrisketSide(const char* name, int16_t FrisketSelectionLine::*member) {
    Script::TokenField<FrisketSelectionLine> f{name, member, {-32767, 32767}};
    f.wide_number = true;
    return f;
}

// Describes the line once for both its text and its stored form, and ties in the helpers above:
// text records are read by ReadFrisketRecords, and on the way out CountStoredRecords fills the
// count before FrisketRecordsText writes the records. The packed bytes take the rest of the token,
// so they stay last.
const Script::TokenDescriptor<FrisketSelectionLine> kFrisketSelectionLine = [] {
    using L = FrisketSelectionLine;
    Script::TokenField<L> count{"count", &L::count, {0, double(kMostRecords)}};
    count.wide_number = true;
    count.line_only = true;
    Script::TokenField<L> feather{"feather", &L::feather, {0.0, 50.0}, Script::kAnyValue, "%7.2f",
                                  Script::SliderFixed(kFeatherLabel, 0, 1000 * 65536, 32768, 2)};
    feather.fixed_point = true;
    Script::TokenDescriptor<L> d{kTokenFrisketSelection,
                                 "frisket_selection",
                                 {Script::HeaderFlagWord("create_undo", &L::create_undo, kCreateUndo),
                                  FrisketSide("top", &L::top), FrisketSide("left", &L::left), FrisketSide("bottom", &L::bottom),
                                  FrisketSide("right", &L::right), count, feather,
                                  Script::RestBytes(&L::bytes, kLargestData)}};
    d.length_check = Script::LengthCheck::kAtLeast;
    d.lists_read = true;
    d.list_goes_on = HoldsPathSelections;
    d.parse_lines = ReadFrisketRecords;
    d.before_text = CountStoredRecords;
    d.lines_text = FrisketRecordsText;
    return d;
}();

// A stored token of the line read whole; false when its length or values
// are not the line's.
bool ReadSelectionToken(session_channel* channel, const token_header* header, FrisketSelectionLine& l) {
    return Script::LengthAccepted(kFrisketSelectionLine, kRequestReplay, header) &&
           Script::ReadToken(kFrisketSelectionLine, channel, header, l);
}

// Playback: the canvas's selection replaced by the token's path selections,
// rendered into the mask; one undo step when the token asks for it.
bool play_selection(session_channel* channel, token_header* first) {
    FrisketSelectionLine t;
    // Of a run of these lines only the last counts: each replaces the whole
    // selection, so the earlier ones are read and dropped.
    token_header current = *first;
    // Points at `current`, which the loop overwrites, so after the loop `header` gives the flags
    // of the last line of the run.
    token_header* header = &current;
    for (;;) {
        if (!ReadSelectionToken(channel, header, t)) return false;
        token_header next;
        const TokenRun run = session_continue_run(channel, kTokenFrisketSelection, 0, 0, next);
        if (run == TokenRun::kFailed) return false;
        if (run == TokenRun::kEnded) break;
        current = next;
    }
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // The bytes are read before the canvas changes: a damaged token leaves it.
    Utility::queue q;
    if (!UnpackStored(t, q, true)) return false;
    // Saved before the first change to the canvas. undo_open is true only if the line asked for
    // undo and the save succeeded, and only then is the step finished at the end.
    const bool undo_open = (header->flags & kCreateUndo) && save_frisket_only_undo(c, kUndoMovePaths);
    c->feather = t.feather;
    c->feathered = t.feather > 0;
    (void)Selection::clear_selection(c);
    if (c->frisket_queue.next == nullptr) initqueue(&c->frisket_queue);
    for_each_frisket(&q, [&](frisket* f) {
        // The links sit in the record itself, so it must leave `q` before it joins the canvas
        // queue. `q` ends empty and the canvas holds the records, so nothing is freed here.
        Utility::remqueue(f);
        append_frisket(&c->frisket_queue, f);
    });
    // With a mapping active every x and y is converted before rendering, the bounds are then
    // recomputed, and the feather is scaled by the horizontal factor alone: 196608 (3 pixels) at
    // scale 131072 (2.0) becomes 393216 (6 pixels).
    if (playback_state* pbs = script_playback().global_pbs; pbs != nullptr && pbs->mapped) {
        for_each_frisket(&c->frisket_queue, [pbs](frisket* f) {
            process_frisket(f, [pbs](int32_t& x, int32_t& y) {
                x = xform_fixed_h(*pbs, x);
                y = xform_fixed_v(*pbs, y);
            });
        });
        frisket_bounds_queue(&c->frisket_queue, false);
        c->feather = int32_t(std::trunc(double(pbs->scale_h) * double(c->feather) / 65536.0));
        c->feathered = c->feather > 0;
    }
    // Inverted outlines render last, so they take their area from all others.
    std::vector<frisket*> inverted;
    // Collected first and moved afterwards, since moving records during the walk would upset it.
    // The walk runs from the end, so A, B, C, D with B and D inverted becomes A, C, D, B.
    for (frisket* f = last_frisket(&c->frisket_queue); f != nullptr; f = prev_frisket(&c->frisket_queue, f))
        if (f->flags & FRI_INVERTED) inverted.push_back(f);
    for (frisket* f : inverted) {
        Utility::remqueue(f);
        append_frisket(&c->frisket_queue, f);
    }
    // Keeps the point handles in place for the whole rendering.
    lock_frisket_queue(&c->frisket_queue);
    Rect out;
    render_frisket_queue(c, &c->frisket_queue, out);
    unlock_frisket_queue(&c->frisket_queue);
    c->selection_bounds = out;
    c->has_path_selection = true;
    c->has_mask_selection = false;
    c->changes = true;
    c->selection_rect = c->selection_bounds;
    Selection::activate(c);
    c->Invalidate(c->selection_bounds);
    if (undo_open) Picture::done_with_undo();
    // The canvas state is recorded as it now stands, after mapping and reordering, with the undo
    // bit of the line played.
    rec_frisket_selection((header->flags & kCreateUndo) != 0);
    Registered<Picture::IMasks>::get().fri_reset(true);
    return true;
}

} // namespace

void rec_frisket_selection(bool create_undo) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    std::vector<uint8_t> data;
    std::string error;
    // Nothing is recorded when the queue cannot be packed.
    if (!pack_frisket_queue(&c->frisket_queue, 0, false, data, error)) return;
    FrisketSelectionLine l;
    l.create_undo = create_undo ? 1 : 0;
    l.top = c->selection_bounds.top;
    l.left = c->selection_bounds.left;
    l.bottom = c->selection_bounds.bottom;
    l.right = c->selection_bounds.right;
    // A canvas that is not feathered records 0, so playback turns feathering off.
    l.feather = c->feathered ? c->feather : 0;
    l.bytes.assign(data.begin(), data.end());
    Script::PutToken(kFrisketSelectionLine, nullptr, l);
}

// Of a run of these lines only the last plays: its playback reads the ones
// after it, so it is the line's own.
bool proc_frisket_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Replay needs the run handling and the canvas work of play_selection; every other request is
    // served from the descriptor.
    if (request == kRequestReplay) return play_selection(channel, header);
    return Script::HandleToken(kFrisketSelectionLine, nullptr, request, channel, header, text);
}

void attach_frisket_selection_script(bool attach) {
    // Passes a null handler under the same name when `attach` is false.
    attach_script_handler("proc_frisket_selection", attach ? proc_frisket_selection : nullptr);
}

} // namespace Zantiq::Orvella::Masks
