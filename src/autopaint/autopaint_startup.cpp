// The area's registrations, in the order the shell makes them.
#include "autopaint/autopaint_startup.h"

#include "autopaint/ap_document_settings.h"
#include "autopaint/ap_style_files.h"
#include "autopaint/underpainting_behavior.h"

namespace Zantiq::Orvella::AutoPaint {

void AttachAutoPainting() {
    AttachDocumentSettings();
    Effects::AttachUnderpainting();
}

void DetachAutoPainting() {
    Effects::DetachUnderpainting();
}

void AutoPaintingFinishedLoading() {
    AutoPaintingStylesFinishedLoading();
}

void SaveAutoPaintingStyle() {
    SaveAutoPaintingStylesAtQuit();
}

} // namespace Zantiq::Orvella::AutoPaint
