// The host's half of the brush suite.
#include "plugins/host/brush_suite_host.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/store_procs.h"
#include "brushparams/brush_parameters.h"
#include "picture/canvas.h"
#include "platform/classic/events.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/suite_table.h"
#include "resources/alerts.h"
#include "script/spooler.h"
#include "script/stroke_driver.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Builds the brush suite's function table, registers plug-in brushes and runs a plug-in's stroke
// from pen down to pen up. In a stroke, track checks the document and binds the suite to the
// chosen brush, then track_bound pulls samples from the spooler, lets StrokeSmoother filter them,
// and hands each resulting point to the plug-in's callbacks or the host's own drawing code.
// Samples stay in window coordinates until they are handed on, when to_picture converts them. Two
// globals are shared between calls: tracker, the state of the current or last stroke, and
// gPluginStore, the plug-in's own store procedure.
static_assert(sizeof(XqzAddBrushData) == 564, "plug-ins hand the record by its byte layout");
static_assert(offsetof(XqzAddBrushData, identifier) == 512 && offsetof(XqzAddBrushData, flags) == 560);
static_assert(sizeof(XqzBrushSavePnt) == sizeof(Utility::BrushSavePnt), "a point is nine words");
static_assert(sizeof(XqzBrushParams) == sizeof(Brush::BrushParams), "the parameters are 138 bytes");
static_assert(sizeof(XqzBrushSuite) == sizeof(Brush::AIBrushSuite),
              "plug-ins call the suite by slot");
static_assert(sizeof(XqzEventRecord) == sizeof(EventRecord) && offsetof(XqzEventRecord, where) ==
                                                                     offsetof(EventRecord, where));
// Slots count from zero, so with 8-byte pointers track sits at byte 232.
static_assert(offsetof(XqzBrushSuite, track) == 29 * sizeof(void*));

constexpr int16_t kRegistrationBrush = 7;
constexpr int32_t kAcceptTicks = 3;
// Compared with whole-pixel distances: a move of (3, 1) gives 10 and is kept, (3, 0) gives 9 and
// is not.
constexpr int32_t kAcceptSquaredDistance = 10;
constexpr int32_t kStraightDeviation = 0x50000; // 5 pixels, 16.16

TrackerState tracker;

// The plug-in's store procedure runs behind one of the host's, which counts
// its dabs as stored the way the engine's own stores count theirs.
Brush::store_proc gPluginStore = nullptr;

void counted_plugin_store(Brush::stroke_context& stroke, Brush::pen_header* pen, Point at,
                          int* position, Picture::picture* target, Brush::brush_state_record* state) {
    // Read once into a local, so the procedure called is the one tested even if the plug-in
    // changes its store during the call. With none set, the dab is skipped and not counted.
    const Brush::store_proc store = gPluginStore;
    if (store == nullptr) return;
    // Lives to the end of the function, so suite calls the plug-in makes from its store reach this
    // stroke.
    const Brush::SuiteBinding bound(stroke);
    store(stroke, pen, at, position, target, state);
    ++stroke.engine.report.stored;
}

// A plug-in sets and reads the store of the stroke bound for the suite.
int32_t set_plugin_store(Brush::store_proc proc) {
    gPluginStore = proc;
    // The stroke gets the counting wrapper, not the plug-in's pointer; a null procedure clears the
    // stroke's store as well.
    Brush::suite_stroke().binding.store = proc ? counted_plugin_store : nullptr;
    return 0;
}

int32_t get_plugin_store(Brush::store_proc* out) {
    const Brush::store_proc store = Brush::suite_stroke().binding.store;
    // Unwraps the host's wrapper. If a plug-in got the wrapper and later set it back, gPluginStore
    // would point at counted_plugin_store, which would then call itself without end.
    if (out) *out = store == counted_plugin_store ? gPluginStore : store;
    return 0;
}

// The key the brush suite's tables are kept under.
constexpr char kBrushTables = 0;

Brush::AIBrushSuite* made_brush_table(Brush::host_suite_proc track_slot) {
    auto* table = new (std::nothrow) Brush::AIBrushSuite{};
    if (table == nullptr) return nullptr;
    // Runs before the assignments below, so that nothing the engine writes can replace the host's
    // five entries.
    BrushEngine_xqzBrushInit(table);
    table->add_brush = reinterpret_cast<Brush::host_suite_proc>(&add_brush);
    table->track = track_slot;
    table->xqzSetBrushEnables = reinterpret_cast<Brush::host_suite_proc>(&xqzSetBrushEnables);
    table->set_store_proc = set_plugin_store;
    table->get_store_proc = get_plugin_store;
    return table;
}

