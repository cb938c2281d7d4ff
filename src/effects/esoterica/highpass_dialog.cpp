// The Highpass dialog.
#include "effects/esoterica/highpass_dialog.h"

namespace Zantiq::Orvella::Effects {

// Hands the shared amount dialog Highpass's names, token, line and dialog description; the values
// stay in this class's own params.
HighpassDialog::HighpassDialog()
    : ApertureAmountDialog({kHighpassName, kHighpassToken,
                            declaration<HighpassArguments>().line, declaration<HighpassArguments>().dialog,
                            kHighpassApertureName, kHighpassPreviewName}) {}

} // namespace Zantiq::Orvella::Effects
