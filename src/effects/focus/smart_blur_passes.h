// The pixel work of Smart Blur, which smooths the brightness of a rectangle of a
// picture by a total-variation flow on its luminance while each pixel keeps its own
// chroma. The passes run as OpenMP loops over float planes, each thread with rows
// of its own, and give the same pixels at any thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/obey_frisket.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Effects {

// The effect's own argument (the effect's record adds the target header).
struct SmartBlurValues {
    float amount = 0.0f; // strength, 0 to 1 inclusive
};

// Whether the effect takes an amount: 0 to 1 inclusive, not a number refused.
bool smart_blur_amount_valid(float amount);

// The flow of one run: the flow time amount x 32 cut into at least four steps.
struct SmartBlurPlan {
    int iterations = 4; // N
    float dt = 0.0f;    // time step, never above 1
    // The passes of a run, each one equal share of the progress bar: the
    // luminance, six per step, the recombination and the result.
    int pass_count() const { return 6 * iterations + 3; }
};
// The plan of a valid amount.
SmartBlurPlan smart_blur_plan(float amount);

// The per-pixel rules. The luminance of a pixel's colour (0 black to 219 white,
// its top byte ignored), and the pixel rebuilt from a luminance with its own
// chroma and top byte. With a luminance the first gave, the second gives the
// pixel back.
float smart_blur_luminance(uint32_t pixel);
uint32_t smart_blur_recombine(uint32_t pixel, float luminance);

// The picture a run changes: its pixels (with where it lies on the canvas, for
// the selection) and its size.
struct SmartBlurTarget {
    Picture::effect_target pixels;
    int16_t width = 0;
    int16_t height = 0;
};
// A picture as an effect sees it; no database when the picture is null.
SmartBlurTarget smart_blur_target(Picture::picture* p);

// Where the passes of a run stand on the progress bar: each pass fills one
// equal share, reported on the main thread only.
class SmartBlurProgress {
public:
    explicit SmartBlurProgress(int passes);
    // Reports the fraction of the current pass done.
    void report(float fraction) const;
    // The current pass is finished; the next one begins.
    void next_pass() { mOffset += mShare; }
    float offset() const { return mOffset; }

private:
    float mShare;
    float mOffset = 0.0f;
};

// Adds `step` to a pass's shared row counter (atomically); on thread 0 reports
// the counter's new value. Nothing without a progress.
void updateProgress(const SmartBlurProgress* progress, float step, float& counter);

// One row buffer of `width` words for every thread a parallel pass can have;
// a thread uses only the row of its own thread number.
class ThreadRows {
public:
    // Asks the tile manager for room first; false, holding nothing, when the
    // room or the memory cannot be had.
    [[nodiscard]] bool allocate(int width);
    void release();
    int threads() const { return mThreads; }
    uint32_t* row(int thread) { return mWords.data() + size_t(thread) * mStride; }

private:
    std::vector<uint32_t> mWords;
    size_t mStride = 0;
    int mThreads = 0;
};

// What a pass or a run came to. `no_memory` and `store_failed` leave the
// target picture as it was.
enum class [[nodiscard]] SmartBlurResult : uint8_t {
    done,
    no_target,   // no live database or no rectangle: nothing was done
    refused,     // the amount is outside 0 to 1 or not a number
    no_memory,   // a plane or rows could not be had (alert 11 shown)
    store_failed // a pixel run could not be read or written (alert 11 shown)
};

// The passes, each one OpenMP loop over the rows of `r` (which lies inside
// every database named) with the static schedule, reporting each row through
// `progress` with `step` (null: none). Their planes hold floats as their
// words' bit patterns. A pass that cannot have its rows writes nothing.
//   convertRGB2Y: colour pixels into luminance floats.
//   gradientX / gradientY: the derivative along the row / the column;
//     gradientX may be given one plane twice, gradientY never.
//   normalizeGradient: both planes divided by the gradient's length, in the
//     rows given for the whole run (two of them).
//   updateLuminance: luminance += dt x (x + y2), in the run's three rows.
//   convertYCbCr2RGB: the luminance recombined with the chroma of the colour
//     pixels, written as finished pixels into the luminance plane.
SmartBlurResult convertRGB2Y(RIP::IPictureDatabase* colour, RIP::IPictureDatabase* luminance, const Rect& r,
                             const SmartBlurProgress* progress, float step);
SmartBlurResult gradientX(RIP::IPictureDatabase* from, RIP::IPictureDatabase* to, const Rect& r,
                          const SmartBlurProgress* progress, float step);
SmartBlurResult gradientY(RIP::IPictureDatabase* from, RIP::IPictureDatabase* to, const Rect& r,
                          const SmartBlurProgress* progress, float step);
SmartBlurResult normalizeGradient(RIP::IPictureDatabase* x, RIP::IPictureDatabase* y, const Rect& r,
                                  ThreadRows& xRows, ThreadRows& yRows,
                                  const SmartBlurProgress* progress, float step);
SmartBlurResult updateLuminance(RIP::IPictureDatabase* luminance, RIP::IPictureDatabase* x,
                                RIP::IPictureDatabase* y2, const Rect& r, float dt, ThreadRows& lRows,
                                ThreadRows& xRows, ThreadRows& yRows,
                                const SmartBlurProgress* progress, float step);
SmartBlurResult convertYCbCr2RGB(RIP::IPictureDatabase* colour, RIP::IPictureDatabase* luminance,
                                 const Rect& r, const SmartBlurProgress* progress, float step);

// The whole run on `rect` of the target (clipped to its size): the planes, the
// luminance, the flow, the recombination and the result written into the
// target, blended through the selection when `maskBySelection`. With
// `showProgress` the wait cursor and the progress bar show while it runs.
// Anything but `done` leaves the target as it was (a result row that cannot be
// written has the rows already written put back). Main thread.
SmartBlurResult smartBlur(const SmartBlurTarget& target, const Rect* rect, bool maskBySelection,
                          bool showProgress, float amount);
// The same with the most pixels of a rectangle whose planes are held in memory
// (the first form's is 64 megapixels); a larger one runs over float planes of
// the tile store. Both give the same pixels.
SmartBlurResult smartBlur(const SmartBlurTarget& target, const Rect* rect, bool maskBySelection,
                          bool showProgress, float amount, size_t mostMemoryPixels);

} // namespace Zantiq::Orvella::Effects
