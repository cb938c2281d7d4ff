// The dropper: picks the colour under the pointer and makes it the current
// colour. Its class operations are also the colour pick of the other tools
// (the option-key replacement, the brush tool's option press).
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "tools/adjuster_tool.h"

namespace Zantiq::Orvella::Tools {

// The current colour and the colour samples the dropper takes, supplied by
// the colour and sampling code (the colour area registers the current
// colours). Headless: the brush state's main colour, and the document's own
// pixels.
class IDropperColors {
public:
    virtual ~IDropperColors() = default;
    // 0x00RRGGBB; selector 0 primary, 1 and 2 by the function keys.
    virtual void SetRGB(uint32_t color, int selector);
    virtual uint32_t ActiveColorValue();
    // The main (foreground) colour, whichever of the two is active: the
    // colour new text takes. Headless, the brush state's main colour.
    virtual uint32_t MainColorValue() { return ActiveColorValue(); }
    // The main colour as the colour variability would paint it (a new
    // draw each call); headless, the active colour.
    virtual uint32_t VariableColorValue() { return ActiveColorValue(); }
    // The composited pixel of the canvas at (h, v), false outside it.
    virtual bool SampleComposite(Picture::canvas& c, int h, int v, uint32_t& color);
    // The selected mask's value at (h, v); false when no mask is selected.
    virtual bool SampleMask(Picture::canvas&, int, int, uint8_t&) { return false; }
    virtual bool ImageHidden(Picture::canvas&) { return false; }
    // A visible user channel is selected: every pick reads mask values.
    virtual bool UserChannelShown(Picture::canvas&) { return false; }
    virtual bool MultiColorLoading() { return false; }
    virtual void MultiColorLoadingSetup(const DocEvent&) {}
    virtual bool OptionF1Down() { return false; }
    virtual bool OptionF2Down() { return false; }
    virtual bool OptionDown() { return false; }
    // The picked colour recorded for scripts and the gradient ramp rebuilt.
    virtual void RecordPick() {}
};
using DropperColors = Registered<IDropperColors>;

class CDropperTool : public CBaseAdjusterTool {
public:
    static constexpr int kCursor = 204;

    static void dropper_down(const DocEvent& event, bool multi, bool continuous);
    static void dropper_move(const DocEvent& event, bool multi);
    static void dropper_up(const DocEvent& event, bool multi);
    // The sample at (p.h, p.v): 0x00RRGGBB, or a grey of the mask value.
    static uint32_t get_dropper_color(Picture::canvas* c, Point p);
    static int get_dropper_color_selector();

    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;

    static inline bool droppering = false;
    static inline bool droppering_mask = false;
    static inline Point last_dropper_loc = {0, 0};
};

} // namespace Zantiq::Orvella::Tools
