// The paint bucket's script lines: written and read against the header's
// length, their values range-checked before playback uses them.
#include "selection/bucket_scripts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands/update_dispatch.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "script/geometry_mapping.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"
#include "selection/paint_bucket.h"
#include "selection/selection_fill.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Selection {

namespace {

constexpr short kOptions5 = 266, kLimitRect = 88, kClick3 = 117, kOptions3 = 116, kOptionsOld = 51, kClickOld = 52,
                kSeedFillData = 75, kRectangleFill = 14;
constexpr uint32_t kRectangleFillLength = 20;
// The largest coordinate taken in either direction. The range of -32767 to 32767 built from it
// leaves out -32768, which an int16_t could still hold.
constexpr short kCoordinate = 32767;
// Script-editor labels.
constexpr short kLayerLabel = 268, kWithLabel = 271, kXLabel = 275, kYLabel = 276, kWhatLabel = 284, kDirectionLabel = 289,
                kThresholdLabel = 297;
// Indexed by kLimitLine in the order top, left, bottom, right.
constexpr short kLimitLabels[4] = {82, 83, 84, 85};


// True only when session_get_bytes returns 0. The filled rectangle has no token descriptor, so its
// handler reads each value through this and stops at the first one that fails.
bool read(session_channel* channel, void* out, short n, short kind) {
    return session_get_bytes(channel, static_cast<char*>(out), n, kind) == 0;
}

// Null when nothing is being played or the playback is not mapped. Callers transform coordinates
// only when they get a state back, and otherwise use them exactly as recorded.
playback_state* mapping() {
    playback_state* s = script_playback().global_pbs;
    return s != nullptr && s->mapped ? s : nullptr;
}

// The layer and fill source a played options line may give: image or cel,
// the four fill sources.
constexpr int16_t kPlayedLayerMost = 1, kPlayedFillMost = 3;

// The settings a played options line leaves, pushed to their controls.
void apply_numbers(int16_t tolerance, int16_t feather, int16_t antialias) {
    // Tolerance and feather are handed over as 16.16 fixed-point numbers, so a tolerance of 32
    // goes in as 32 * 65536 = 2097152. Antialiasing is a plain switch and is not shifted.
    set_bucket_tolerance(int32_t(tolerance) << 16);
    set_bucket_color_feather(int32_t(feather) << 16);
    toggle_bucket_antialias(antialias != 0);
}

// A replayed click: the fill tool takes it when it is current, else the
// bucket directly; no document window, no click.
void replay_click(Point at) {
    Zantiq::Orvella::Document::DocEvent event(static_cast<Zantiq::Orvella::Document::DocWindow*>(nullptr));
    if (!event.IsValid()) {
        // Played without a document window (headless): the click goes to
        // the main canvas at its picture point, as a press that fills at once.
        (void)bucket_press(Picture::canvas::GetCanvasMainBuffer(), at, at, true, nullptr);
        return;
    }
    event.picturePoint = Zantiq::Orvella::Document::DocPoint{at.h, at.v};
    // A classic Point holds v before h, while DocPoint is built with h first, so the members are
    // passed by name in both directions. The window point is derived from the picture point to
    // make the two agree.
    Point window{0, 0}, in = at;
    event.GetArea()->picture_point_to_window_point(&in, &window);
    event.windowPoint = Zantiq::Orvella::Document::DocPoint{window.h, window.v};
    // Set before the event is handed on, so that whichever receiver gets it can tell a replayed
    // click from a live one.
    event.fromPlayback = true;
    Zantiq::Orvella::Tools::CToolSelector& tools = Zantiq::Orvella::Tools::g_Tool();
    // Both tests are needed: the number alone does not prove that a tool object exists. If either
    // fails, bucket_down gets the same event, so the replay does not depend on the tool the user
    // has chosen.
    if (tools.number() == kFillToolNumber && tools.GetCurrentTool() != nullptr) {
        tools.GetCurrentTool()->OnMouseDown(event);
    } else {
        (void)bucket_down(event, true);
    }
}

namespace Script = Zantiq::Orvella::Script;

// The lines' values; a stored token has exactly the line's length, and the
// script list shows each value's control however much of the token is there.
struct Options5 {
    // rec_bucket_options fills this struct by position, so the members must keep this order.
    // Swapping two would compile and record values under the wrong names.
    int16_t layer = 0, with = 0, tolerance = 0, feather = 0, antialias = 0;
};
// The edges stand in the order of a classic Rect, and rec_bucket_limit copies them by position.
struct LimitRect {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};
// x comes first here but v comes first in a Point, so play_click swaps the two when it builds its
// point.
struct Click {
    int16_t x = 0, y = 0;
};
struct Options3 {
    int16_t layer = 0, with = 0;
};
struct OldOptions {
    int16_t what = 0, with = 0, direction = 0;
};

// Gives the lines built through it the same exact-length rule and the same listing of unread
// values. The seed-fill line needs further settings, so it sets these two itself.
template <class Record> Script::TokenDescriptor<Record> BucketLine(short token, const char* keyword,
                                                                  std::vector<Script::TokenField<Record>> fields) {
    Script::TokenDescriptor<Record> d{token, keyword, std::move(fields)};
    d.length_check = Script::LengthCheck::kExact;
    d.lists_unread = true;
    return d;
}

// kByte also serves the layer and the fill source. A line giving layer 2 can therefore be read and
// listed, and is turned down only when its handler compares it with kPlayedLayerMost.
constexpr Script::FieldRange kByte{0, 255}, kSwitch{0, 1}, kCoordinates{-kCoordinate, kCoordinate};

// Of the two ranges in a field, the first bounds the text and the second the stored token.
// ClickLine relies on this when it takes only the text range as a parameter.
const Script::TokenDescriptor<Options5> kOptions5Line = BucketLine<Options5>(
    kOptions5, "paint_bucket_options_5",
    {{"layer", &Options5::layer, kByte, kByte, "%d", Script::RadioButtons(kLayerLabel, 3)},
     {"with", &Options5::with, kByte, kByte, "%d", Script::RadioButtons(kWithLabel, 4)},
     {"tolerance", &Options5::tolerance, kByte, kByte, "%d", Script::ShortValue(kToleranceLabel, 0, 255)},
     {"feather", &Options5::feather, kByte, kByte, "%d", Script::ShortValue(kFeatherLabel, 0, 255)},
     {"antialias", &Options5::antialias, kSwitch, kSwitch, "%d", Script::ShortValue(kAntialiasLabel, 0, 1)}});

const Script::TokenDescriptor<LimitRect> kLimitLine = BucketLine<LimitRect>(
    kLimitRect, "paint_bucket_limit_rect",
    {{"top", &LimitRect::top, kCoordinates, kCoordinates, "%d",
      Script::ShortValue(kLimitLabels[0], -kCoordinate, kCoordinate)},
     {"left", &LimitRect::left, kCoordinates, kCoordinates, "%d",
      Script::ShortValue(kLimitLabels[1], -kCoordinate, kCoordinate)},
     {"bottom", &LimitRect::bottom, kCoordinates, kCoordinates, "%d",
      Script::ShortValue(kLimitLabels[2], -kCoordinate, kCoordinate)},
     {"right", &LimitRect::right, kCoordinates, kCoordinates, "%d",
      Script::ShortValue(kLimitLabels[3], -kCoordinate, kCoordinate)}});

// A click's point; `text` is what a line may give.
Script::TokenDescriptor<Click> ClickLine(short token, const char* keyword, Script::FieldRange text) {
    return BucketLine<Click>(
        token, keyword,
        {{"x", &Click::x, text, kCoordinates, "%d", Script::ShortValue(kXLabel, -kCoordinate, kCoordinate)},
         {"y", &Click::y, text, kCoordinates, "%d", Script::ShortValue(kYLabel, -kCoordinate, kCoordinate)}});
}
const Script::TokenDescriptor<Click> kClick3Line = ClickLine(kClick3, "paint_bucket_click_3", kCoordinates),
                                     // The oldest form's text bounds are (1, 0): the reader takes any 16-bit value.
                                     kClickOldLine = ClickLine(kClickOld, "paint_bucket_click", {1, 0});

const Script::TokenDescriptor<Options3> kOptions3Line = BucketLine<Options3>(
    kOptions3, "paint_bucket_options_3",
    {{"layer", &Options3::layer, kByte, kByte, "%d", Script::RadioButtons(kLayerLabel, 3)},
     {"with", &Options3::with, kByte, kByte, "%d", Script::RadioButtons(kWithLabel, 4)}});

// The ranges are wider than the values that have a meaning of their own. proc_bucket_options gives
// the remaining numbers a default instead of refusing the line.
const Script::TokenDescriptor<OldOptions> kOldOptionsLine = BucketLine<OldOptions>(
    kOptionsOld, "paint_bucket_options",
    {{"what", &OldOptions::what, {0, 20}, {0, 20}, "%d", Script::RadioButtons(kWhatLabel, 5)},
     {"with", &OldOptions::with, {0, 20}, {0, 20}, "%d", Script::RadioButtons(kWithLabel, 4)},
     {"direction", &OldOptions::direction, {0, 8}, {0, 8}, "%d", Script::RadioButtons(kDirectionLabel, 8)}});

} // namespace

