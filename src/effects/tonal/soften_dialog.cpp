// The Soften dialog.
#include "effects/tonal/soften_dialog.h"

namespace Zantiq::Orvella::Effects {

// Hands the shared aperture and amount dialog the names, token and declaration that make it the
// Soften dialog.
SoftenDialog::SoftenDialog()
    : ApertureAmountDialog({kSoftenName, kSoftenToken,
                            declaration<SoftenArguments>().line, declaration<SoftenArguments>().dialog,
                            kSoftenApertureName, kSoftenPreviewName}) {}

} // namespace Zantiq::Orvella::Effects
