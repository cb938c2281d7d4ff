// The Highpass dialog.
#include "effects/esoterica/highpass_dialog.h"

#include "canvasedit/effect_recorders.h"

namespace Zantiq::Orvella::Effects {

HighpassDialog::HighpassDialog()
    : ApertureAmountDialog({kHighpassName, CanvasEdit::kHighpassToken, kHighpassAmountName, kHighpassApertureName,
                            kHighpassPreviewName, kHighpassDefaultAmount}) {}

} // namespace Zantiq::Orvella::Effects
