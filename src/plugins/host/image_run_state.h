// What a run of an image plug-in of another maker keeps while it goes (one
// run at a time): the records and procedure suites handed to the plug-in,
// which it holds until the run ends, the progress they report to, and the
// filter's pending strip. Kept by the plug-in host's services, so the
// addresses handed out stay put.
#pragma once

#include <cstdint>

#include "plugins/host/image_callbacks.h"
#include "plugins/host/orvella_image_callbacks.h"
#include "plugins/host/orvella_image_records.h"

namespace Zantiq::Orvella::Plugins::Host {

struct ImageInfo;
struct sPluginInfo;

struct ImageRunState {
    ImagePluginProgress progress;
    BufferProcs buffer_procs;
    HandleProcs handle_procs;
    // The filter run: its record, plug-in and image, the layouts it reads
    // and writes in, and a strip asked for before the image was ready.
    OrvFilterRecord filter;
    sPluginInfo* filter_plugin = nullptr;
    ImageInfo* filter_image = nullptr;
    const uint8_t* in_handling = nullptr;
    const uint8_t* out_handling = nullptr;
    bool pending_data = false;
    sEntireImageInfo pending_buffer{};
    sPlanesList pending_planes{};
    int16_t platform_data = 0;
    // The acquire and export runs.
    OrvAcquireRecord acquire;
    ImageInfo* acquire_image = nullptr;
    OrvExportRecord export_record;
    ImageInfo* export_image = nullptr;
};

} // namespace Zantiq::Orvella::Plugins::Host
