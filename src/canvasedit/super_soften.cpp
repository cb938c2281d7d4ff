// Super Soften: the box-filter passes over the target's lines.
#include "canvasedit/super_soften.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "script/session.h"
#include "utility/tile_memory.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::CanvasEdit {

namespace {

// Blurs a rectangle of a picture in place with running box averages, first along rows and then
// along columns, with a second such pair for larger radii. soften_plan turns the radius into box
// widths and grown regions; soften then reads each line through SoftenLines, averages it with
// soften_1d and writes it back through the selection. Since the results go back to the target
// itself, each pass works on what the one before it wrote, and a run that stops early leaves the
// finished lines changed.
constexpr short kSoftenOutOfMemory = 11;
constexpr short kProgressList = 1, kProgressTitle = 169;

// Unlike the plain remainder, never negative for a positive n: -3 with n = 10 gives 7.
int SoftenFloorMod(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

// A box wholly outside the picture comes back with a negative width or height, so callers must
// test for that.
SoftenBox ClippedSoftenBox(const SoftenBox& b, int width, int height) {
    return {std::max(b.top, 0), std::max(b.left, 0), std::min(b.bottom, height), std::min(b.right, width)};
}

// The reads and writes of one run's lines: a row (or a column) of the
// target, along a span that may reach outside the picture.
class SoftenLines {
public:
    // Takes the store's pointer and the size once, so the target must stay valid and keep its size
    // while this object is in use.
    SoftenLines(Picture::picture* target, bool wraps)
        : mTarget(target), mDb(target->pixel_db.get()), mWidth(target->width), mHeight(target->height),
          mWraps(wraps) {}

    // n pixels of line `line` (a column when `vertical`) from `start` on:
    // the line read is the nearest inside the picture; positions beyond an
    // end are read round the picture with wraps, else repeat the end pixel.
    bool read(bool vertical, int line, int start, int n, uint32_t* dst) const {
        const int along = vertical ? mHeight : mWidth;
        const int l = std::clamp(line, 0, (vertical ? mWidth : mHeight) - 1);
        // [a, b) is the part of the span inside the picture. With a length of 100, start -4 and n
        // 20 it is [0, 16), and those pixels go to dst[4] onwards.
        const int a = std::max(start, 0), b = std::min(start + n, along);
        // The whole span lies beyond one end. Without wraps, clamping start picks the end pixel on
        // that side, and it fills the line.
        if (a >= b) {
            if (mWraps) return readRound(vertical, l, start, n, dst);
            uint32_t edge = 0;
            if (!get(vertical, l, std::clamp(start, 0, along - 1), 1, &edge)) return false;
            std::fill(dst, dst + n, edge);
            return true;
        }
        if (!get(vertical, l, a, b - a, dst + (a - start))) return false;
        if (const int m = a - start; m > 0) {
            if (mWraps) {
                if (!readRound(vertical, l, start, m, dst)) return false;
            } else {
                // dst[m] is the first pixel read inside the picture.
                std::fill(dst, dst + m, dst[m]);
            }
        }
        if (const int q = start + n - b; q > 0) {
            // With a length of 100, start 90 and n 20, b is 100, so the last 10 places begin at
            // dst + 10 and past[-1] is the picture's last pixel.
            uint32_t* past = dst + (b - start);
            if (mWraps) {
                if (!readRound(vertical, l, b, q, past)) return false;
            } else {
                std::fill(past, past + q, past[-1]);
            }
        }
        return true;
    }

    // Writes the part inside the picture of a line that lies inside it,
    // through the selection; `src` is blended in place.
    bool write(bool vertical, int line, int start, int n, uint32_t* src) const {
        // The grown regions may hold lines outside the picture; skipping them counts as success,
        // so that the pass goes on.
        if (line < 0 || line >= (vertical ? mWidth : mHeight)) return true;
        const int along = vertical ? mHeight : mWidth;
        const int a = std::max(start, 0), b = std::min(start + n, along);
        if (a >= b) return true;
        // Steps over the pixels that lie before the picture, so that the run starts at position a.
        unsigned int* run = src + (a - start);
        return vertical ? pic_put_column_obey_frisket(mTarget, short(a), short(line), short(b - a), run, nullptr)
                        : pic_put_obey_frisket(mTarget, short(line), short(a), short(b - a), run, nullptr);
    }

private:
    // Both store calls take the row first and then the column, so line and from change places
    // between them.
    bool get(bool vertical, int line, int from, int count, uint32_t* dst) const {
        return vertical ? tile_store::get_column(mDb, from, line, count, dst)
                        : tile_store::get_row(mDb, line, from, count, dst);
    }
    // Positions taken round the line's length.
    bool readRound(bool vertical, int line, int from, int count, uint32_t* dst) const {
        const int along = vertical ? mHeight : mWidth;
        // Goes piece by piece, each ending at the picture's far edge at the latest, so a span
        // longer than the picture goes round more than once.
        while (count > 0) {
            const int p = SoftenFloorMod(from, along);
            const int k = std::min(count, along - p);
            if (!get(vertical, line, p, k, dst)) return false;
            dst += k;
            from += k;
            count -= k;
        }
        return true;
    }

    Picture::picture* mTarget;
    RIP::IPictureDatabase* mDb;
    int mWidth, mHeight;
    bool mWraps;
};

// One pass: the lines of a region, each blurred along a span of another.
struct SoftenPass {
    bool vertical;
    int first, last; // lines [first, last)
    int start, n;    // the span along each line
    // The box width in pixels, odd: K1() or K2() of the plan.
    int K;
};


} // namespace

// For a radius of 10.5 on a rectangle 100 wide and 60 high, H is 10, g and e are 7 and both boxes
// are 15 wide; R1, R2 and R3 reach 10, 17 and 24 pixels beyond the rectangle. The grown boxes are
// not clipped here: SoftenLines deals with the parts outside the picture.
SoftenPlan soften_plan(const Rect& rect, int32_t radius, int width, int height) {
    SoftenPlan plan;
    const SoftenBox r = ClippedSoftenBox({rect.top, rect.left, rect.bottom, rect.right}, width, height);
    const float pixels = float(radius) / 65536.0f;
    int H = int(std::floor(pixels));
    // The radius is held to a third of the shorter side of the clipped rectangle. An empty one can
    // make this negative, which the next line turns into 0.
    H = std::min({H, r.height() / 3, r.width() / 3});
    plan.H = std::max(H, 0);
    if (plan.H <= 2) {
        plan.g = plan.H;
        plan.e = 0;
    } else {
        plan.g = plan.e = plan.H * 71 / 100;
    }
    // Each region is larger than the last by half a box, because soften_1d leaves that many pixels
    // unblurred at each end of a span.
    plan.R1 = r.grown(plan.H);
    plan.R2 = plan.R1.grown(plan.g);
    plan.R3 = plan.R2.grown(plan.e);
    return plan;
}

Rect soften_region(const Rect& rect, int32_t radius, int width, int height) {
    const SoftenBox b = ClippedSoftenBox(soften_plan(rect, radius, width, height).R3, width, height);
    // Covers the negative sizes that clipping gives for a rectangle outside the picture.
    if (b.width() <= 0 || b.height() <= 0) return Rect{0, 0, 0, 0};
    return Rect{int16_t(b.top), int16_t(b.left), int16_t(b.bottom), int16_t(b.right)};
}

// Replaces a division per channel and pixel by a look-up, rounding down. The largest sum of K
// bytes is 255 * K, so it always has an entry: for K = 5 that is 1275 out of 1280.
void build_division_table(std::vector<uint8_t>& table, int K) {
    table.resize(size_t(256) * size_t(K));
    for (size_t s = 0; s < table.size(); ++s) table[s] = uint8_t(std::min<size_t>(s / size_t(K), 255));
}

// Keeps a running sum per channel, so the cost per pixel does not grow with K. src and dst must
// not overlap, since src is still read behind the position being written.
void soften_1d(const uint32_t* src, uint32_t* dst, int count, int K, const uint8_t* table) {
    std::copy(src, src + count, dst);
    const int n = K / 2;
    // A span shorter than the box has no pixel with a full box around it, so it stays a plain
    // copy; this also keeps the first sum from reading past the end.
    if (K <= 1 || n >= count - n) return;
    unsigned r = 0, g = 0, b = 0;
    for (int i = 0; i < K; ++i) {
        r += (src[i] >> 16) & 0xFF;
        g += (src[i] >> 8) & 0xFF;
        b += src[i] & 0xFF;
    }
    for (int p = n;; ++p) {
        dst[p] = (src[p] & 0xFF000000u) | uint32_t(table[r]) << 16 | uint32_t(table[g]) << 8 | table[b];
        // Leaves before the next step would read past the end of src. With count 10 and K 3, the
        // last pixel blurred is 8.
        if (p + 1 > count - n - 1) break;
        const uint32_t in = src[p + n + 1], out = src[p - n];
        // The difference may wrap below zero in unsigned arithmetic, but the sum comes out right,
        // as its true value is never negative.
        r += ((in >> 16) & 0xFF) - ((out >> 16) & 0xFF);
        g += ((in >> 8) & 0xFF) - ((out >> 8) & 0xFF);
        b += (in & 0xFF) - (out & 0xFF);
    }
}

SoftenResult soften(Rect& rect, int32_t radius, bool wraps, const SuperSoftenArguments& arguments) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::picture* target = arguments.target;
    if (target == nullptr || !target->pixel_db.valid() || target->width <= 0 || target->height <= 0)
        return SoftenResult::store_failed;
    const int width = target->width, height = target->height;
    const SoftenPlan plan = soften_plan(rect, radius, width, height);
    const SoftenBox &R1 = plan.R1, &R2 = plan.R2, &R3 = plan.R3;
    // R3 contains the spans of all passes, so buffers of this length serve every one of them.
    const int longest = std::max(R3.width(), R3.height());

