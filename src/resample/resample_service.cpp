/*
 * Puts the resampler and the averaged pixel lookup behind the picture model's IResampling, passing
 * calls on to this library's free functions. install registers the one service object and prepares
 * the tables and procedures, so it has to run before the model asks for resampling.
 */
#include "resample/resample_service.h"

#include "picture/resampling_neighbour.h"
#include "resample/bicubic.h"
#include "resample/mip.h"
#include "resample/pixel_loads.h"
#include "resample/resizepic.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace Zantiq::Orvella::Resample {
namespace {

// A picture-model row procedure seen as a resampler callback.
struct RowAdapter {
    Picture::IResampling::row_proc proc;
    void* context;

    static short call(void* adapter, void* row) {
        auto* a = static_cast<RowAdapter*>(adapter);
        a->proc(a->context, static_cast<unsigned int*>(row));
        // Nothing is taken back from the row procedure, so it can't stop a run.
        return 0;
    }
};

} // namespace

bool ResampleService::resizepic(int source_height, int source_width, int dest_height,
                                int dest_width, row_proc read_row, void* read_context,
                                row_proc write_row, void* write_context) {
    // The adapters live on this stack frame and serve only for the length of the call.
    RowAdapter from{read_row, read_context};
    RowAdapter to{write_row, write_context};
    return Resample::resizepic(false, source_height, source_width, dest_height, dest_width,
                               &RowAdapter::call, &from, &RowAdapter::call, &to, false,
                               RIP::tile_data_pixels, 0.0, 0.0) == kResizeDone;
}

bool ResampleService::load_averaged_pixel(Picture::picture* p, short column, short row, int radius,
                                          uint32_t& pixel) {
    // Without an image plane the caller's pixel is left untouched.
    if (plane_database(p, kPlaneImage) == nullptr) return false;
    pixel = ::load_averaged_pixel(p, column, row, radius);
    return true;
}

void install(bool sse2) {
    // Static because the registry is given its address, which must outlast this call.
    static ResampleService service;
    Registered<Picture::IResampling>::set(&service);
    (void)cubic_tables(); // built before the first sample
    select_texture_map_procs(sse2);
    // Pattern and nozzle pictures get their pyramids through the picture model.
    install_mip_builder();
}

} // namespace Zantiq::Orvella::Resample