// Takes the values from the bucket's state, not from a line, so the state has to be complete
// before the call. proc_bucket_options_5 calls it last for that reason.
void rec_bucket_options() {
    const PaintBucketState& s = paint_bucket();
    Script::PutToken(kOptions5Line, nullptr,
                     Options5{s.layer_to_fill, s.fill_with, s.fill_tolerance, s.fill_feather, s.fill_antialias});
}

void rec_bucket_limit(const Rect& r) { Script::PutToken(kLimitLine, nullptr, LimitRect{r.top, r.left, r.bottom, r.right}); }

// The token keeps 16 bits of each coordinate, so the caller must pass a point within the int16_t
// range.
void rec_bucket_click(int x, int y) { Script::PutToken(kClick3Line, nullptr, Click{int16_t(x), int16_t(y)}); }

bool proc_bucket_options_5(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kOptions5Line, [](const Options5& o) {
        // Only the upper ends are tested, since kByte already excludes negative numbers. The test
        // comes before the first setter, so a refused line leaves the bucket's state as it was.
        if (o.layer > kPlayedLayerMost || o.with > kPlayedFillMost) return false;
        PaintBucketState& s = paint_bucket();
        external_set_what_to_fill(o.layer);
        external_set_fill_with(o.with);
        apply_numbers(o.tolerance, o.feather, o.antialias);
        // An options line drops any earlier limit. A limit line therefore has to come after the
        // options it belongs to, and before the click.
        s.rt_limit_yet = false;
        rec_bucket_options();
        return true;
    }, request, channel, header, text);
}