const void* build(bool bridged, Brush::host_suite_proc track_slot) {
    // The address of kBrushTables, not its value, identifies the tables, and the flag tells the
    // plain one from the bridged one.
    return suite_tables().keep<Brush::AIBrushSuite>(
        &kBrushTables, bridged, [track_slot] { return made_brush_table(track_slot); });
}

// Adds a half in 64 bits, so large values do not overflow, then drops the fraction: 1.5 gives 2,
// -0.5 gives 0 and -1.5 gives -1.
int16_t rounded(int32_t fixed) { return int16_t((int64_t(fixed) + 0x8000) >> 16); }

// A weighted mean that counts the middle value twice: 0, 4 and 16 give (0 + 8 + 16) / 4 = 6. The
// sum needs 64 bits, while the mean always fits in 32 again.
int32_t quarter_sum(int32_t a, int32_t b, int32_t c) { return int32_t((int64_t(a) + 2 * int64_t(b) + c) >> 2); }

// A refusal before the stroke: the alert, and 'STOP'.
int32_t refused_by_precheck(Brush::IChosenBrush& hand) {
    // The tests run in order and the first that fails shows its alert and ends the check, so the
    // user sees one reason at a time.
    const BrushDef::BrushDefinition& b = hand.definition();
    if (pdef_modified()) {
        // The dab needs rebuilding: build it when asked; either way no stroke.
        if (caution_alert(222, 3, TKvoStringUTF8(""), 4) == 1) (void)standard_build_test(true, true);
        return kXqzUserCancelled;
    }
    // Five pen types count as cloning whatever clone_sample holds; any other brush does only when
    // clone_sample is not zero.
    const bool clones = b.pen_type == 11 || b.pen_type == 12 || b.pen_type == 13 || b.pen_type == 14 ||
                        b.pen_type == 18 || b.clone_sample != 0;
    if (clones && !hand.has_clone_source()) {
        (void)stop_alert(111, 30, TKvoStringUTF8(""), 0);
        return kXqzUserCancelled;
    }
    if (hand.stores_wet()) {
        (void)stop_alert(111, 130, TKvoStringUTF8(""), 0);
        return kXqzUserCancelled;
    }
    if (!hand.buffers_allocated()) {
        (void)stop_alert(kOutOfMemoryAlert);
        return kXqzUserCancelled;
    }
    return kXqzNoError;
}

// One sample of the spooler made window-local; false when it has none.
bool next_sample(Utility::BrushSavePnt& s, Point origin) {
    int32_t x = 0, y = 0, pressure = 0, time = 0, tilt = 0, bearing = 0, wheel = 0, rotation = 0;
    if (!CSpooler::getInstance()->dragEvent(&x, &y, &pressure, &time, nullptr, &tilt, &bearing, &wheel, &rotation))
        return false;
    // Clears the whole point, so a field not set below is zero and not left from the sample
    // before. When the spooler has nothing, s is not touched.
    s = Utility::BrushSavePnt{};
    // The spooler's positions are relative to the edit area; adding its origin in 16.16 gives
    // window ones. With origin.h 20, a sample at 5.5 becomes 25.5.
    s.x = int32_t(int64_t(x) + (int64_t(origin.h) << 16));
    s.y = int32_t(int64_t(y) + (int64_t(origin.v) << 16));
    s.time = time;
    s.pressure = pressure;
    s.tilt = tilt;
    s.bearing = bearing;
    s.wheel = wheel;
    s.rotation = rotation;
    return true;
}

Utility::BrushSavePnt to_picture(const Picture::canvas& c, Utility::BrushSavePnt p) {
    // Only the position is converted; pressure, time and the pen's angles pass through unchanged.
    int in[2] = {p.x, p.y}, out[2] = {0, 0};
    c._window_fixed_to_picture_fixed(in, out);
    p.x = out[0];
    p.y = out[1];
    return p;
}

