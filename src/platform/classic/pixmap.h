// The classic QuickDraw pixel map: a description of a block of pixels (base address,
// row bytes with the pixel-map flag, bounds and pixel format) that other code draws from.
#pragma once

#include "platform/classic/mac_types.h"

struct PixMap {
    Ptr baseAddr = nullptr;
    SInt16 rowBytes = 0;  // bytes per row; the high bit marks a pixel map
    Rect bounds = {0, 0, 0, 0};
    SInt16 pmVersion = 0;
    SInt16 packType = 0;
    SInt32 packSize = 0;
    Fixed hRes = 0x00480000;  // 72 dpi
    Fixed vRes = 0x00480000;
    SInt16 pixelType = 16;    // direct pixels
    SInt16 pixelSize = 32;
    SInt16 cmpCount = 3;
    SInt16 cmpSize = 8;
    OSType pixelFormat = 0;
    void* pmTable = nullptr;
    void* pmExt = nullptr;
};

typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;
