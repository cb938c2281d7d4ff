// Dragging a reference layer's handles: the handle points, and the scale,
// rotate and skew drags of its transform.
#include "layerops/reference_handles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "layerops/reference_layers.h"
#include "layerops/reference_tokens.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "platform/classic/fix_math.h"
#include "platform/core/float_to_int.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

// Finds the eight handle points of a reference layer in the document and runs a drag of one of
// them. A drag goes press, moves, release: press saves the start transform, and each move works
// out a new transform from that start, so rounding does not build up from move to move. The first
// move that takes effect opens the undo step before the layer is touched. Until release the moves
// change the layer's transform but not its pixels; release then makes the pixels again, or puts
// the start transform back when that fails.
constexpr double kFractOne = 1073741824.0; // 2^30

// The middle of two whole coordinates in 16.16: (a + b) shifted left by 16,
// then halved with the sign kept.
int32_t HandleMiddle(int a, int b) {
    // The product is formed in 64 bits so that the shift by 16 cannot overflow. Halving keeps a
    // half pixel: 0 and 99 give 49.5, which is 3244032.
    return int32_t((int64_t(a + b) * 65536) >> 1);
}

int32_t HandleFixed(int a) {
    return ::Zantiq::Orvella::Utility::WrapToFixed(a);
}

// The canvas's current layer when it is a reference with its source.
Picture::layer* CurrentDraggedReference(Picture::canvas* c) {
    if (c == nullptr || !is_reference_with_source(c->selected_cruiser)) return nullptr;
    return static_cast<Picture::layer*>(c->selected_cruiser);
}

// Stores a drag's new forward part and destination `t` over the layer's
// transform, the inverse made again from the forward part.
void StoreDraggedForwards(Picture::ref_trans& stored, Picture::ref_trans t) {
    t.backwards_xx = stored.backwards_xx;
    t.backwards_xy = stored.backwards_xy;
    t.backwards_yx = stored.backwards_yx;
    t.backwards_yy = stored.backwards_yy;
    recompute_inverse(t);
    stored = t;
}

void InvalidateLayer(Picture::canvas* c, const Rect& area) {
    Rect r = area;
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &r);
}

} // namespace

bool reference_handle_points(const Picture::cruiser* item, int32_t points[kReferenceHandles][2]) {
    if (!is_reference_with_source(item)) return false;
    const auto* l = static_cast<const Picture::layer*>(item);
    const Rect& s = l->reference_source->bounds;
    // Handles sit on the last row and column, not on the edge beyond: a source from 0 to 100 has
    // its right handles at 99. They count from the bottom left corner, 0, up the left side and
    // round to the middle of the bottom, 7; the odd ones are the middles of sides.
    const int right = s.right - 1, bottom = s.bottom - 1;
    const int32_t at[kReferenceHandles][2] = {{HandleFixed(s.left), HandleFixed(bottom)},
                                              {HandleFixed(s.left), HandleMiddle(s.top, bottom)},
                                              {HandleFixed(s.left), HandleFixed(s.top)},
                                              {HandleMiddle(s.left, right), HandleFixed(s.top)},
                                              {HandleFixed(right), HandleFixed(s.top)},
                                              {HandleFixed(right), HandleMiddle(s.top, bottom)},
                                              {HandleFixed(right), HandleFixed(bottom)},
                                              {HandleMiddle(s.left, right), HandleFixed(bottom)}};
    for (int k = 0; k < kReferenceHandles; ++k) {
        points[k][0] = at[k][0];
        points[k][1] = at[k][1];
        reference_to_instance(l->reference_transform, points[k]);
    }
    return true;
}