// The middle of the three newest entries, smoothed with its neighbours.
Utility::BrushSavePnt smoothed(const Utility::BrushSavePnt& p0, const Utility::BrushSavePnt& p1,
                               const Utility::BrushSavePnt& p2) {
    // Starting from the middle sample keeps its tilt, bearing, wheel and rotation, which are not
    // averaged.
    Utility::BrushSavePnt out = p1;
    const int32_t dx = p2.x - p0.x, dy = p2.y - p0.y;
    const int length = Utility::FixedVectorLength(dx, dy);
    // When the outer samples coincide there is no direction to measure against, and the division
    // would be by zero. The position then stays as it is, while time and pressure are still
    // averaged.
    if (length != 0) {
        const int32_t ux = int32_t(double(dx) / length * 65536.0), uy = int32_t(double(dy) / length * 65536.0);
        // The distance of the middle sample from the line through its neighbours. For (0, 0), (5,
        // 3) and (10, 0) it is 3 pixels, so the point moves to (5, 1.5). With (5, 6) in the middle
        // it is 6, and the position is kept, so sharp corners are not rounded off.
        const int64_t deviation = int64_t(int32_t(ux / 65536.0 * double(p1.y - p0.y))) -
                                  int64_t(int32_t(uy / 65536.0 * double(p1.x - p0.x)));
        if (std::llabs(deviation) < kStraightDeviation) {
            out.x = quarter_sum(p0.x, p1.x, p2.x);
            out.y = quarter_sum(p0.y, p1.y, p2.y);
        }
    }
    out.time = quarter_sum(p0.time, p1.time, p2.time);
    out.pressure = quarter_sum(p0.pressure, p1.pressure, p2.pressure);
    return out;
}

// The point comes by value, so a callback that writes through the pointer changes only this copy
// and not the ring. The modifiers reach a callback only; draw_first_point gets none.
void hand_first(Utility::BrushSavePnt p, XqzTrackFirstProc first) {
    if (first)
        first(reinterpret_cast<XqzBrushSavePnt*>(&p), tracker.stroke_modifiers);
    else
        (void)draw_first_point(&p);
    tracker.stroke_any = true;
}

// Each of the three callbacks falls back to the host's code on its own, so this test does not
// depend on whether a first callback was given.
void hand_next(Utility::BrushSavePnt p, XqzTrackNextProc next) {
    if (next)
        next(reinterpret_cast<XqzBrushSavePnt*>(&p));
    else
        draw_next_point(&p);
}

} // namespace

const void* xqzBrushInit() {
    return build(false, reinterpret_cast<Brush::host_suite_proc>(&track));
}
const void* xqzBrushInitCFM() {
    return build(true, reinterpret_cast<Brush::host_suite_proc>(&trackCFM));
}

const TrackerState& tracker_state() { return tracker; }

// The first sample takes ring entry 0 and counts as kept. Clearing the state also resets
// stroke_any, so this must run before the first point is handed on.
void StrokeSmoother::start(const Utility::BrushSavePnt& first, int16_t modifiers) {
    s = TrackerState{};
    s.lastloc_h = rounded(first.x);
    s.lastloc_v = rounded(first.y);
    s.lasttime = first.time;
    s.fifo[0] = first;
    s.fifoptr = 1;
    s.npoints = 1;
    s.stroke_modifiers = modifiers;
    newest_ = 0;
}

bool StrokeSmoother::take(const Utility::BrushSavePnt& sample, Utility::BrushSavePnt& out,
                          bool& due) {
    due = false;
    const int16_t h = rounded(sample.x), v = rounded(sample.y);
    const int32_t dh = h - s.lastloc_h, dv = v - s.lastloc_v;
    // The difference is cut to 16 bits, so a gap of 3 to 32767 ticks counts as later.
    const bool later = int16_t(sample.time - s.lasttime) >= kAcceptTicks;
    // A dropped sample leaves the state alone, so slow movement adds up against the last kept
    // position until it is far enough or enough time has passed.
    if (!later && dh * dh + dv * dv < kAcceptSquaredDistance) return false;
    s.lastloc_h = h;
    s.lastloc_v = v;
    s.lasttime = sample.time;
    newest_ = s.fifoptr;
    s.fifo[newest_] = sample;
    s.fifoptr = (s.fifoptr + 1) % 4;
    ++s.npoints;
    s.stroke_any = true;
    // Smoothing needs a neighbour on each side, so the second kept sample gives no point yet.
    if (s.npoints < 3) return true;
    // Passes the three newest entries, oldest first. With newest_ at 1 these are entries 3, 0 and
    // 1.
    out = smoothed(s.fifo[(newest_ + 2) % 4], s.fifo[(newest_ + 3) % 4], s.fifo[newest_]);
    due = true;
    return true;
}

// Gives the last kept sample, not one that take dropped; right after start it is the first sample.
const Utility::BrushSavePnt& StrokeSmoother::newest() const {
    return s.fifo[newest_];
}

