// Soften, Sharpen and Highpass through the effects framework: their shared
// run of the imaging kernels, and their script commands.
#include "effects/focus/image_processing_effects.h"

#include "effects/effects.h"
#include "imaging/disc_filters.h"
#include "imaging/pixel_database.h"
#include "layerops/layer_picking.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/picture.h"
#include "resources/alerts.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Imaging::FilterStatus;

constexpr short kImageStoreFailedAlert = 11;
constexpr int kArrowCursor = -1;

} // namespace

// Only the fields that describe where the run works are overwritten; the aperture, the amount and
// the other settings stay as the caller set them, so a record run twice gets its target afresh
// each time.
void fill_image_target(const IEffectArguments& a, Imaging::BaseImageProcessingArguments& v) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    v.width = a.width;
    v.height = a.height;
    v.origin_h = a.originH;
    v.origin_v = a.originV;
    v.pattern = a.patternMode;
    v.main_canvas = a.isCanvas;
    v.user_mask = a.isMask;
    v.changed_rect = a.redrawRect;
    v.target = a.database;
    // Null when there is no main canvas or its pixel database is not valid; c is tested first
    // because the database is read through it. Without a canvas the selection flag below is false
    // too.
    v.canvas_pixels = c != nullptr && c->pixel_db.valid() ? c->pixel_db.get() : nullptr;
    v.canvas_has_selection = c != nullptr && Selection::is_selection(c);
    v.preserve_transparency = LayerOps::Picking().preserve_transparency();
    // Every layer composites through its transparency, whatever its masking
    // setting: an average over a layer weights each pixel by its opacity, or
    // the colour of the empty pixels would darken the paint.
    v.alpha_aware = (a.itemProtect || a.isLayer) && !a.isCanvas && !a.isMask;
    v.alpha_inverted = a.itemInverted;
    // Cleared on each run, so a pointer left in a reused record cannot reach the kernels.
    v.blend = nullptr;
}

bool finish_image_run(FilterStatus status) {
    // The cursor goes back whatever the status, and before the alert is raised, so failed runs
    // restore it too.
    Registered<Picture::IDocumentWindows>::get().set_cursor(kArrowCursor);
    if (status == FilterStatus::store_failed) stop_alert(kImageStoreFailedAlert);
    return status == FilterStatus::done;
}

bool run_image_processing(BaseImageProcessingArguments& a, int16_t operation, Rect& rect, bool maskBySelection,
                          bool dialogFlag) {
    // A reference into the caller's record, not a copy: the fill below changes the record itself.
    Imaging::BaseImageProcessingArguments& v = a.values();
    fill_image_target(a, v);
    FilterStatus status = FilterStatus::unavailable;
    if (v.aperture_type == Imaging::kDiscAperture) {
        switch (operation) {
        case Imaging::kImageSoften:
            status = Imaging::CPixelDatabase::applySoftenFilter(v, rect, maskBySelection);
            break;
        case Imaging::kImageHighpass:
            status = Imaging::CPixelDatabase::applyHighpassFilter(v, rect, maskBySelection);
            break;
        default:
            // Sharpen is the default case, and the cast holds only because SharpenEffect pairs its
            // operation with a record whose values are an Imaging::SharpenArguments. A further
            // operation with the disc aperture needs its own case above, or its values would be
            // read through fields they lack.
            status = Imaging::CPixelDatabase::applySharpenFilter(static_cast<Imaging::SharpenArguments&>(v), rect,
                                                                 maskBySelection);
            break;
        }
    } else {
        // Every aperture other than the disc comes here, with the operation passed on as a number.
        // Only this path receives dialogFlag.
        Imaging::CPixelDatabase processor;
        status = processor.imageEffectProcessor(operation, v, rect, maskBySelection, dialogFlag);
    }
    return finish_image_run(status);
}

// ---------------------------------------------------------------- script commands

bool proc_soften(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<SoftenArguments>::Handle(request, channel, header, text, alternate);
}

bool proc_highpass(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<HighpassArguments>::Handle(request, channel, header, text, alternate);
}

bool proc_sharpen(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<SharpenArguments>::Handle(request, channel, header, text, alternate);
}

// Its start-up: the circular aperture of Soften, Sharpen and Highpass, and Motion Blur.
extern const EffectStartUpRow kDiscFiltersStartUp{
    "disc-filters", {}, &without_services<&Imaging::install_disc_filters>};

} // namespace Zantiq::Orvella::Effects