Rect reference_handles_area(const Picture::canvas* c, const Picture::cruiser* item) {
    int32_t points[kReferenceHandles][2];
    if (c == nullptr || !reference_handle_points(item, points)) return Rect{0, 0, 0, 0};
    int64_t left = points[0][0], right = left, top = points[0][1], bottom = top;
    for (const auto& p : points) {
        left = std::min<int64_t>(left, p[0]);
        right = std::max<int64_t>(right, p[0]);
        top = std::min<int64_t>(top, p[1]);
        bottom = std::max<int64_t>(bottom, p[1]);
    }
    // The handles' overlay reaches 28 window pixels past the corners; at the
    // canvas's zoom that many window pixels span this many picture pixels.
    constexpr int64_t kReachPixels = 28;
    const int64_t zoom = c->zoom > 0 ? c->zoom : 0x10000;
    // zoom is 16.16, and the division rounds up with one pixel to spare: at 200 % (0x20000) 28
    // window pixels are 14 picture pixels and the reach is 15; at 50 % it is 57.
    const int64_t reach = (kReachPixels * 0x10000 + zoom - 1) / zoom + 1;
    const auto whole = [](int64_t v) {
        return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    };
    return Rect{whole((top >> 16) - reach), whole((left >> 16) - reach), whole((bottom >> 16) + 1 + reach),
                whole((right >> 16) + 1 + reach)};
}

void invalidate_reference_handles(Picture::canvas* c, const Rect& area) {
    if (c == nullptr || area.right <= area.left || area.bottom <= area.top) return;
    Rect r = area;
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &r);
}

// Prepares a drag without changing the layer or opening an undo step. mLayer is set last, so after
// a refused press move and release find null and do nothing. mStart ends up in reference space for
// a scale, in document space for the other kinds.
bool ReferenceHandleDrag::press(Picture::canvas* c, Kind kind, short handle, const int32_t point[2],
                                bool constrain) {
    ORVELLA_ASSERT_MAIN_THREAD();
    (void)constrain;
    mLayer = nullptr;
    Picture::layer* l = CurrentDraggedReference(c);
    if (l == nullptr || handle < 0 || handle >= kReferenceHandles) return false;
    mCanvas = c;
    mKind = kind;
    mHandle = handle;
    mStartTransform = l->reference_transform;
    mSource = l->reference_source->bounds;
    mMoved = false;
    // The press point is the last one seen: a move to it changes nothing.
    mHasLast = true;
    mLast[0] = point[0];
    mLast[1] = point[1];
    mStart[0] = point[0];
    mStart[1] = point[1];
    if (kind == Kind::Scale) {
        // The start in reference space, and the side or corner that stays.
        instance_to_reference(mStartTransform, mStart);
        const int32_t left = HandleFixed(mSource.left), right = HandleFixed(mSource.right),
                      top = HandleFixed(mSource.top), bottom = HandleFixed(mSource.bottom);
        const int32_t midH = HandleMiddle(mSource.left, mSource.right),
                      midV = HandleMiddle(mSource.top, mSource.bottom);
        // The fixed point lies opposite the handle: for 0, the bottom left, it is the top right
        // corner, and for 1, the left middle, it is the right middle.
        const int32_t anchors[kReferenceHandles][2] = {
            {right, top},   {right, midV}, {right, bottom}, {midH, bottom},
            {left, bottom}, {left, midV},  {left, top},     {midH, top}};
        mAnchor[0] = anchors[handle][0];
        mAnchor[1] = anchors[handle][1];
        // Handles 3 and 7, the middles of top and bottom, scale the height alone; 1 and 5 scale
        // the width alone; corners scale both.
        mScaleX = handle != 3 && handle != 7;
        mScaleY = handle != 1 && handle != 5;
    } else if (kind == Kind::Rotate) {
        mAnchor[0] = HandleMiddle(l->bounds.left, l->bounds.right);
        mAnchor[1] = HandleMiddle(l->bounds.top, l->bounds.bottom);
    }
    mLayer = l;
    return true;
}

