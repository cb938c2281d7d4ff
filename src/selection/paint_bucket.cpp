// The paint bucket's settings, its dispatcher and its mouse handlers.
#include "selection/paint_bucket.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

#include "commands/control_procs.h"
#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/guides.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layer_bounds.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_masks.h"
#include "picture/undo_names.h"
#include "picture/undo_neighbour.h"
#include "platform/binding/data_binding_events.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/session.h"
#include "selection/bucket_fill.h"
#include "selection/bucket_scripts.h"
#include "selection/fill_tool.h"
#include "selection/rect_fills.h"
#include "selection/selection_state.h"
#include "tools/dropper_tool.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Selection {

namespace {

using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Document::EditArea;

using Zantiq::Orvella::Commands::ItemNames::command_number;
// The numbers are worked out from the command names at compile time; install_paint_bucket attaches
// the handlers under them.
constexpr short kSetFeather = command_number("Set Bucket Color Feather"),
                kSetTolerance = command_number("Set Bucket Tolerance"),
                kSetFillWith = command_number("Set Fill With"),
                kSetWhatToFill = command_number("Set What To Fill"),
                kToggleAntialias = command_number("Toggle Bucket Antialias"),
                kResetPaintBucket = command_number("Reset Paint Bucket");
constexpr int kPlainCursor = 0, kTrackingCursor = 2, kFillCursor = 4, kBusyCursor = 200;
// 255.0 in 16.16 fixed point, the upper end for both tolerance and feather.
constexpr int32_t kSettingMax = 255 << 16;
constexpr int kLimitSlack = 15; // a drag at most this wide and high fills without a limit

void set_cursor(int number) {
    Registered<Picture::IDocumentWindows>::get().set_cursor(number);
}

// Rounds a 16.16 value to the nearest integer, so 32.5 becomes 33. The sum is made in 64 bits so
// that adding the half cannot overflow.
int16_t rounded(int32_t fixed) { return int16_t((int64_t(fixed) + 0x8000) >> 16); }

bool preserve_transparency() {
    return PaintBucketHost::get().preserve_transparency();
}

// The kind (2, 3 or 4) of the canvas's selected channel, or 0 when the image
// itself is edited.
int current_channel_kind(Picture::canvas* c) {
    // Any kind outside 2 to 4 counts as no channel, and the click then edits the image.
    if (c == nullptr || c->current_mask == nullptr) return 0;
    const int kind = Registered<Picture::IChannels>::get().mask_entry_kind(c->current_mask);
    return kind >= 2 && kind <= 4 ? kind : 0;
}

// The target's place in the canvas: a layer's position, (0, 0) for the canvas.
Point origin_of(Picture::canvas* c, Picture::picture* target) {
    if (target == nullptr || target == c) return Point{0, 0};
    // Point and Rect put the vertical value first, here and in the initialisers below.
    return Point{target->v, target->h};
}

Rect moved(Rect r, int dh, int dv) {
    OffsetRect(&r, short(dh), short(dv));
    return r;
}

Rect whole(const Picture::picture* p) { return Rect{0, 0, p->height, p->width}; }

// The user's stop request (command-period) ends a long search; the region
// found so far is filled.
class BucketSearch : public SearchControl {
public:
    // Reads the shared stop flag, which the fill routines clear before each search.
    bool test_abort() override { return aborted; }
};

// The option dialog's sources and its Set button, alive while it runs.
class PaintBucketOption {
public:
    explicit PaintBucketOption(const BucketOptionsValues& v)
        : mColour("Paint-Bucket-Options-Color", v.colour & 0x00FFFFFFu, false),
          mLockOut("Paint-Bucket-Options-LockOut", v.lockout, false),
          mThreshold("Paint-Bucket-Options-MskThr", v.threshold, false),
          mSet("onSetEffect", this, &PaintBucketOption::onSetClicked) {}
    // The Set button: the current colour becomes the lock-out colour and
    // lock-out is turned on.
    void onSetClicked(const Zantiq::Orvella::DataBinding::IEventSender*,
                      const Zantiq::Orvella::DataBinding::IEventArguments*) {
        mColour.setValue(PaintBucketHost::get().fill_colour() & 0x00FFFFFFu, nullptr);
        mLockOut.setValue(true, nullptr);
    }
    bool execute(BucketOptionsValues& v) {
        // Only a result of 1 accepts the dialog; otherwise the caller's values stay as they were.
        if (PaintBucketHost::get().run_dialog(L"Paint Bucket Options") != 1) return false;
        v.colour = mColour.getValue() & 0x00FFFFFFu;
        v.lockout = mLockOut.getValue();
        const float t = mThreshold.getValue();
        // A threshold that is not finite becomes 0, because clamp would let a NaN through into the
        // later conversion to an integer.
        v.threshold = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
        return true;
    }

private:
    Zantiq::Orvella::DataBinding::DataSource<unsigned int> mColour;
    Zantiq::Orvella::DataBinding::DataSource<bool> mLockOut;
    Zantiq::Orvella::DataBinding::DataSource<float> mThreshold;
    Zantiq::Orvella::DataBinding::EventHandler<PaintBucketOption> mSet;
};

// The property bar's two choices as text sources ("0", "2"; "0", "1"),
// kept in step with the settings both ways.
class BucketBarSources {
public:
    BucketBarSources()
        : mFillWith("paint-bucket-fill-with", L"0", false), mWhatToFill("paint-bucket-what-to-fill", L"0", false) {
        mListeners[0].bind(&mFillWith, this, &BucketBarSources::fillWithChanged, false);
        mListeners[1].bind(&mWhatToFill, this, &BucketBarSources::whatToFillChanged, false);
    }
    void show(int16_t fill_with, int16_t layer_to_fill) {
        const std::wstring a = std::to_wstring(fill_with), b = std::to_wstring(layer_to_fill);
        // Text that already matches is not set again. Should a change come back through the
        // listener, the setter it calls finds the value equal to the setting and returns, so bar
        // and settings cannot chase each other.
        if (mFillWith.getValue() != a) mFillWith.setValue(a, &mListeners[0]);
        if (mWhatToFill.getValue() != b) mWhatToFill.setValue(b, &mListeners[1]);
    }

private:
    static int16_t parsed(const Zantiq::Orvella::DataBinding::IDataSource* s, int16_t limit) {
        const auto* typed = dynamic_cast<const Zantiq::Orvella::DataBinding::TypedDataSource<std::wstring>*>(s);
        if (typed == nullptr) return -1;
        const std::wstring text = typed->getValue();
        // Accepts exactly one digit from 0 to the limit. With a limit of 3, "2" gives 2, while
        // "4", "12" and empty text give -1, which the handlers ignore.
        if (text.size() != 1 || text[0] < L'0' || text[0] > L'0' + limit) return -1;
        return int16_t(text[0] - L'0');
    }
    void fillWithChanged(const Zantiq::Orvella::DataBinding::IDataSource* s) {
        const int16_t v = parsed(s, 3);
        if (v >= 0) external_set_fill_with(v);
    }
    void whatToFillChanged(const Zantiq::Orvella::DataBinding::IDataSource* s) {
        const int16_t v = parsed(s, 1);
        if (v >= 0) external_set_what_to_fill(v);
    }
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> mFillWith;
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> mWhatToFill;
    Zantiq::Orvella::DataBinding::ReflectBinding<BucketBarSources> mListeners[2];
};

BucketBarSources* g_bar = nullptr;

void show_on_bar() {
    const PaintBucketState& s = paint_bucket();
    // Until install_paint_bucket has run there is no bar, and setting changes skip this step.
    if (g_bar != nullptr) g_bar->show(s.fill_with, s.layer_to_fill);
}

// What a click on `c` fills, from the cel choice, the current channel and
// the selection.
int16_t choose_what_to_fill(Picture::canvas* c, bool channel) {
    const PaintBucketState& s = paint_bucket();
    bool rectangle = false;
    const bool selected = is_selection(c, &rectangle);
    // The channel is decided first, so the cel choice has no effect while one is selected. After
    // that the cel choice wins over a selection.
    if (channel) {
        if (!selected) return kFillColourRegion;
        return rectangle ? kFillChannelRectangle : kFillChannelThroughSelection;
    }
    if (s.layer_to_fill == 1) return kFillCelRegion;
    if (!selected) return kFillColourRegion;
    return rectangle ? kFillRectangleSelection : kFillThroughSelection;
}

// The selection byte's high bit at a canvas point: the point lies outside
// the selection.
bool outside_selection(Picture::canvas* c, int h, int v) {
    // Points off the canvas, and a mask row that cannot be read, both count as outside.
    if (h < 0 || v < 0 || h >= c->width || v >= c->height) return true;
    uint8_t m = 255;
    if (!get_mask_row(c, v, h, 1, &m)) return true;
    return (m & 0x80) != 0;
}

// The bucket's settings as a region search takes them.
BucketSettings settings_for_search(bool cel) {
    const PaintBucketState& s = paint_bucket();
    BucketSettings settings;
    // Taken from the argument rather than the stored setting, because a click on a channel
    // searches by colour even when the cel choice is on.
    settings.layer_to_fill = cel ? 1 : 0;
    settings.fill_tolerance = s.fill_tolerance;
    settings.fill_feather = s.fill_feather;
    settings.fill_antialias = s.fill_antialias != 0;
    settings.mask_threshold = s.mask_threshold;
    settings.preserve_transparency = preserve_transparency();
    return settings;
}

// Runs a colour or cel region fill; `painted` gets the filled rectangle.
bool region_fill(Picture::canvas* c, Picture::picture* target, int x, int y, FillSource& source, bool cel, Rect& painted) {
    const PaintBucketState& s = paint_bucket();
    const BucketSettings settings = settings_for_search(cel);
    BucketSearch control;
    // Cleared before the search starts; a stop left over from an earlier fill would otherwise end
    // this one at its first check.
    aborted = false;
    const Rect limit = s.rt_limit;
    const BucketResult r = bucket_region_fill(c, target, x, y, settings, source, control, &limit, &painted);
    if (r == BucketResult::not_started) {
        // The alert is raised here, so fillmain returns on failure without showing another. A fill
        // the user stopped before it began stays silent.
        if (!aborted) stop_alert(kBucketFailedAlert);
        return false;
    }
    // A locked-out seed gives false with no alert, and the click is then not recorded.
    return r != BucketResult::locked_out;
}

// The same searches in the current channel's values; `nothing` is set when
// the seed lies outside them (the click counts as done).
bool channel_region_fill(Picture::canvas* c, const ChannelTarget& channel, int x, int y, FillSource& source, bool cel,
                         Rect& painted, bool& nothing) {
    BucketSettings settings = settings_for_search(cel);
    BucketSearch control;
    aborted = false;
    const Rect limit = paint_bucket().rt_limit;
    const BucketResult r = bucket_channel_fill(c, channel, x, y, settings, source, control, &limit, &painted);
    if (r == BucketResult::not_started) {
        if (!aborted) stop_alert(kBucketFailedAlert);
        return false;
    }
    // A seed outside is a success with nothing painted, which makes fillmain skip the undo name,
    // the redraw and the changed flag.
    nothing = r == BucketResult::outside;
    return true;
}

std::unique_ptr<FillSource> fill_source_for(Picture::canvas* c, Picture::picture* target) {
    const PaintBucketState& s = paint_bucket();
    if (s.fill_with == kFillWithColour)
        return std::make_unique<ColourSource>(PaintBucketHost::get().fill_colour() & 0x00FFFFFFu);
    // The host builds the other kinds of source; fillmain checks the result for null before using
    // it.
    return PaintBucketHost::get().make_fill_source(s.fill_with, c, target);
}

// The click point (target coordinates) and the one-pixel window rectangle
// of a press, snapped to the guides when they show and snap.
struct PressPoint {
    Point window{0, 0};
    Point picture{0, 0};
};

PressPoint press_point(Picture::canvas* c, Picture::picture* target, Point window, Point picture_point, EditArea* area) {
    PressPoint p{window, picture_point};
    if (area != nullptr) {
        // The window point is snapped first and the picture point derived from it, so both
        // describe the same place. Without an area the given points are used unsnapped.
        snap_to_shown_guides(c, &p.window);
        Point in = p.window;
        area->window_point_to_picture_point(&in, &p.picture);
    }
    const Point o = origin_of(c, target);
    // From canvas to target coordinates: canvas column 120 on a layer placed at 100 becomes 20.
    p.picture.h = short(p.picture.h - o.h);
    p.picture.v = short(p.picture.v - o.v);
    return p;
}

void record_click(bool options, bool limit, Point at) {
    // Settings and limit are recorded ahead of the click, so that a playback in the same order has
    // them in place when it fills.
    if (options) rec_bucket_options();
    if (limit) rec_bucket_limit(paint_bucket().rt_limit);
    rec_bucket_click(at.h, at.v);
}

} // namespace

