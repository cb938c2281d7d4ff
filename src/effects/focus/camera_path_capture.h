// The camera path Camera Motion Blur follows, as its dialog keeps it between
// runs and openings, and its capture from a drag on the document: the pen's
// samples thinned out where they barely move and smoothed where they run
// nearly straight.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/camera_motion_blur.h"
#include "utility/stroke_point.h"

namespace Zantiq::Orvella::Document {
class DocEvent;
class EditArea;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Effects {

// The path of the program: absent until a run or a drag makes it, then at
// most Imaging::kMostCameraPoints points in 16.16 picture pixels.
class CameraPathStore {
public:
    bool exists() const { return mPoints.has_value(); }
    // Makes the path, of the single point (0, 0), when there is none.
    void ensure();
    // Forgets the path: the next run or drag makes it anew.
    void clear() { mPoints.reset(); }
    // The points; none while the path is absent.
    const std::vector<Imaging::CameraPoint>& points() const;
    // The path to write into, or null while it is absent.
    std::vector<Imaging::CameraPoint>* buffer() { return mPoints ? &*mPoints : nullptr; }

private:
    std::optional<std::vector<Imaging::CameraPoint>> mPoints;
};

// One drag turned into a camera path. The press takes the first sample; each
// later one is dropped when it comes within 3 ticks and a squared distance of
// 10 window pixels of the last one taken, or within a squared distance of 2
// at any time. The second sample taken starts the path anew at the first;
// from the third on, the sample before the newest is added, moved to
// (2 m + o + n) / 4 with its neighbours when it lies within 5 pixels of the
// line between them. The release adds the newest. A drag that takes a single
// sample leaves the path as it was. Samples are window-relative 16.16; the
// path is in picture pixels, converted through the edit area (none: as they
// are).
class CameraPathCapture {
public:
    CameraPathCapture(CameraPathStore& store, Document::EditArea* area) : mStore(store), mArea(area) {}

    // The pen went down: its first sample from the pen's queue, or the
    // press's own point.
    void press(const Document::DocEvent& event);
    // Every sample the pen queued up to this event (for a mouse, its point).
    void move(const Document::DocEvent& event);
    // The samples left up to the release, then the end of the path; true
    // when the drag replaced the path.
    bool release(const Document::DocEvent& event);

    // The same steps for samples already in hand.
    void begin(const Utility::BrushSavePnt& sample);
    void add(const Utility::BrushSavePnt& sample);
    bool end();

    int taken() const { return mTaken; }

private:
    // The sample at `slot` back from the newest taken (0 the newest).
    Utility::BrushSavePnt& back(int slot) { return mRing[size_t((mNext + 3 - slot) & 3)]; }
    // Stores a sample taken, in picture pixels, as the newest.
    void take(const Utility::BrushSavePnt& window);
    void append(const Utility::BrushSavePnt& point);
    // The samples one event brings; the event's own point when the pen's
    // queue has none and there is no tablet.
    void samplesOf(const Document::DocEvent& event, bool pressed);

    CameraPathStore& mStore;
    Document::EditArea* mArea = nullptr;
    Utility::BrushSavePnt mRing[4]{};
    int mNext = 0;
    int mTaken = 0;
    int32_t mLastTime = 0;
    int32_t mLastH = 0, mLastV = 0;
    bool mDown = false;
};

} // namespace Zantiq::Orvella::Effects
