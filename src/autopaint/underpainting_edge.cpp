// The underpainting's edge: the inset shape made the selection, feathered,
// inverted and the border cleared to the paper colour (canvas) or to
// transparency (a layer), with the user's selection kept or none left.
#include "autopaint/underpainting_edge.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "effects/effects_manager.h"
#include "masks/feather.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "platform/core/main_thread.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "script/session.h"
#include "selection/frisket_backup.h"
#include "selection/rect_selection.h"
#include "selection/selection_fill.h"
#include "selection/selection_state.h"
#include "selection/whole_selection.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kEdgeTitleList = 400, kEdgeTitle = 235;
constexpr int kSideCount = 10;
constexpr size_t kOutlinePoints = 45;
constexpr uint32_t kClearLayerPixel = 0xFF000000u;
// The subsamples per pixel side of the outline's coverage.
constexpr int kEdgeSamples = 4;

// Script recording is held back: the edge is a step of a preview, not a
// command of its own.
class EdgeQuietRecording {
public:
    EdgeQuietRecording() : mPrevious(temp_suspend_broadcasting()) {}
    ~EdgeQuietRecording() { temp_resume_broadcasting(mPrevious); }
    EdgeQuietRecording(const EdgeQuietRecording&) = delete;
    EdgeQuietRecording& operator=(const EdgeQuietRecording&) = delete;

private:
    bool mPrevious;
};

// The edge's own progress report, in equal steps, shown only when no other
// report holds the flag; the flag is put back on the way out.
class EdgeProgress {
public:
    explicit EdgeProgress(bool show)
        : mRemembered(wk_suppress_progress), mShown(show && !wk_suppress_progress) {
        wk_suppress_progress = true;
        if (!mShown) return;
        std::wstring title;
        (void)GetIndexString(title, kEdgeTitleList, kEdgeTitle);
        wk_suppress_progress = false;
        wk_start(title);
        (void)wk_fraction(0.0f, true);
        wk_suppress_progress = true;
    }
    ~EdgeProgress() {
        if (mShown) wk_done();
        wk_suppress_progress = mRemembered;
    }
    EdgeProgress(const EdgeProgress&) = delete;
    EdgeProgress& operator=(const EdgeProgress&) = delete;

    void setSteps(int steps) { mStep = 1.0 / steps; }
    void step() {
        if (!mShown) return;
        wk_suppress_progress = false;
        mOffset += mStep;
        (void)wk_fraction(float(mOffset), true);
        wk_suppress_progress = true;
    }

private:
    bool mRemembered;
    bool mShown;
    double mStep = 0;
    double mOffset = 0;
};

// The even-odd coverage of the closed polygon over one pixel row: `row`
// receives the count of covered subsamples (0 to 16) per pixel.
void EdgeRowCoverage(const std::vector<EdgePoint>& points, int y, int width, std::vector<int>& row,
                     std::vector<double>& crossings) {
    std::fill(row.begin(), row.end(), 0);
    for (int j = 0; j < kEdgeSamples; ++j) {
        const double sy = y + (j + 0.5) / kEdgeSamples;
        crossings.clear();
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            const EdgePoint& a = points[k];
            const EdgePoint& b = points[k + 1];
            if ((a.y <= sy) == (b.y <= sy)) continue;
            crossings.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // Subsample i of pixel x lies at x + (i + 0.5) / n: the covered
            // subsample indices along the whole row.
            const double from = std::ceil(crossings[k] * kEdgeSamples - 0.5);
            const double to = std::ceil(crossings[k + 1] * kEdgeSamples - 0.5);
            const long first = long(std::max(from, 0.0));
            const long last = long(std::min(to, double(width) * kEdgeSamples));
            for (long s = first; s < last; ++s)
                ++row[size_t(s / kEdgeSamples)];
        }
    }
}

} // namespace

void EdgeRandom::Reset(int64_t seed) {
    z = uint32_t(seed);
    w = seed < 0 ? 0xFFFFFFFFu : 0u;
}

double EdgeRandom::Next() {
    z = 36969u * (z & 0xFFFFu) + (z >> 16) + 214013u;
    w = 18000u * (w & 0xFFFFu) + (w >> 16) + 0x9E3779B9u;
    return double((z ^ w) & 0xFFFFu) / 65535.0;
}

int UnderpaintingEdgeWidth(double size, int height, int width) {
    return int(std::lround(size * 0.25 * std::min(height, width)));
}

void JagSegment(std::vector<EdgePoint>& points, int count, int index, int amplitude, int xFactor,
                int yFactor, EdgeRandom& random) {
    if (index < 0 || size_t(index) + 1 >= points.size() || count < 1) return;
    const EdgePoint a = points[size_t(index)];
    const EdgePoint b = points[size_t(index) + 1];
    const float step = 1.0f / float(count + 1);
    for (int n = count; n >= 1; --n) {
        const float j = float(random.Next()) - 0.5f;
        const float t = float(n) * step;
        const float shift = j * float(amplitude);
        const EdgePoint p{a.x + (b.x - a.x) * double(t) + double(shift) * xFactor,
                          a.y + (b.y - a.y) * double(t) + double(shift) * yFactor};
        // Before the point inserted last: the points run in order of t.
        points.insert(points.begin() + index + 1, p);
    }
}