PaintBucketState& paint_bucket() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // One state is shared by the setters, the mouse handlers and the fill. It has no lock and
    // relies on the main-thread check above.
    static PaintBucketState state;
    return state;
}

uint32_t IPaintBucketHost::fill_colour() {
    return Zantiq::Orvella::Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu;
}

// ---------------------------------------------------------------- settings

void set_bucket_tolerance(int32_t fixed_value) {
    PaintBucketState& s = paint_bucket();
    // The slider field keeps the clamped 16.16 value and fill_tolerance its rounded integer, which
    // is what the search reads. An input of 32 << 16 is stored unchanged and searched as 32; a
    // negative one becomes 0.
    s.slider_fill_tolerance = std::clamp(fixed_value, 0, kSettingMax);
    s.fill_tolerance = rounded(s.slider_fill_tolerance);
    update_fixed_dispatcher(kBucketToleranceCategory, s.slider_fill_tolerance, false);
}

void set_bucket_color_feather(int32_t fixed_value) {
    PaintBucketState& s = paint_bucket();
    s.slider_fill_feather = std::clamp(fixed_value, 0, kSettingMax);
    s.fill_feather = rounded(s.slider_fill_feather);
    update_fixed_dispatcher(kBucketFeatherCategory, s.slider_fill_feather, false);
}

