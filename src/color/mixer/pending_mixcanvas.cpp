// Placeholder until the owner's code lands; removed when merged.
// Each group compiles out once its owner's source file is in the tree.
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_files.h"
#include "color/mixer/mixer_palette.h"
#include "color/mixer/mixer_state.h"
#include "utility/pixel_blocks.h"

#if !__has_include("color/mixer/color_mix_tool_base.cpp")
// Matches the 24.0 that MixerBrushSizeSetting starts with, so tool and setting agree before any
// size is handed over.
CColorMixToolBase::CColorMixToolBase() { m_size = 24.0f; }
CColorMixToolBase::~CColorMixToolBase() = default;
// The rectangle is left as the caller passed it; a default gCRect counts as empty.
void CColorMixToolBase::SetCanvasInvalidationArea(CColorMixCanvas*, gCRect&) {}
// Zero is kMixerOk, so callers carry on as if the quad had been drawn while the pad stays
// unchanged.
MixerStatus CColorMixToolBase::StartQuad(CColorMixCanvas*, const gCRPoint&, const gCRPoint&, gCRect&, int) { return 0; }
MixerStatus CColorMixToolBase::DrawQuad(CColorMixCanvas*, const gCRPoint&, const gCRPoint&, const gCRPoint&,
                                        const gCRPoint&, int) {
    return 0;
}
// The intersection is the origin for any input.
gCRPoint CColorMixToolBase::DabSelfIntersect(const gCRPoint&, const gCRPoint&, const gCRPoint&,
                                             const gCRPoint&) const {
    return {};
}
float CColorMixToolBase::RasterIntersect(const gCRPoint&, const gCRPoint&, int) const { return 0; }
float CColorMixToolBase::RasterIntersectExtrapolate(const gCRPoint&, const gCRPoint&, int) const { return 0; }
void CColorMixToolBase::FilterWells(int) {}
// Reports success without touching the rectangle or the pad.
MixerStatus CColorMixToolBase::ProtectArea(CColorMixCanvas*, gCRect&, int, bool) { return 0; }
// Press, move and release all succeed without calling a dab function, so a stroke leaves no paint
// and no tool state behind.
MixerStatus CColorMixToolBase::ToolDown(CColorMixCanvas*, const CColorMixTabletPoint&, int) { return 0; }
MixerStatus CColorMixToolBase::ToolMove(CColorMixCanvas*, const CColorMixTabletPoint&, int) { return 0; }
MixerStatus CColorMixToolBase::ToolUp(CColorMixCanvas*, const CColorMixTabletPoint&, int) { return 0; }
MixerStatus CColorMixToolBase::MouseMove(CColorMixCanvas*, const CColorMixTabletPoint&, int) { return 0; }
// Neither edge point is written, so callers see the values they passed in, (0, 0) for a default
// gCRPoint.
void CColorMixToolBase::EdgeAt(const CColorMixTabletPoint&, int, gCRPoint&, gCRPoint&) const {}
#endif

#if !__has_include("color/mixer/color_mix_oil_paint.cpp")
CColorMixOilPaint::CColorMixOilPaint() = default;
CColorMixOilPaint::~CColorMixOilPaint() = default;
MixerStatus CColorMixOilPaint::SetupTool() { return 0; }
// The three dab steps report success and leave the rectangle as it came.
MixerStatus CColorMixOilPaint::DoFirstDab(CColorMixCanvas*, const CColorMixTabletPoint&, gCRect&, int) { return 0; }
MixerStatus CColorMixOilPaint::DoDab(CColorMixCanvas*, const CColorMixTabletPoint&, gCRect&, int) { return 0; }
MixerStatus CColorMixOilPaint::DoLastDab(CColorMixCanvas*, const CColorMixTabletPoint&, gCRect&, int) { return 0; }
// Nothing is written through the pixel pointer.
void CColorMixOilPaint::ApplyPaint(CColorMixCanvas*, uint32_t*, const gCRPoint&, float, int, int, float, int) {}
void CColorMixOilPaint::SampleCanvasPaint(CColorMixCanvas*, const gCRPoint&, const gCRPoint&, int) {}
// All four sides are 0, which gCRect::empty() reports as empty.
gCRect CColorMixOilPaint::ProtectSquare(const CColorMixTabletPoint&) const { return {}; }
#endif

#if !__has_include("color/mixer/color_mix_smear_tool.cpp")
CColorMixSmearTool::CColorMixSmearTool() = default;
CColorMixSmearTool::~CColorMixSmearTool() = default;
MixerStatus CColorMixSmearTool::SetupTool() { return 0; }
// As with the oil tool, the dab succeeds and the rectangle keeps its values.
MixerStatus CColorMixSmearTool::DoFirstDab(CColorMixCanvas*, const CColorMixTabletPoint&, gCRect&, int) { return 0; }
void CColorMixSmearTool::ApplyPaint(CColorMixCanvas*, uint32_t*, const gCRPoint&, float, int, int, float, int) {}
void CColorMixSmearTool::SampleCanvasPaint(CColorMixCanvas*, const gCRPoint&, const gCRPoint&, int) {}
#endif

#if !__has_include("color/mixer/mixer_state.cpp")
// Same name and signature as the function in mixer_state.cpp, so the two must never be linked
// together; the condition above ensures that. This one does not check the thread.
Mixer::ModuleState& Mixer::State() {
    static ModuleState state;
    return state;
}
#endif

#if !__has_include("color/mixer/mixer_palette.cpp")
// With this body a changed size setting reaches neither the tools nor the controls.
void MixerBrushSize_changeproc() {}
#endif

#if !__has_include("color/mixer/mixer_colors_file.cpp")
// The swatches keep their colours, so the Load_Mixer_Colors command has no effect.
void load_mixer_colors(const TKvoStringUTF8&) {}
#endif

#if !__has_include("color/mixer/mixer_pad_file.cpp")
// False tells the caller that no pad was loaded; the Open_Mixer_Pad command discards the result.
bool load_mixer_scratch(const TKvoStringUTF8&) { return false; }
#endif

#if !__has_include("color/mixer/mixer_pads.cpp")
// Neither call builds or links anything, so they may come in any order.
void BuildMixerPadsList() {}
void BridgeMixerPadsList() {}
// Both paths are default-constructed strings, whatever number is passed.
TKvoStringUTF8 MixerColorsFilePath(int) { return {}; }
TKvoStringUTF8 MixerPadFilePath(int) { return {}; }
#endif
