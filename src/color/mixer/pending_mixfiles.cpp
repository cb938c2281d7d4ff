// Placeholder until the owner's code lands; removed when merged.
// The least of the pad's static operations the mixer's files call.
#include "color/mixer/color_mix_canvas.h"

#include "utility/pixel_blocks.h"

namespace {
struct PendingPad {
    std::unique_ptr<CPicture> picture;
    float scale = 1.0f;
    gCRPoint pan{0.5f, 0.5f};
    unsigned int background = 0xFFFFFFFBu;
};
// The pad is a function-local static, built on the first call and shared by every function below,
// so a value stored by SetParams is what Scale, Pan and CanvasColor answer next.
PendingPad& Pending() {
    static PendingPad pad;
    return pad;
}
} // namespace

// Null until DoMixerPaletteClear has made the picture. The pad keeps ownership, so a caller must
// not delete it.
CPicture* CColorMixCanvas::Canvas() { return Pending().picture.get(); }
float CColorMixCanvas::Scale() { return Pending().scale; }
gCRPoint CColorMixCanvas::Pan() { return Pending().pan; }
unsigned int CColorMixCanvas::CanvasColor() { return Pending().background; }
void CColorMixCanvas::SetParams(float scale, gCRPoint pan, unsigned int background, bool) {
    Pending().scale = scale;
    Pending().pan = pan;
    Pending().background = background;
}
void CColorMixCanvas::DoMixerPaletteClear(bool) {
    PendingPad& pad = Pending();
    if (!pad.picture) {
        CRect all(0, 0, kMixerPadSize, kMixerPadSize);
        pad.picture = std::make_unique<CPicture>(&all);
    }
    // A second clear reuses the picture and only refills it with zero pixels.
    if (pad.picture->valid) pad.picture->Fill(CPixel(0));
}