void toggle_bucket_antialias(bool on) {
    paint_bucket().fill_antialias = on ? 1 : 0;
    update_bool_dispatcher(kBucketAntialiasCategory, on, false);
}

void external_set_what_to_fill(int16_t value) {
    PaintBucketState& s = paint_bucket();
    value = int16_t(std::clamp<int>(value, 0, 1));
    // Compared after clamping, so an out-of-range value that clamps to the current setting sends
    // no updates. This early return also ends the round trip with the property bar.
    if (value == s.layer_to_fill) return;
    s.layer_to_fill = value;
    update_short_dispatcher(kWhatToFillCategory, value, false);
    show_on_bar();
}

void external_set_fill_with(int16_t value) {
    PaintBucketState& s = paint_bucket();
    value = int16_t(std::clamp<int>(value, 0, 3));
    // As in external_set_what_to_fill, an unchanged value stops here, before the palette, the bar
    // and the host are told.
    if (value == s.fill_with) return;
    s.fill_with = value;
    update_short_dispatcher(kFillWithCategory, value, false);
    show_on_bar();
    PaintBucketHost::get().show_fill_with(value);
}

int16_t get_fill_with_value() { return paint_bucket().fill_with; }

void reset_paint_bucket() {
    // Goes through the setters so that palette and bar follow. The two choices send updates only
    // if they change; tolerance, feather and antialias send theirs each time.
    external_set_fill_with(kFillWithColour);
    external_set_what_to_fill(0);
    set_bucket_tolerance(32 << 16);
    set_bucket_color_feather(0);
    toggle_bucket_antialias(true);
}

