// The points a multi stroke gathers while the pen draws its path, before the
// copies are painted at the release: each is shown as a small dot over the
// picture, the dots kept apart so a slow drag does not pile them up.
#pragma once

#include <vector>

#include "document/overlay.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Tools {

class CMultiStrokeBuddy {
public:
    static CMultiStrokeBuddy& instance();
    virtual ~CMultiStrokeBuddy() = default;

    // Adds window point p (restart: the path begins anew with it). The 6 by
    // 6 square around p joins `dirty`; a point whose square meets the 7 by 7
    // square around the last one kept is dropped, any other is kept and its
    // square redrawn.
    void AddPoint(Point p, Document::EditArea* area, bool restart, Rect& dirty);
    void ClearPoints() { points_.clear(); }
    // A black dot ringed in white at every point kept.
    virtual void DrawOverlay(Document::IOverlayContext& context, Document::EditArea& area);
    const std::vector<Point>& points() const { return points_; }
    // The window area the brush tool's dots covered during its stroke.
    Rect& strokeArea() { return strokeArea_; }

private:
    std::vector<Point> points_;
    Rect strokeArea_ = {0, 0, 0, 0};
};

} // namespace Zantiq::Orvella::Tools
