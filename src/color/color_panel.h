// The colour panel's view commands: the colour wheel and the colour info
// can be shown and hidden from the panel's menu (never both hidden), and
// the info switches between RGB and HSV sliders.
#pragma once

#include "commands/command_table.h"
#include "databinding/data_source.h"

namespace Zantiq::Orvella::Color {

// The two persistent visibility flags the panel binds to.
class ColorPanelView {
public:
    static ColorPanelView& instance();
    DataBinding::DataSource<bool> showWheel{"color-panel-show-wheel", true, true};
    DataBinding::DataSource<bool> showInfo{"color-panel-show-info", true, true};
    // The panel's size: 0 standard, 1 small (the colour display style).
    DataBinding::DataSource<short> size{"color-panel-size", 0, true};

private:
    ColorPanelView() = default;
};

// Attaches the colour panel's and the colour menu's commands to their rows.
void attach_color_commands();

// The colour panel at its standard or its small size; true when the size
// changed.
bool set_standard_colors();
bool set_small_colors();
// 0 standard, 1 small; a stored value other than these counts as neither.
short colour_display_style();

} // namespace Zantiq::Orvella::Color

void CMDShowHideColorWheel(const CMDParams&);
void CMDShowHideColorInfo(const CMDParams&);
void CMDShowHideColorTooltip(const CMDParams&);
bool CMDShowHideColorWheelUpdate(CMDUpdateParams& params);
bool CMDShowHideColorInfoUpdate(CMDUpdateParams& params);
bool CMDShowHideColorTooltipUpdate(CMDUpdateParams& params);
