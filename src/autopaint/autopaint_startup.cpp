// The area's registrations, in the order the shell makes them.
#include "autopaint/autopaint_startup.h"

#include "autopaint/ap_document_settings.h"
#include "autopaint/ap_style_files.h"
#include "autopaint/auto_clone.h"
#include "autopaint/auto_quorrin.h"
#include "autopaint/autopainting_controls.h"
#include "autopaint/autopainting_default.h"
#include "autopaint/autopainting_palette.h"
#include "autopaint/clone_documents.h"
#include "autopaint/clone_points.h"
#include "autopaint/cloning_palette.h"
#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_controls.h"
#include "utility/start_up_rows.h"

namespace Zantiq::Orvella::AutoPaint {

void AttachAutoPainting() {
    AttachClonePoints();
    AttachCloneDocuments();
    // The cloning palette's list, for the palette to find by name.
    (void)CloningPalette::Instance();
    AttachDocumentSettings();
    Effects::AttachUnderpainting();
    // The underpainting palette's sources and the actions of its controls.
    Effects::AttachUnderpaintingControls();
    AttachAutoPaintingEngine();
    // The auto-painting palette's sources, for its layout to find by name,
    // and the actions of its controls.
    (void)AutopaintingPalette::Instance();
    AttachAutoPaintingControls();
    AttachAutoClone();
    AttachAutoQuorrin();
}

void DetachAutoPainting() {
    DetachAutoQuorrin();
    DetachAutoClone();
    DetachAutoPaintingControls();
    AutopaintingPalette::Finalize();
    DetachAutoPaintingEngine();
    Effects::DetachUnderpaintingControls();
    Effects::DetachUnderpainting();
    CloningPalette::Finalize();
    DetachCloneDocuments();
    DetachClonePoints();
}

void AutoPaintingFinishedLoading() {
    AutoPainting::instance()->ApplicationFinishedLoading();
    AutopaintingPalette* palette = AutopaintingPalette::Instance();
    palette->fillStyles();
    palette->updateUI();
    ShowControlValues();
}

void SaveAutoPaintingStyle() {
    SaveAutoPaintingStylesAtQuit();
}

// Auto-painting and cloning attach after the symmetry tools, which follow the
// current document through the document parts auto-painting puts in front;
// the palette takes its styles once the workspace's presets are read.
extern const Utility::StartUpRow kAutoPaintingStartUp{.name = "auto-painting",
                                                      .phase = Utility::StartUpPhase::modules,
                                                      .after = {"brush-engine", "transform"},
                                                      .run = [] {
                                                          AttachAutoPainting();
                                                          return true;
                                                      }};
extern const Utility::StartUpRow kAutoPaintingLoadedStartUp{.name = "auto-painting-loaded",
                                                            .phase = Utility::StartUpPhase::input,
                                                            .after = {"workspace-presets"},
                                                            .run = [] {
                                                                AutoPaintingFinishedLoading();
                                                                return true;
                                                            }};

} // namespace Zantiq::Orvella::AutoPaint
