// The operation layer of the pixel soften engine that Soften, Sharpen and
// Highpass run through: unsharp mask and highpass over the cascade, the
// processor that prepares the work copies, filters, and blends the result
// back through the selection with progress in thirds, and the hand-over of
// the disc aperture to the registered disc filter.
#include <algorithm>
#include <cmath>
#include <new>

#include "imaging/database_rows.h"
#include "imaging/disc_filter.h"
#include "imaging/pixel_database.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Imaging {

namespace {

constexpr short kProgressTitleList = 1;
constexpr short kProgressTitleIndex = 608;
constexpr int kBusyCursor = 4;

int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }

// A work copy of the tile store, disposed of with the object.
class WorkCopy {
public:
    WorkCopy(int width, int height, uint32_t fill)
        : mDb(tile_store::create(short(width), short(height), fill, RIP::tile_data_pixels, 0, 0)) {}
    ~WorkCopy() {
        if (mDb != nullptr) tile_store::dispose(mDb);
    }
    WorkCopy(const WorkCopy&) = delete;
    WorkCopy& operator=(const WorkCopy&) = delete;
    bool live() const { return mDb != nullptr && tile_store::live(mDb); }
    RIP::IPictureDatabase* get() const { return mDb; }

private:
    RIP::IPictureDatabase* mDb;
};

// Copies `rect` row by row through `buffer` (at least the rectangle's width).
// Copies the part of `rect` outside `inner` (which lies inside it) row by
// row, with progress per row of `rect`.
template <class Progress>
bool CopyMargin(RIP::IPictureDatabase* from, RIP::IPictureDatabase* to, const Rect& rect, const Rect& inner, bool values,
                uint32_t* buffer, Progress&& progress) {
    const auto copy = [&](int y, int left, int right) {
        return right <= left ||
               (get_database_run(from, values, y, left, right - left, buffer) && put_database_run(to, values, y, left, right - left, buffer));
    };
    const int h = Height(rect);
    for (int y = rect.top; y < rect.bottom; ++y) {
        const bool within = y >= inner.top && y < inner.bottom && inner.right > inner.left;
        const bool copied = within ? copy(y, rect.left, inner.left) && copy(y, inner.right, rect.right)
                                   : copy(y, rect.left, rect.right);
        if (!copied) return false;
        progress(float(y - rect.top) / float(h));
    }
    return true;
}

template <class Progress>
bool CopyRect(RIP::IPictureDatabase* from, RIP::IPictureDatabase* to, const Rect& rect, bool values, uint32_t* buffer,
              Progress&& progress) {
    const int w = Width(rect), h = Height(rect);
    for (int y = rect.top; y < rect.bottom; ++y) {
        if (!get_database_run(from, values, y, rect.left, w, buffer) || !put_database_run(to, values, y, rect.left, w, buffer))
            return false;
        progress(float(y - rect.top) / float(h));
    }
    return true;
}

int32_t Strength(float s) { return int32_t(double(s) * 65536.0 + 0.5); }

uint32_t ByteOf(uint32_t v, int b) { return (v >> (8 * b)) & 0xFFu; }

uint32_t SharpenByte(uint32_t o, uint32_t q, int32_t hi, int32_t sh) {
    const int32_t d = int32_t(o) - int32_t(q);
    const int32_t v = int32_t(o) + ((d > 0 ? hi : sh) * d >> 16);
    return uint32_t(std::clamp(v, 0, 255));
}

uint32_t HighpassByte(uint32_t o, uint32_t q) {
    return uint32_t(std::clamp(int32_t(o) - int32_t(q) + 128, 0, 255));
}

