// The transform tools' start-up row: the mirror painting and kaleidoscope
// tools, the perspective guides and the transform and symmetry lines.
#include "transform/mirror_kaleidoscope_tools.h"
#include "transform/perspective_guide_presets.h"
#include "transform/perspective_guide_settings.h"
#include "transform/perspective_guide_snapping.h"
#include "transform/perspective_guide_toggles.h"
#include "transform/symmetry_script.h"
#include "transform/symmetry_settings.h"
#include "transform/transform_script.h"
#include "utility/start_up_rows.h"

namespace Zantiq::Orvella::Transform {

namespace {

bool start_transform_tools() {
    // The mirror painting and kaleidoscope tools and the Symmetry menu; the
    // tool follows the current document through document parts that stay
    // behind those auto-painting puts in front and takes back at the end.
    RegisterSymmetryTools();
    // Native documents store the perspective guides through their owner;
    // brush strokes snap to them while they are on; Canvas > Perspective
    // Guides shows them and switches their snapping.
    AttachPerspectiveGuideRecords();
    AttachPerspectiveGuideSnapping();
    AttachPerspectiveGuideToggles();
    AttachPerspectiveGuidePresets();
    // A committed transform is recorded, and played, as the "transform" line,
    // and the symmetry settings as the "symmetry" line.
    AttachTransformScript();
    AttachSymmetryRecords();
    AttachSymmetryScript();
    return true;
}

} // namespace

extern const Utility::StartUpRow kTransformStartUp{.name = "transform",
                                                   .phase = Utility::StartUpPhase::modules,
                                                   .after = {"brush-engine"},
                                                   .run = &start_transform_tools};

} // namespace Zantiq::Orvella::Transform
