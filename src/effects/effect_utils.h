// Row-by-row helpers the effects share over rectangles of picture databases:
// float luminance and colour distance held in the pixel words, a level
// transfer, anti-aliased thresholding back to grey or to a coloured mask,
// copy, swap and multiply, a colour set by median cut, preloading for parallel
// passes, and the common writing of an effect's result rows.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Effects {

class IEffectArguments;

using ProgressProc = void (*)(float);

// The progress report of an effect's pass over rows, open while it lives:
// the busy cursor and the report titled by entry `title` of string list
// `list` (1 unless given).
class EffectRowProgress {
public:
    explicit EffectRowProgress(short title, short list = 1);
    ~EffectRowProgress();
    EffectRowProgress(const EffectRowProgress&) = delete;
    EffectRowProgress& operator=(const EffectRowProgress&) = delete;
    // Reports `finished` rows of `rows`; true when the user asked to stop.
    static bool cancelled(int finished, int rows);
};

// The share of a multi-pass job the next pass is, and the share done; the
// progress of each pass goes through fracproc. Main thread.
struct ProgressMapping {
    float stepfactor = 0.0f;
    float offset = 0.0f;
};
ProgressMapping& progress_mapping();
// Reports f x stepfactor + offset; true when the user asked to stop.
bool fracproc(float f);
// fracproc as a progress callback.
void fracproc_callback(float f);

// Pixels to float luminance (0.3, 0.59, 0.11 weights over 255), in place.
void convert_to_luminance(RIP::IPictureDatabase* db, Rect* r, ProgressProc progress);
// Floats to grey pixels: each pixel's share of its cell above `level`.
void convert_to_pixel(RIP::IPictureDatabase* db, Rect* r, float level, ProgressProc progress);
// Floats 0..1 to grey pixels; values outside are held to 0..1 (and a value
// that is not a number counts as 0), so no byte spills into its neighbours.
void convert_to_pixel_classic(RIP::IPictureDatabase* db, Rect* r, ProgressProc progress);
// Floats to pixels of `color` (low 24 bits) whose mask byte is the coverage;
// `progress` (may be empty) is told the share of rows done.
void convert_to_masked_pixel(Picture::picture_database& pdb, Rect* r, float level, uint32_t color,
                             const std::function<void(float)>& progress);
// Pixels to the float squared colour distance to `color` in units of 255².
void convert_to_affinity(Picture::picture_database& pdb, Rect* r, uint32_t color, ProgressProc progress);
// Floats v to (v - low) / (high - low) held to 0..1; with high equal to low,
// a step at low: 0 below it, 1 at or above it (never a division by zero).
void transfer_database(RIP::IPictureDatabase* db, Rect* r, float low, float high, ProgressProc progress);
// dst colour bytes = dst x src >> 8; dst's mask byte kept.
void overlay_database(Picture::picture_database& dst, Picture::picture_database& src, Rect* r, ProgressProc progress);
// Copies the rectangle, whole pixels or the mask channel only; false when a
// row could not be read or written (the copy stops there).
bool copy_IPictureDatabase(RIP::IPictureDatabase* src, RIP::IPictureDatabase* dst, Rect* r, ProgressProc progress,
                           bool maskOnly);
bool copy_database(Picture::picture_database& src, Picture::picture_database& dst, Rect* r, ProgressProc progress, bool maskOnly);
// Exchanges the rectangle's pixels between two databases.
bool swap_databases(RIP::IPictureDatabase* a, RIP::IPictureDatabase* b, Rect* r, ProgressProc progress);
// Fills colors[0 .. count) with a colour set representative of the rectangle
// (0x00RRGGBB); entries the image has no colours for are 0.
void compute_color_set_database(RIP::IPictureDatabase* db, Rect* r, short count, uint32_t* colors,
                                ProgressProc progress);
// `r` held to a picture of width x height: left and top at least 0, right
// and bottom at most the size (an empty result when they do not meet).
Rect clip_to_picture(const Rect& r, int width, int height);
// The picture a run works on: the target's database and size, and the run's
// rectangle clipped to the picture (`r`, `w` by `h`).
struct WorkedTarget {
    RIP::IPictureDatabase* db = nullptr;
    int width = 0, height = 0;
    Rect r{};
    int w = 0, h = 0;
    // Whether none of the run's rectangle lies inside the picture.
    bool empty() const { return w <= 0 || h <= 0; }
};
// The target of a run over `rect`; false (the run fails) without a database
// or with an empty picture.
bool open_worked_target(const IEffectArguments& a, const Rect& rect, WorkedTarget& t);
// Makes the copy of the whole target that every sample reads (pixels, or a
// channel's values) and the buffer of the worked rectangle; false when a row
// cannot be read, or after alert `noMemoryAlert` when the buffers cannot be had.
bool copy_whole_target(const WorkedTarget& t, bool values, short noMemoryAlert, std::vector<uint32_t>& copy,
                       std::vector<uint32_t>& worked);
// Whether a pass over `of` rows is to stop after `rows`: the user stopped
// the progress report, or the run was cancelled.
bool run_stopped(const IEffectArguments& a, int rows, int of);
// Reads or writes one run of a picture's pixels (values false) or of a
// channel's values (true, one value in the low byte of each word).
bool get_pixels_or_values(RIP::IPictureDatabase* db, bool values, int row, int column, int count, uint32_t* run);
bool put_pixels_or_values(RIP::IPictureDatabase* db, bool values, int row, int column, int count, const uint32_t* run);
// Changes the target's rows of `r` one at a time in `row` (as wide as `r`):
// reads each, lets `change(y)` rework it (false ends the pass), gives the
// pixels the selection leaves out their colours as read (kept in `saved`,
// as wide, when `maskBySelection`) and writes it back. False when a row could
// not be read, changed or written, or when the user stopped the pass, which
// takes it back whole. The caller opens the pass's progress report.
bool change_rows_within_selection(const IEffectArguments& a, RIP::IPictureDatabase* db, const Rect& r,
                                  bool maskBySelection, uint32_t* row, uint32_t* saved,
                                  const std::function<bool(int y)>& change);
// Writes a worked rectangle `r` back to the target: `worked` holds its rows
// one after another, `whole` the picture as it was (a.width wide); with
// `maskBySelection` each row is first laid through the selection over the
// pixels it replaces (the full blend on a transparent item, else the colour
// blend). `values`: a channel's values (see put_pixels_or_values). False at
// the first row the store refuses.
bool put_worked_rect(const IEffectArguments& a, RIP::IPictureDatabase* db, bool values, const Rect& r,
                     bool maskBySelection, bool transparent, uint32_t* worked, uint32_t* whole);
// Makes every tile resident (so parallel passes read without loading).
bool preloadDatabase(RIP::IPictureDatabase* db);
// A new database of the size, every pixel 0xFF000000, every tile resident;
// false after alert 11 when it is missing or not live.
bool createAndPreloadDatabase(RIP::IPictureDatabase** out, short width, short height);
// Writes an effect's result rows of `r` to the target (final, previewRow
// null; progress step, 2 x step, ...) or to the live preview rows.
void copyResult(RIP::IPictureDatabase* result, IEffectArguments* args, uint32_t*& previewRow, Rect* r, bool restoreMask,
                ProgressProc progress, float step);

} // namespace Zantiq::Orvella::Effects