// One row of a combination into q: the bytes of `combined` by `rule`, the
// others from o or q. Written per byte without branches, so the loop runs on
// the vector unit.
template <class Rule>
void CombineRow(const uint32_t* o, uint32_t* q, int w, uint32_t combined, bool others_from_saved, Rule rule) {
    const uint32_t fromSaved = others_from_saved ? ~combined : 0u;
    const uint32_t fromSoftened = others_from_saved ? 0u : ~combined;
    for (int j = 0; j < w; ++j) {
        const uint32_t ow = o[j], qw = q[j];
        uint32_t out = (ow & fromSaved) | (qw & fromSoftened);
        for (int b = 0; b < 4; ++b) out |= (rule(ByteOf(ow, b), ByteOf(qw, b)) << (8 * b)) & combined & (0xFFu << (8 * b));
        q[j] = out;
    }
}

} // namespace

// How the softened row Q and the saved row O make the result: which bytes
// are combined, and whether the others come from O or from Q.
struct CPixelDatabase::Combination {
    bool sharpen = false;
    SoftenForm form = SoftenForm::plain;
    bool mask = false;  // the plain passes filter the mask byte too
    uint32_t bytes = 0; // bit b: byte b is combined
    bool others_from_saved = true;
    int32_t hi = 0, sh = 0;
};

FilterStatus CPixelDatabase::Difference(const Combination& how, const FilterPicture& picture,
                                        RIP::IPictureDatabase* target, RIP::IPictureDatabase* scratch,
                                        RIP::IPictureDatabase* saved, const Rect& rect, float radius,
                                        FilterProgress progress) {
    Bind(picture, target, scratch, rect);
    if (!AssureBuffers(std::max(Width(fRect), Height(fRect)) + 200)) {
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }
    const int w = Width(fRect), h = Height(fRect);
    if (radius == 0.0f || !(radius > 0.0f) || w <= 0 || h <= 0) return FilterStatus::done;
    if (target == nullptr || scratch == nullptr || saved == nullptr) return FilterStatus::store_failed;
    const SoftenSteps steps = soften_steps(w, h, radius);
    const int need = std::max(w, h) + std::max(200, 2 * steps.partial_spacing());
    if (!AssureBuffers(need)) {
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }
    fWkFracProc = std::move(progress);
    fWkOffset = 0.0f;
    fWkStepFactor = 1.0f / float(steps.k + 3);
    const bool values = how.form == SoftenForm::user_mask;
    const auto report = [this, h](int y) {
        if (fWkFracProc) fWkFracProc(float(y) / float(h) * fWkStepFactor + fWkOffset);
    };

    // The saved copy: the unsoftened side of every difference.
    uint32_t* q = fBuffers[0].line.data();
    uint32_t* o = fBuffers[0].filter.data();
    for (int i = 0; i < h; ++i) {
        const int y = fRect.top + i;
        if (!fSavedHoldsRect &&
            (!get_database_run(target, values, y, fRect.left, w, o) || !put_database_run(saved, values, y, fRect.left, w, o)))
            return FilterStatus::store_failed;
        report(i);
    }
    fWkOffset += fWkStepFactor;

    uint32_t combined = 0; // the bytes combined, as a word mask
    for (int b = 0; b < 4; ++b)
        if (how.bytes & (1u << b)) combined |= 0xFFu << (8 * b);
    // Row y of the softened Q into the target, combined with the saved row.
    const auto combine = [&](int y, const uint32_t* softened) {
        q = fBuffers[0].line.data();
        o = fBuffers[0].filter.data();
        if (softened != q) std::copy(softened, softened + w, q);
        if (!get_database_run(saved, values, y, fRect.left, w, o)) return false;
        if (how.sharpen)
            CombineRow(o, q, w, combined, how.others_from_saved,
                       [&how](uint32_t ob, uint32_t qb) { return SharpenByte(ob, qb, how.hi, how.sh); });
        else
            CombineRow(o, q, w, combined, how.others_from_saved, HighpassByte);
        return put_database_run(target, values, y, fRect.left, w, q);
    };

    // The plain passes in memory hand their last rows straight to the
    // combination; its progress follows theirs as before.
    struct Sink {
        CPixelDatabase& engine;
        ~Sink() {
            engine.fRowSink = nullptr;
            engine.fRowsSunk = false;
        }
    } sink{*this};
    fRowsSunk = false;
    if (how.form == SoftenForm::plain) fRowSink = combine;
    if (const FilterStatus s = RunPasses(how.form, steps, how.mask); s != FilterStatus::done) return s;
    const bool sunk = fRowsSunk;

    for (int i = 0; i < h; ++i) {
        const int y = fRect.top + i;
        if (!sunk) {
            q = fBuffers[0].line.data();
            if (!get_database_run(target, values, y, fRect.left, w, q) || !combine(y, q)) return FilterStatus::store_failed;
        }
        report(i);
    }
    return FilterStatus::done;
}

