// What a dialog's slider over a data source shows where its layout file
// writes no ends of its own: the steps per unit, the decimals of the number
// field over the same source and the ends, stated in code beside the
// values the slider sets, so that a library below the dialogs' layout
// source states them too.
#pragma once

#include <algorithm>

namespace Zantiq::Orvella::DataBinding {

// What a row's slider shows in its dialog's layout file: its steps per unit,
// the decimals of its number field and its ends, the row's checked range or
// ends of its own. A row without steps shows nothing: its file gives the ends.
struct SliderShown {
    int scale = 0;
    int decimals = 0;
    bool ownEnds = false;
    float least = 0.0f;
    float most = 0.0f;
};
// The slider shows the row's checked range.
constexpr SliderShown slider_shows_range(int scale, int decimals) {
    return {scale, decimals};
}
// The slider shows ends the row's range does not check (those the effect takes).
constexpr SliderShown slider_shows_ends(float least, float most, int scale, int decimals) {
    return {scale, decimals, true, least, most};
}
// A slider over a source of radians that shows whole degrees: its ends are
// in the degrees it shows, as a layout file writes a slider in degrees.
constexpr SliderShown slider_shows_degrees(float least, float most) {
    return slider_shows_ends(least, most, 1, 0);
}

// A slider over a source a dialog makes itself, outside a family, and what it
// shows in the dialog's layout file: ends of its own, the range the dialog
// holds the source to.
struct ShownSlider {
    const char* name;
    SliderShown shown = {};

    constexpr bool shows() const {
        return shown.scale > 0 && shown.ownEnds && shown.least < shown.most;
    }
    constexpr float shownLeast() const { return shown.least; }
    constexpr float shownMost() const { return shown.most; }
    // Whether `value` lies within the ends (not a number does not).
    constexpr bool holds(float value) const { return value >= shown.least && value <= shown.most; }
    // `value` held to the ends.
    constexpr float held(float value) const { return std::clamp(value, shown.least, shown.most); }
};

} // namespace Zantiq::Orvella::DataBinding