int32_t add_brush(void* plugin_ref, const XqzAddBrushData* data) {
    if (data == nullptr) return kXqzBadParameter;
    // The name ends at its terminator or at the record's end.
    std::u32string name;
    for (size_t i = 0; i < std::size(data->name) && data->name[i] != 0; ++i)
        name.push_back(char32_t(uint32_t(data->name[i])));
    // The identifier's first byte is its length and the text follows. The length is capped at the
    // field's size less one, so a wrong length byte cannot lead the read past the field.
    const size_t length = std::min<size_t>(data->identifier[0], sizeof data->identifier - 1);
    const std::string identifier(reinterpret_cast<const char*>(data->identifier + 1), length);
    // The registry refuses (and reports) a missing or over-long identifier.
    AI_plugin_instance* record =
        add_AIplugin(kPluginBrush, name, identifier, kRegistrationBrush, 0, plugin_ref, data->flags);
    return record ? kXqzNoError : kXqzBadParameter;
}

// Reports the call as unimplemented, yet returns no error, so the plug-in carries on.
int32_t xqzSetBrushEnables(void*, uint32_t) {
    char name[] = "SetBrushEnables";
    (void)unimplemented_msg(0, kUnimplementedCode, name);
    return kXqzNoError;
}

namespace {

// The plug-in's stroke on the document's canvas `c`, the brush suite bound.
int32_t track_bound(Brush::IChosenBrush& hand, Picture::canvas* c, const XqzEventRecord* event,
                    XqzTrackFirstProc first, XqzTrackNextProc next, XqzTrackEndProc end) {
    // Only a stroke whose first point the host draws is checked; a plug-in with its own first
    // procedure gets no alerts from here.
    if (first == nullptr) {
        const int32_t refused = refused_by_precheck(hand);
        if (refused != kXqzNoError) return refused;
    }
    Script::ISpoolerHost& host = Script::SpoolerHost();
    const Point origin = host.LocalOriginOf(c->GetEditArea());
    CSpooler* spooler = CSpooler::getInstance();
    // Turns the event's window position into an edit-area one, which next_sample later undoes:
    // where.h 120 with origin.h 20 goes in as 100. Point takes v first.
    spooler->mouseDown(Point{int16_t(event->where.v - origin.v), int16_t(event->where.h - origin.h)},
                       int(event->when));
    hand.bind_methods();

    Utility::BrushSavePnt s;
    // With no sample queued, the event itself gives the first point. Its position is already in
    // window pixels, so it is only scaled to 16.16 and the origin is not added.
    if (!next_sample(s, origin)) {
        s = Utility::BrushSavePnt{};
        s.x = int32_t(event->where.h) * 65536;
        s.y = int32_t(event->where.v) * 65536;
        s.time = int32_t(event->when);
        s.pressure = host.MousePressure();
    }
    StrokeSmoother smoother(tracker);
    // Must come before hand_first: start clears stroke_any, which hand_first then sets.
    smoother.start(s, int16_t(event->modifiers));
    hand_first(to_picture(*c, s), first);

    while (CSpooler::notDoneStroke()) {
        if (!next_sample(s, origin)) {
            // Nothing queued: let waiting events in once; still nothing
            // means no more samples will come while this loop runs.
            CSpooler::YeldToPaintMessages(c->GetEditArea());
            if (!next_sample(s, origin)) break;
        }
        Utility::BrushSavePnt point;
        bool due = false;
        // Filtering before conversion keeps the distance limits in window pixels, whatever the
        // canvas's mapping to the picture.
        if (smoother.take(s, point, due) && due) hand_next(to_picture(*c, point), next);
    }
    // The newest sample once more, unsmoothed, as the stroke's last point.
    const Utility::BrushSavePnt last = to_picture(*c, smoother.newest());
    if (tracker.stroke_any)
        hand_next(last, next);
    else
        hand_first(last, first);
    if (end)
        end();
    else
        draw_end();
    // Pairs with the mouseDown above; a refused stroke returns before that and needs no release.
    spooler->mouseUp();
    return kXqzNoError;
}

} // namespace

int32_t track(const XqzEventRecord* event, XqzPicture handle, XqzTrackFirstProc first, XqzTrackNextProc next,
              XqzTrackEndProc end) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Only the active document's canvas, shown in an edit area, is painted.
    if (handle == nullptr || handle != c || c->GetEditArea() == nullptr) return kXqzNoDocument;
    if (event == nullptr) return kXqzBadParameter;
    // A plug-in's stroke paints with the chosen brush; its procedures
    // called from here work with the engine over it.
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    int32_t result = kXqzNoError;
    hand.call_with_suite_bound([&] { result = track_bound(hand, c, event, first, next, end); });
    return result;
}

int32_t trackCFM(const XqzEventRecord* event, XqzPicture canvas, XqzTrackFirstProc first, XqzTrackNextProc next,
                 XqzTrackEndProc end) {
    // Callbacks need no conversion on this platform.
    return track(event, canvas, first, next, end);
}

} // namespace Zantiq::Orvella::Plugins::Host
