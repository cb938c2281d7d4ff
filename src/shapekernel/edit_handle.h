// The draggable handles of an editable object in document space: each a
// position, an owner-chosen id and a kind. The set answers which handle lies
// under the pointer, with a tolerance in view pixels, and routes a drag of a
// handle to the owner through one pure virtual operation.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "platform/core/kvo_array.h"

namespace Zantiq::Orvella::ShapeKernel {

class DTEditHandle {
public:
    // One handle: where it is (document pixels), its id and its kind.
    struct Handle {
        Point position;
        int32_t id;
        int32_t kind;
    };

    DTEditHandle();
    virtual ~DTEditHandle();

    DTEditHandle(const DTEditHandle&) = delete;
    DTEditHandle& operator=(const DTEditHandle&) = delete;

    // Appends a handle; false only when no memory was left for it.
    bool AddHandle(int id, const Point& position, int kind);
    // The id of the handle under the point, the most recently added first;
    // -1 when none is within the tolerance.
    int FindHandle(const Point& point) const;
    // The index of the first handle with the id, or -1.
    int FindIndex(int id) const;
    // Asks the owner to move what the handle stands for; false without asking
    // when the handle is already at the position or no handle has the id.
    bool MoveHandle(int id, const Point& position, bool symmetric, bool toggle);
    // Stores a new position and kind in the first handle with the id.
    void MoveHandle(int id, const Point& position, int kind);
    // Removes the first handle with the id, keeping the others' order.
    void RemoveHandle(int id);
    // Removes every handle, keeping the storage for the next ones.
    void ClearHandles();

    int HandleCount() const { return int(handles.GetElemCount()); }
    const Handle& HandleAt(int index) const { return handles[UInt32(index)]; }

    // Document units per view pixel, set by the caller around a hit test.
    float scale = 1.0f;
    // Set by the caller while a drag of handle 0 moves the whole object.
    bool move_whole = false;
    // Hit tolerance in view pixels.
    int32_t tolerance = 10;

protected:
    // The owner moves the part the handle stands for and says whether
    // anything changed; the owner rebuilds its handles afterwards.
    virtual bool MoveHandlePriv(int id, const Point& position, bool symmetric, bool toggle) = 0;

private:
    TKvoArray<Handle> handles;
};

} // namespace Zantiq::Orvella::ShapeKernel