// Opens the undo step once per drag, so a press without an effective move leaves none. It has to
// run before the transform is written, since the swap record is made from the layer as it stands.
// If the step cannot be opened, mMoved stays false and the next move tries again.
bool ReferenceHandleDrag::firstMove() {
    if (mMoved) return true;
    mChangedBefore = mCanvas->changes;
    if (!init_operations_undo(mKind == Kind::Scale    ? kScaleHandleUndo
                              : mKind == Kind::Rotate ? kRotateHandleUndo
                                                      : kSkewHandleUndo,
                              mCanvas))
        return false;
    add_ref_trans_swap(mLayer);
    Picture::done_with_undo();
    mMoved = true;
    return true;
}

void ReferenceHandleDrag::move(const int32_t point[2], bool constrain) {
    if (mLayer == nullptr) return;
    // A repeated point is skipped, so a change of constrain alone shows at the next point that
    // differs.
    if (mHasLast && point[0] == mLast[0] && point[1] == mLast[1]) return;
    mHasLast = true;
    mLast[0] = point[0];
    mLast[1] = point[1];
    switch (mKind) {
    case Kind::Scale:
        scaleTo(point, constrain);
        break;
    case Kind::Rotate:
        rotateTo(point);
        break;
    case Kind::Skew:
        skewTo(point);
        break;
    }
}

void ReferenceHandleDrag::scaleTo(const int32_t point[2], bool constrain) {
    int32_t current[2] = {point[0], point[1]};
    // Mapped with the start transform, as mStart was, so the two stay comparable while the layer's
    // own transform changes.
    instance_to_reference(mStartTransform, current);
    if (current[0] == mAnchor[0] && current[1] == mAnchor[1]) return;
    const double ex = double(mStart[0]) - mAnchor[0], ey = double(mStart[1]) - mAnchor[1];
    if (ex == 0 && ey == 0) return;
    int32_t fx = 0x10000, fy = 0x10000;
    // The factor is the distance from the anchor now over that at the press: anchor 100, start 0
    // and pointer -50 give -150 / -100 = 1.5, or 98304. Past the anchor it turns negative and
    // mirrors the layer. A start level with the anchor gives 0, which is refused below.
    if (mScaleX) fx = ex != 0 ? SaturateToInt32((double(current[0]) - mAnchor[0]) / ex * 65536.0) : 0;
    if (mScaleY) fy = ey != 0 ? SaturateToInt32((double(current[1]) - mAnchor[1]) / ey * 65536.0) : 0;
    if (constrain && mScaleX && mScaleY) {
        // Both keep their signs and take the magnitude along the longer side.
        const bool wide = mSource.right - mSource.left > mSource.bottom - mSource.top;
        const int32_t magnitude = std::abs(wide ? fx : fy);
        fx = fx < 0 ? -magnitude : magnitude;
        fy = fy < 0 ? -magnitude : magnitude;
    }
    // A factor of 0 would flatten the layer and leave the matrix without an inverse, so the last
    // state stands. Testing before firstMove means that such a move opens no step either.
    if ((mScaleX && fx == 0) || (mScaleY && fy == 0)) return;
    if (!firstMove()) return;
    Picture::ref_trans t = mStartTransform;
    // To hold the anchor still, the source point is scaled about it and mapped by the start
    // transform to give the new destination: with anchor 100, source_x 0 and factor 1.5, the point
    // is 100 + 1.5 * -100 = -50.
    int32_t p[2] = {t.source_x, t.source_y};
    if (mScaleX)
        p[0] =
            ::Zantiq::Orvella::Utility::WrapAdd(mAnchor[0], SaturateToInt32(double(fx) * (double(p[0]) - mAnchor[0]) / 65536.0));
    if (mScaleY)
        p[1] =
            ::Zantiq::Orvella::Utility::WrapAdd(mAnchor[1], SaturateToInt32(double(fy) * (double(p[1]) - mAnchor[1]) / 65536.0));
    reference_to_instance(mStartTransform, p);
    t.dest_x = p[0];
    t.dest_y = p[1];
    // xx and yx are what a step along x adds in the document, so the x factor multiplies both; xy
    // and yy go with the y factor.
    if (mScaleX) {
        t.forwards_xx = SaturateToInt32(double(fx) * t.forwards_xx / 65536.0);
        t.forwards_yx = SaturateToInt32(double(fx) * t.forwards_yx / 65536.0);
    }
    if (mScaleY) {
        t.forwards_xy = SaturateToInt32(double(fy) * t.forwards_xy / 65536.0);
        t.forwards_yy = SaturateToInt32(double(fy) * t.forwards_yy / 65536.0);
    }
    StoreDraggedForwards(mLayer->reference_transform, t);
}

