// What the effect dialogs keep from one opening to the next while the program
// runs (the surface lighting saved at its first opening, the Pop Art Fill
// colours of the last OK, the diffuse share the older
// surface texture line keeps, the camera path of Camera Motion Blur, the
// Place Elements settings, the Colour Overlay list entry, the Apply Surface
// Texture source row, the Apply Marbling steps of the last OK, the Adjust
// Selected Colours source and colour, the Custom Tile grout colour of the
// last OK).
#pragma once

#include "platform/core/owned_part.h"

namespace Zantiq::Orvella::Effects {

class SurfaceLightingMemory;
struct PopArtFillMemory;
struct OlderSurfaceTextureMemory;
class CameraPathStore;
struct PlaceElementsMemory;
struct ColorOverlayMemory;
struct SurfaceTextureDialogMemory;
struct MarblingStepsMemory;
struct AdjustSelectedColorsMemory;
struct CustomTileMemory;

class DialogMemory {
public:
    DialogMemory();
    ~DialogMemory();
    DialogMemory(const DialogMemory&) = delete;
    DialogMemory& operator=(const DialogMemory&) = delete;

    // Made on first use, in the dialog's own file (which alone knows the
    // type); tests lend their own to start afresh.
    OwnedPart<SurfaceLightingMemory> surfaceLighting;
    OwnedPart<PopArtFillMemory> popArtFill;
    OwnedPart<OlderSurfaceTextureMemory> olderSurfaceTexture;
    OwnedPart<CameraPathStore> cameraPath;
    OwnedPart<PlaceElementsMemory> placeElements;
    OwnedPart<ColorOverlayMemory> colorOverlay;
    OwnedPart<SurfaceTextureDialogMemory> surfaceTextureDialog;
    OwnedPart<MarblingStepsMemory> marblingSteps;
    OwnedPart<AdjustSelectedColorsMemory> adjustSelectedColors;
    OwnedPart<CustomTileMemory> customTile;
};

// The program's dialog memory, kept by effects_services(): never destroyed,
// so that a dialog closed while static objects are torn down at exit still
// finds it.
DialogMemory& DialogMemoryOfProgram();

} // namespace Zantiq::Orvella::Effects
