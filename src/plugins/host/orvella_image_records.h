// The parameter blocks the host hands an image filter, acquire or export
// plug-in with each selector, and the selector numbers. Plain C; needs only
// <stdint.h> and the callback records. Rectangles are top, left, bottom,
// right in pixels; a rectangle whose bottom is not below its top, or whose
// right is not right of its left, is empty.
#ifndef ORVELLA_IMAGE_RECORDS_H
#define ORVELLA_IMAGE_RECORDS_H

#include <stdint.h>

#include "orvella_image_callbacks.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OrvRect16 {
    int16_t top, left, bottom, right;
} OrvRect16;
typedef struct OrvPoint16 {
    int16_t v, h;
} OrvPoint16;

typedef int16_t (*OrvAdvanceStateProc)(void);

/* Filter selectors. */
enum {
    kOrvFilterSelectorAbout = 0,
    kOrvFilterSelectorParameters = 1,
    kOrvFilterSelectorPrepare = 2,
    kOrvFilterSelectorStart = 3,
    kOrvFilterSelectorContinue = 4,
    kOrvFilterSelectorFinish = 5
};
/* Filter cases. */
enum {
    kOrvFilterCaseFlatImageNoSelection = 1,
    kOrvFilterCaseFlatImageWithSelection = 2,
    kOrvFilterCaseFloatingSelection = 3,
    kOrvFilterCaseEditableTransparencyNoSelection = 4,
    kOrvFilterCaseEditableTransparencyWithSelection = 5,
    kOrvFilterCaseProtectedTransparencyNoSelection = 6,
    kOrvFilterCaseProtectedTransparencyWithSelection = 7
};
/* A plug-in result: the user cancelled in the plug-in's own dialog. */
#define kOrvUserCanceledErr (-128)
#define kOrvPlugInHostInsufficient (-30900)

typedef struct OrvFilterRecord {
    OrvTestAbortProc abortProc;
    OrvProgressProc progressProc;
    OrvImageHandle parameters; /* the plug-in's own, kept between runs */
    OrvPoint16 imageSize;
    int16_t planes;
    OrvRect16 filterRect;
    uint16_t background[3], foreground[3];
    uint8_t backColor[4], foreColor[4];
    int32_t maxSpace;
    int32_t bufferSpace; /* read back after prepare */
    OrvRect16 inRect;    /* what the plug-in asks for next */
    int16_t inLoPlane, inHiPlane;
    OrvRect16 outRect;
    int16_t outLoPlane, outHiPlane;
    void* inData;  /* handed out by the host */
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    uint8_t isFloating, haveMask, autoMask;
    OrvRect16 maskRect;
    void* maskData;
    int32_t maskRowBytes;
    uint32_t hostSig;
    OrvHostProc hostProc;
    int16_t imageMode;
    int32_t imageHRes, imageVRes; /* 16.16 pixels per inch */
    OrvPoint16 floatCoord, wholeSize;
    OrvProcessEventProc processEvent;
    OrvDisplayPixelsProc displayPixels;
    BufferProcs* bufferProcs;
    HandleProcs* handleProcs;
    OrvColorServicesProc colorServices;
    OrvAdvanceStateProc advanceState;
    uint8_t supportsAbsolute, wantsAbsolute, cannotUndo, supportsDummyChannels;
    int32_t inputRate, maskRate; /* 16.16 sampling rates */
    int16_t inPreDummyPlanes, inPostDummyPlanes, outPreDummyPlanes, outPostDummyPlanes;
    int32_t inColumnBytes, inPlaneBytes, outColumnBytes, outPlaneBytes;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    int16_t inLayerPlanes, inTransparencyMask, inLayerMasks, inInvertedLayerMasks, inNonLayerPlanes;
    int16_t outLayerPlanes, outTransparencyMask, outLayerMasks, outInvertedLayerMasks, outNonLayerPlanes;
    int16_t absLayerPlanes, absTransparencyMask, absLayerMasks, absInvertedLayerMasks, absNonLayerPlanes;
    int32_t outTileHeight, outTileWidth;
    int16_t* platformData;
} OrvFilterRecord;

/* Acquire selectors. */
enum {
    kOrvAcquireSelectorAbout = 0,
    kOrvAcquireSelectorStart = 1,
    kOrvAcquireSelectorContinue = 2,
    kOrvAcquireSelectorFinish = 3,
    kOrvAcquireSelectorPrepare = 4,
    kOrvAcquireSelectorFinalize = 5
};

typedef struct OrvAcquireRecord {
    OrvTestAbortProc abortProc;
    OrvProgressProc progressProc;
    int32_t maxData;
    int16_t imageMode; /* kOrvImageMode* */
    OrvPoint16 imageSize;
    int16_t depth, planes;
    int32_t imageHRes, imageVRes;
    uint8_t redLUT[256], greenLUT[256], blueLUT[256];
    void* data; /* the rectangle delivered; null when no more follows */
    OrvRect16 theRect;
    int16_t loPlane, hiPlane, colBytes;
    int32_t rowBytes;
    int32_t planeBytes;
    uint8_t filename[256]; /* length byte + text */
    int16_t vRefNum;
    uint8_t dirty;
    int16_t planeMap[16];
    uint8_t canTranspose, needTranspose;
    int32_t diskSpace;
    int32_t (*spaceProc)(void);
    uint32_t hostSig;
    OrvHostProc hostProc;
    OrvProcessEventProc processEvent;
    OrvDisplayPixelsProc displayPixels;
    int16_t hostModes;
    BufferProcs* bufferProcs;
    HandleProcs* handleProcs;
    uint8_t canReadBack, wantReadBack, acquireAgain, canFinalize, wantFinalize;
    OrvAdvanceStateProc advanceState;
} OrvAcquireRecord;

/* Export selectors. */
enum {
    kOrvExportSelectorAbout = 0,
    kOrvExportSelectorStart = 1,
    kOrvExportSelectorContinue = 2,
    kOrvExportSelectorFinish = 3,
    kOrvExportSelectorPrepare = 4
};

typedef struct OrvExportRecord {
    OrvTestAbortProc abortProc;
    OrvProgressProc progressProc;
    int32_t maxData;
    int16_t imageMode;
    OrvPoint16 imageSize;
    int16_t depth, planes;
    int32_t imageHRes, imageVRes;
    OrvRect16 theRect; /* what the plug-in asks for next; empty: done */
    int16_t loPlane, hiPlane;
    void* data;        /* handed out by the host */
    int32_t rowBytes;
    int16_t vRefNum;
    uint8_t dirty;
    OrvRect16 selectBBox;
    uint32_t hostSig;
    OrvHostProc hostProc;
    OrvProcessEventProc processEvent;
    OrvDisplayPixelsProc displayPixels;
    BufferProcs* bufferProcs;
    HandleProcs* handleProcs;
    int16_t thePlane;
    OrvAdvanceStateProc advanceState;
} OrvExportRecord;

#ifdef __cplusplus
}
#endif

#endif