    std::vector<uint8_t> table;
    std::vector<uint32_t> line, blurred;
    // The table, two lines of 4-byte pixels, and 128 bytes for the 16 spare pixels of each line.
    const unsigned long long room =
        (unsigned long long)plan.K1() * 256 + (unsigned long long)longest * 8 + 128;
    try {
        // Thrown so that a refused reservation and a failed resize share one alert and one return,
        // before any pixel changes.
        if (!Utility::TileMemoryPrep(room)) throw std::bad_alloc();
        line.resize(size_t(longest) + 16);
        blurred.resize(size_t(longest) + 16);
        build_division_table(table, plan.K1());
    } catch (const std::bad_alloc&) {
        stop_alert(kSoftenOutOfMemory);
        return SoftenResult::no_memory;
    }
    Registered<Picture::IDocumentWindows>::get().set_cursor(4);

    // The span is R2 although the lines are R1's: the ends that soften_1d leaves alone fall just
    // outside R1.
    std::vector<SoftenPass> passes{{false, R1.top, R1.bottom, R2.left, R2.width(), plan.K1()},
                             {true, R2.left, R2.right, R2.top, R2.height(), plan.K1()}};
    if (plan.e > 0) {
        passes.push_back({false, R2.top, R2.bottom, R3.left, R3.width(), plan.K2()});
        passes.push_back({true, R3.left, R3.right, R3.top, R3.height(), plan.K2()});
    }
    int64_t total = 0;
    for (const SoftenPass& p : passes) total += p.last - p.first;

