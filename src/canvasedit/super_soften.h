// The Super Soften blur of a rectangle of the canvas or of an image layer by
// repeated box filters. One pair of passes serves small radii, two larger
// ones; the picture may be read as a seamless tile. The effect around it, its
// line and its dialog are the effects library's (focus/super_soften_effect.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "databinding/data_source.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::CanvasEdit {

// The effect's arguments: the radius and the wrap switch, and the picture it
// works on (the canvas or an image layer; its size and pixels).
struct SuperSoftenArguments {
    int32_t radius = 0; // 16.16 pixels
    int16_t wraps = 0;  // any value but 0: read beyond an edge from the opposite edge
    Picture::picture* target = nullptr;
};

// A rectangle that may reach beyond a picture's 16-bit coordinates.
struct SoftenBox {
    int top = 0, left = 0, bottom = 0, right = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    SoftenBox grown(int by) const { return {top - by, left - by, bottom + by, right + by}; }
};

// The box widths and grown regions of one run.
struct SoftenPlan {
    int H = 0;  // the radius used, in whole pixels
    int g = 0;  // half of the first box
    int e = 0;  // half of the second box (0: one pair of passes)
    SoftenBox R1, R2, R3;
    int K1() const { return 2 * g + 1; }
    int K2() const { return 2 * e + 1; }
};
// The plan for `rect` (clipped to a width x height picture first).
SoftenPlan soften_plan(const Rect& rect, int32_t radius, int width, int height);
// The region a run rewrites: R3 of the plan clipped to the picture.
Rect soften_region(const Rect& rect, int32_t radius, int width, int height);

// The division table of a box of K pixels: entry s is s / K (255 at most),
// 256 x K entries.
void build_division_table(std::vector<uint8_t>& table, int K);
// Blurs `count` pixels of `src` into `dst` with a box of K pixels (odd)
// through the table of K; the K / 2 pixels at each end and every top byte
// keep their values.
void soften_1d(const uint32_t* src, uint32_t* dst, int count, int K, const uint8_t* table);

enum class SoftenResult {
    done,
    cancelled,   // the user cancelled: what was written stays
    no_memory,   // stop alert 11 shown; nothing changed
    store_failed // a line could not be read or written; the passes stopped
};
// Blurs `rect` of the target in place. Every written line obeys the
// selection and keeps the target's top bytes. On return (except no_memory)
// `rect` holds the region rewritten, clipped to the picture. Main thread.
SoftenResult soften(Rect& rect, int32_t radius, bool wraps, const SuperSoftenArguments& arguments);

// Whether Super Soften applies to the document now: a document whose current
// layer, if any, is an image layer.
bool super_soften_applies(Picture::canvas* c);

} // namespace Zantiq::Orvella::CanvasEdit
