// Scale of the selected layers: the resampled copy of a layer plane by
// plane, its placement about the centre of scaling, the shapes' points.
#include "resample/scale_selection.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/core/registered.h"
#include "resample/layer_turns.h"
#include "resample/resample_callbacks.h"
#include "resample/resizepic.h"
#include "resample/rotate_document.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/picture_database.h"

namespace Zantiq::Orvella::Resample {

namespace {

// Both alert numbers are indices into list 1, since the one-argument stop_alert passes that list;
// their texts are therefore looked up under the keys "1_249" and "1_11".
constexpr short kScaleNoMemoryAlert = 249;
constexpr short kScaleFailedAlert = 11;
// The top byte of a colour word is its transparency, so 0xFF there means no coverage at all, with
// black beneath. A new layer starts out filled with it.
constexpr unsigned int kClearWord = 0xFF000000u;

// A new side: trunc(side * factor + 0.5), at least one pixel; 0 when it
// would pass the largest side a document may have.
int ScaledSide(int side, double factor) {
    // Halves round up: a side of 101 at factor 0.5 gives 50.5 + 0.5, so 51.
    const double v = std::trunc(double(side) * factor + 0.5);
    // The test is made on the double, before the cast to int could overflow, and in its negated
    // form it turns away a NaN too.
    if (!(v <= double(Picture::kMaxDocumentSide))) return 0;
    return v < 1.0 ? 1 : int(v);
}

// One plane resampled from the source's region into the new layer's.
struct PlanePass {
    // A pointer to member, so that one table row picks the same plane out of both the source and
    // the new layer.
    Picture::picture_database Picture::picture::*db;
    bool bicubic;
};
constexpr PlanePass kScalePasses[] = {
    {&Picture::picture::pixel_db, true},
    {&Picture::picture::depth_db, true},
    {&Picture::picture::water_db, true},
    {&Picture::picture::wet_db, false},
};

// `covered`: a layer's colour words, resampled weighted by coverage.
bool ResamplePlane(const Picture::picture_database& from, const Picture::picture_database& to, const PlanePass& pass,
                   const resize_vars& source_shape, const resize_vars& dest_shape, bool covered) {
    // Each pass works on its own copies, so the database and the failed flag set for one plane
    // don't carry over into the next.
    resize_vars in = source_shape, out = dest_shape;
    in.database = from;
    out.database = to;
    RIP::IPictureDatabase* db = from.get();
    if (db == nullptr || to.get() == nullptr) return false;
    const resize_row_proc read = [](void* v, void* row) {
        return getscan(static_cast<resize_vars*>(v), static_cast<unsigned int*>(row));
    };
    const resize_row_proc write = [](void* v, void* row) {
        return putscan(static_cast<resize_vars*>(v), static_cast<unsigned int*>(row));
    };
    const short result =
        covered && db->DataType() == RIP::tile_data_pixels
            ? resizepic_covered(pass.bicubic, in.height, in.width, out.height, out.width, read, &in, write, &out, false)
            : resizepic(pass.bicubic, in.height, in.width, out.height, out.width, read, &in, write, &out, false,
                        db->DataType(), db->ValueMin(), db->ValueMax());
    // Finishing is not enough: a failure flagged in either the reading or the writing state also
    // fails the pass.
    return result == kResizeDone && !in.failed && !out.failed;
}

// The scaling of the selected shapes' points about their mean centre by
// 16.16 factors.
struct ScalePoints {
    // The centre is in the same units as the points. The factors are 16.16 values held as doubles,
    // 65536 meaning unchanged size.
    int32_t centre_x = 0, centre_y = 0;
    double fx = 0, fy = 0;