void init_bucket_palette() {
    const PaintBucketState& s = paint_bucket();
    // Sends out the current settings without changing them, which brings newly shown controls into
    // step.
    update_fixed_dispatcher(kBucketFeatherCategory, s.slider_fill_feather, false);
    update_fixed_dispatcher(kBucketToleranceCategory, s.slider_fill_tolerance, false);
    update_bool_dispatcher(kBucketAntialiasCategory, s.fill_antialias != 0, false);
    update_short_dispatcher(kWhatToFillCategory, s.layer_to_fill, false);
    update_short_dispatcher(kFillWithCategory, s.fill_with, false);
    show_on_bar();
    PaintBucketHost::get().show_fill_colour(PaintBucketHost::get().fill_colour());
}

bool paint_bucket_options_execute(BucketOptionsValues& values) {
    // The dialog's data sources live only as long as this object, so the values are read back
    // before it goes out of scope.
    PaintBucketOption dialog(values);
    return dialog.execute(values);
}

bool paint_bucket_options() {
    PaintBucketState& s = paint_bucket();
    // The threshold is stored as 16.16 but edited as a fraction from 0 to 1; 32768 is shown as
    // 0.5.
    BucketOptionsValues v{s.lockout_pix & 0x00FFFFFFu, s.do_lockout, float(s.mask_threshold) / 65536.0f};
    if (!paint_bucket_options_execute(v)) return false;
    s.lockout_pix = v.colour;
    s.do_lockout = v.lockout;
    // Adding 0.5 rounds to the nearest step, and the clamp keeps the stored value within 0 to
    // 65536. Nothing is stored or recorded when the dialog is cancelled.
    s.mask_threshold = std::clamp(int32_t(double(v.threshold) * 65536.0 + 0.5), 0, 65536);
    rec_long_parameter_change(kMaskThresholdParameter, s.mask_threshold);
    return true;
}