void ReferenceHandleDrag::rotateTo(const int32_t point[2]) {
    if (point[0] == mAnchor[0] && point[1] == mAnchor[1]) return;
    // The turn is the pointer's direction from the centre less its direction at the press, so the
    // layer does not jump when the drag starts.
    const int32_t angle =
        ::Zantiq::Orvella::Utility::WrapSub(FixATan2(::Zantiq::Orvella::Utility::WrapSub(point[0], mAnchor[0]), ::Zantiq::Orvella::Utility::WrapSub(point[1], mAnchor[1])),
                  FixATan2(::Zantiq::Orvella::Utility::WrapSub(mStart[0], mAnchor[0]), ::Zantiq::Orvella::Utility::WrapSub(mStart[1], mAnchor[1])));
    const double c = FracCos(angle), s = FracSin(angle);
    if (!firstMove()) return;
    const Picture::ref_trans& r = mStartTransform;
    Picture::ref_trans t = r;
    // The destination is carried round the centre as well. With y running down, a quarter turn
    // (cosine 0, sine 1) takes a point 10 to the right of the centre to 10 below it.
    const double wx = double(r.dest_x) - mAnchor[0], wy = double(r.dest_y) - mAnchor[1];
    t.dest_x = ::Zantiq::Orvella::Utility::WrapAdd(::Zantiq::Orvella::Utility::WrapAdd(mAnchor[0], SaturateToInt32(c * wx / kFractOne)),
                         SaturateToInt32(-s * wy / kFractOne));
    t.dest_y = ::Zantiq::Orvella::Utility::WrapAdd(::Zantiq::Orvella::Utility::WrapAdd(SaturateToInt32(s * wx / kFractOne), mAnchor[1]),
                         SaturateToInt32(c * wy / kFractOne));
    auto turn = [&](double a, double b, double k, double m) {
        return ::Zantiq::Orvella::Utility::WrapAdd(SaturateToInt32(k * a / kFractOne), SaturateToInt32(m * b / kFractOne));
    };
    t.forwards_xx = turn(r.forwards_xx, r.forwards_yx, c, -s);
    t.forwards_yx = turn(r.forwards_xx, r.forwards_yx, s, c);
    t.forwards_xy = turn(r.forwards_xy, r.forwards_yy, c, -s);
    t.forwards_yy = turn(r.forwards_xy, r.forwards_yy, s, c);
    StoreDraggedForwards(mLayer->reference_transform, t);
}

