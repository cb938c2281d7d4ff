/*
 * Picks a colour or a mask value under the pointer and makes it the current colour through
 * DropperColors. dropper_down decides between colour and mask for the whole drag, dropper_move
 * samples again under that decision, and dropper_up records the pick. The mouse handlers first
 * sort out presses that adjust a layer instead, and those never reach the sampling code.
 */
#include "tools/dropper_tool.h"

#include "brush/engine/brush_engine.h"
#include "brush/engine/chosen_brush.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "resample/pixel_loads.h"

namespace Zantiq::Orvella::Tools {

namespace {

bool singleColorPicker() { return ToolEnvironment::get().FeatureEnabled("Single-Color-Picker"); }

Point windowPointOf(const DocEvent& event) { return event.windowPoint.toPoint(); }

} // namespace

// Without the current colours, the brush state's main colour is the only
// colour there is.
void IDropperColors::SetRGB(uint32_t color, int) {
    Brush::ChosenBrush::get().change([color](Brush::ActiveBrush& b) { set_brush_state_cur_color(b, color); }, false);
}

uint32_t IDropperColors::ActiveColorValue() {
    return Brush::ChosenBrush::get().brush().BSR.cur_color;
}

bool IDropperColors::SampleComposite(Picture::canvas& c, int h, int v, uint32_t& color) {
    // On failure color is left untouched, so the caller must give it a starting value.
    if (h < 0 || v < 0 || h >= c.width || v >= c.height || !c.pixel_db) return false;
    // The colour as seen: the canvas with its visible layers over it.
    color = load_pixel_composited(&c, short(h), short(v));
    return true;
}

// In colour mode the top byte is cleared, and a missing canvas or failed sample gives 0. In mask
// mode one byte is repeated in all four: a mask of 0x80 gives 0x80808080. Without a mask sample
// the active colour's top byte is used, so 0x40123456 gives 0x40404040.
uint32_t CDropperTool::get_dropper_color(Picture::canvas* c, Point p) {
    IDropperColors& colors = DropperColors::get();
    if (!droppering_mask) {
        uint32_t sample = 0;
        if (c != nullptr) colors.SampleComposite(*c, p.h, p.v, sample);
        return sample & 0xFFFFFFu;
    }
    uint32_t v = colors.ActiveColorValue();
    uint8_t mask = 0;
    if (c != nullptr && colors.SampleMask(*c, p.h, p.v, mask)) return uint32_t(mask) * 0x01010101u;
    return (v >> 24) * 0x01010101u;
}

// The F1 test comes first and wins when both are down; without the option key the answer is 0
// whatever else is held.
int CDropperTool::get_dropper_color_selector() {
    IDropperColors& colors = DropperColors::get();
    if (!colors.OptionDown()) return 0;
    if (colors.OptionF1Down()) return 1;
    if (colors.OptionF2Down()) return 2;
    return 0;
}

void CDropperTool::dropper_down(const DocEvent& event, bool multi, bool continuous) {
    droppering = continuous;
    last_dropper_loc = windowPointOf(event);
    IDropperColors& colors = DropperColors::get();
    if (!singleColorPicker() && multi) {
        colors.MultiColorLoadingSetup(event);
        return;
    }
    ToolEnvironment::get().SetCursor(kCursor);
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    // Must be settled before get_dropper_color, which reads it. Shift has to be the only modifier
    // in the mask; otherwise the flag is set afresh, so an earlier press's mask mode does not
    // linger.
    if ((event.modifiers & kModifierMask) == kShiftKey)
        droppering_mask = true;
    else
        droppering_mask = main != nullptr && colors.ImageHidden(*main);
    if (main != nullptr && colors.UserChannelShown(*main)) droppering_mask = true;
    if (!event.IsValid()) return; // no document under the pointer: nothing to sample
    const Point p = event.picturePoint.toPoint();
    colors.SetRGB(get_dropper_color(event.GetCanvas(), p), get_dropper_color_selector());
}

void CDropperTool::dropper_move(const DocEvent& event, bool multi) {
    const Point w = windowPointOf(event);
    // Sampling is skipped while the pointer rests on the same window pixel.
    if (w.h == last_dropper_loc.h && w.v == last_dropper_loc.v) return;
    last_dropper_loc = w;
    if (!event.IsValid()) return;
    Point in = w, p{};
    // The picture point is worked out from the window point through the area's own mapping, since
    // the pixel to sample is a picture position.
    event.GetArea()->window_point_to_picture_point(&in, &p);
    if (!singleColorPicker() && multi) return;
    DropperColors::get().SetRGB(get_dropper_color(event.GetCanvas(), p), get_dropper_color_selector());
}

void CDropperTool::dropper_up(const DocEvent&, bool multi) {
    droppering = false;
    if (!singleColorPicker() && multi) return;
    DropperColors::get().RecordPick();
}

namespace {

bool layerAdjustModifiers(uint32_t m) {
    // Both tests are equalities after masking, so one more modifier inside the mask makes that
    // test fail.
    return (m & 0x1300) == kCommandKey || (m & kModifierMask) == (kCommandKey | kShiftKey);
}

} // namespace

void CDropperTool::OnTrackCursor(const DocEvent& event) {
    if (layerAdjustModifiers(event.modifiers)) {
        layerAdjust = true;
        return;
    }
    ToolEnvironment::get().SetCursor(kCursor);
}

void CDropperTool::OnMouseDown(const DocEvent& event) {
    if (layerAdjustModifiers(event.modifiers)) {
        layerAdjust = true;
        // Returns before dropper_down, so adjusting a layer leaves the current colour alone.
        AdjustLayerDown(event);
        return;
    }
    dropper_down(event, DropperColors::get().MultiColorLoading(), true);
    busy = true;
    CTool::OnMouseDown(event);
}

void CDropperTool::OnMouseMove(const DocEvent& event) {
    // Only a layer adjustment in progress is continued here; while adjustMode is kIdle the move
    // does nothing.
    if (adjustMode != kIdle) AdjustLayerMove(event);
}

void CDropperTool::OnMouseUp(const DocEvent& event) {
    if (adjustMode != kIdle) AdjustLayerUp(event);
}

} // namespace Zantiq::Orvella::Tools