    static void move(void* context, int32_t& x, int32_t& y) {
        const auto& s = *static_cast<const ScalePoints*>(context);
        const auto scaled = [](int32_t v, int32_t c, double f) {
            // The distance from the centre is scaled and cut towards zero, so points on either
            // side move symmetrically. With centre 100, point 300 and factor 98304 (150%), 200
            // becomes 300 and the point lands on 400.
            const double r = c + std::trunc((double(v) - c) * f / 65536.0);
            // Clamped before the cast, because converting an out-of-range double to int32_t is
            // undefined.
            return int32_t(std::fmax(std::fmin(r, 2147483647.0), -2147483648.0));
        };
        x = scaled(x, s.centre_x, s.fx);
        y = scaled(y, s.centre_y, s.fy);
    }
};

// One centre serves all the selected image layers, so the gaps between them scale along with the
// layers themselves.
struct ScaleInHand {
    Picture::canvas* c = nullptr;
    double xf = 1, yf = 1;
    int64_t centre_x = 0, centre_y = 0;
};

bool ScaleLayer(ScaleInHand& s, Picture::layer* old) {
    Picture::canvas* c = s.c;
    Rect was = old->bounds;
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &was);
    Picture::layer* made = scale_picture(old, s.xf, s.yf);
    if (made == nullptr) return false;
    // scale_picture grows the copy about the layer's own centre; the move relative to the common
    // centre is worked out here, from the rectangle saved before the copy was made.
    const int64_t cx = fixed_middle(was.left, was.right), cy = fixed_middle(was.top, was.bottom);
    // The copy's middle is measured, not assumed equal to the old one, because whole-pixel sides
    // can shift it: left 10 and width 5 doubled give left 8 and width 10, moving the middle from
    // 12.5 to 13.
    const int64_t nx = fixed_middle(made->bounds.left, made->bounds.right);
    const int64_t ny = fixed_middle(made->bounds.top, made->bounds.bottom);
    // The layer's distance from the common centre is scaled by the same factor as its size. With
    // the centre at 1000, the layer's middle at 1400 and factor 0.5, the target is 1200.
    const int64_t tx = s.centre_x + int64_t(std::trunc(s.xf * double(cx - s.centre_x) + 0.5));
    const int64_t ty = s.centre_y + int64_t(std::trunc(s.yf * double(cy - s.centre_y) + 0.5));
    return place_transformed_copy(c, old, made, nx, ny, tx, ty, old->mask != nullptr,
                                  kScaleNoMemoryAlert);
}

} // namespace

Picture::layer* scale_picture(Picture::layer* source, double xf, double yf) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (source == nullptr || c == nullptr || !source->pixel_db.valid()) return nullptr;
    if (!std::isfinite(xf) || !std::isfinite(yf) || xf <= 0 || yf <= 0) return nullptr;
    // The bounds are in document coordinates; taking off the layer's origin gives the column and
    // row inside its planes, which is where reading starts.
    const int col0 = source->bounds.left - source->h, row0 = source->bounds.top - source->v;
    const int W = source->bounds.right - source->bounds.left, H = source->bounds.bottom - source->bounds.top;
    if (W <= 0 || H <= 0) return nullptr;
    const int W2 = ScaledSide(W, xf), H2 = ScaledSide(H, yf);
    // The new rectangle grows by half the change on each side.
    const int top = source->bounds.top - (H2 - H) / 2, left = source->bounds.left - (W2 - W) / 2;
    // Rect holds 16-bit coordinates, so the new rectangle must fit them with the floating border
    // still to spare on every side. Without this check the casts below could wrap.
    constexpr int kLeast = -32768 + Picture::kFloatingBorder, kMost = 32767 - Picture::kFloatingBorder;
    if (W2 == 0 || H2 == 0 || top < kLeast || left < kLeast || top + H2 > kMost || left + W2 > kMost) {
        stop_alert(kScaleNoMemoryAlert);
        return nullptr;
    }
    Rect r{int16_t(top), int16_t(left), int16_t(top + H2), int16_t(left + W2)};
    Picture::layer* made = make_floating_picture(c, &r, kClearWord, false, Picture::kFloatingBorder, Picture::kFloatingBorder, true);
    // The single way out once allocation has begun: it disposes of the half-built layer, if there
    // is one, shows one alert and returns null. The lambda holds `made` by reference.
    const auto fail = [&made](short alert) -> Picture::layer* {
        if (made != nullptr) dispose_cruiser(made);
        stop_alert(alert);
        return nullptr;
    };
    if (made == nullptr || !made->pixel_db.valid()) return fail(kScaleNoMemoryAlert);
    // The origin is set so that the new rectangle's corner falls at column frame_h and row frame_v
    // of the planes, which is where the passes start writing.
    made->h = int16_t(r.left - made->frame_h);
    made->v = int16_t(r.top - made->frame_v);
    if (source->depth_db.valid()) {
        // The media state gets the first chance to make the depth plane; only if none results is
        // one created directly, with the source's plane as the model.
        Registered<Picture::IMediaState>::get().create_impasto_db(made);
        if (!made->depth_db.valid())
            Picture::picture_database::new_database(made->depth_db, made, made->width, made->height, source->depth_db);
        if (!made->depth_db.valid()) return fail(kScaleNoMemoryAlert);
    }
    // The new layer needs a plane for each one the source has, since ResamplePlane fails when the
    // destination is missing.
    for (Picture::picture_database Picture::picture::*plane : {&Picture::picture::water_db, &Picture::picture::wet_db}) {
        if (!(source->*plane).valid()) continue;
        Picture::picture_database::new_database(made->*plane, made, made->width, made->height, source->*plane);
        if (!(made->*plane).valid()) return fail(kScaleNoMemoryAlert);
    }
    // At least 1, because a valid pixel_db was required on entry, so the divisions by it below are
    // sound.
    int passes = 0;
    for (const PlanePass& pass : kScalePasses)
        if ((source->*pass.db).valid()) ++passes;
    resize_vars from;
    from.height = int16_t(H);
    from.width = int16_t(W);
    from.left = int16_t(col0);
    from.top = int16_t(row0);
    resize_vars to;
    to.height = int16_t(H2);
    to.width = int16_t(W2);
    to.left = int16_t(r.left - made->h);
    to.top = int16_t(r.top - made->v);
    // One row's share of the whole bar: with 200 new rows and 2 planes each row adds 0.0025, and
    // each plane fills half.
    to.progress_step = float(1.0 / (double(H2) * passes));
    std::wstring title;
    GetIndexString(title, 1, 189);
    wk_start(title);
    bool ok = true;
    for (const PlanePass& pass : kScalePasses) {
        // After a failed pass the remaining planes are skipped, but the loop still runs out
        // normally so that wk_done closes the progress before the alert.
        if (!ok || !(source->*pass.db).valid()) continue;
        // Coverage weighting is only for the colour plane of a true layer; a canvas, or a layer
        // with an inverted mask, is resampled plainly.
        const bool covered = pass.db == &Picture::picture::pixel_db && dynamic_cast<Picture::canvas*>(source) == nullptr &&
                             !source->mask_inverted;
        ok = ResamplePlane(source->*pass.db, made->*pass.db, pass, from, to, covered);
        to.progress_base += float(1.0 / passes);
    }
    wk_done();
    if (!ok) return fail(kScaleFailedAlert);
    if (source->digital_wet != nullptr)
        made->digital_wet = Registered<Picture::IMediaState>::get().copy_digital_wet(source->digital_wet);
    made->bounds = r;
    // The selection is kept twice: this rectangle in the layer's own coordinates, selection_bounds
    // in the document's.
    made->selection_rect = Rect{to.top, to.left, int16_t(to.top + H2), int16_t(to.left + W2)};
    made->selection_bounds = r;
    // A null `next` is ruled out before emptyqueue is asked about the queue.
    if (source->frisket_queue.next != nullptr && !emptyqueue(&source->frisket_queue)) {
        Registered<Picture::ISelections>::get().copy_frisket_queue(&source->frisket_queue,
                                                          &made->frisket_queue);
        // Centres in 16.16 within each layer's planes; width times 32768 is half the width. Column
        // 4 and width 10 give 589824, which is 9.0.
        const int32_t old_centre[2] = {col0 * 65536 + W * 32768, row0 * 65536 + H * 32768};
        const int32_t new_centre[2] = {to.left * 65536 + W2 * 32768, to.top * 65536 + H2 * 32768};
        Registered<IRotationCompanions>::get().scale_friskets(&made->frisket_queue, old_centre,
                                                               int32_t(std::trunc(xf * 65536 + 0.5)),
                                                               int32_t(std::trunc(yf * 65536 + 0.5)), new_centre);
        made->has_path_selection = source->has_path_selection;
        made->frisket_draw_mode = source->frisket_draw_mode;
        made->frisket_draw_inside = source->frisket_draw_inside;
    }
    // The mask takes the factors as plain fractions, unlike the friskets, which take them in
    // 16.16.
    if (source->mask != nullptr) Registered<IRotationCompanions>::get().scale_layer_mask(source, made, xf, yf);
    return made;
}

