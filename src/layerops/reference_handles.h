// The eight handles of a reference layer and the three drags that change its
// transform through them: scale (any handle, against the opposite side or
// corner), rotate (a corner, about the middle of the layer) and skew (a side).
// During a drag only the transform changes; the layer is rendered again from
// its source at the release, which leaves one undo step and one
// set_transform line when anything moved.
#pragma once

#include <cstdint>

#include "picture/picture.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::LayerOps {

// Handle codes, numbered around the box from the bottom-left corner: 0
// bottom-left, 1 left, 2 top-left, 3 top, 4 top-right, 5 right, 6
// bottom-right, 7 bottom. Even codes are corners.
constexpr int kReferenceHandles = 8;

// The handles of a reference layer in document 16.16 coordinates, by code:
// the source's corners (right and bottom less one pixel) and the middles of
// its sides, mapped through the transform. False for any other layer.
bool reference_handle_points(const Picture::cruiser* item, int32_t points[kReferenceHandles][2]);

// The part of the canvas the handles of a reference layer cover where its
// transform now puts them (empty for any other layer): the handle squares and
// their overlay reach some window pixels past the layer's bounds.
Rect reference_handles_area(const Picture::canvas* c, const Picture::cruiser* item);
// Redraws that part. The window repaints at once, so a change of the
// transform takes the area before the change and redraws it after, with the
// new one.
void invalidate_reference_handles(Picture::canvas* c, const Rect& area);

// Undo codes of the three drags.
enum : short { kScaleHandleUndo = 180, kRotateHandleUndo = 181, kSkewHandleUndo = 182 };

class ReferenceHandleDrag {
public:
    enum class Kind { Scale, Rotate, Skew };

    // Starts a drag of the canvas's current reference layer by handle
    // `handle` at the document point (16.16); false (no drag) for a layer
    // that is no reference or a code outside 0 to 7.
    bool press(Picture::canvas* c, Kind kind, short handle, const int32_t point[2], bool constrain);
    // The pointer at another document point: the live transform follows.
    void move(const int32_t point[2], bool constrain);
    // Ends the drag; true when the transform changed (rendered, recorded).
    // A layer that cannot be rendered again keeps the transform it started
    // with and leaves no step, after the memory alert.
    bool release();
    bool active() const { return mLayer != nullptr; }
    Picture::layer* dragged() const { return mLayer; }

private:
    bool firstMove();
    void scaleTo(const int32_t point[2], bool constrain);
    void rotateTo(const int32_t point[2]);
    void skewTo(const int32_t point[2]);

    Picture::canvas* mCanvas = nullptr;
    Picture::layer* mLayer = nullptr;
    Kind mKind = Kind::Scale;
    short mHandle = 0;
    Picture::ref_trans mStartTransform;
    int32_t mStart[2] = {0, 0};
    int32_t mLast[2] = {0, 0};
    int32_t mAnchor[2] = {0, 0};
    Rect mSource{0, 0, 0, 0};
    bool mScaleX = false, mScaleY = false;
    bool mMoved = false;
    // Whether the document counted as changed before the drag's step opened.
    bool mChangedBefore = false;
    bool mHasLast = false;
};

} // namespace Zantiq::Orvella::LayerOps
