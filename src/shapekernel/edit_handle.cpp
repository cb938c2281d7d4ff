// The edit handles' storage, hit test and drag routing.
#include "shapekernel/edit_handle.h"

#include <cmath>
#include <cstdlib>

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// Records per growth step: as many as fit in 128 KiB.
constexpr UInt32 kEditHandleStep = 131072 / sizeof(DTEditHandle::Handle);

// The tolerance in document pixels: trunc(tolerance x scale), at least 1
// when that is 0. A scale that is not a number counts as 0; products past
// the 32-bit range are held at its ends.
int32_t EditHandleTolerance(int32_t tolerance, float scale) {
    const float product = float(tolerance) * scale;
    int32_t t = 0;
    if (product >= 2147483520.0f)
        t = INT32_MAX;
    else if (product <= -2147483520.0f)
        t = INT32_MIN;
    else if (product == product)
        t = int32_t(product);
    return t == 0 ? 1 : t;
}

} // namespace

DTEditHandle::DTEditHandle()
    : handles(kKvoArrayProportionalGrowth | kKvoArrayOwnsStorage | kKvoArrayZeroNewSlots | kEditHandleStep) {}

DTEditHandle::~DTEditHandle() = default;

bool DTEditHandle::AddHandle(int id, const Point& position, int kind) {
    return handles.AppendElem(Handle{position, id, kind});
}

int DTEditHandle::FindHandle(const Point& point) const {
    const int64_t t = EditHandleTolerance(tolerance, scale);
    for (UInt32 i = handles.GetElemCount(); i-- > 0;) {
        const Handle& handle = handles[i];
        if (std::llabs(int64_t(point.h) - handle.position.h) <= t &&
            std::llabs(int64_t(point.v) - handle.position.v) <= t)
            return handle.id;
    }
    return -1;
}

int DTEditHandle::FindIndex(int id) const {
    for (UInt32 i = 0; i < handles.GetElemCount(); ++i)
        if (handles[i].id == id) return int(i);
    return -1;
}

bool DTEditHandle::MoveHandle(int id, const Point& position, bool symmetric, bool toggle) {
    const int index = FindIndex(id);
    // An id no handle holds is refused rather than passed on: the owner only
    // ever hands out ids it made.
    if (index < 0) return false;
    const Point& at = handles[UInt32(index)].position;
    if (at.h == position.h && at.v == position.v) return false;
    return MoveHandlePriv(id, position, symmetric, toggle);
}

void DTEditHandle::MoveHandle(int id, const Point& position, int kind) {
    const int index = FindIndex(id);
    if (index < 0) return;
    Handle& handle = handles[UInt32(index)];
    handle.position = position;
    handle.kind = kind;
}

void DTEditHandle::RemoveHandle(int id) {
    const int index = FindIndex(id);
    if (index >= 0) handles.RemoveElem(UInt32(index));
}

void DTEditHandle::ClearHandles() { handles.SetElemCount(0); }

} // namespace Zantiq::Orvella::ShapeKernel
