#include "resample/rotate_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/media_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/pixel_handles.h"
#include "picture/selections_neighbour.h"
#include "platform/core/registered.h"
#include "resample/shear.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Resample {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr short kRotateFailedAlert = 249;

// One plane turned with the pixels: its handle and how its lines shear.
struct RotatedPlane {
    Picture::picture_database Picture::picture::*db;
    bool depth;
    bool wet;
};
constexpr RotatedPlane kRotatedPlanes[] = {
    {&Picture::picture::pixel_db, false, false},
    {&Picture::picture::depth_db, true, false},
    {&Picture::picture::wet_db, false, true},
};

int32_t fixed_round(double v) { return int32_t(std::trunc(v * 65536.0 + 0.5)); }

// The offset of line i of a shear. Worked out from the start rather than
// summed, and an offset within rounding of a whole pixel taken as that pixel,
// so quarter turns (where tan(pi/4) is a hair below 1) move whole pixels.
double line_offset(double start, double step, int i) {
    const double v = start + step * i;
    const double whole = std::round(v);
    return std::fabs(v - whole) < 1e-9 ? whole : v;
}

bool fits_short(double v) { return v >= 0.0 && v <= 32767.0; }

// The two line buffers and what a pass needs of one plane.
struct Lines {
    std::vector<unsigned int> row, out;
};

// `covered`: a layer's colour words, their colours weighted by coverage.
void shear_line(const RotatedPlane& plane, const unsigned int* src, int src_count, int dst_count,
                double offset, unsigned int* dst, unsigned int fill, bool covered) {
    if (plane.depth)
        skew_depth(src, short(src_count), short(dst_count), offset, dst, fill);
    else
        skew(src, short(src_count), short(dst_count), offset, dst, fill, plane.wet,
             covered && plane.db == &Picture::picture::pixel_db);
}

// The words of a line other than its leading and trailing runs of `fill`:
// [first, end), empty when every word is `fill`.
struct Differing {
    int first = 0, end = 0;
};
Differing differing(const unsigned int* words, int count, unsigned int fill) {
    Differing d{0, count};
    while (d.first < d.end && words[d.first] == fill) ++d.first;
    while (d.end > d.first && words[d.end - 1] == fill) --d.end;
    return d;
}

// Writes a line of `count` words into a fresh plane, where no earlier line
// wrote these words, along a row or down a column from (row, column). Where the plane's
// never-written value is the line's fill, the fill runs at the two ends are
// left out: those words read as the fill all the same, and the cells only
// they cover stay constant, with no tile memory.
RIP::PixelStatus put_fresh_line(RIP::IPictureDatabase* to, bool along_row, int row, int column, int count,
                           const unsigned int* words, unsigned int fill) {
    Differing d{0, count};
    if (to->FillValue() == fill) d = differing(words, count, fill);
    if (d.end == d.first) return RIP::PixelStatus::done;
    if (along_row) return to->pb_put(short(row), short(column + d.first), short(d.end - d.first), words + d.first);
    return to->pb_put_column(short(row + d.first), short(column), short(d.end - d.first), words + d.first);
}

// Gives `to` an empty plane shaped like the source's wherever the source has
// one beyond its colour.
bool add_aux_planes(Picture::picture* source, Picture::picture* to, int width, int height) {
    for (const RotatedPlane& plane : kRotatedPlanes) {
        if (plane.db == &Picture::picture::pixel_db || !(source->*plane.db).valid()) continue;
        if (plane.depth) Registered<Picture::IMediaState>::get().create_impasto_db(to);
        Picture::picture_database& fresh = to->*plane.db;
        if (!fresh.valid())
            Picture::picture_database::new_database(fresh, to, short(width), short(height), source->*plane.db);
        if (!fresh.valid()) return false;
    }
    return true;
}

// The fill word of a plane: the colour plane's is the caller's.
unsigned int plane_fill(const RotatedPlane& plane, Picture::picture* source, unsigned int colour_fill) {
    return plane.db == &Picture::picture::pixel_db ? colour_fill : (source->*plane.db)->FillValue();
}

