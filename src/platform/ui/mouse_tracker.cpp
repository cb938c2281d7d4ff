// Mouse tracking over rectangular regions of an application-drawn control.
#include "platform/ui/mouse_tracker.h"

#include "platform/ui/mouse_event_arguments.h"

#include <cstdint>

namespace Zantiq::Orvella::Platform {
namespace {

// Three event handlers turn presses, drags and releases into listener calls. A press picks the
// first region, in the order they were added, that holds the pointer, and stores its index and
// grab offset. Drags and the release reuse that pair without another hit test, so they go on
// reporting the region after the pointer has left it.
std::string responderName(const std::string& tracker, const char* suffix) {
    return tracker.empty() ? std::string() : tracker + suffix;
}

// The pointer position of an event, or null for an event without mouse
// arguments.
const Point* pointOf(const DataBinding::IEventArguments* arguments) {
    // The cast gives null for null arguments as well as for another argument type, so callers need
    // only one test.
    const auto* mouse = dynamic_cast<const Framework::MouseEventArguments*>(arguments);
    return mouse ? &mouse->point : nullptr;
}

// Both edges count as inside; the sums are taken wide so that no edge
// overflows.
bool contains(const Rect& r, const Point& p) {
    const int64_t right = int64_t(r.x) + r.width;
    const int64_t bottom = int64_t(r.y) + r.height;
    return r.x <= p.x && p.x <= right && r.y <= p.y && p.y <= bottom;
}

} // namespace

MouseTracker::MouseTracker(const std::string& name, IListener& listener)
    : mDown(responderName(name, "-mouse-down"), this, &MouseTracker::onMouseDown),
      mDrag(responderName(name, "-mouse-drag"), this, &MouseTracker::onMouseDrag),
      mUp(responderName(name, "-mouse-up"), this, &MouseTracker::onMouseUp), mListener(listener) {}

unsigned long MouseTracker::addRegion(const Rect& rect) {
    // Growing the vector may move the regions, which ends references from region() and RegionRef
    // pointers taken before.
    mRegions.push_back(rect);
    return mRegions.size() - 1;
}

void MouseTracker::onMouseDown(const DataBinding::IEventSender*,
                               const DataBinding::IEventArguments* arguments) {
    const Point* where = pointOf(arguments);
    if (!where) return;
    const Point p = *where;
    for (unsigned long i = 0; i < mRegions.size(); ++i) {
        if (!contains(mRegions[i], p)) continue;
        mActive = i;
        // A press at (25, 14) in a region at (20, 10) stores (5, 4); the pointer minus this offset
        // gives the origin that keeps the region under the pointer.
        mGrab = p - Point{mRegions[i].x, mRegions[i].y};
        RegionRef ref{i, &mRegions[i], mGrab};
        mListener.onMouseDown(p, &ref);
        return;
    }
    mActive = kNoRegion;
    mListener.onMouseDown(p, nullptr);
}

void MouseTracker::onMouseDrag(const DataBinding::IEventSender*,
                               const DataBinding::IEventArguments* arguments) {
    const Point* where = pointOf(arguments);
    if (!where) return;
    report(&IListener::onMouseDrag, *where);
}

void MouseTracker::onMouseUp(const DataBinding::IEventSender*,
                             const DataBinding::IEventArguments* arguments) {
    const Point* where = pointOf(arguments);
    // A release without mouse arguments leaves the active region set.
    if (!where) return;
    report(&IListener::onMouseUp, *where);
    mActive = kNoRegion;
}

void MouseTracker::report(Call call, const Point& where) {
    const Point p = where;
    // kNoRegion is the largest unsigned long, so this one comparison also covers the case of no
    // active region.
    if (mActive < mRegions.size()) {
        RegionRef ref{mActive, &mRegions[mActive], mGrab};
        (mListener.*call)(p, &ref);
    } else {
        (mListener.*call)(p, nullptr);
    }
}

} // namespace Zantiq::Orvella::Platform
