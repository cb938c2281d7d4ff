// Placeholder until the owner's code lands; removed when merged.
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_files.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_swatches.h"
#include "utility/pixel_blocks.h"

// The handler gets this object and a null third argument, so no member function is named to be
// told of modifier changes.
CColorMixCanvas::CColorMixCanvas() : m_modifierHandler("pending", this, nullptr) {}
CColorMixCanvas::~CColorMixCanvas() = default;
// The canvas is built on the first call and lives until the program exits; each caller gets the
// same object.
CColorMixCanvas& CColorMixCanvas::instance() {
    static CColorMixCanvas pad;
    return pad;
}
int CColorMixCanvas::MouseDown(int, int, int) { return 0; }
int CColorMixCanvas::MouseDrag(int, int, int) { return 0; }
int CColorMixCanvas::MouseUp(int, int, int) { return 0; }
int CColorMixCanvas::MouseEnter() { return 0; }
void CColorMixCanvas::Initialize() {}
// The caller's rectangle is left as it came in, so it must hold a sensible value before the call.
void CColorMixCanvas::GetUpdateRect(Zantiq::Orvella::Utility::Rect&) {}
int CColorMixCanvas::GetCurrentCursor() { return 0; }
bool CColorMixCanvas::ToggleBrushLoading() { return false; }
void CColorMixCanvas::generatePixelRowPointers(short, short, short, short, short, short) {}
// The answer is null for any row, so a caller has to test it before reading or writing pixels.
unsigned int* CColorMixCanvas::getPixelRowPointer(short) { return nullptr; }
void CColorMixCanvas::DoMixerPaletteClear(bool) {}
void CColorMixCanvas::DoMixerPaletteFactoryReset() {}
void CColorMixCanvas::DoMixerColorSet() {}
CPicture* CColorMixCanvas::Canvas() { return nullptr; }
void CColorMixCanvas::ResetScale() {}
void CColorMixCanvas::DoMixerPaletteZoomIn() {}
void CColorMixCanvas::DoMixerPaletteZoomOut() {}
unsigned int CColorMixCanvas::CanvasColor() { return 0; }
void CColorMixCanvas::SetCanvasColor(unsigned int) {}
void CColorMixCanvas::Finalize() {}
// The rectangle is dropped and kMixerOk is still answered, so the status says nothing about a
// stored update area.
MixerStatus CColorMixCanvas::UpdateRect(gCRect) { return kMixerOk; }
void CColorMixCanvas::DoMixerPaletteSetTool(unsigned short) {}
void CColorMixCanvas::SetMixerBrushSize(float) {}
bool CColorMixCanvas::ToggleMixingMode() { return false; }
bool CColorMixCanvas::IsSubtractiveMode() { return false; }
bool CColorMixCanvas::ToggleUseMixerBrushLoading() { return false; }
bool CColorMixCanvas::ChargeWellFromMixer() { return false; }
uint32_t CColorMixCanvas::MixerWellColor(float, float) { return 0; }
// False comes back with neither well array nor the flag written, so the caller may not read them
// after a false answer.
bool CColorMixCanvas::GetMixerBrushWells(unsigned int*, unsigned int*, bool&) { return false; }
void CColorMixCanvas::CopyToMixerBrushWells(const unsigned int*, bool) {}
void CColorMixCanvas::CopyTo2DMixerBrushWells(const unsigned int*) {}
void CColorMixCanvas::SetFlatWellsFromMixerBrush(bool) {}
void CColorMixCanvas::Set2DWellsFromMixerBrush(bool) {}

MixerSwatchColours& MixerSwatchColours::instance() {
    static MixerSwatchColours swatches;
    return swatches;
}
void MixerSwatchColours::Reset() {}
unsigned int MixerSwatchColours::GetColour(unsigned short) const { return 0; }
// -1 is no value an unsigned short index can hold, so it cannot be confused with a swatch that
// GetColour accepts.
int MixerSwatchColours::Current() const { return -1; }

namespace Mixer {
// One state object for the whole program, built on first use; callers get a reference and change
// it in place.
ModuleState& State() {
    static ModuleState state;
    return state;
}
} // namespace Mixer

void save_mixer_scratch() {}
bool load_mixer_scratch() { return false; }
void ReloadCurrentMixer() {}
void load_mixer_colors(const TKvoStringUTF8&) {}
void save_mixer_colors() {}
bool ColorMixPersistData() { return true; }
bool CColorMixCanvas::MixerBrushLoaded() { return false; }
void CColorMixCanvas::SetCanvasWells(const unsigned int*, bool, gCRPoint) {}
bool CColorMixCanvas::IsMixerBrushLoading() { return false; }
void CColorMixCanvas::ResetInvLut() {}
// A size of 0 goes with the null pointer, so a loop bounded by size does not touch it. The flag is
// not written and keeps the caller's value.
const unsigned int* CColorMixCanvas::GetCanvasWells(int& size, bool&) {
    size = 0;
    return nullptr;
}
// 1.0 leaves coordinates unchanged when they are multiplied or divided by the scale; 0 would break
// a division.
float CColorMixCanvas::Scale() { return 1.0f; }
void MixerSwatchColours::SetColour(unsigned short, unsigned int) {}
void MixerSwatchColours::SetCurrent(int) {}
int CColorMixCanvas::GetMixerPaletteTool() { return kMixerToolNone; }
// Both path functions ignore the index and return a default-constructed string by value.
TKvoStringUTF8 MixerColorsFilePath(int) { return TKvoStringUTF8(); }
TKvoStringUTF8 MixerPadFilePath(int) { return TKvoStringUTF8(); }