// Gives the tiles of a block of a scratch picture's cells back to the pool,
// in every plane.
void release_cells(Picture::layer* scratch, int firstRow, int lastRow, int firstColumn, int lastColumn) {
    for (const RotatedPlane& plane : kRotatedPlanes)
        if ((scratch->*plane.db).valid()) (scratch->*plane.db)->ClearTiles(firstRow, lastRow, firstColumn, lastColumn);
}

struct Scratch {
    Picture::layer* first = nullptr;
    Picture::layer* second = nullptr;
    ~Scratch() {
        if (first) dispose_picture_scrap(first);
        if (second) dispose_picture_scrap(second);
    }
};

} // namespace

bool normalize_angle(double& angle) {
    if (!std::isfinite(angle)) return false;
    // The remainder lies in [-pi, pi]; -pi turns as pi.
    angle = std::remainder(angle, 2 * kPi);
    if (angle <= -kPi) angle += 2 * kPi;
    return true;
}

bool plan_shears(int width, int height, double angle, ShearPlan& plan) {
    plan = ShearPlan{};
    if (angle > kPi / 2) {
        plan.flip = true;
        angle -= kPi;
    } else if (angle < -kPi / 2) {
        plan.flip = true;
        angle += kPi;
    }
    const double a = std::tan(angle / 2), t = std::tan(std::fabs(angle) / 2), s = std::sin(angle);
    const double sin_abs = std::sin(std::fabs(angle)), cos_abs = std::cos(std::fabs(angle));
    const double m = width + t * height + 0.5;
    const double h2 = width * sin_abs + height * cos_abs + 0.5;
    const double w2 = height * sin_abs + width * cos_abs + 0.5;
    if (!fits_short(m) || !fits_short(h2) || !fits_short(w2)) return false;
    plan.a = a;
    plan.s = s;
    plan.sheared_width = int(m);
    plan.height = int(h2);
    plan.width = int(w2);
    plan.first_offset = angle < 0 ? (height - 1) * t : 0.0;
    plan.second_offset = angle < 0 ? (height - 1) * s * t : (width - 1) * s;
    plan.third_offset = angle < 0 ? t * (plan.height - 1) - (width - 1) * s * a : -(width - 1) * s * a;
    return true;
}