// ---------------------------------------------------------------- the fill

bool fillmain(int x, int y) {
    PaintBucketState& s = paint_bucket();
    Picture::canvas* c = s.pb_buffer;
    Picture::picture* target = s.pb_picture;
    if (c == nullptr || target == nullptr || target->width <= 0 || target->height <= 0) return false;
    const bool channel = current_channel_kind(c) != 0;
    set_cursor(kFillCursor);
    // A point off the target is pulled to its nearest edge pixel, so the seed is a valid pixel
    // from here on.
    x = std::clamp(x, 0, target->width - 1);
    y = std::clamp(y, 0, target->height - 1);
    // The centre of a gradient fill is the point filled from.
    s.fill_seed = Point{short(y), short(x)};
    s.fill_seed_set = true;
    // Clears the seed flag on every way out, including the many early returns below.
    struct SeedEnd {
        PaintBucketState& s;
        ~SeedEnd() { s.fill_seed_set = false; }
    } seedEnd{s};

    if (s.fill_with == kFillWithClone && Picture::clone_source == nullptr) {
        set_cursor(kPlainCursor);
        stop_alert(kBucketAlertList, kNoCloneSourceIndex, TKvoStringUTF8(), 0);
        return false;
    }
    // A channel takes the fill's luminance: in the region its values make
    // around the seed, through the selection or in the selected rectangle.
    // Only those fills reach a channel.
    const ChannelTarget channel_target = channel ? current_channel(c) : ChannelTarget{};
    if (channel) {
        const bool channel_fill = s.what_to_fill == kFillColourRegion || s.what_to_fill == kFillCelRegion ||
                                  s.what_to_fill == kFillChannelThroughSelection ||
                                  s.what_to_fill == kFillChannelRectangle;
        if (!channel_fill) {
            set_cursor(kPlainCursor);
            return false;
        }
        // A channel without a store cannot take paint, so this is refused before a fill source is
        // made.
        if (channel_target.store == nullptr) {
            set_cursor(kPlainCursor);
            stop_alert(kBucketFailedAlert);
            return false;
        }
    }
    std::unique_ptr<FillSource> source = fill_source_for(c, target);
    if (!source) {
        set_cursor(kPlainCursor);
        stop_alert(kBucketFailedAlert);
        return false;
    }
    const Point o = origin_of(c, target);
    const bool preserve = preserve_transparency();
    RectFill rf;
    rf.c = c;
    rf.target = target;
    rf.source = source.get();
    rf.preserve_transparency = preserve;
    // Selections are tested in canvas coordinates while the fills work in the target's. For a
    // layer at 100, target column 20 is canvas column 120.
    const int ch = x + o.h, cv = y + o.v; // the point in canvas coordinates
    Rect totrect = Rect{short(y), short(x), short(y + 1), short(x + 1)};
    bool ok = true;
    bool nothing = false;
    switch (s.what_to_fill) {
    case kFillThroughSelection: {
        const bool outside = outside_selection(c, ch, cv);
        // A click outside the selection fills the outside instead: the rectangle grows to the
        // whole canvas, and the flag tells fillfrisket which side to paint.
        totrect = moved(outside ? whole(c) : c->selection_bounds, -o.h, -o.v);
        ok = fillfrisket(rf, totrect, outside);
        break;
    }
    case kFillColourRegion:
    case kFillCelRegion:
        if (channel)
            ok = channel_region_fill(c, channel_target, x, y, *source, s.what_to_fill == kFillCelRegion, totrect,
                                     nothing);
        else
            ok = region_fill(c, target, x, y, *source, s.what_to_fill == kFillCelRegion, totrect);
        // The region fills have already raised any alert that was due, so this returns instead of
        // breaking to the common failure path.
        if (!ok) {
            set_cursor(kPlainCursor);
            return false;
        }
        break;
    case kFillRectangleSelection:
        if (c->selection_rect.bottom > c->selection_rect.top && c->selection_rect.right > c->selection_rect.left) {
            const Point at{short(cv), short(ch)};
            if (PtInRect(at, &c->selection_rect)) {
                totrect = moved(c->selection_rect, -o.h, -o.v);
                ok = fillselection(rf, totrect);
            } else {
                PictureRegionSource pixels(target, LayerReading::as_stored);
                // Used here only for its bit set, with default match settings: the area comes from
                // the selection rectangle and not from matching colours.
                SeedSearch search(pixels, MatchSettings{});
                if (!search.zerobitset()) {
                    ok = false;
                    // Leaves the switch, not just the if, and ends in the failure alert below.
                    break;
                }
                const Rect inTarget = whole(target);
                totrect = moved(whole(c), -o.h, -o.v);
                // The canvas area is cut to the target, because a layer may be smaller than the
                // canvas or hang over its edge.
                SectRect(&totrect, &inTarget, &totrect);
                search.bits().totrect = totrect;
                RegionFill fill{c, target, source.get(), false, preserve, false};
                ok = filloutsideselection(search, fill, moved(c->selection_rect, -o.h, -o.v));
            }
            break;
        }
        // An empty selection rectangle cannot limit anything, so the whole picture is filled.
        [[fallthrough]];
    case kFillWholePicture:
        totrect = moved(whole(c), -o.h, -o.v);
        ok = fillselection(rf, totrect);
        break;
    case kFillChannelThroughSelection:
        // A click outside the selection counts as done and fills nothing.
        nothing = outside_selection(c, ch, cv);
        if (!nothing) {
            totrect = moved(c->selection_bounds, -o.h, -o.v);
            ok = fillmask(rf, totrect, true);
        }
        break;
    case kFillChannelRectangle: {
        const Point at{short(cv), short(ch)};
        // An empty rectangle and a click outside it are treated alike: the click is done and no
        // channel value changes.
        nothing = !(c->selection_rect.bottom > c->selection_rect.top &&
                    c->selection_rect.right > c->selection_rect.left && PtInRect(at, &c->selection_rect));
        if (!nothing) {
            totrect = moved(c->selection_rect, -o.h, -o.v);
            ok = fillmask(rf, totrect, false);
        }
        break;
    }
    default:
        nothing = true;
        break;
    }
    if (!ok) {
        set_cursor(kPlainCursor);
        stop_alert(kBucketFailedAlert);
        return false;
    }
    if (!nothing) {
        // The undo entry is closed first, then the newest entry gets its menu name. Clicks that
        // painted nothing skip this, so they do not rename an older entry.
        Picture::done_with_undo();
        name_undo_after_item(newest_undo_entry(c), "MenuEffects|Fill");
        // Back to canvas coordinates, which the redraw request needs.
        Rect shown = moved(totrect, o.h, o.v);
        Picture::inval_picture_rect(c, &shown);
        c->changes = true;
        // Paint can reach formerly empty parts of a layer, so its bounds are measured again. The
        // canvas itself and fills that preserve transparency are left out.
        if (target != c && !preserve)
            if (auto* l = dynamic_cast<Picture::layer*>(target)) recompute_mask_bounds(l, false);
        Registered<Picture::IUndoServices>::get().menu_update();
    }
    set_cursor(kPlainCursor);
    return true;
}

