// Distort: the projective transform of four corners, the pass that resamples
// a layer through it and the replacement of the current layer with undo.
#include "layerops/distort_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "layerops/layer_operation.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layer_look.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/core/main_thread.h"
#include "resample/bicubic.h"
#include "resample/bilinear.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::LayerOperations {

namespace Layers = DataBinding::Layers;

namespace {

constexpr short kNoMemoryAlert = 249;
// The largest destination a distortion makes, in pixels: past it the pass
// would run for minutes over memory the document can't hold.
constexpr double kMostDistortPixels = 16384.0 * 16384.0;

// A real taken to 16.16 as the corners' extents are: rounded half up.
int64_t DistortFixed(double v) {
    return int64_t(std::trunc(v * 65536.0 + 0.5));
}

// One position of the source in 16.16 pixels, or false outside [0, limit).
bool DistortSourceAt(double along, double q, int64_t limit, int32_t& out) {
    const double p = std::trunc(along / q * 65536.0 + 0.5);
    if (!(p >= 0.0 && p < double(limit))) return false;
    out = int32_t(p);
    return true;
}

// The 3 x 3 bilinear samples of one pixel at thirds of a destination pixel,
// each byte their rounded mean; positions outside take `outside`.
uint32_t DistortOversampled(picture* source, const double pos[3], const double col[3],
                            const double row[3], int64_t limitU, int64_t limitV, int32_t offU,
                            int32_t offV, uint32_t outside) {
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const double U = pos[0] + (col[0] * i + row[0] * j) / 3.0;
            const double V = pos[1] + (col[1] * i + row[1] * j) / 3.0;
            const double Q = pos[2] + (col[2] * i + row[2] * j) / 3.0;
            int32_t u = 0, v = 0;
            uint32_t word = outside;
            if (DistortSourceAt(U, Q, limitU, u) && DistortSourceAt(V, Q, limitV, v))
                word = pb_get_tmap_alpha(source, u + offU, v + offV);
            for (int k = 0; k < 4; ++k) sum[k] += (word >> (8 * k)) & 0xFFu;
        }
    }
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) out |= ((sum[k] + 4) / 9) << (8 * k);
    return out;
}

void InvalidateDistorted(canvas* c, const Rect& area) {
    Rect r = area;
    Neighbour<IDocumentWindows>::get().inval_back(c, nullptr, &r);
}

} // namespace

bool compute_distort_coefficients(DistortQuad& q, double w, double h) {
    const double x0 = q.corner[0], y0 = q.corner[1], x1 = q.corner[2], y1 = q.corner[3];
    const double x2 = q.corner[4], y2 = q.corner[5], x3 = q.corner[6], y3 = q.corner[7];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    if (sx == 0.0 && sy == 0.0) {
        q.a = x1 - x0;
        q.b = x2 - x1;
        q.c = x0;
        q.d = y1 - y0;
        q.e = y2 - y1;
        q.f = y0;
        q.g = q.h = 0.0;
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dy1 * dx2;
        if (den == 0.0) return false;
        q.g = (dy2 * sx - dx2 * sy) / den;
        q.h = (dx1 * sy - dy1 * sx) / den;
        q.a = x1 - x0 + q.g * x1;
        q.b = x3 - x0 + q.h * x3;
        q.c = x0;
        q.d = y1 - y0 + q.g * y1;
        q.e = y3 - y0 + q.h * y3;
        q.f = y0;
    }
    const double A11 = q.e - q.f * q.h, A12 = q.c * q.h - q.b, A13 = q.b * q.f - q.c * q.e;
    const double A21 = q.f * q.g - q.d, A22 = q.a - q.c * q.g, A23 = q.c * q.d - q.a * q.f;
    const double A31 = q.d * q.h - q.e * q.g, A32 = q.b * q.g - q.a * q.h,
                 A33 = q.a * q.e - q.b * q.d;
    const double adj[9] = {A11 * w, A21 * h, A31, A12 * w, A22 * h, A32, A13 * w, A23 * h, A33};
    std::copy(adj, adj + 9, q.adj);
    const double det = q.a * A11 + q.b * A21 + q.c * A31;
    if (!std::isfinite(det) || det == 0.0) return false;
    for (double v : adj)
        if (!std::isfinite(v)) return false;
    return true;
}