void scale_selection(double x_percent, double y_percent) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // A factor that is not finite leaves before anything is changed or recorded.
    if (c == nullptr || !std::isfinite(x_percent) || !std::isfinite(y_percent)) return;
    const double xf = x_percent / 100.0, yf = y_percent / 100.0;
    Picture::cruiser* current = c->selected_cruiser;
    // A selection that is neither all shapes nor all images matches no branch: nothing is scaled,
    // yet the finishing step and the recording below still run.
    if (current != nullptr && shapes_only(current)) {
        const FixedCentre centre = mean_selected_centre(c, false);
        ScalePoints scale;
        scale.centre_x = centre.x;
        scale.centre_y = centre.y;
        scale.fx = std::trunc(xf * 65536.0 + 0.5);
        scale.fy = std::trunc(yf * 65536.0 + 0.5);
        move_selected_shape_points(c, kScaleSelectionToken, &ScalePoints::move, &scale);
    } else if (current != nullptr && images_only(current)) {
        ScaleInHand s{.c = c,
                      .xf = xf,
                      .yf = yf,
                      .centre_x = fixed_middle(current->bounds.left, current->bounds.right),
                      .centre_y = fixed_middle(current->bounds.top, current->bounds.bottom)};
        transform_selected_items(c, kScaleSelectionToken,
                                 [&s](Picture::layer* l) { return ScaleLayer(s, l); });
    }
    finish_layer_transform(c);
    // The percentages are recorded as given, not the rounded 16.16 factors.
    record_scale_line(x_percent, y_percent);
}

} // namespace Zantiq::Orvella::Resample
