// The records and procedures the host hands an image plug-in of another
// maker (a pixel buffer's description, rectangles and plane lists for
// copying, the buffer and handle suites, colour services and the callback
// types). Plain C, needs only <stdint.h>; every record has a fixed layout.
#ifndef ORVELLA_IMAGE_CALLBACKS_H
#define ORVELLA_IMAGE_CALLBACKS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the image callbacks. */
#define kOrvImageNoError 0
#define kOrvImageFailed ((int32_t)0x80010001)
#define kOrvImageModeNotBuilt ((int32_t)0x80010006)
#define kOrvImageUserAborted ((int32_t)0x80010080)
#define kOrvImageOutOfMemory (-108)
#define kOrvImageNoImage (-1)

/* Image modes. */
enum {
    kOrvImageModeBitmap = 0,
    kOrvImageModeGrayscale = 1,
    kOrvImageModeIndexed = 2,
    kOrvImageModeRGB = 3,
    kOrvImageModeCMYK = 4
};

/* Image slots. */
enum { kOrvImageSlotInput = 0, kOrvImageSlotOutput = 1, kOrvImageSlotMask = 2 };

/* A plane number no buffer has: the plane is filled. */
#define kOrvImageFillPlane 255

/* One pixel buffer. The byte of plane position k of the pixel in row y and
 * column x lies at baseAddr + y * rowBytes + x * colBytes + k * planeBytes;
 * colorCodes[k] names the plane at position k (RGB: 0 red, 1 green, 2 blue,
 * 3 alpha; a mask has plane 0). */
typedef struct sEntireImageInfo {
    int32_t slot;
    uint8_t* baseAddr;
    int32_t mode;
    int32_t width;
    int32_t height;
    int32_t hRes; /* 16.16 pixels per inch */
    int32_t vRes;
    const uint8_t* redTable; /* 256 entries each, indexed images */
    const uint8_t* greenTable;
    const uint8_t* blueTable;
    int32_t bitsPerPixel;
    int32_t planes;
    int32_t depth;
    int32_t colBytes;
    int32_t rowBytes;
    int32_t planeBytes;
    int16_t colorCodes[16];
    int32_t bounds[4]; /* top, left, bottom, right */
    int16_t dummyPlaneValue; /* -1: none given */
} sEntireImageInfo;

/* A rectangle in its buffer's coordinates: top, left, bottom, right. */
typedef struct sSectionInfo {
    int32_t top, left, bottom, right;
} sSectionInfo;

/* The planes to copy, in the order of their positions in the destination. */
typedef struct sPlanesList {
    int16_t count;
    int16_t plane[16];
} sPlanesList;

/* A rectangle as the display procedure receives it. */
typedef struct OrvImageRect {
    int32_t top, left, bottom, right;
} OrvImageRect;

/* Pixels a plug-in asks the host to show. */
typedef struct OrvImagePixelMap {
    int32_t version;
    OrvImageRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
} OrvImagePixelMap;

/* Colour service requests. */
enum {
    kOrvColorServicesChooseColor = 0,
    kOrvColorServicesConvertColor = 1,
    kOrvColorServicesSamplePoint = 2,
    kOrvColorServicesGetSpecialColor = 3
};
enum { kOrvSpecialColorForeground = 0, kOrvSpecialColorBackground = 1 };

typedef struct OrvColorServicesInfo {
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    uint8_t resultGamutInfoValid;
    uint8_t resultInGamut;
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    int16_t colorComponents[4];
    void* reserved;
    const uint8_t* pickerPrompt;
    int16_t specialColorID;
} OrvColorServicesInfo;

/* A buffer of the buffer suite; the pointer itself identifies it. */
typedef struct OrvImageBuffer OrvImageBuffer;
typedef char** OrvImageHandle;

typedef uint8_t (*OrvTestAbortProc)(void);
typedef void (*OrvProgressProc)(int32_t done, int32_t total);
typedef void (*OrvHostProc)(int16_t selector, int32_t* data);
typedef void (*OrvProcessEventProc)(void* event);
typedef int16_t (*OrvDisplayPixelsProc)(const OrvImagePixelMap* source, const OrvImageRect* srcRect,
                                        int32_t dstRow, int32_t dstCol, void* platformContext);
typedef int16_t (*OrvColorServicesProc)(OrvColorServicesInfo* info);

#define kOrvBufferProcsVersion 2
#define kOrvBufferProcsCount 6
typedef struct BufferProcs {
    int16_t bufferProcsVersion;
    int16_t numBufferProcs;
    int16_t (*allocateProc)(int32_t size, OrvImageBuffer** buffer);
    uint8_t* (*lockProc)(OrvImageBuffer* buffer, uint8_t moveHigh);
    void (*unlockProc)(OrvImageBuffer* buffer);
    void (*freeProc)(OrvImageBuffer* buffer);
    int32_t (*spaceProc)(void);
    void (*reserveProc)(int32_t size);
} BufferProcs;

#define kOrvHandleProcsVersion 1
#define kOrvHandleProcsCount 8
typedef struct HandleProcs {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    OrvImageHandle (*newProc)(int32_t size);
    void (*disposeProc)(OrvImageHandle h);
    int32_t (*getSizeProc)(OrvImageHandle h);
    int16_t (*setSizeProc)(OrvImageHandle h, int32_t size);
    char* (*lockProc)(OrvImageHandle h, uint8_t moveHigh);
    void (*unlockProc)(OrvImageHandle h);
    void (*recoverSpaceProc)(int32_t size);
    void (*disposeRegularHandleProc)(OrvImageHandle h);
} HandleProcs;

#ifdef __cplusplus
}
#endif

#endif