bool proc_bucket_limit_rect(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kLimitLine, [](const LimitRect& r) {
        // The rectangle is mapped as two corner points, top left and bottom right, each with v
        // before h.
        Point a{r.top, r.left}, b{r.bottom, r.right};
        if (playback_state* m = mapping()) {
            xform_pnt(*m, a);
            xform_pnt(*m, b);
        }
        PaintBucketState& s = paint_bucket();
        s.rt_limit = Rect{a.v, a.h, b.v, b.h};
        // Records the rectangle after mapping, so the new recording holds the coordinates used in
        // this playback and not those of the old session.
        rec_bucket_limit(s.rt_limit);
        // Marks rt_limit as given. Without the flag replay_old_click would overwrite it with the
        // whole picture. The flag is cleared by each of the three options handlers.
        s.rt_limit_yet = true;
        return true;
    }, request, channel, header, text);
}

namespace {

// A replayed click, mapped into the playback's rectangle.
template <void (*Replay)(Point)> bool play_click(const Click& c) {
    // Swaps the line's order into the Point's: x 40 and y 25 become Point{25, 40}, with v first.
    Point at{c.y, c.x};
    if (playback_state* m = mapping()) xform_pnt(*m, at);
    Replay(at);
    // The line counts as played whatever the click did, because Replay returns nothing. A click
    // that fills no pixels does not make the handler report failure.
    return true;
}

// The oldest click: the fill in force at the point, with exact matching.
void replay_old_click(Point at) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    PaintBucketState& s = paint_bucket();
    s.pb_buffer = c;
    s.pb_picture = c;
    // The fill goes to the selected layer only if it is an image layer with pixel storage. With no
    // selection the cast gives null, and pb_picture stays the canvas.
    if (auto* l = dynamic_cast<Picture::layer*>(c->selected_cruiser);
        l != nullptr && l->kind == Picture::kCruiserImage && l->pixel_db.get() != nullptr)
        s.pb_picture = l;
    // Without a limit line the limit is the whole of the picture being filled. This has to follow
    // the choice of pb_picture, because a layer may differ in size from the canvas.
    if (!s.rt_limit_yet) s.rt_limit = Rect{0, 0, s.pb_picture->height, s.pb_picture->width};
    // Zero in all three asks for exact matching. The values are written to the shared state and
    // are not put back after the click.
    s.fill_tolerance = 0;
    s.fill_feather = 0;
    s.fill_antialias = 0;
    (void)fillmain(at.h, at.v);
    // Records the mapped point in the old click form, not as a click 3 line. Played again, it
    // passes through this function and its exact matching.
    Script::PutToken(kClickOldLine, nullptr, Click{at.h, at.v});
}

} // namespace