    std::wstring title;
    (void)GetIndexString(title, kProgressList, kProgressTitle);
    wk_start(title);
    const SoftenLines lines(target, wraps);
    SoftenResult result = SoftenResult::done;
    int tableK = plan.K1();
    int64_t done = 0;
    for (const SoftenPass& pass : passes) {
        if (result != SoftenResult::done) break;
        // The table only fits the box it was built for. soften_plan gives both pairs the same
        // width, so its plans keep the first table.
        if (pass.K != tableK) {
            build_division_table(table, pass.K);
            tableK = pass.K;
        }
        for (int l = pass.first; l < pass.last; ++l, ++done) {
            // Progress runs from 0 to 65535 over the lines of all passes: 50 of 200 lines give
            // 16384. The product is taken in 64 bits.
            const int fraction = int(std::min<int64_t>(done * 65536 / std::max<int64_t>(total, 1), 65535));
            if (wk_fraction(fraction, true) || aborted) {
                // The break leaves this pass; the test at the head of the outer loop then keeps
                // the later passes from starting.
                result = SoftenResult::cancelled;
                break;
            }
            if (!lines.read(pass.vertical, l, pass.start, pass.n, line.data())) {
                result = SoftenResult::store_failed;
                break;
            }
            soften_1d(line.data(), blurred.data(), pass.n, pass.K, table.data());
            if (!lines.write(pass.vertical, l, pass.start, pass.n, blurred.data())) {
                result = SoftenResult::store_failed;
                break;
            }
        }
    }
    // Reached after success, cancel and failure alike, so each wk_start gets its wk_done.
    wk_done();
    const SoftenBox out = ClippedSoftenBox(R3, width, height);
    // Set even after a cancel or a failure, since lines anywhere in this region may already have
    // been rewritten.
    rect = Rect{int16_t(out.top), int16_t(out.left), int16_t(out.bottom), int16_t(out.right)};
    return result;
}

bool super_soften_applies(Picture::canvas* c) {
    if (c == nullptr || !c->pixel_db.valid()) return false;
    const Picture::cruiser* item = c->selected_cruiser;
    // With no current item the canvas itself is the target; otherwise the item must pass both the
    // kind test and the cast to a layer.
    return item == nullptr || (item->kind == Picture::kCruiserImage && dynamic_cast<const Picture::layer*>(item) != nullptr);
}

} // namespace Zantiq::Orvella::CanvasEdit