Picture::picture* rotate_picture(Picture::picture* source, double angle, bool, RotationGeometry* geometry) {
    if (source == nullptr) return nullptr;
    const double passed_angle = angle;
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    const bool document = source->document_canvas;
    // A layer's colours are weighted by coverage as they shear; the canvas's
    // words are taken as they are.
    const auto* sourceLayer = dynamic_cast<const Picture::layer*>(source);
    const bool covered = !document && !(sourceLayer != nullptr && sourceLayer->mask_inverted);
    source->frame_h = int16_t(source->bounds.left - source->h);
    source->frame_v = int16_t(source->bounds.top - source->v);
    const int W = int16_t(source->bounds.right - source->bounds.left);
    const int H = int16_t(source->bounds.bottom - source->bounds.top);
    const int row0 = source->frame_v, col0 = source->frame_h;
    RIP::IPictureDatabase* pixels = source->pixel_db.get();
    if (pixels == nullptr) return nullptr;
    if (W <= 0 || H <= 0) {
        if (main == nullptr) return nullptr;
        Rect whole = main->bounds;
        return make_floating_picture(main, &whole, pixels->FillValue(), false, Picture::kFloatingBorder,
                                     Picture::kFloatingBorder, true);
    }
    ShearPlan plan;
    if (!normalize_angle(angle) || !plan_shears(W, H, angle, plan)) {
        stop_alert(kRotateFailedAlert);
        return nullptr;
    }
    RotationGeometry g;
    g.old_center_x = col0 * 65536 + W * 32768;
    g.old_center_y = row0 * 65536 + H * 32768;
    g.xx = g.yy = fixed_round(std::cos(angle));
    g.yx = fixed_round(std::sin(angle));
    g.xy = -g.yx;

    const int M = plan.sheared_width, H2 = plan.height, W2 = plan.width;
    const unsigned int colour_fill =
        document ? (Picture::GetBackgroundColor() | 0xFF000000u) : pixels->FillValue();
    Scratch scratch;
    Lines lines;
    const auto failed = [] {
        stop_alert(kRotateFailedAlert);
        return nullptr;
    };
    try {
        lines.row.assign(size_t(std::max({W, H, M})), 0u);
        lines.out.assign(size_t(std::max({H2, M, W2})), 0u);
    } catch (const std::bad_alloc&) {
        return failed();
    }
    // The scratch planes' never-written value is the fill, so that the fill
    // the shears leave around the image needs no tiles.
    scratch.first = Picture::make_picture_scrap(short(H), short(M), colour_fill, true);
    if (scratch.first == nullptr || !add_aux_planes(source, scratch.first, M, H)) return failed();

    std::wstring title;
    GetIndexString(title, 1, 100);
    wk_start(title);
    // Any plane transfer that fails ends the turn like a failure to allocate.
    bool ok = true;
    const auto check = [&ok](RIP::PixelStatus s) { ok = ok && s == RIP::PixelStatus::done; };

    // First shear, along rows; read bottom-up and reversed for a half turn.
    for (int i = 0; i < H && ok; ++i) {
        const double offset = line_offset(plan.first_offset, plan.a, i);
        const int y = plan.flip ? row0 + H - 1 - i : row0 + i;
        for (const RotatedPlane& plane : kRotatedPlanes) {
            RIP::IPictureDatabase* from = (source->*plane.db).get();
            if (from == nullptr || !(source->*plane.db).valid()) continue;
            check(from->pb_get(short(y), short(col0), short(W), lines.row.data()));
            if (plan.flip) std::reverse(lines.row.begin(), lines.row.begin() + W);
            shear_line(plane, lines.row.data(), W, M, offset, lines.out.data(),
                       plane_fill(plane, source, colour_fill), covered);
            check(put_fresh_line((scratch.first->*plane.db).get(), true, i, 0, M, lines.out.data(),
                                 plane_fill(plane, source, colour_fill)));
        }
        if (wk_fraction(int(int64_t(i) * 65536 / (3 * H)), true)) {
            wk_done();
            return nullptr;
        }
    }
    scratch.second = ok ? Picture::make_picture_scrap(short(H2), short(M), colour_fill, true) : nullptr;
    if (scratch.second == nullptr || !add_aux_planes(source, scratch.second, M, H2)) {
        wk_done();
        return failed();
    }

    // Second shear, along columns.
    for (int j = 0; j < M && ok; ++j) {
        const double offset = line_offset(plan.second_offset, -plan.s, j);
        for (const RotatedPlane& plane : kRotatedPlanes) {
            if (!(source->*plane.db).valid()) continue;
            check((scratch.first->*plane.db)->pb_get_column(0, short(j), short(H), lines.row.data()));
            shear_line(plane, lines.row.data(), H, H2, offset, lines.out.data(),
                       plane_fill(plane, source, colour_fill), covered);
            check(put_fresh_line((scratch.second->*plane.db).get(), false, 0, j, H2, lines.out.data(),
                                 plane_fill(plane, source, colour_fill)));
        }
        // A column of the first scratch's cells read through goes back to the
        // pool, where the second scratch and the result take it again.
        if ((j + 1) % RIP::kTileSize == 0) release_cells(scratch.first, 0, INT16_MAX, j / RIP::kTileSize, j / RIP::kTileSize);
        (void)wk_fraction(int(int64_t(j) * 65536 / (3 * M) + 21845), false);
    }
    dispose_picture_scrap(scratch.first);
    scratch.first = nullptr;

    // The result, centred on the source. Its rectangle holds all H2 x W2
    // pixels the last shear makes, an odd size included.
    const int cv = (source->bounds.top + source->bounds.bottom) / 2;
    const int ch = (source->bounds.left + source->bounds.right) / 2;
    Rect r{int16_t(cv - H2 / 2), int16_t(ch - W2 / 2), int16_t(cv - H2 / 2 + H2),
           int16_t(ch - W2 / 2 + W2)};
    Picture::layer* result = ok ? make_floating_picture(document ? nullptr : main, &r, colour_fill, false,
                                               Picture::kFloatingBorder, Picture::kFloatingBorder, true)
                       : nullptr;
    if (result != nullptr) {
        if (document) result->frame_h = result->frame_v = 0;
        // The pixel area's top-left corner sits at the rectangle's.
        result->h = int16_t(r.left - result->frame_h);
        result->v = int16_t(r.top - result->frame_v);
    }
    if (result != nullptr && !add_aux_planes(source, result, result->width, result->height)) {
        dispose_picture(result);
        result = nullptr;
    }
    if (result == nullptr) {
        wk_done();
        return failed();
    }

    // Third shear, along rows, into the result.
    for (int k = 0; k < H2 && ok; ++k) {
        const double offset = line_offset(plan.third_offset, plan.a, k);
        for (const RotatedPlane& plane : kRotatedPlanes) {
            if (!(source->*plane.db).valid()) continue;
            check((scratch.second->*plane.db)->pb_get(short(k), 0, short(M), lines.row.data()));
            shear_line(plane, lines.row.data(), M, W2, offset, lines.out.data(),
                       plane_fill(plane, source, colour_fill), covered);
            check(put_fresh_line((result->*plane.db).get(), true, result->frame_v + k, result->frame_h, W2,
                                 lines.out.data(), plane_fill(plane, source, colour_fill)));
            // A flat cell of a finished tile row (inside a plain canvas) keeps
            // no tile: the next row takes it again.
            const int y = result->frame_v + k;
            if ((y + 1) % RIP::kTileSize == 0 || k == H2 - 1)
                (void)(result->*plane.db)->KeepUniformCellsConstant(y / RIP::kTileSize, 0, INT16_MAX);
        }
        if ((k + 1) % RIP::kTileSize == 0) release_cells(scratch.second, k / RIP::kTileSize, k / RIP::kTileSize, 0, INT16_MAX);
        (void)wk_fraction(int((int64_t(k) * 65536 / (3 * H2) + 43690) % 65536), false);
    }
    wk_done();
    if (!ok) {
        dispose_picture(result);
        return failed();
    }
    if (source->digital_wet != nullptr)
        result->digital_wet = Registered<Picture::IMediaState>::get().copy_digital_wet(source->digital_wet);

    // Finishing: centres, path selections, selection rectangle, bounds,
    // layer mask and channels.
    g.center_x = result->frame_h * 65536 + W2 * 32768;
    g.center_y = result->frame_v * 65536 + H2 * 32768;
    if (!emptyqueue(&source->frisket_queue)) {
        Registered<Picture::ISelections>::get().copy_frisket_queue(&source->frisket_queue,
                                                          &result->frisket_queue);
        Registered<IRotationCompanions>::get().rotate_friskets(&result->frisket_queue, g);
        result->has_path_selection = source->has_path_selection;
        result->frisket_draw_mode = source->frisket_draw_mode;
        result->frisket_draw_inside = source->frisket_draw_inside;
    }
    const Rect pixel_area{result->frame_v, result->frame_h, int16_t(result->frame_v + H2),
                          int16_t(result->frame_h + W2)};
    result->selection_rect = pixel_area;
    if (document)
        result->bounds = pixel_area;
    else
        recompute_mask_bounds(result, false);
    if (source->mask != nullptr)
        Registered<IRotationCompanions>::get().rotate_layer_mask(source, result, passed_angle);
    if (!emptyqueue(&source->user_masks))
        Registered<IRotationCompanions>::get().rotate_channels(source, passed_angle);
    if (geometry) *geometry = g;
    return result;
}

} // namespace Zantiq::Orvella::Resample