bool proc_bucket_click_3(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kClick3Line, play_click<replay_click>, request, channel, header, text);
}

bool proc_bucket_click(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kClickOldLine, play_click<replay_old_click>, request, channel, header, text);
}

bool proc_bucket_options_3(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kOptions3Line, [](const Options3& o) {
        // The same limits as for the newer options form, again tested before anything changes.
        if (o.layer > kPlayedLayerMost || o.with > kPlayedFillMost) return false;
        PaintBucketState& s = paint_bucket();
        external_set_what_to_fill(o.layer);
        // This form knew no gradient fill: its "1" is the colour.
        external_set_fill_with(o.with == kFillWithGradient ? short(kFillWithColour) : o.with);
        s.rt_limit_yet = false;
        // This form carries no tolerance, feather or antialiasing. Setting them to zero keeps
        // values from an earlier line or from the user out of the replayed fill.
        s.fill_tolerance = 0;
        s.fill_feather = 0;
        s.fill_antialias = 0;
        // The line is recorded as it was read, with a gradient value still in place. Replaying the
        // new recording makes the same replacement again.
        Script::PutToken(kOptions3Line, nullptr, o);
        return true;
    }, request, channel, header, text);
}

bool proc_bucket_options(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kOldOptionsLine, [](const OldOptions& o) {
        PaintBucketState& s = paint_bucket();
        int16_t what = kFillWholePicture, layer_to_fill = 0;
        // The old numbers are translated one by one: 0, 1, 2 and 4 have a case each, while 3 and 5
        // to 20 keep the whole picture set above. Only 4 fills the cel layer.
        switch (o.what) {
        case 0: what = kFillColourRegion; break;
        case 1: what = kFillRectangleSelection; break;
        case 2: what = kFillThroughSelection; break;
        case 4:
            what = kFillCelRegion;
            layer_to_fill = 1;
            break;
        default: break;
        }
        // 2 becomes the gradient and 3 the clone source. The other numbers the field admits, 0, 1
        // and 4 to 20, become the plain colour.
        const int16_t with = o.with == 2 ? kFillWithGradient : o.with == 3 ? kFillWithClone : kFillWithColour;
        // The fill source is set and its preview refreshed only on a real change, so a run of
        // identical old lines does no repeated work.
        if (with != s.fill_with) {
            external_set_fill_with(with);
            update_short_dispatcher(kFillPreviewCategory, 0, false);
        }
        // Here the state is written directly, so the palette has to be set up again to show it.
        // The fill tool is also made current, but only when the target or layer differs.
        if (what != s.what_to_fill || layer_to_fill != s.layer_to_fill) {
            s.what_to_fill = what;
            s.layer_to_fill = layer_to_fill;
            init_bucket_palette();
            (void)Zantiq::Orvella::Tools::set_tool(kFillToolNumber);
        }
        // The gradient direction belongs to the gradient, which this program
        // does not have: it is kept in the line and not applied.
        s.rt_limit_yet = false;
        Script::PutToken(kOldOptionsLine, nullptr, o);
        return true;
    }, request, channel, header, text);
}