FilterStatus CPixelDatabase::Sharpen(const FilterPicture& picture, RIP::IPictureDatabase* target,
                                     RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* saved,
                                     const Rect& rect, float radius, float highlight, float shadow,
                                     bool red, bool green, bool blue, FilterProgress progress,
                                     bool mask) {
    return Difference(
        {.sharpen = true,
         .mask = mask,
         .bytes = (red ? 4u : 0u) | (green ? 2u : 0u) | (blue ? 1u : 0u) | (mask ? 8u : 0u),
         .hi = Strength(highlight),
         .sh = Strength(shadow)},
        picture, target, scratch, saved, rect, radius, std::move(progress));
}

FilterStatus CPixelDatabase::SharpenAlpha(const FilterPicture& picture, RIP::IPictureDatabase* target,
                                          RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* saved,
                                          const Rect& rect, float radius, float highlight,
                                          float shadow, FilterProgress progress) {
    return Difference({.sharpen = true,
                       .form = SoftenForm::alpha,
                       .bytes = 8u,
                       .others_from_saved = false,
                       .hi = Strength(highlight),
                       .sh = Strength(shadow)},
                      picture, target, scratch, saved, rect, radius, std::move(progress));
}

FilterStatus CPixelDatabase::SharpenUserMask(const FilterPicture& picture, RIP::IPictureDatabase* target,
                                             RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* saved,
                                             const Rect& rect, float radius, float highlight,
                                             float shadow, FilterProgress progress) {
    return Difference({.sharpen = true,
                       .form = SoftenForm::user_mask,
                       .bytes = 1u,
                       .hi = Strength(highlight),
                       .sh = Strength(shadow)},
                      picture, target, scratch, saved, rect, radius, std::move(progress));
}

FilterStatus CPixelDatabase::Highpass(const FilterPicture& picture, RIP::IPictureDatabase* target,
                                      RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* saved,
                                      const Rect& rect, float radius, FilterProgress progress,
                                      bool mask) {
    return Difference({.mask = mask, .bytes = mask ? 0xFu : 0x7u}, picture, target, scratch, saved,
                      rect, radius, std::move(progress));
}

FilterStatus CPixelDatabase::HighpassAlpha(const FilterPicture& picture, RIP::IPictureDatabase* target,
                                           RIP::IPictureDatabase* scratch, RIP::IPictureDatabase* saved,
                                           const Rect& rect, float radius,
                                           FilterProgress progress) {
    return Difference({.form = SoftenForm::alpha, .bytes = 8u, .others_from_saved = false}, picture,
                      target, scratch, saved, rect, radius, std::move(progress));
}

FilterStatus CPixelDatabase::HighpassUserMask(const FilterPicture& picture,
                                              RIP::IPictureDatabase* target, RIP::IPictureDatabase* scratch,
                                              RIP::IPictureDatabase* saved, const Rect& rect,
                                              float radius, FilterProgress progress) {
    return Difference({.form = SoftenForm::user_mask, .bytes = 1u}, picture, target, scratch, saved,
                      rect, radius, std::move(progress));
}

