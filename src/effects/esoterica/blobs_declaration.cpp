// Blobs declared: the effect "Blobs", its line "blobs" (token 60, its own
// handler: a stored token of one of three lengths, a line whose switch, seed
// and random-seed keywords may be left out) with the count, the sizes, the
// samples, the fill, the seed and the random-seed switch, the two shorter
// stored forms of older recordings, Effects > Esoterica > Blobs opening its
// dialog beside the document, and the dialog's four number sliders (its fill
// list and seed keep their own controls).
#include <utility>

#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/effects.h"
#include "effects/esoterica/blobs_dialog.h"
#include "effects/esoterica/blobs_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using BlobsParameter = DeclaredParameter<BlobsLine>;

// A number a line gives from 1 to `most` and a stored token holds from 0;
// the effect takes it from 1, and its slider holds every value to that.
BlobsParameter BlobsNumber(const char* name, float BlobsLine::*member, float most, short label,
                           const char* source, float initial) {
    return BlobsParameter(name, member, {1, most}, "%10.5f", Script::FloatValue(label, 1, most))
        .stored({0, most})
        .takenAndKept(source, initial, slider_held_to(1.0f, most));
}

// The switch, seed and random-seed keywords may each be left out of a line.
BlobsParameter BlobsOptional(Script::TokenField<BlobsLine> field) {
    field.optional = true;
    return BlobsParameter(std::move(field));
}

// A line without the seed's keyword keeps the seed 0 (its bounds 1 and 0
// take any number as written); the random-seed switch is on for any value
// but 0, and its text ends with a blank before the line's end, as it always
// has.
const EffectDeclaration<BlobsLine> kBlobs{{
    .name = kBlobsName,
    .handler = "proc_blobs",
    .line = {kBlobsEffectToken, "blobs", {}},
    // The sizes' sliders show every size they keep; the count's and the
    // samples' show fewer (to 500 blobs and 20 samples; their number fields
    // take more).
    .parameters = {BlobsNumber("numberOfBlobs", &BlobsLine::numberOfBlobs, kBlobsMostCount, 8,
                               EsotericaBlobsDialog::kCountName, kBlobsFirstCount)
                       .showsEnds(1, 500, 1, 0),
                   BlobsNumber("minSize", &BlobsLine::minSize, kBlobsMostSize, 9,
                               EsotericaBlobsDialog::kMinSizeName, kBlobsFirstMinSize)
                       .showsKept(1, 0),
                   BlobsNumber("maxSize", &BlobsLine::maxSize, kBlobsMostSize, 10,
                               EsotericaBlobsDialog::kMaxSizeName, kBlobsFirstMaxSize)
                       .showsKept(1, 0),
                   BlobsNumber("subsample", &BlobsLine::subsample, kBlobsMostSubsample, 11,
                               EsotericaBlobsDialog::kSubsampleName, kBlobsFirstSubsample)
                       .showsEnds(1, 20, 1, 0),
                   BlobsOptional(
                       BlobsParameter("usingCurrent", &BlobsLine::usingCurrent, {0, 2}, "%d")
                           .listedAsShort(520)
                           .field),
                   BlobsOptional({"blobSeed",
                                  &BlobsLine::blobSeed,
                                  {1, 0},
                                  Script::kAnyValue,
                                  "%d",
                                  Script::LongValue(246, 1, 0)}),
                   BlobsOptional(
                       {"randSeed", &BlobsLine::randSeed, {0, 1}, Script::kAnyValue, "%d "})},
    .menu = DialogMenuEntry<EsotericaBlobsDialog>("MenuEffects|Esoterica", "MenuEsoterica|Blobs",
                                                  "Blobs", "EsotericaBlobsDialog", kBlobsLayout,
                                                  EffectDialogForm::semiModal, false)
                .placed("MenuEsoterica|Auto_Quorrin",
                        {29, &CMDEffectNonFPUUpdate, Commands::Rule::NonFpuEffects, "Blobs"}),
    .make = &MakeEffect<BlobsEffect>,
    // A 28-byte token has no seed, a 26-byte one neither the seed nor the
    // current-image switch.
    .olderForms = {{"numberOfBlobs", "minSize", "maxSize", "subsample", "usingCurrent", "randSeed"},
                   {"numberOfBlobs", "minSize", "maxSize", "subsample", "randSeed"}},
    .handledBy = &proc_blobs,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<BlobsLine>;
template <> const EffectDeclaration<BlobsLine>& declaration<BlobsLine>() {
    return kBlobs;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kBlobsRow{&declared<BlobsLine>};

// Its start-up: the played line runs the effect through its door.
extern const EffectStartUpRow kBlobsStartUp{"blobs", {"declared-effects"}, &attach_blobs_effect};

} // namespace Zantiq::Orvella::Effects
