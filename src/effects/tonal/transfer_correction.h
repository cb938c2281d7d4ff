// The tonal corrections' common ground in the effects framework: the row pass
// they share over the target (the canvas, the current layer or the channel
// being edited, within the selection) and the burning of the process-wide
// transfer tables into it as the effect "TransferCorrection".
#pragma once

#include <cstdint>
#include <functional>

#include "effects/effect_declaration.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

// Maps `count` pixel words of a row in place, each word on its own (a row
// may come in pieces). A channel's values stand in the blue byte of each word.
using TonalRowMap = std::function<void(uint32_t* row, int count)>;

// The progress report of a row pass: the title's index in string list 1
// (0: no report) and whether the user may stop the pass.
struct TonalPassProgress {
    short title = 0;
    bool cancellable = false;
};

// Reads `width` words of row `y` from `left` of a picture database, or of a
// channel's (`channel`: its values into the blue bytes, the rest 0).
bool read_tonal_row(RIP::IPictureDatabase* db, bool channel, int y, int left, int width, uint32_t* row);

// Passes each row of `rect` of the target of `args` through `map`, blended
// with the unchanged row through the selection when `maskBySelection`.
// False when a row could not be read or written, or when the user stopped
// the pass (`cancelled` then true); the manager then puts the target back.
bool pass_tonal_rows(IEffectArguments& args, const Rect& rect, bool maskBySelection, const TonalRowMap& map,
                     const TonalPassProgress& progress, bool* cancelled = nullptr);

inline constexpr const char* kTransferCorrectionName = "TransferCorrection";

struct TransferCorrectionArgs : TypedEffectArguments<TransferCorrectionArgs> {
    bool showProgress = false;
    bool cancelled = false; // set by the pass the user stopped
};

// Passes the target through the process-wide transfer tables.
class TransferCorrectionEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // The tables are their owner's to record.
    bool record(IEffectArguments*) override { return false; }
    // A tonal change of each pixel: a layer keeps its coverage.
    LayerPixels layerPixels() const override { return LayerPixels::kPerPixel; }
    bool acceptsArguments(const IEffectArguments* args) override {
        return TransferCorrectionArgs::of(args) != nullptr;
    }
};

// Its declaration (tonal/transfer_correction_declaration.cpp): the effect's
// registration, without a line or a menu item.
template <> const EffectDeclaration<TransferCorrectionArgs>& declaration<TransferCorrectionArgs>();
extern template class EffectDeclaration<TransferCorrectionArgs>;

enum class CorrectionOutcome { applied, cancelled, unchanged };

// Burns the process-wide transfer tables into the current document's target
// as one undo step of code `undoCode` with a progress report the user may
// stop when `showProgress`; with code 0 no undo step, no report and no stop.
// The tables are left as they are. Main thread.
CorrectionOutcome apply_correction(short undoCode, bool showProgress);
// Sets the transfer tables back to identity and redraws the effect area.
void reset_to_unity();

// Runs the named effect once on the current document as its menu item does:
// one undo step of code `code`, redrawn and recorded; false when nothing
// changed. A run already open is left alone.
bool run_tonal_effect(const char* name, IEffectArguments& args, short code);

// The same for an effect on the pixels of the current document's selected
// image layer or its canvas (a channel being edited as well when
// `onChannel`): false, nothing run, while another kind of layer or a
// reference layer is selected.
bool run_pixel_effect(const char* name, IEffectArguments& args, short code, bool onChannel = false);

} // namespace Zantiq::Orvella::Effects