bool CPixelDatabase::RowBuffer(std::vector<uint32_t>& buffer, int words) const {
    const size_t n = size_t(std::max(words, 1));
    if (n > fMostRowWords) return false;
    try {
        buffer.assign(n, 0u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CPixelDatabase::ReportThird(float fraction) const {
    // Progress is shown, never polled: a cancel does not stop the run.
    (void)wk_fraction(fraction * fThirdScale + fThirdOffset, true);
}

FilterStatus CPixelDatabase::imageEffectProcessor(int16_t operation, const BaseImageProcessingArguments& args,
                                                  const Rect& rect, bool obey_selection, bool) {
    const bool u = args.user_mask;
    const int W = args.width, H = args.height;
    if (args.target == nullptr || W <= 0 || H <= 0) return FilterStatus::store_failed;
    const FilterPicture picture{args.width, args.height, args.pattern};
    const Rect whole{0, 0, short(H), short(W)};
    const auto clip = [&whole](const Rect& r) {
        Rect out{std::max(r.top, whole.top), std::max(r.left, whole.left), std::min(r.bottom, whole.bottom),
                 std::min(r.right, whole.right)};
        if (out.bottom < out.top) out.bottom = out.top;
        if (out.right < out.left) out.right = out.left;
        return out;
    };
    const Rect er = clip(rect);
    // The work rectangle: a soften grows by the rounded radius, within the picture.
    Rect R = er;
    if (operation == kImageSoften && Width(er) > 0 && Height(er) > 0) {
        const int g = std::max(0, int(std::min(args.amount, 32767.0f) + 0.99f));
        R = clip(Rect{short(std::max(rect.top - g, -32768)), short(std::max(rect.left - g, -32768)),
                      short(std::min(rect.bottom + g, 32767)), short(std::min(rect.right + g, 32767))});
    }
    if (Width(R) <= 0 || Height(R) <= 0) return FilterStatus::done;

    // Everything the run needs is had before the first change: two work
    // copies and two row buffers of the work rectangle's width, so the
    // write-back can never be left without its buffers.
    const uint32_t fill = u ? 0xFFFFFFFFu : 0xFF000000u;
    WorkCopy first(u ? (W + 3) / 4 : W, H, fill), second(u ? (W + 3) / 4 : W, H, fill);
    std::vector<uint32_t> result, saved;
    if (!first.live() || !second.live() || !RowBuffer(result, Width(R)) || !RowBuffer(saved, Width(R))) {
        stop_alert(kOutOfMemoryAlert);
        return FilterStatus::no_memory;
    }
    // The first copy is the passes' scratch, which they write before they
    // read it, so it needs none of the target's pixels.
    const auto none = [](float) {};
    if (!CopyRect(args.target, second.get(), er, u, result.data(), none)) return FilterStatus::store_failed;

    Registered<Picture::IDocumentWindows>::get().set_cursor(kBusyCursor);
    std::wstring title;
    (void)GetIndexString(title, kProgressTitleList, kProgressTitleIndex);
    wk_start(title);
    struct EndReport {
        ~EndReport() { wk_done(); }
    } endReport;
    fThirdScale = 1.0f / 3.0f;
    fThirdOffset = 0.0f;
    const FilterProgress third = [this](float f) { ReportThird(f); };

    // Puts R back from the saved copy after a failure part of the way.
    const auto giveBack = [&](FilterStatus s) {
        (void)CopyRect(second.get(), args.target, R, u, result.data(), none);
        return s;
    };

    // First third: the saved copy of the work rectangle, of which it holds
    // the effect rectangle already.
    if (!CopyMargin(args.target, second.get(), R, er, u, result.data(), [this](float f) { ReportThird(f); }))
        return giveBack(FilterStatus::store_failed);
    fThirdOffset += fThirdScale;

    // Second third: the filter.
    FilterStatus status = FilterStatus::done;
    Picture::FrisketBlendMode mode = Picture::kFrisketColourBlend;
    struct SavedHoldsRect {
        bool& flag;
        explicit SavedHoldsRect(bool& f) : flag(f) { flag = true; }
        ~SavedHoldsRect() { flag = false; }
    } savedHoldsRect(fSavedHoldsRect);
    switch (operation) {
    case kImageHighpass:
        status = u ? HighpassUserMask(picture, args.target, first.get(), second.get(), R, args.amount, third)
                   : Highpass(picture, args.target, first.get(), second.get(), R, args.amount, third, false);
        break;
    case kImageSharpen: {
        const auto* s = dynamic_cast<const SharpenArguments*>(&args);
        if (s == nullptr) break;
        status = u ? SharpenUserMask(picture, args.target, first.get(), second.get(), R, s->amount, s->highlight,
                                     s->shadow, third)
                   : Sharpen(picture, args.target, first.get(), second.get(), R, s->amount, s->highlight, s->shadow,
                             s->red != 0, s->green != 0, s->blue != 0, third, false);
        break;
    }
    case kImageSoften: {
        CPixelDatabase local;
        SoftenForm form = SoftenForm::user_mask;
        if (!u) {
            const bool plain = args.main_canvas || args.preserve_transparency;
            form = plain ? SoftenForm::plain : SoftenForm::masked;
            mode = plain ? Picture::kFrisketColourBlend : Picture::kFrisketFullBlend;
        }
        status = local.SoftenAs(form, picture, args.target, first.get(), R, args.amount, third, false);
        break;
    }
    default: break;
    }
    if (status != FilterStatus::done) return giveBack(status);
    fThirdOffset += fThirdScale;

    // Last third: the result written back, blended through the selection.
    const bool soften = operation == kImageSoften;
    const Rect rows = soften ? R : er;
    const bool blend = soften ? args.canvas_has_selection : obey_selection;
    const int n = Width(rows);
    const auto read = [&](RIP::IPictureDatabase* db, int y, uint32_t* run) {
        if (!u) return tile_store::get_row(db, y, rows.left, n, run);
        // A user mask's values sit in byte 0 over the canvas's pixels, whose
        // mask byte the blend weighs by.
        if (args.canvas_pixels != nullptr) {
            if (!tile_store::get_row(args.canvas_pixels, y, rows.left, n, run)) return false;
        } else {
            std::fill(run, run + n, 0u);
        }
        return get_database_run(db, true, y, rows.left, n, run);
    };
    for (int y = rows.top; y < rows.bottom; ++y) {
        // Without a blend the filtered rows are in the target already.
        if (!blend) {
            ReportThird(float(y - rows.top) / float(Height(rows)));
            continue;
        }
        if (!read(args.target, y, result.data())) return giveBack(FilterStatus::store_failed);
        {
            if (!read(second.get(), y, saved.data())) return giveBack(FilterStatus::store_failed);
            if (args.blend)
                args.blend(y, rows.left, n, result.data(), saved.data(), int(mode));
            else
                restore_frisket_mask(args.origin_h, args.origin_v, args.main_canvas, short(y), rows.left, short(n),
                                     result.data(), saved.data(), mode);
        }
        if (!put_database_run(args.target, u, y, rows.left, n, result.data())) return giveBack(FilterStatus::store_failed);
        ReportThird(float(y - rows.top) / float(Height(rows)));
    }
    if (soften && args.changed_rect != nullptr)
        *args.changed_rect = Rect{short(R.top + args.origin_v), short(R.left + args.origin_h),
                                  short(R.bottom + args.origin_v), short(R.right + args.origin_h)};
    return FilterStatus::done;
}

FilterStatus CPixelDatabase::applySoftenFilter(const BaseImageProcessingArguments& args, const Rect& rect,
                                               bool obey_selection) {
    return DiscFilter::get().apply_disc_filter(DiscFilterKind::soften, args, rect, args.amount, 1.0f, 1.0f,
                                               obey_selection, false);
}

FilterStatus CPixelDatabase::applyHighpassFilter(const BaseImageProcessingArguments& args, const Rect& rect,
                                                 bool obey_selection) {
    return DiscFilter::get().apply_disc_filter(DiscFilterKind::highpass, args, rect, args.amount, 1.0f, 1.0f,
                                               obey_selection, false);
}

FilterStatus CPixelDatabase::applySharpenFilter(const SharpenArguments& args, const Rect& rect,
                                                bool obey_selection) {
    return DiscFilter::get().apply_disc_filter(DiscFilterKind::sharpen, args, rect, args.amount, args.highlight,
                                               args.shadow, obey_selection, false);
}

} // namespace Zantiq::Orvella::Imaging
