// The auto-painting controls: the six sliders, the three "random" check
// boxes, the stroke-mode switches and the choice of a style and a colour, as
// the palette's controls reach them by item name through the command
// dispatcher. They write the engine's settings and keep the controls in step.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::AutoPaint {

// The slider family, each a 16.16 setting of the engine.
enum class AutoPaintSlider { Randomness, Pressure, Length, Direction, Size, Speed };

// Stores a slider's value exactly as the control sends it (no scaling or
// clamping; the stroke generator reads it as it is). Refreshes nothing.
void SliderRespond(AutoPaintSlider slider, int32_t value);
// Every control of the slider's update category shows the stored value.
void SliderChanged(AutoPaintSlider slider);
// The value a slider's setting holds.
int32_t SliderValue(AutoPaintSlider slider);

// The three "random" check boxes: the setting, then their category.
void PressureRandomChanged(bool on);
void LengthRandomChanged(bool on);
void DirectionRandomChanged(bool on);

// Smart strokes on: random strokes off, the smart-settings switch usable and
// the random-stroke controls (not the speed) disabled; off does the opposite.
void SetEnableSmartStroke(bool on);
// Smart settings on also selects the brush category "Smart Strokes".
void SetEnableSmartSettings(bool on);
// The palette's random-strokes switch: random strokes on paint random strokes
// (no smart strokes, no source copy); off goes back to smart strokes.
void SetEnableRandomStrokes(bool on);

// Applies the custom style (useCustom) or the style the current number names
// to the settings, the strokes list and the controls. The number is checked
// against the lists before any of them is read.
void ApplyCurrentStyle(bool useCustom);
// Makes listed style `number` (1-based, as the styles list keys its entries)
// current and applies it. The custom style is dropped first, so the number
// always names the regular style the user chose; a number outside the list
// applies the nearest listed style.
void ChooseListedStyle(int number);
// Applies entry `item` of the combined colour list (1 to 14: photo-enhance
// presets, from 15 on: colour schemes) to the underpainting effect and its
// control; an item below 1 is refused.
void SetAutoPaintingColor(short item);

// Every control shows the engine's settings (the sliders, the check boxes
// and the stroke-mode switches).
void ShowControlValues();

// Start-up attaches the controls' actions; shut-down takes them off.
void AttachAutoPaintingControls();
void DetachAutoPaintingControls();

} // namespace Zantiq::Orvella::AutoPaint
