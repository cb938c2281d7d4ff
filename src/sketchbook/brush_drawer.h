// The sketch-pad brush drawer: its data sources ("drawer-state", "category",
// "current-brush" and the three button-visibility sources), the toggle
// command, and what its buttons do: pick one of eleven sketch-pad brushes
// (the "Sketch_Pad" category's variants), a brush size or an opacity. The
// buttons reach it as clicks with the button's text of the responders
// "brush-selector-click", "brush-size-selector-click" and
// "brush-opacity-selector-click".
#pragma once

#include <string>

namespace Zantiq::Orvella::Sketchbook {

// The variant key the sketch-pad brush number selects (0 to 10); null for
// any other number.
const char* SketchPadBrushKey(int number);

// Sets "current-brush"; a number from 0 to 10 selects that brush of the
// "Sketch_Pad" category when it changes. False when the number selects
// nothing or the library has no such brush.
bool SetSketchPadBrush(int number);
int CurrentSketchPadBrush();

void OpenBrushDrawer();
void CloseBrushDrawer();
void ToggleBrushDrawer();
bool BrushDrawerOpen();
// Runs the button-visibility rule for the current tool (tool 1 the brush;
// a negative tool: none, nothing changes).
void UpdateDrawerButtons(int tool);
bool DrawerButtonVisible(const char* name);
// The size and opacity buttons: their text read as a number (not a number
// gives 0); the radius is clamped to 1 and the largest radius, the opacity
// to 0 to 100 percent.
void ClickBrushSizeButton(const std::wstring& text);
void ClickBrushOpacityButton(const std::wstring& text);
// A brush button: its text is the variant key of the drawer's category
// ("BrushDefaults|BrushCategory", the "Sketch_Pad" category).
bool ClickBrushButton(const std::wstring& text);
// Starts the button-visibility rule: it runs now, whenever the drawer opens
// or closes and whenever the current tool changes. Once per process.
void InitDrawerButtons();

void AttachBrushDrawerCommands();

} // namespace Zantiq::Orvella::Sketchbook
