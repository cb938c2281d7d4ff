// The layout of a layer's pixels while an effect works on them. A layer's
// empty pixels are no colour: an effect that averages, resamples or moves
// pixels works on the layer laid over black and over white (opaque pictures,
// as the canvas is), and each pixel's coverage and colour are rebuilt from the
// two results, so every such effect weights each pixel by its coverage without
// knowing it. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Effects {

// How an effect takes a layer's pixels (Effect::layerPixels).
enum class LayerPixels : unsigned char {
    // It averages, resamples, moves or lays pixels: it works on the layer
    // laid over black and over white, its coverage rebuilt from the two.
    kWeighted,
    // It reads neighbours but keeps the layer's coverage as it was: it works
    // on the layer laid over white, each pixel's coverage put back.
    kKeepsCoverage,
    // Each pixel's colour from its own (a tonal change): the layer's own
    // colours, each pixel's coverage put back.
    kPerPixel,
    // It takes the layer's pixels as they are stored.
    kAsStored,
};

// One run's working layout of a layer's `area` (layer coordinates; the whole
// layer, so that whatever the effect reads around its rectangle is laid out
// alike). `inverted`: the top byte holds opacity, not transparency.
class LayerWeighting {
public:
    LayerWeighting(RIP::IPictureDatabase* layer, const Rect& area, bool inverted);

    // The layer's pixels as stored, read once before the first pass; false
    // when the store could not serve them (nothing changed).
    bool readStored();
    // Whether every stored pixel read is opaque: the layer is then laid out
    // over black and over white as it is stored.
    bool allOpaque() const { return mAllOpaque; }
    // The area laid over black (`white` false) or white, opaque; false when
    // a tile could not be had.
    bool layOver(bool white);
    // The first pass's result (over black) kept for the rebuilding.
    bool keepBlackPass();
    // The pixels rebuilt from the passes and written back: inside `changed`
    // (the run's saved area) from the result over white and, unless
    // `keepCoverage`, the one over black kept before; elsewhere, and for
    // every pixel no pass changed, the pixel as stored.
    bool rebuild(const Rect& changed, bool keepCoverage);
    // The per-pixel form: the layer's coverage put back over `changed`,
    // whatever the pass left in the top bytes.
    bool putCoverageBack(const Rect& changed);

    // The word of a stored pixel laid over black or white (top byte 0).
    static uint32_t overBlack(uint32_t stored, bool inverted);
    static uint32_t overWhite(uint32_t stored, bool inverted);

    // The stored word whose layer, laid over black and over white, shows
    // `black` and `white`; or, keeping `keptTransparency`, over white.
    static uint32_t fromPasses(uint32_t black, uint32_t white, bool inverted);
    static uint32_t fromWhitePass(uint32_t white, int keptTransparency, bool inverted);

private:
    RIP::IPictureDatabase* mLayer;
    Rect mArea;
    bool mInverted;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mStored;
    std::vector<uint32_t> mBlack;
    bool mAllOpaque = false;
};

} // namespace Zantiq::Orvella::Effects