void compute_distort_midpoints(DistortQuad& q) {
    const double at[4][2] = {{0.5, 0.0}, {1.0, 0.5}, {0.5, 1.0}, {0.0, 0.5}};
    for (int i = 0; i < 4; ++i) {
        const double u = at[i][0], v = at[i][1];
        const double w = q.g * u + q.h * v + 1.0;
        q.mid[2 * i] = (q.a * u + q.b * v + q.c) / w;
        q.mid[2 * i + 1] = (q.d * u + q.e * v + q.f) / w;
    }
}

uint32_t* allocate_distort_row(size_t words) {
    return new (std::nothrow) uint32_t[words];
}

bool compute_distort(const DistortQuad& q, picture* source, picture* dest, bool oversampled,
                     DistortRowAllocator allocate) {
    IPictureDatabase* into = dest != nullptr ? dest->pixel_db.get() : nullptr;
    IPictureDatabase* from = source != nullptr ? source->pixel_db.get() : nullptr;
    if (into == nullptr || from == nullptr) return false;
    const int width = dest->bounds.right - dest->bounds.left;
    if (width <= 0) return false;
    std::unique_ptr<uint32_t[]> row(allocate(size_t(width)));
    if (!row) return false;
    const int64_t limitU = int64_t(source->bounds.right - source->bounds.left) << 16;
    const int64_t limitV = int64_t(source->bounds.bottom - source->bounds.top) << 16;
    // The samplers put pixel i's centre at i + 1/2: a position the transform
    // gives for a pixel is that pixel's centre.
    const int32_t offU = (source->bounds.left - source->h) * 65536 + 0x8000;
    const int32_t offV = (source->bounds.top - source->v) * 65536 + 0x8000;
    const uint32_t outside = from->FillValue();
    const double col[3] = {q.adj[0], q.adj[1], q.adj[2]};
    const double step[3] = {q.adj[3], q.adj[4], q.adj[5]};
    double rowPos[3] = {q.adj[6], q.adj[7], q.adj[8]};
    IDocumentWindows& windows = Neighbour<IDocumentWindows>::get();
    windows.set_cursor(4);
    for (int y = dest->bounds.top; y < dest->bounds.bottom; ++y) {
        double pos[3] = {rowPos[0], rowPos[1], rowPos[2]};
        for (int i = 0; i < width; ++i) {
            uint32_t word = outside;
            if (oversampled) {
                word = DistortOversampled(source, pos, col, step, limitU, limitV, offU, offV,
                                          outside);
            } else {
                int32_t u = 0, v = 0;
                if (DistortSourceAt(pos[0], pos[2], limitU, u) &&
                    DistortSourceAt(pos[1], pos[2], limitV, v))
                    word = pb_get_cubic_tmap_alpha(source, u + offU, v + offV);
            }
            row[size_t(i)] = word;
            for (int k = 0; k < 3; ++k) pos[k] += col[k];
        }
        (void)tile_store::put_row(into, y - dest->v, dest->bounds.left - dest->h, width,
                                  row.get());
        for (int k = 0; k < 3; ++k) rowPos[k] += step[k];
    }
    windows.set_cursor(-1);
    return true;
}

namespace {

// The replacement as one operation of the layers data source, so that the
// panel hears of both rows.
class DistortOperation final : public BaseLayerOperation {
public:
    DistortOperation(canvas* c, const DistortQuad& q, bool oversampled,
                     DistortRowAllocator allocate)
        : BaseLayerOperation(c), mQuad(q), mOversampled(oversampled), mAllocate(allocate) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
    bool done = false;

private:
    DistortQuad mQuad;
    bool mOversampled;
    DistortRowAllocator mAllocate;
};

} // namespace

bool distort_current_layer(canvas* c, const DistortQuad& given, bool oversampled,
                           DistortRowAllocator allocate) {
    if (c == nullptr) return false;
    DistortOperation operation(c, given, oversampled, allocate);
    (void)OrvellaLayersDataSource()->PerformOperation(operation);
    return operation.done;
}

