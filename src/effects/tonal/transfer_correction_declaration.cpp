// Transfer Correction declared: the effect "TransferCorrection" that burns
// the transfer tables into the target. It has no script line of its own (the
// tables are their owner's to record) and no menu item: the tonal
// corrections and the underpainting run it.
#include "effects/effect_declaration.h"
#include "effects/tonal/transfer_correction.h"

namespace Zantiq::Orvella::Effects {

namespace {

const EffectDeclaration<TransferCorrectionArgs> kTransferCorrection{{
    .name = kTransferCorrectionName,
    .handler = nullptr,
    .make = &MakeEffect<TransferCorrectionEffect>,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<TransferCorrectionArgs>;
template <> const EffectDeclaration<TransferCorrectionArgs>& declaration<TransferCorrectionArgs>() {
    return kTransferCorrection;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kTransferCorrectionRow{&declared<TransferCorrectionArgs>};

} // namespace Zantiq::Orvella::Effects
