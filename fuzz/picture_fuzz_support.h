// Shared by the fuzz targets that read a record into a document: the run's
// scratch folder and tile memory set up once, and a small white picture made
// for each input.
#pragma once

#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"

#include "fuzz_support.h"

namespace orvella_fuzz {

// A new 16 x 16 white picture (null when it could not be made); the caller
// disposes of it.
inline Zantiq::Orvella::Picture::canvas* SmallPicture(const char* name = "fuzz") {
    static const bool ready = [] {
        (void)ScratchFolder();
        Zantiq::Orvella::RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        return true;
    }();
    (void)ready;
    return Zantiq::Orvella::Picture::make_picture(16, 16, name, 0xFFFFFFFF, false, false);
}

} // namespace orvella_fuzz
