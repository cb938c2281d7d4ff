// The paint bucket tool of the toolbox: a press fills at the pressed point,
// a drag from it limits the search to the rectangle mirrored about the
// point, shown as an outline while the button is held; command turns it
// into the layer adjuster for the moment and option into the dropper.
#pragma once

#include <memory>

#include "platform/classic/mac_types.h"
#include "tools/adjuster_tool.h"

namespace Zantiq::Orvella::Tools {

class CFillTool : public CBaseAdjusterTool {
public:
    static constexpr int kFillCursor = 200, kLockedCursor = 160, kDropperCursor = 204, kPlainCursor = 2;

    CFillTool();
    ~CFillTool() override;

    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    bool ChangePaletteState() override;
    // The bar shows the bucket's settings as the tool is chosen.
    void BeginTool(short previousTool) override;
    void DrawOverlay(Document::IOverlayContext& context, EditArea& area) override;

    bool bucket_down(const DocEvent& event, bool playback);
    void bucket_move(const DocEvent& event);
    void bucket_up(const DocEvent& event);

    bool bucketPressed = false;
    Rect outline{0, 0, 0, 0}; // window coordinates
    std::unique_ptr<Neutral::CNPoint[]> corners;
};

// Whether the press would paint a locked layer (or no document at all).
bool fill_target_locked(const DocEvent& event);

// Makes tool number 30 the paint bucket.
void register_fill_tool();

} // namespace Zantiq::Orvella::Tools