void ReferenceHandleDrag::skewTo(const int32_t point[2]) {
    const int32_t m[2] = {::Zantiq::Orvella::Utility::WrapSub(point[0], mStart[0]), ::Zantiq::Orvella::Utility::WrapSub(point[1], mStart[1])};
    const int columns = mSource.right - mSource.left, rows = mSource.bottom - mSource.top;
    // Handles 1 and 5 skew along the width and so divide by the columns, 3 and 7 by the rows.
    // Corners have even numbers and do not skew.
    const bool across = mHandle == 1 || mHandle == 5;
    const int divisor = across ? columns : rows;
    if (divisor == 0 || (mHandle & 1) == 0) return;
    if (!firstMove()) return;
    const Picture::ref_trans& r = mStartTransform;
    Picture::ref_trans t = mLayer->reference_transform;
    const Picture::ref_trans kept = t;
    // The pointer's travel is spread over the source: handle 5 pulled down 10 pixels on 200
    // columns gives 655360 / 200 = 3276, about 0.05 pixel more for each column.
    const int32_t k[2] = {m[0] / divisor, m[1] / divisor};
    switch (mHandle) {
    case 1:
        // Here the left side follows the pointer, so the destination moves with it, and the same
        // travel is taken off the matrix across the width to hold the right side. Case 3 does this
        // for the top; 5 and 7 move the far side and leave the destination alone.
        t.dest_x = ::Zantiq::Orvella::Utility::WrapAdd(r.dest_x, m[0]);
        t.dest_y = ::Zantiq::Orvella::Utility::WrapAdd(r.dest_y, m[1]);
        t.forwards_xx = ::Zantiq::Orvella::Utility::WrapSub(r.forwards_xx, k[0]);
        t.forwards_yx = ::Zantiq::Orvella::Utility::WrapSub(r.forwards_yx, k[1]);
        break;
    case 3:
        t.dest_x = ::Zantiq::Orvella::Utility::WrapAdd(r.dest_x, m[0]);
        t.dest_y = ::Zantiq::Orvella::Utility::WrapAdd(r.dest_y, m[1]);
        t.forwards_xy = ::Zantiq::Orvella::Utility::WrapSub(r.forwards_xy, k[0]);
        t.forwards_yy = ::Zantiq::Orvella::Utility::WrapSub(r.forwards_yy, k[1]);
        break;
    case 5:
        t.forwards_xx = ::Zantiq::Orvella::Utility::WrapAdd(r.forwards_xx, k[0]);
        t.forwards_yx = ::Zantiq::Orvella::Utility::WrapAdd(r.forwards_yx, k[1]);
        break;
    default:
        t.forwards_xy = ::Zantiq::Orvella::Utility::WrapAdd(r.forwards_xy, k[0]);
        t.forwards_yy = ::Zantiq::Orvella::Utility::WrapAdd(r.forwards_yy, k[1]);
        break;
    }
    const double det = std::trunc(double(t.forwards_xx) * t.forwards_yy / 65536.0) -
                       std::trunc(double(t.forwards_xy) * t.forwards_yx / 65536.0);
    // A skew that would make the matrix singular keeps the last good state.
    if (det == 0) {
        mLayer->reference_transform = kept;
        return;
    }
    recompute_inverse(t);
    mLayer->reference_transform = t;
}

bool ReferenceHandleDrag::release() {
    Picture::layer* l = mLayer;
    mLayer = nullptr;
    if (l == nullptr || !mMoved) return false;
    const Rect before = l->bounds;
    // The handles where the drag started.
    const Picture::ref_trans end = l->reference_transform;
    // reference_handles_area reads the layer's transform, so the start one is put in for the call
    // and the dragged one is restored after it.
    l->reference_transform = mStartTransform;
    const Rect started = reference_handles_area(mCanvas, l);
    l->reference_transform = end;
    const Rect dragged = reference_handles_area(mCanvas, l);
    l->mask_protect = true;
    if (!redo_reference(l)) {
        // The layer keeps its pixels and the transform they show, and the
        // drag leaves no step: the handles go back where it started.
        l->reference_transform = mStartTransform;
        dispose_newest_reference_step(mCanvas, mChangedBefore);
        invalidate_reference_handles(mCanvas, dragged);
        invalidate_reference_handles(mCanvas, started);
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    // Recorded once, after the pixels were made, so the script gets the final transform and none
    // of the positions on the way.
    rec_set_transform(l->reference_transform, l->reference_option, l->reference_aux);
    // Old and new pixels are redrawn, and so are the old and new handles, because those reach
    // beyond the layer's bounds.
    InvalidateLayer(mCanvas, before);
    InvalidateLayer(mCanvas, l->bounds);
    invalidate_reference_handles(mCanvas, started);
    invalidate_reference_handles(mCanvas, reference_handles_area(mCanvas, l));
    mCanvas->changes = true;
    return true;
}

} // namespace Zantiq::Orvella::LayerOps