// ---------------------------------------------------------------- clicks

bool bucket_press(Picture::canvas* c, Point window_point, Point picture_point, bool immediate, EditArea* area) {
    PaintBucketState& s = paint_bucket();
    if (c == nullptr) return false;
    s.pb_buffer = c;
    // The canvas is the default target; the branch below replaces it only when a layer can take
    // the paint.
    s.pb_picture = c;
    s.just_committed = false;
    const bool channel = current_channel_kind(c) != 0;
    // A selected channel belongs to the canvas, so the current layer is disregarded while one is
    // being edited.
    if (!channel && c->selected_cruiser != nullptr && c->selected_cruiser != c) {
        Picture::cruiser* current = c->selected_cruiser;
        if (current->kind == Picture::kCruiserGroup) return false;
        if (current->kind != Picture::kCruiserImage) {
            // Items that are neither groups nor image layers have to be committed to pixels first.
            // Without a resulting picture there is nothing to fill.
            Picture::picture* committed = PaintBucketHost::get().commit_layer(c, current, !immediate);
            if (committed == nullptr) return false;
            s.pb_picture = committed;
            s.just_committed = true;
        } else if (auto* l = dynamic_cast<Picture::layer*>(current); l != nullptr && l->pixel_db.get() != nullptr) {
            s.pb_picture = l;
        }
    }
    Picture::picture* target = s.pb_picture;
    if (target->width <= 0 || target->height <= 0) return false;
    s.what_to_fill = choose_what_to_fill(c, channel);

    Point at{0, 0};
    if (immediate) {
        // A replayed click carries the point in the target's own coordinates.
        at = picture_point;
        // A limit that is already in force is kept for the replayed click; otherwise the whole
        // target is open to the search.
        if (!s.rt_limit_yet) s.rt_limit = whole(target);
    } else {
        s.rt_limit = whole(target);
        const PressPoint p = press_point(c, target, window_point, picture_point, area);
        // Starts one pixel in size, so a release without any drag falls under kLimitSlack and
        // fills without a limit.
        s.rt_limit_rect = Rect{p.window.v, p.window.h, short(p.window.v + 1), short(p.window.h + 1)};
        at = p.picture;
    }

    if (s.what_to_fill == kFillColourRegion && !channel) {
        const int x = std::clamp<int>(at.h, 0, target->width - 1), y = std::clamp<int>(at.v, 0, target->height - 1);
        PictureRegionSource probe(target, LayerReading::as_stored);
        const uint32_t seed = probe.value(x, y);
        // Set only for a layer whose seed is almost or fully transparent (top byte 250 or more)
        // and only when transparency need not be preserved.
        s.search_visibility_mask = target != c && !preserve_transparency() && (seed >> 24) >= 250;
        // Only the colour bytes are compared, so transparency does not affect lock-out. A seed
        // that could not be read is not treated as locked out.
        if (s.do_lockout && !probe.failed() && (seed & 0x00FFFFFFu) == (s.lockout_pix & 0x00FFFFFFu)) return false;
    }

    if (immediate) {
        (void)fillmain(at.h, at.v);
        // Only the point is recorded, whatever the fill returned; options and limit are left out
        // for a replayed click.
        record_click(false, false, at);
        return false;
    }
    if (s.what_to_fill == kFillColourRegion || s.what_to_fill == kFillCelRegion) {
        // After a commit the fill runs at once over the whole target, with no drag to limit it.
        if (s.just_committed) {
            s.rt_limit = whole(target);
            if (fillmain(at.h, at.v)) record_click(true, true, at);
            return false;
        }
        s.bucketloc = at;
        set_cursor(kTrackingCursor);
        // True tells the caller that the press goes on: bucket_move sets the limit and
        // bucket_release fills. The false returns mean there is nothing to track.
        return true;
    }
    set_cursor(kBusyCursor);
    if (fillmain(at.h, at.v)) record_click(true, false, at);
    return false;
}

