// Colour variability: each dab's colour strays at random from the current
// colour by the brush's kind of variability (HSV, RGB, from the gradient or
// from the colour set) and three amounts, shown as three sliders labelled by
// the kind (hue, saturation, value or red, green, blue).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/registered.h"

// The colour variability panel: its type list and three sliders (0 to 2).
// The brush panels register it at start-up; headless there is no panel.
class IColorVariabilityPanel {
public:
    virtual ~IColorVariabilityPanel() = default;
    virtual void setType(int16_t /*type*/) {}
    virtual void setSliderValue(int /*slider*/, int32_t /*value*/) {}
    virtual void setSliderLabel(int /*slider*/, const std::wstring& /*label*/) {}
    virtual void setSliderToolTip(int /*slider*/, const std::wstring& /*tip*/) {}
};
using ColorVariabilityPanel = Registered<IColorVariabilityPanel>;

// Update categories of the type and the three sliders.
enum : int16_t {
    kCategoryColorVariabilityType = 111,
    kCategoryColorVariabilityHue = 150,
    kCategoryColorVariabilitySaturation = 151,
    kCategoryColorVariabilityValue = 152,
};

// Sets the kind (0 HSV, 1 RGB, 2 gradient, 3 colour set) and records it; the
// first call of the program always applies, later ones only a change.
void set_color_variability_type(int16_t type);
// The brush setting of the colour expression.
inline constexpr int16_t kColourExpressionSetting = 75;
// A colour or placement setting of the current brush changed: its dabs' colour
// and location procedures are chosen again (a colour expression starts or
// stops their gradation) from the next stroke on.
void rechoose_dab_variability();
// Enables the three sliders for HSV and RGB (not for an image hose) and gives
// them the labels and tool tips of the kind; disabled ones keep their texts.
void update_color_variability_labels();
// The amounts' setters (16.16, 0 to 1/2) and their change procedures, which
// record every change.
void set_cvar_h(int32_t value);
void set_cvar_s(int32_t value);
void set_cvar_v(int32_t value);
void cvar_h_respond();
void cvar_s_respond();
void cvar_v_respond();
// A replayed amount (0 hue or red, 1 saturation or green, 2 value or blue):
// applied and recorded without the test for an unchanged value, the panel
// slider left where it is.
void replay_color_variability_amount(int amount, int32_t value);