std::vector<EdgePoint> JaggedOutline(const Rect& inset, int amplitude, EdgeRandom& random) {
    std::vector<EdgePoint> points;
    points.reserve(kOutlinePoints);
    const double left = inset.left, top = inset.top, right = inset.right, bottom = inset.bottom;
    points = {{left, top}, {left, bottom}, {right, bottom}, {right, top}, {left, top}};
    const struct {
        int index, xFactor, yFactor;
    } sides[] = {{0, 1, 0}, {11, 0, -1}, {22, -1, 0}, {33, 0, 1}};
    for (const auto& side : sides)
        JagSegment(points, kSideCount, side.index, amplitude, side.xFactor, side.yFactor, random);
    return points;
}

bool MakeOutlineSelection(Picture::canvas* c, const std::vector<EdgePoint>& points) {
    if (c == nullptr || c->width <= 0 || c->height <= 0 || points.size() < 4) return false;
    Selection::deselect_step(c);
    Selection::delete_all_path_selections(c);
    const int width = c->width;
    std::vector<int> coverage(static_cast<size_t>(width));
    std::vector<uint8_t> mask(static_cast<size_t>(width));
    std::vector<double> crossings;
    constexpr int kFull = kEdgeSamples * kEdgeSamples;
    bool ok = true;
    for (int y = 0; ok && y < c->height; ++y) {
        EdgeRowCoverage(points, y, width, coverage, crossings);
        // The mask's 0 is selected.
        for (int x = 0; x < width; ++x)
            mask[size_t(x)] = uint8_t(255 - (coverage[size_t(x)] * 255 + kFull / 2) / kFull);
        ok = Selection::put_mask_row(c, y, 0, width, mask.data());
    }
    Selection::dirty_selection(c, nullptr);
    Selection::activate(c);
    c->selection_visible = false;
    c->changes = true;
    return ok;
}

void UnderpaintingEdgeEffect::apply(IEffectArguments& args, const Rect&, int type, double size,
                                    uint32_t seed, bool keepSelection) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::picture* target = args.targetPicture;
    if (c == nullptr || target == nullptr || !target->pixel_db.valid() || !c->pixel_db.valid())
        return;
    // Without a shape the feather, invert and clear would take whatever mask
    // the canvas holds (all of it, without a selection): no edge then.
    if (type < kEdgeRectangle || type > kEdgeJagged) return;
    EdgeQuietRecording quiet;
    EdgeProgress progress(true);
    const int height = c->height, width = c->width;

    std::unique_ptr<frisket_backup> saved;
    if (keepSelection) {
        saved = std::make_unique<frisket_backup>(c, true);
        Selection::deselect_step(c);
    }
    const bool onLayer = target != c;
    // The canvas itself: lifting, shaping, feathering, inverting, clearing,
    // dropping and the end; a layer has nothing to lift or drop.
    progress.setSteps(onLayer ? 5 : 7);
    if (!onLayer) progress.step();

    const int e = UnderpaintingEdgeWidth(size, height, width);
    Rect inset{int16_t(e), int16_t(e), int16_t(height - e), int16_t(width - e)};
    if (saved != nullptr) {
        (void)saved->RestoreAndActivate();
    } else if (type == kEdgeRectangle) {
        (void)Selection::make_new_rect_selection(c, inset, false);
    } else if (type == kEdgeOval) {
        (void)Selection::make_new_oval_selection(c, inset);
    } else if (type == kEdgeJagged) {
        mRandom.Reset(int64_t(seed));
        (void)MakeOutlineSelection(c, JaggedOutline(inset, e, mRandom));
    }
    progress.step();

    const int radius = std::min(e, kEdgeFeatherLimit);
    if (radius > 0) {
        Rect feathered = inset;
        (void)Masks::feather_frisket_rendering(feathered, radius * 65536, c, nullptr, false);
    }
    progress.step();

    (void)Selection::invert_selection(c, false);
    progress.step();

    // What the selection now lets through is the border.
    const Rect whole{0, 0, target->height, target->width};
    if (onLayer)
        (void)Selection::fill_picture_rect_mask(c, target, whole, kClearLayerPixel, true);
    else
        (void)Selection::fill_picture_rect_mask(c, c, whole, c->paper_color & 0x00FFFFFFu, false);
    progress.step();
    if (!onLayer) progress.step();

    if (saved != nullptr && saved->can_reselect()) {
        (void)saved->RestoreAndActivate();
        Selection::dirty_selection(c, nullptr);
    } else {
        (void)Selection::clear_selection(c);
    }
    progress.step();
}

namespace {

struct EdgeSlot {
    UnderpaintingEdgeEffect effect;
    IUnderpaintingEdge* before = nullptr;
    bool attached = false;
};
EdgeSlot& TheEdgeSlot() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static EdgeSlot* const slot = new EdgeSlot;
    return *slot;
}

} // namespace

void AttachUnderpaintingEdge() {
    EdgeSlot& slot = TheEdgeSlot();
    if (slot.attached) return;
    slot.before = UnderpaintingEdge::set(&slot.effect);
    slot.attached = true;
}

void DetachUnderpaintingEdge() {
    EdgeSlot& slot = TheEdgeSlot();
    if (!slot.attached) return;
    if (&UnderpaintingEdge::get() == &slot.effect) UnderpaintingEdge::set(slot.before);
    slot.before = nullptr;
    slot.attached = false;
}

} // namespace Zantiq::Orvella::Effects