bool bucket_drag_to(Point p, const Rect& window_rect) {
    PaintBucketState& s = paint_bucket();
    const Point c = s.bucketloc;
    // The press point is the centre of the limit and the pointer one of its corners. With the
    // press at 50 and the pointer at 70 the opposite side is 30, giving 30 to 70.
    const int mirrored_v = 2 * c.v - p.v, mirrored_h = 2 * c.h - p.h;
    Rect limit{short(std::min<int>(p.v, mirrored_v)), short(std::min<int>(p.h, mirrored_h)),
               short(std::max<int>(p.v, mirrored_v)), short(std::max<int>(p.h, mirrored_h))};
    s.rt_limit_rect = window_rect;
    // The window rectangle is already updated, but a flat limit is not stored; the last usable one
    // stays in place.
    if (limit.bottom <= limit.top || limit.right <= limit.left) return false;
    s.rt_limit = limit;
    return true;
}

void bucket_release() {
    PaintBucketState& s = paint_bucket();
    if (s.pb_buffer == nullptr || s.pb_picture == nullptr) return;
    Picture::picture* target = s.pb_picture;
    const int w = s.rt_limit_rect.right - s.rt_limit_rect.left, h = s.rt_limit_rect.bottom - s.rt_limit_rect.top;
    // Judged in window pixels, as the user sees the drag. A rectangle of 15 by 15 counts as a
    // plain click, while one 16 wide sets a limit.
    if (w > kLimitSlack || h > kLimitSlack) {
        // The mirrored side can lie beyond the target, even at negative coordinates, so the limit
        // is cut to the pixels that exist.
        s.rt_limit.top = short(std::max<int>(s.rt_limit.top, 0));
        s.rt_limit.left = short(std::max<int>(s.rt_limit.left, 0));
        s.rt_limit.bottom = short(std::min<int>(s.rt_limit.bottom, target->height));
        s.rt_limit.right = short(std::min<int>(s.rt_limit.right, target->width));
    } else {
        s.rt_limit = whole(target);
    }
    set_cursor(kBusyCursor);
    if (fillmain(s.bucketloc.h, s.bucketloc.v)) record_click(true, true, s.bucketloc);
    // Reset only after the fill, so the value chosen at the press stays in force throughout it.
    s.search_visibility_mask = false;
}

