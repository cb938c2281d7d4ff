// Turns the mouse-down, drag and up events that the interface framework sends
// for a control drawn by the application into listener calls, hit-testing the
// pointer against rectangular regions: a press inside a region makes it the
// active one, and the drags and release that follow report it with the offset
// at which it was grabbed.
#pragma once

#include "platform/binding/data_binding_events.h"
#include "platform/ui/ui_geometry.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Platform {

class MouseTracker {
public:
    // The region involved in one listener call, valid for that call only.
    struct RegionRef {
        unsigned long index;
        Rect* region; // the tracker's own region; the listener may change it
        Point offset; // where the region was grabbed, relative to its origin
    };

    class IListener {
    public:
        virtual void onMouseDown(const Point& where, RegionRef* region) = 0;
        virtual void onMouseDrag(const Point& where, RegionRef* region) = 0;
        virtual void onMouseUp(const Point& where, RegionRef* region) = 0;
        virtual ~IListener() = default;
    };

    static constexpr unsigned long kNoRegion = static_cast<unsigned long>(-1);

    // Registers the responders "<name>-mouse-down", "-mouse-drag" and
    // "-mouse-up" with the event services; an empty name registers nothing.
    MouseTracker(const std::string& name, IListener& listener);
    virtual ~MouseTracker() = default;
    MouseTracker(const MouseTracker&) = delete;
    MouseTracker& operator=(const MouseTracker&) = delete;

    // Appends a copy of the rectangle; answers its index.
    unsigned long addRegion(const Rect& rect);
    // The region at an index below the number of regions.
    const Rect& region(unsigned long index) const { return mRegions[index]; }
    Rect& region(unsigned long index) { return mRegions[index]; }
    unsigned long regionCount() const { return mRegions.size(); }
    // The active region's index, kNoRegion when none.
    unsigned long activeRegion() const { return mActive; }

    void onMouseDown(const DataBinding::IEventSender* sender,
                     const DataBinding::IEventArguments* arguments);
    void onMouseDrag(const DataBinding::IEventSender* sender,
                     const DataBinding::IEventArguments* arguments);
    void onMouseUp(const DataBinding::IEventSender* sender,
                   const DataBinding::IEventArguments* arguments);

private:
    using Responder = DataBinding::EventHandler<MouseTracker>;
    using Call = void (IListener::*)(const Point&, RegionRef*);

    // Calls the listener with the active region, or with none.
    void report(Call call, const Point& where);

    Responder mDown;
    Responder mDrag;
    Responder mUp;
    IListener& mListener;
    std::vector<Rect> mRegions;
    unsigned long mActive = kNoRegion;
    Point mGrab;
};

} // namespace Zantiq::Orvella::Platform
