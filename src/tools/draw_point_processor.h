// Between the brush tool and the stroke driver: every stroke point is queued
// here. Points that continue a straight run with steady pen values are held
// back, the newest replacing the held one, so a long straight drag at even
// pressure reaches the brush engine as a few points. The brush's boost is
// the merge tolerance; with boost 0 nothing is merged away.
#pragma once

#include "brush/engine/active_brush.h"
#include "utility/stroke_point.h"

namespace Zantiq::Orvella::Tools {

// Where the processor sends the points it passes on; the stroke driver
// unless a test installs its own.
struct DrawPointSink {
    bool (*first)(Utility::BrushSavePnt*) = nullptr;
    void (*next)(Utility::BrushSavePnt*) = nullptr;
};

class DrawPointProcessor {
public:
    static DrawPointProcessor& Instance();

    void QueueFirst(Utility::BrushSavePnt* point);
    void QueueNext(Utility::BrushSavePnt* point);
    void ProcessNextPoint(Utility::BrushSavePnt& point);
    // Passes a held point on.
    void DrawRemaining();
    // Drops the held point: neither DrawRemaining nor the next first point draws it.
    void Clear();
    // The run a -> b -> c turns by at most about 1.8 degrees and its last
    // step is within radius * sqrt(boost) pixels of `brush`.
    bool CheckLine(const Brush::brush_def_record& brush, const Utility::BrushSavePnt& a,
                   const Utility::BrushSavePnt& b, const Utility::BrushSavePnt& c) const;
    // Every pen value of `b` lies within 2 percent of `a`'s.
    bool CheckTabletParams(const Utility::BrushSavePnt& a, const Utility::BrushSavePnt& b) const;
    void CheckBrush() { started_ = true; }

    // Null members restore the stroke driver.
    static void SetSink(const DrawPointSink& sink);

    bool pending() const { return pending_; }

private:
    DrawPointProcessor();
    void drawHeld();

    Utility::BrushSavePnt anchor_;
    bool pending_ = false;
    bool cleared_ = false;
    Utility::BrushSavePnt previous_;
    Utility::BrushSavePnt held_;
    bool started_ = false;
};

} // namespace Zantiq::Orvella::Tools
