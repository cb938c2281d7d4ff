// The text tool's controls: the value behind each control of the text
// property bar and the font menu, and the steps that apply a changed value to
// the main canvas's current text layer with its undo entry and its recorded
// parameter line.
#pragma once

#include "picture/picture_forward.h"
#include "shapekernel/shapekernel_forward.h"

#include <cstdint>
#include <vector>

namespace Zantiq::Orvella::Text {

class TextFontMenu;

// Undo entry of every text parameter change (named "Text Parameter Change" in
// the Edit menu).
constexpr short kTextParametersUndo = 314;

class TextToolControls {
public:
    // The program's controls (one per process).
    static TextToolControls& instance();

    // Values in 16.16.
    int point_size = 24 << 16;
    int tracking = 4096;
    int leading = 1 << 16;
    int opacity = 1 << 16;
    int blur = 0;
    int blur_direction = 0;
    // The text's position along its curve, a fraction of the curve's length.
    int curve_centering = 0;
    // 1-based position in the font list; 0 means the first font.
    int16_t font_index = 0;
    int16_t previous_font_index = -1;
    int16_t justification = 0;
    int16_t curve_style = 0;
    int16_t shadow_state = 0;
    int16_t composite_method = 0;
    int16_t settings_for = 0; // 0 the text, 1 its shadow
    bool directional_blur = false;

    // The sliders' values: the value is stored and shown; on release (and on
    // a value typed into the field) it goes to the current text layer with
    // its own undo entry and recorded line.
    void set_point_size(int value);
    void set_tracking(int value);
    void set_leading(int value);
    void set_opacity(int value);
    void set_blur(int value);
    void set_blur_direction(int value);
    void set_curve_centering(int value);
    // A slider's drag step: the first step over a text layer makes the undo
    // entry, the release then makes none.
    enum class Slider { kPointSize, kTracking, kLeading, kOpacity, kBlur, kBlurDirection, kCurveCentering };
    void slider_drag(Slider slider, int value);
    void slider_release(Slider slider);

    void set_text_align(int16_t code);
    void set_text_shadow_state(int16_t code);
    // Code 0 sets the text on a straight baseline; the others along its
    // curve. The curve centering control is enabled only off the baseline.
    void set_text_curve_style(int16_t code);
    // The method code, and the position of the list entry that chose it,
    // which the composite method control is shown.
    void set_text_composite_method(int16_t code, int16_t position);
    void set_directional_blur(bool on);
    void set_settings_for(int16_t target);

    // The font list: the outline fonts texts may take, in list order.
    const std::vector<ShapeKernel::CFont*>& fonts();
    void set_font_index(int16_t index);
    // Applies the font at font_index to the current text layer when it
    // changed since the last time.
    void font_respond();
    // The font menu's choice: the font at that 0-based row of the list.
    void choose_font(int16_t row);
    ShapeKernel::CFont* current_text_font();
    // Sets a text layer's font with its undo entry and recorded line. A font
    // the text refuses raises the alert and leaves the layer, its undo and
    // the recording as they were. The result is that of CText::ChangeFont.
    int apply_font(Picture::text_cruiser* layer, ShapeKernel::CFont* font);
    float current_point_size() const { return float(point_size) / 65536.0f; }

    // While a text layer's handles drag it, the bar shows its point size and
    // its angle (whole degrees, 0 to 359); flag as the update dispatchers take it.
    void update_text_point_size(const Picture::text_cruiser* layer);
    void text_angle_update(bool flag);

    // The current colour changed: the text being edited (the current text
    // layer, selected, its controls on the text rather than its shadow)
    // takes it, as one undo step with its recorded parameter line. A text
    // already of that colour is left as it is.
    void text_color_change(uint32_t rgb);

    // The tool's font, point size and justification as a new text layer
    // finds them; what making the layer changed is put back and shown again.
    struct Kept {
        int16_t font_index;
        int point_size;
        int16_t justification;
    };
    Kept keep() const { return {font_index, point_size, justification}; }
    void put_back(const Kept& kept);
    // The shared controls act on the text again (a text layer was made).
    void controls_to_text();

    // Every control shows its value.
    void show_all();
    // The shared controls show the current text layer's values.
    void refresh_from_layer();
    // Every control of the text itself shows the current text layer's value
    // (its size, tracking, leading, justification, curve and position on
    // it, shadow), then the shared ones: a text made later takes them.
    void follow_layer();
    // Every control back to its start value, each a change of its own.
    void reset();
    // The font menu shows the current font's row.
    void ShowFontChoice();

private:
    int* SliderValue(Slider slider);
    void ApplySlider(Slider slider, Picture::text_cruiser* layer);
    template <class Apply> void ChangeLayer(Apply&& apply);

    void ShowMethodChoice();
    friend void install_text_controls();

    std::vector<ShapeKernel::CFont*> mFonts;
    // The font list the fonts were taken from; a list made again over a new
    // platform list is listed again.
    const ShapeKernel::CFontList* mFontsFrom = nullptr;
    bool mFontsBuilt = false;
    bool mDragged[7] = {};
    TextFontMenu* mMenu = nullptr;
    bool mShowingMethod = false;
};

// The main canvas's current layer when it is a text layer with its text.
Picture::text_cruiser* current_text_layer();

// The text of the angle indicator for an angle in radians: whole degrees,
// rounded, negative angles 0 and at most 359.
int text_angle_degrees(float radians);

// Attaches the controls' commands, the font menu's list and the property
// bar's refresh.
void install_text_controls();

} // namespace Zantiq::Orvella::Text