namespace {

// "seed_fill_data hue min A max B [wraps] saturation min C max D value min
// E max F": kept for old scripts, it changes nothing. The token holds the
// six bounds, the wrap flag, a table of the 256 hues (1 for a hue taken:
// from A to B, or outside them when the range wraps) and a pad byte.
struct SeedFill {
    // The fields take 6 * 2 bytes for the bounds, 1 for the flag, 256 for the table and 1 for the
    // pad: 270 in all. The pad makes the total even.
    int16_t hue_min = 0, hue_max = 0, saturation_min = 0, saturation_max = 0, value_min = 0, value_max = 0;
    uint8_t wraps = 0;
    std::string hues;
    uint8_t pad = 0;
};

const Script::TokenDescriptor<SeedFill> kSeedFillLine = [] {
    const Script::FieldRange bounds{0, 255};
    // Builds one of the six bounds. Three fields are named "min" and three "max", so the group
    // word is what tells hue, saturation and value apart.
    const auto bound = [&](const char* name, int16_t SeedFill::*member, const char* group, short label) {
        Script::TokenField<SeedFill> f{name, member, bounds, bounds, "%d", Script::ShortValue(label, 0, 255)};
        f.group = group;
        return f;
    };
    Script::TokenField<SeedFill> wraps = Script::FlagWord("wraps", &SeedFill::wraps);
    wraps.list = Script::CharCheckBox(283);
    Script::TokenField<SeedFill> pad{"", &SeedFill::pad, Script::kAnyValue};
    pad.unwritten = true;
    Script::TokenDescriptor<SeedFill> d{
        kSeedFillData,
        "seed_fill_data",
        {bound("min", &SeedFill::hue_min, "hue", 277), bound("max", &SeedFill::hue_max, "hue", 278),
         bound("min", &SeedFill::saturation_min, "saturation", 279),
         bound("max", &SeedFill::saturation_max, "saturation", 280),
         bound("min", &SeedFill::value_min, "value", 281), bound("max", &SeedFill::value_max, "value", 282), wraps,
         Script::TableField(&SeedFill::hues, 256), pad}};
    // The text order differs from the token order: field 6, the wrap flag, is moved up to follow
    // the two hue bounds. The numbers are positions in the field list above, so a field added
    // there shifts them.
    d.text_order = {0, 1, 6, 2, 3, 4, 5, 7, 8};
    d.length_check = Script::LengthCheck::kExact;
    d.lists_unread = true;
    d.recorded = [](SeedFill& r) {
        // The table must have its 256 entries before the loop writes to them by index. Without
        // wrapping, hue bounds of 10 and 20 set entries 10 to 20, both ends included.
        r.hues.assign(256, '\0');
        for (int i = 0; i < 256; ++i)
            r.hues[size_t(i)] = char(r.wraps ? i < r.hue_min || i >= r.hue_max : i >= r.hue_min && i <= r.hue_max);
    };
    return d;
}();

} // namespace

