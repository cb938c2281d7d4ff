// Image strips, the rectangles of an image that a hosted image plug-in asks
// for in its own layout, copied between the document and its buffer through
// host buffers of 32-bit ARGB pixels.
//
// A run uses one ImageInfo: clear_ImageInfo, a constructor, then the
// installed operations in order: lastCallBeforePlugin, lastCallBeforeStripLoop,
// readOrWriteStrip for every request, firstCallAfterStripLoop with the run's
// status, handOverImage (filters and acquisitions), destroyStrips.
//
// The plug-in works on copies only. Its writes to the output image are held
// by the strip state and reach the image only when firstCallAfterStripLoop
// is given status 0; any other status drops them and the image stays as it
// was. Every request is checked before a pixel moves: the rectangle must
// fit 16-bit coordinates, the plane list 16 entries, and the plug-in's
// layout (depth, planes, column, row and plane steps) must lie inside the
// buffer the host made for it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/strings/kvo_string.h"
#include "picture/database_handle.h"
#include "plugins/host/orvella_image_callbacks.h"

namespace Zantiq::Orvella::Plugins::Host {

struct ImageInfo;
using StripOperation = int32_t (*)(ImageInfo*);
using StripStatusOperation = int32_t (*)(ImageInfo*, int32_t status);
using StripHandOver = int32_t (*)(ImageInfo*, Picture::canvas*& out);

// The output rows a run has written, held until the run succeeds.
class PendingOutput;

// The private state behind an ImageInfo (one per run; the caller owns it).
struct StripState {
    StripState();
    ~StripState();
    StripState(const StripState&) = delete;
    StripState& operator=(const StripState&) = delete;

    Picture::canvas* picture = nullptr;          // the document: composited reads, resolution; the picture built
    sEntireImageInfo hostBuffers[3]{};  // ARGB buffers per slot (input, output, mask)
    char** hostBufferHandles[3]{};
    char** pluginBufferHandles[3]{};
    int32_t pluginBufferRowBytes[3]{};
    int32_t pluginBufferRows[3]{};
    Picture::picture_database inputImage;        // input and mask slots
    Picture::picture_database outputImage;       // output slot
    Picture::picture_database slotImages[3];
    int32_t slotOffsetH[3]{};
    int32_t slotOffsetV[3]{};
    bool hostOwnsPluginBuffer = false;
    bool ownsPicture = false;
    bool compositeFirst = false;
    int32_t builtMode = kOrvImageModeRGB;
    std::unique_ptr<PendingOutput> pending;
    // How many times pixels were fetched from an image (reuse is observable).
    int32_t imageFetches = 0;
};

struct ImageInfo {
    sEntireImageInfo entireImage{};
    sEntireImageInfo stripBuffer{};
    int32_t filterBounds[4]{};
    bool hasSelection = false;
    bool useFilterBounds = false;
    bool layerHasTransparency = false;
    bool transparencyProtected = false;
    uint32_t foregroundColor = 0;
    uint32_t backgroundColor = 0;
    sPlanesList planesList{};
    bool isReading = false;
    bool filterInPlace = false;
    bool buildsNewImage = false;
    StripState* stripState = nullptr;
    int32_t isLastImage = 0;
    int32_t imageIndex = 0;
    TKvoStringUTF8 sourceName;

    StripOperation lastCallBeforePlugin = nullptr;
    StripOperation lastCallBeforeStripLoop = nullptr;
    StripOperation readOrWriteStrip = nullptr;
    StripStatusOperation firstCallAfterStripLoop = nullptr;
    StripOperation saveCurrentImageAndStartNewImage = nullptr;
    StripHandOver handOverImage = nullptr;
    StripOperation destroyStrips = nullptr;
};

// An ARGB buffer record with no memory (slot and dummyPlaneValue kept).
void set_empty_argb(sEntireImageInfo& info);

// Installs operations that do nothing and return 0.
void clear_ImageInfo(ImageInfo* info);
void Initialize_ImageStripsHandles(ImageInfo* info);

// Filters: in place, the host makes the plug-in's buffers.
int32_t FilterStrips_FromImage__ConstructoR(ImageInfo* info, StripState* state);
// Exports: reads of the composited document into buffers the host makes,
// or into a buffer the caller supplies in stripBuffer.baseAddr.
int32_t ExtractStrips_FromImage__ConstructoR(ImageInfo* info, StripState* state);
int32_t ExtractStripsToExternalBuffer_FromImage__ConstructoR(ImageInfo* info, StripState* state);
// Acquisitions: writes build a new picture from buffers the caller supplies.
int32_t Build_Image_FromStrips__Constructor(ImageInfo* info, StripState* state);

// The operations the constructors install.
int32_t PSPI__LastCallBefore_Plugin(ImageInfo* info);
int32_t PSPI__LastCallBeforeStripLoop(ImageInfo* info);
int32_t PSPI__ReadOrWriteStrip(ImageInfo* info);
int32_t PSPI__FirstCallAfterStripLoop(ImageInfo* info, int32_t status);
int32_t Build_Image_FromStrips__SaveCurrentImageAndStartNewImage(ImageInfo* info);
int32_t PSPI__HandOverImage(ImageInfo* info, Picture::canvas*& out);
int32_t PSPI__Destructor(ImageInfo* info);

// Colour codes.
void Set_colorCodes_To_ARGB(int16_t* codes);
void Set_colorCodes_To_BGRA(int16_t* codes);
void Set_colorCodes_To_RGBA(int16_t* codes);
void Set_colorCodes_To_Unity(int16_t* codes);
void Set_colorCodes_To_piPBvalues(const int16_t* source, int16_t* destination);

// Host routines for the runs.
uint32_t GetHostSig();
// Cancel keys: Escape, or Command with period.
bool is_user_cancel_keys(bool escape, bool command, bool period);
bool EmptyRect_piPB(const int32_t* rect); // top, left, bottom, right
void DisposeHandle_piPB(char*** handle);
inline int32_t ConvertErrorCodeToPSPIErrorCode(int32_t error) { return error; }

} // namespace Zantiq::Orvella::Plugins::Host