bool bucket_down(const DocEvent& event, bool immediate) {
    if (!event.IsValid()) return false;
    // A replayed click passes no area, which also keeps press_point from snapping it to guides.
    return bucket_press(event.GetCanvas(), event.windowPoint.toPoint(), event.picturePoint.toPoint(), immediate,
                        immediate ? nullptr : event.GetArea());
}

bool bucket_move(const DocEvent& event) {
    PaintBucketState& s = paint_bucket();
    if (!event.IsValid() || s.pb_buffer == nullptr || s.pb_picture == nullptr) return false;
    Picture::canvas* c = s.pb_buffer;
    EditArea* area = event.GetArea();
    const PressPoint p = press_point(c, s.pb_picture, event.windowPoint.toPoint(), event.picturePoint.toPoint(), area);
    // The mirrored rectangle in window coordinates, clipped to the image.
    const Point o = origin_of(c, s.pb_picture);
    // The press was stored in target coordinates; adding the origin gives the canvas point that
    // the area can convert to the window.
    const Point cw0{short(s.bucketloc.v + o.v), short(s.bucketloc.h + o.h)};
    Point cw = cw0;
    if (area != nullptr) {
        Point in = cw0;
        area->picture_point_to_window_point(&in, &cw);
    }
    // Mirrored a second time in window space, because the size test at release uses window pixels
    // while the search limit uses the target's.
    const int mv = 2 * cw.v - p.window.v, mh = 2 * cw.h - p.window.h;
    Rect window{short(std::min<int>(p.window.v, mv)), short(std::min<int>(p.window.h, mh)),
                short(std::max<int>(p.window.v, mv)), short(std::max<int>(p.window.h, mh))};
    if (area != nullptr) {
        Rect image = whole(c), shown{};
        area->picture_rect_to_window_rect(&image, &shown);
        SectRect(&window, &shown, &window);
    }
    return bucket_drag_to(p.picture, window);
}

// The event is not read: the fill uses the press point and the limit kept from the last move.
void bucket_up(const DocEvent&) { bucket_release(); }

// ---------------------------------------------------------------- start-up

void install_paint_bucket() {
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    actions.attach(kSetTolerance, [](const PaletteCall& call) { set_bucket_tolerance(call.fixed); });
    actions.attach(kSetFeather, [](const PaletteCall& call) { set_bucket_color_feather(call.fixed); });
    actions.attach(kToggleAntialias, [](const PaletteCall& call) { toggle_bucket_antialias(call.on); });
    actions.attach(kSetFillWith, [](const PaletteCall& call) { external_set_fill_with(call.value); });
    actions.attach(kSetWhatToFill, [](const PaletteCall& call) { external_set_what_to_fill(call.value); });
    actions.attach(kResetPaintBucket, [](const PaletteCall&) { reset_paint_bucket(); });
    // The classic sliders edit the 16.16 values in place, then call their
    // change procedures, which apply them as the setters do.
    ControlProcedures& procs = ControlProcedures::instance();
    // Hands the slider the address of the field it edits. The state is a function-local static, so
    // the address stays valid.
    procs.add<StuffingProc>("bucket_tolerance_stuffer",
                            [](slider_object*) -> int32_t* { return &paint_bucket().slider_fill_tolerance; });
    procs.add<StuffingProc>("bucket_color_feather_stuffer",
                            [](slider_object*) -> int32_t* { return &paint_bucket().slider_fill_feather; });
    procs.add<ChangeProc>("bucket_tolerance_changeproc", [] {
        // The slider has already overwritten the field, so passing it back through the setter
        // clamps it and refreshes the rounded value that the search reads.
        set_bucket_tolerance(paint_bucket().slider_fill_tolerance);
        update_void_dispatcher(kBucketToleranceCategory, false);
    });
    procs.add<ChangeProc>("bucket_color_feather_changeproc", [] {
        set_bucket_color_feather(paint_bucket().slider_fill_feather);
        update_void_dispatcher(kBucketFeatherCategory, false);
    });
    // Static, since g_bar and the listeners go on pointing to it after this function returns.
    static BucketBarSources bar;
    g_bar = &bar;
    attach_bucket_scripts(true);
    Zantiq::Orvella::Tools::register_fill_tool();
}

} // namespace Zantiq::Orvella::Selection