bool proc_seed_fill_data(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kSeedFillLine, [](const SeedFill&) { return true; }, request, channel, header, text);
}

bool proc_rectangle_fill(short request, session_channel* channel, token_header* header, char**, bool) {
    // Only a replay goes on to read the token. A write request gets false, and other requests get
    // true with nothing done.
    if (request != kRequestReplay) return request != kRequestWrite; // no text form
    if (header != nullptr && header->length != kRectangleFillLength) return false;
    uint32_t value = 0;
    int16_t f[4] = {};
    // The fill value comes first in the token, then the four edges as top, left, bottom, right.
    // All are read before the canvas is touched, so a short token paints nothing.
    if (!read(channel, &value, 4, 3)) return false;
    for (int16_t& v : f)
        if (!read(channel, &v, 2, 1)) return false;
    Rect r{f[0], f[1], f[2], f[3]};
    if (playback_state* m = mapping()) xform_Rect(*m, r);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const Rect whole{0, 0, c->height, c->width};
    // Clips the rectangle to the canvas. One that lies wholly outside counts as success, since
    // there is nothing to paint.
    if (!SectRect(&r, &whole, &r)) return true;
    // A header with nonzero flags chooses the fill through the mask; without flags, or without a
    // header, the plain rectangle fill is used.
    const bool done = header != nullptr && header->flags != 0 ? fill_picture_rect_mask(c, c, r, value, false)
                                                              : Picture::fill_picture_rect(c, &r, value, false, true);
    // r is the clipped rectangle by now, so only the part on the canvas is redrawn.
    Picture::inval_picture_rect(c, &r);
    return done;
}

namespace {

// "mask_threshold_slider T": the threshold as a real from 0 to 1 (16.16 in
// the token); a line's value outside is held to it, a token's refused.
const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::SliderValue> kThresholdLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    // 65536 stands for 1.0, so a threshold of one half is held as 32768.
    Script::TokenField<Script::SliderValue> value{"", &Script::SliderValue::value, {0, 65536}, {0, 65536}, "%d",
                                                  Script::SliderFixed(kThresholdLabel, 0, 65536, 256, 0)};
    value.slider = kSliderReal;
    return Script::LongParameterLine<Script::SliderValue>(kMaskThresholdParameter, "mask_threshold_slider", {value});
}();

bool PlayMaskThreshold(const Zantiq::Orvella::Script::SliderValue& line) {
    // Stores the fraction unchanged, because mask_threshold is in the same 16.16 form as the line,
    // and then records it for a session being written.
    paint_bucket().mask_threshold = line.value;
    rec_long_parameter_change(kMaskThresholdParameter, line.value);
    return true;
}

} // namespace

// The only handler here that passes `alternate` on to HandleToken; the others leave that parameter
// unnamed.
bool proc_threshold_slider(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(kThresholdLine, PlayMaskThreshold, request, channel, header, text,
                                                alternate);
}

void attach_bucket_scripts(bool attach) {
    const std::pair<const char*, script_handler> handlers[] = {
        {"proc_orvella5_paintbucket_options", proc_bucket_options_5},
        {"proc_limit_rect", proc_bucket_limit_rect},
        {"proc_orvella3_paintbucket_down", proc_bucket_click_3},
        {"proc_orvella3_paintbucket_options", proc_bucket_options_3},
        {"proc_paintbucket_option", proc_bucket_options},
        {"proc_paintbucket_down", proc_bucket_click},
        {"proc_seed_fill_data", proc_seed_fill_data},
        {"proc_rectangle_fill", proc_rectangle_fill},
        {"proc_threshold_slider", proc_threshold_slider},
    };
    // Detaching goes through the same table and gives each name a null handler, so a handler added
    // to the list is covered both ways.
    for (const auto& [name, proc] : handlers) attach_script_handler(name, attach ? proc : nullptr);
}

} // namespace Zantiq::Orvella::Selection
