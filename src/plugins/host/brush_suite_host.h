// The host's half of the brush suite ("XQZ Go Plugin Brush"): the table
// itself (the engine fills every slot but the five the host keeps: brush
// registration, the store procedure's pair, which counts a plug-in's dabs as
// stored, tracking and enables), brush registration, the
// refused enable call and the tracking loop that follows the pen through a
// whole stroke, smooths its samples and hands each point to the plug-in's
// callbacks or to the host's own stroke code.
#pragma once

#include <cstdint>

#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"
#include "utility/stroke_point.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzBrushInit();
const void* xqzBrushInitCFM();

// The suite table's row.
inline constexpr SuiteRow kBrushSuiteRow{kXqzBrushSuite, kXqzBrushSuiteVersion, 34, xqzBrushInit,
                                         xqzBrushInitCFM};

int32_t add_brush(void* plugin_ref, const XqzAddBrushData* data);
int32_t xqzSetBrushEnables(void* plugin_ref, uint32_t enables);
int32_t track(const XqzEventRecord* event, XqzPicture canvas, XqzTrackFirstProc first, XqzTrackNextProc next,
              XqzTrackEndProc end);
int32_t trackCFM(const XqzEventRecord* event, XqzPicture canvas, XqzTrackFirstProc first, XqzTrackNextProc next,
                 XqzTrackEndProc end);

// The tracker's state of the last stroke, left as it ended.
struct TrackerState {
    Utility::BrushSavePnt fifo[4] = {};
    int fifoptr = 0;          // the ring entry written next
    int16_t npoints = 0;      // samples accepted in the stroke
    int16_t stroke_modifiers = 0;
    bool stroke_any = false;  // the first point has been handed on
    int32_t lasttime = 0;
    int16_t lastloc_h = 0, lastloc_v = 0;
};
const TrackerState& tracker_state();

// The tracker's filter: which window-local samples it keeps (at least 3
// ticks after the last kept one, or at least about 3.2 pixels from it) and
// the point each kept sample from the third on gives: the one before it,
// smoothed with its two neighbours.
class StrokeSmoother {
public:
    explicit StrokeSmoother(TrackerState& state) : s(state) {}
    // The stroke's first sample; the state starts afresh.
    void start(const Utility::BrushSavePnt& first, int16_t modifiers);
    // False when the sample is dropped. A kept sample from the third on sets
    // `out` to the point due and `due`.
    bool take(const Utility::BrushSavePnt& sample, Utility::BrushSavePnt& out, bool& due);
    const Utility::BrushSavePnt& newest() const;

private:
    TrackerState& s;
    int newest_ = 0;
};

} // namespace Zantiq::Orvella::Plugins::Host