OperationChangeDescription DistortOperation::operator()(LayersDataSource*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    canvas* c = mCanvas;
    const DistortQuad& given = mQuad;
    const bool oversampled = mOversampled;
    const DistortRowAllocator allocate = mAllocate;
    auto* old = c != nullptr && c->selected_cruiser != nullptr
                    ? dynamic_cast<layer*>(c->selected_cruiser)
                    : nullptr;
    if (old == nullptr || old->kind != kCruiserImage || !old->pixel_db.valid() ||
        old->link.next == nullptr)
        return {};
    DistortQuad q = given;
    const double w = old->bounds.right - old->bounds.left, h = old->bounds.bottom - old->bounds.top;
    if (w <= 0 || h <= 0 || !compute_distort_coefficients(q, w, h)) return {};

    // The destination: the corners' extent with a pixel to spare on each side.
    int64_t box[4] = {DistortFixed(q.corner[0]), DistortFixed(q.corner[1]),
                      DistortFixed(q.corner[0]), DistortFixed(q.corner[1])};
    for (int i = 1; i < 4; ++i) {
        box[0] = std::min(box[0], DistortFixed(q.corner[2 * i]));
        box[1] = std::min(box[1], DistortFixed(q.corner[2 * i + 1]));
        box[2] = std::max(box[2], DistortFixed(q.corner[2 * i]));
        box[3] = std::max(box[3], DistortFixed(q.corner[2 * i + 1]));
    }
    const int64_t left = (box[0] >> 16) - 1, top = (box[1] >> 16) - 1;
    const int64_t right = ((box[2] + 0xFFFF) >> 16) + 1, bottom = ((box[3] + 0xFFFF) >> 16) + 1;
    constexpr int64_t kLeast = -32768 + kFloatingBorder, kMost = 32767 - kFloatingBorder;
    if (left < kLeast || top < kLeast || right > kMost || bottom > kMost ||
        double(right - left) * double(bottom - top) > kMostDistortPixels) {
        stop_alert(kNoMemoryAlert);
        return {};
    }
    Rect r{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    layer* made = make_floating_picture(c, &r, old->pixel_db.get()->FillValue(), false,
                                        kFloatingBorder, kFloatingBorder, true);
    if (made == nullptr) {
        stop_alert(kNoMemoryAlert);
        return {};
    }
    made->h = int16_t(r.left - made->frame_h);
    made->v = int16_t(r.top - made->frame_v);
    made->bounds = r;
    made->selection_bounds = r;
    for (int i = 0; i < 4; ++i) {
        q.corner[2 * i] -= double(left);
        q.corner[2 * i + 1] -= double(top);
    }
    if (!compute_distort_coefficients(q, w, h) ||
        !compute_distort(q, old, made, oversampled, allocate)) {
        // Without its pixels the new layer would show blank: the old one stays.
        dispose_cruiser(made);
        stop_alert(kNoMemoryAlert);
        return {};
    }
    if (!init_operations_undo(kDistortUndo, c)) {
        dispose_cruiser(made);
        stop_alert(kNoMemoryAlert);
        return {};
    }
    ILayersModel& model = Neighbour<ILayersModel>::get();
    InvalidateDistorted(c, old->bounds);
    auto* parent = dynamic_cast<picture*>(static_cast<cruiser*>(layers::containing_group_of(old)));
    insqueue(&old->link, &made->link);
    made->in_group = old->in_group;
    made->depth = old->depth;
    add_undo_insert(made, parent, c);
    removeFromLayerView(old);
    add_undo_delete(old, parent);
    old->selected = false;
    done_with_undo();
    made->kind = kCruiserImage;
    take_layer_look(*made, *old);
    made->has_mask_selection = true;
    model.RunCreateRawLayer(c, made);
    made->selected = true;
    model.set_floating_picture(c, made, true, false);
    InvalidateDistorted(c, made->bounds);
    c->changes = true;
    Neighbour<IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    model.update_menus();
    done = true;
    return {Layers::kOperationDone, Layers::kChangeAll};
}

} // namespace Zantiq::Orvella::LayerOperations
