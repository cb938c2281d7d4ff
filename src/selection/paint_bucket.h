// The paint bucket: its settings with their controls and commands, the choice
// of what a click fills (the colour region, the cel region, the selection or
// its outside, the whole picture), the dispatcher that runs that fill, the
// mouse handlers the fill tool calls with the limit rectangle dragged out
// from the click, and the options dialog (lock-out colour, cel threshold).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "script/builtin_vocabulary.h"
#include "selection/region_paint.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kThresholdSliderScriptLine{"proc_threshold_slider", 23, "mask_threshold_slider", -1, nullptr, -1, -1, 0x0000, 0, 50, true, nullptr};

namespace Zantiq::Orvella::Document {
class DocEvent;
class EditArea;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Selection {

// Update categories of the bucket's controls.
inline constexpr short kBucketAntialiasCategory = 91, kBucketFeatherCategory = 92, kBucketToleranceCategory = 93,
                       kFillPreviewCategory = 139, kWhatToFillCategory = 181, kFillWithCategory = 182;
inline constexpr short kFillToolNumber = 30;
// Alerts: the fill could not be done; no clone source to fill from.
inline constexpr short kBucketFailedAlert = 11, kBucketAlertList = 111, kNoCloneSourceIndex = 52;
// The script parameter of the cel threshold.
inline constexpr short kMaskThresholdParameter = kThresholdSliderScriptLine.parameter;

// Fill sources.
enum : int16_t { kFillWithColour = 0, kFillWithGradient = 1, kFillWithClone = 2, kFillWithWeave = 3 };

// What a click fills (`what_to_fill`).
enum : int16_t {
    kFillWholePicture = 0,
    kFillThroughSelection = 1,
    kFillColourRegion = 2,
    kFillCelRegion = 3,
    kFillRectangleSelection = 4,
    kFillChannelThroughSelection = 5,
    kFillChannelRectangle = 6,
};

struct PaintBucketState {
    int16_t layer_to_fill = 0; // 0 the image, 1 cel (up to line art)
    int16_t fill_with = kFillWithColour;
    int16_t fill_tolerance = 32;
    int32_t slider_fill_tolerance = 32 << 16;
    int16_t fill_feather = 0;
    int32_t slider_fill_feather = 0;
    int16_t fill_antialias = 1;
    uint32_t lockout_pix = 0;
    bool do_lockout = false;
    int32_t mask_threshold = 0; // 16.16 fraction, 0..65536
    int16_t what_to_fill = kFillColourRegion;
    Rect rt_limit{0, 0, 0, 0};      // target picture coordinates
    bool rt_limit_yet = false;      // a script set rt_limit for the next click
    Rect rt_limit_rect{0, 0, 0, 0}; // window coordinates
    Point bucketloc{0, 0};          // the tracked click, target picture coordinates
    Picture::canvas* pb_buffer = nullptr;
    Picture::picture* pb_picture = nullptr;
    bool search_visibility_mask = false;
    bool just_committed = false; // the click's layer was just turned into pixels
    Point fill_seed{0, 0};       // the point of the fill being made (target coordinates)
    bool fill_seed_set = false;  // while a click's fill runs

    int fill_total_tolerance() const { return fill_tolerance + fill_feather; }
    int match_luminance_min() const { return mask_threshold / 257; }
};

// The process's bucket (main thread only, asserted).
PaintBucketState& paint_bucket();

// What the bucket asks of the program around it. Headless: no dialog can be
// shown (cancelled), no fill source but the current colour, no layer of
// another kind can be turned into pixels, and the current colour is the
// brush state's.
class IPaintBucketHost {
public:
    virtual ~IPaintBucketHost() = default;
    // Runs the dialog of that layout over the bucket's option sources: 1 for OK.
    virtual int run_dialog(const std::wstring& /*layout*/) { return 0; }
    // Runs the Fill dialog of that layout (the fill source and opacity): 1
    // for OK. Nobody to show it to: 1, the fill goes ahead as set.
    virtual int run_fill_dialog(const std::wstring& /*layout*/) { return 1; }
    // The colour the bucket fills with, 0x00RRGGBB.
    virtual uint32_t fill_colour();
    // The colour that option-click and the options dialog's Set take.
    virtual void set_current_colour(uint32_t /*rgb*/) {}
    // The property bar shows a newly stored fill source, and (when the tool
    // is chosen) the colour the bucket fills with.
    virtual void show_fill_with(int16_t /*fill_with*/) {}
    virtual void show_fill_colour(uint32_t /*rgb*/) {}
    // A fill source other than the current colour (gradient, clone source,
    // weave) for a fill into `target`; null when the program has none.
    virtual std::unique_ptr<FillSource> make_fill_source(int16_t /*fill_with*/, Picture::canvas*, Picture::picture* /*target*/) {
        return nullptr;
    }
    // Turns a layer of another kind than pixels into a pixel layer (asking
    // the user first when `ask`); the pixel layer, or null when refused.
    virtual Picture::picture* commit_layer(Picture::canvas*, Picture::cruiser*, bool /*ask*/) { return nullptr; }
    // Whether fills keep the target's transparency (the program's preserve
    // transparency preference); off without a program.
    virtual bool preserve_transparency() { return false; }
};
using PaintBucketHost = Registered<IPaintBucketHost>;

// ---- settings
// Each stores the value and pushes it to its control category.
void set_bucket_tolerance(int32_t fixed_value);
void set_bucket_color_feather(int32_t fixed_value);
void toggle_bucket_antialias(bool on);
void external_set_what_to_fill(int16_t value);
void external_set_fill_with(int16_t value);
int16_t get_fill_with_value();
// Fill with the colour, the image, tolerance 32, feather 0, anti-aliasing on.
void reset_paint_bucket();
// Pushes feather, tolerance, anti-aliasing, what to fill and the fill source
// to their controls (when the tool is chosen).
void init_bucket_palette();
// The options dialog: lock-out colour, lock-out on, cel threshold. OK
// stores them and records the threshold; true when OK was chosen.
bool paint_bucket_options();
// The dialog's work with the values passed in and out.
struct BucketOptionsValues {
    uint32_t colour = 0;
    bool lockout = false;
    float threshold = 0.0f; // mask_threshold / 65536
};
bool paint_bucket_options_execute(BucketOptionsValues& values);

// ---- clicks
// The fill of `what_to_fill` at (x, y) in `pb_picture`'s coordinates; false
// when the fill could not start (the alert is shown).
bool fillmain(int x, int y);
// Chooses the target and the fill for a press on canvas `c` at a picture
// point (canvas coordinates) and its window point; `area` for snapping and
// conversions (may be null: the picture point is taken as is). True when a
// drag is to be tracked (the fill comes at the release).
bool bucket_press(Picture::canvas* c, Point window_point, Point picture_point, bool immediate,
                  Zantiq::Orvella::Document::EditArea* area);
// The limit rectangle through a drag to a picture point (target coordinates)
// and its window rectangle; true when it is not empty.
bool bucket_drag_to(Point target_point, const Rect& window_rect);
// The tracked fill with the limit kept when the window rectangle is more than
// 15 pixels wide or high.
void bucket_release();

bool bucket_down(const Zantiq::Orvella::Document::DocEvent& event, bool immediate);
bool bucket_move(const Zantiq::Orvella::Document::DocEvent& event);
void bucket_up(const Zantiq::Orvella::Document::DocEvent& event);

// The property bar's functions, the options dialog's sources and the tool's
// double-click, at start-up.
void install_paint_bucket();

} // namespace Zantiq::Orvella::Selection
