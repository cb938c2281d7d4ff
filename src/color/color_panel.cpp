/*
 * Connects the colour menus to the state behind them: each menu row gets a handler that changes
 * something and an update function that sets its check mark or caption and answers whether it is
 * enabled. The wheel, info and size settings live in the data sources of one shared view object,
 * while the HSV mode is read from the current colour. Handlers write through those sources, and
 * the update functions read the same sources back, so the menu keeps no state of its own.
 */
#include "color/color_panel.h"

#include "color/color_controls.h"
#include "color/color_neighbours.h"
#include "color/color_scripts.h"
#include "color/current_color.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Color {

namespace {

// The shared rule of the two view items: checked while `own` is shown;
// disabled while the panel is busy, and while `other` is hidden (at least
// one part stays visible).
bool viewItemUpdate(CMDUpdateParams& params, const DataBinding::DataSource<bool>& own,
                    const DataBinding::DataSource<bool>& other) {
    bool enabled = CMDGenericUpdate(params);
    if (!enabled) return false;
    // Set before the remaining tests, so a disabled item still shows the right mark. With the
    // wheel shown and the info hidden, the wheel's item gets 1 but is disabled, while the info's
    // item gets 2 and stays available to bring the info back.
    params.checkState = own.getValue() ? 1 : 2;
    if (ColorNeighbours::get().panelStateQuery("Panel|Color")) enabled = false;
    if (!other.getValue()) return false;
    return enabled;
}

void CMDSwapColors(const CMDParams&) { swap_colors(); }

// The document's paper becomes the main colour the brush paints with.
void CMDSetPaperColor(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    // The mask keeps the three colour bytes and drops the top one: 0xFF336699 is stored as
    // 0x336699. The recording below takes the stored value, so script and document agree; without
    // a document nothing is recorded.
    document->paper_color = Brush::ChosenBrush::get().brush().BSR.cur_color & 0xFFFFFFu;
    rec_set_paper_color(document->paper_color);
}

// Passes the opposite of the present mode, so the same handler serves both menu rows that switch
// the display.
void CMDToggleColorInfoHSV(const CMDParams&) { toggle_color_info_hsv(!CurrentColor::instance().isHSVMode()); }

bool CMDToggleColorInfoHSVUpdate(CMDUpdateParams& params) {
    const bool enabled = CMDGenericUpdate(params);
    params.checkState = CurrentColor::instance().isHSVMode() ? 1 : 2;
    return enabled;
}

// The colour-set panel's item names the display it switches to.
bool CMDToggleColorInfoHSVCaptionUpdate(CMDUpdateParams& params) {
    // A disabled item keeps the caption it came with.
    if (!CMDGenericUpdate(params)) return false;
    params.caption = CurrentColor::instance().isHSVMode() ? L"Display as RGB" : L"Display as HSV";
    return true;
}

} // namespace

// Built on the first call and shared from then on; the private constructor keeps other code from
// making a second set of sources.
ColorPanelView& ColorPanelView::instance() {
    static ColorPanelView view;
    return view;
}

namespace {

bool SetPanelSize(short size) {
    DataBinding::DataSource<short>& source = ColorPanelView::instance().size;
    // An unchanged size returns before setValue, so true means a real change: from 0, asking for 1
    // gives true, and asking for 1 again gives false.
    if (source.getValue() == size) return false;
    source.setValue(size, nullptr);
    return true;
}

} // namespace

bool set_standard_colors() { return SetPanelSize(0); }
bool set_small_colors() { return SetPanelSize(1); }
short colour_display_style() { return ColorPanelView::instance().size.getValue(); }

// Checked while the panel has that size; a stored size of neither leaves
// both unchecked.
template <short Size> bool PanelSizeUpdate(CMDUpdateParams& params) {
    if (!CMDGenericUpdate(params)) return false;
    params.checkState = colour_display_style() == Size ? 1 : 2;
    return true;
}

void attach_color_commands() {
    attach_command("MenuColorsPal|Standard_Colors", [](const CMDParams&) { (void)set_standard_colors(); },
                   &PanelSizeUpdate<0>);
    attach_command("MenuColorsPal|Small_Colors", [](const CMDParams&) { (void)set_small_colors(); },
                   &PanelSizeUpdate<1>);
    attach_command("MenuColorsPal|Show_Hide_Color_Wheel", &CMDShowHideColorWheel, &CMDShowHideColorWheelUpdate);
    attach_command("MenuColorsPal|Show_Hide_Color_Info", &CMDShowHideColorInfo, &CMDShowHideColorInfoUpdate);
    attach_command("MenuColorsPal|Show_Hide_Color_TTip", &CMDShowHideColorTooltip, &CMDShowHideColorTooltipUpdate);
    attach_command("MenuColorsPal|Display_as_HSV", &CMDToggleColorInfoHSV, &CMDToggleColorInfoHSVUpdate);
    // Shares its handler with the row above but has another update function, since this item tells
    // the mode by its caption instead of a check mark.
    attach_command("MenuColorSetPal|Display_as_RGB", &CMDToggleColorInfoHSV, &CMDToggleColorInfoHSVCaptionUpdate);
    attach_command("MenuOther|Swap_colors", &CMDSwapColors, &CMDGenericUpdate);
    attach_command("MenuCanvas|Set_Paper_Color", &CMDSetPaperColor, &CMDNoDocumentUpdate);
}

} // namespace Zantiq::Orvella::Color

using Zantiq::Orvella::Color::ColorPanelView;

void CMDShowHideColorWheel(const CMDParams&) {
    // Flips the flag without looking at the other one; the rule that one part stays visible is
    // kept by the update function, which disables the item.
    auto& flag = ColorPanelView::instance().showWheel;
    flag.setValue(!flag.getValue(), nullptr);
}

void CMDShowHideColorInfo(const CMDParams&) {
    auto& flag = ColorPanelView::instance().showInfo;
    flag.setValue(!flag.getValue(), nullptr);
}

void CMDShowHideColorTooltip(const CMDParams&) {}

bool CMDShowHideColorWheelUpdate(CMDUpdateParams& params) {
    ColorPanelView& view = ColorPanelView::instance();
    return Zantiq::Orvella::Color::viewItemUpdate(params, view.showWheel, view.showInfo);
}

// Same rule as for the wheel with the two flags exchanged: the first is the item's own, the second
// the one that must be visible.
bool CMDShowHideColorInfoUpdate(CMDUpdateParams& params) {
    ColorPanelView& view = ColorPanelView::instance();
    return Zantiq::Orvella::Color::viewItemUpdate(params, view.showInfo, view.showWheel);
}

bool CMDShowHideColorTooltipUpdate(CMDUpdateParams& params) { return CMDGenericUpdate(params); }
