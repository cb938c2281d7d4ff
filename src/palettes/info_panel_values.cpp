/*
 * Keeps the info panel's four values in one record for the process. The point and the rectangle
 * are simply stored and read back, while the two mode setters check the range, store the mode and
 * then tell the controls. The menu commands end in the same two setters, so a mode chosen from the
 * menu and one set by a direct call have the same effects.
 */
#include "palettes/info_panel_values.h"

#include "commands/command_table.h"
#include "commands/menu_update_manager.h"
#include "commands/update_dispatch.h"
#include "palettes/thumbnails.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Palettes {

namespace {

// The menu categories of the three colour modes, in mode order.
constexpr short kRGBModeCategory = 117;
// The controls told of a new colour mode and of a new preview mode.
constexpr short kRGBModeControls = 365;
constexpr short kPreviewControls = 360;

struct InfoValues {
    Point mouse{0, 0};
    Rect rect{0, 0, 0, 0};
    short rgbMode = kInfoActualValues;
    short previewMode = kInfoPreviewCanvas;
};

// Built on the first call, so a caller that runs during static initialisation still finds the
// starting values.
InfoValues& Values() {
    static InfoValues values;
    return values;
}

// The mode is a template argument because the command table is given a plain function, which has
// no place to carry it.
template <short Mode> void SetRGBMode(const CMDParams&) { InfoPalSetRGBMode(Mode); }
template <short Mode> void SetPreviewMode(const CMDParams&) { InfoPal_SetPreviewMode(Mode); }

} // namespace

void InfoPal_SetMousePt(Point point) { Values().mouse = point; }
Point InfoPal_GetMousePt() { return Values().mouse; }
void InfoPal_SetSelRect(const Rect& rect) { Values().rect = rect; }
Rect InfoPal_GetSelRect() { return Values().rect; }

void InfoPalSetRGBMode(short mode) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (mode < kInfoActualValues || mode > kInfoHexadecimal || mode == Values().rgbMode) return;
    // Stored before the menu and the controls are told, so that a control reading the mode back in
    // response gets the new one.
    Values().rgbMode = mode;
    // The three categories follow each other from 117: for mode 2, 117 and 118 are set to 0 and
    // 119 to 1.
    for (short m = kInfoActualValues; m <= kInfoHexadecimal; ++m)
        update_menu_category(short(kRGBModeCategory + m), m == mode ? 1 : 0);
    update_void_dispatcher(kRGBModeControls, false);
}

short InfoPal_GetRGBMode() { return Values().rgbMode; }

void InfoPal_SetPreviewMode(short mode) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (mode != kInfoPreviewCanvas && mode != kInfoPreviewLayout) return;
    Values().previewMode = mode;
    update_void_dispatcher(kPreviewControls, false);
    CThumbnails::UpdateThumbnailUI();
}

short InfoPal_GetPreviewMode() { return Values().previewMode; }

void AttachInfoPanelCommands() {
    attach_command("MenuInfoRGB|Actual_Values", &SetRGBMode<kInfoActualValues>, nullptr);
    attach_command("MenuInfoRGB|Percentage", &SetRGBMode<kInfoPercentages>, nullptr);
    attach_command("MenuInfoRGB|Hexadecimal", &SetRGBMode<kInfoHexadecimal>, nullptr);
    attach_command("MenuInfoPal|Canvas_Preview", &SetPreviewMode<kInfoPreviewCanvas>, nullptr);
    attach_command("MenuInfoPal|Page_Layout_Preview", &SetPreviewMode<kInfoPreviewLayout>, nullptr);
}

} // namespace Zantiq::Orvella::Palettes
