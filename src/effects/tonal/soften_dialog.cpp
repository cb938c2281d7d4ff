// The Soften dialog.
#include "effects/tonal/soften_dialog.h"

#include "canvasedit/effect_recorders.h"

namespace Zantiq::Orvella::Effects {

SoftenDialog::SoftenDialog()
    : ApertureAmountDialog({kSoftenName, CanvasEdit::kSoftenToken, kSoftenAmountName, kSoftenApertureName,
                            kSoftenPreviewName, kSoftenDefaultAmount}) {}

} // namespace Zantiq::Orvella::Effects
