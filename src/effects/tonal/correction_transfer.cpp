// Correct Colours' tables through the process-wide transfer tables.
#include "effects/tonal/correction_transfer.h"

#include <algorithm>

#include "effects/effects.h"
#include "effects/effects_services.h"
#include "effects/tonal/color_correction_effect.h"
#include "effects/tonal/transfer_correction.h"
#include "imaging/transfer_tables.h"
#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "rip/picture_transfer.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Sends the four correction tables to the picture through one process-wide set of transfer tables.
// This function fills that set, and both preview and apply call it first. A preview also loads the
// display's copy and invalidates the affected area, while an application burns the tables in under
// an undo code. A reset addresses both copies.
void LoadTables(const Imaging::CorrectionTables& tables) {
    Imaging::TransferTables& t = Imaging::transfer_tables();
    Imaging::TransferTables::Table* into[4] = {&t.red, &t.green, &t.blue, &t.alpha};
    for (size_t i = 0; i < 4; ++i) std::copy(tables.table[i].begin(), tables.table[i].end(), into[i]->begin());
}

class TransferTablesCorrection : public ICorrectionTransfer {
public:
    void preview(const Imaging::CorrectionTables& tables) override {
        LoadTables(tables);
        // The display draws the canvas through its own copy of the tables.
        RIP::RIP_load_transfer_tables(tables.table[0].data(), tables.table[1].data(), tables.table[2].data(),
                                 tables.table[3].data());
        // Without a canvas the tables stay loaded and nothing is redrawn.
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        if (c == nullptr) return;
        (void)Registered<Picture::ISelections>::get().is_selection_effect(c);
        // A local copy, so inval_picture_rect is not handed a pointer into the canvas itself.
        Rect area = c->effect_rect;
        Picture::inval_picture_rect(c, &area);
    }
    Applied apply(const Imaging::CorrectionTables& tables, short undoCode) override {
        LoadTables(tables);
        // The call gets no tables as arguments, so they must already be loaded.
        switch (apply_correction(undoCode, true)) {
        case CorrectionOutcome::applied: return Applied::applied;
        case CorrectionOutcome::cancelled: return Applied::cancelled;
        case CorrectionOutcome::unchanged: break;
        }
        // Nothing took the tables (no document): they go back to identity.
        Imaging::transfer_tables().set_unity();
        return Applied::unavailable;
    }
    void reset() override {
        // Preview fills two copies, so both are reset; a reset of one alone would leave the
        // display and the tables out of step.
        RIP::RIP_load_transfer_tables(nullptr, nullptr, nullptr, nullptr);
        reset_to_unity();
    }
};

} // namespace

// The object is held by the services and registered by its address, so it must live as long as
// corrections can be applied.
void install_correction_transfer(EffectsServices& services) {
    (void)CorrectionTransfer::set(&services.parts.held<TransferTablesCorrection>());
}
// Its start-up: correct Colours applies its tables through the transfer tables.
extern const EffectStartUpRow kCorrectionTransferStartUp{
    "correction-transfer", {"declared-effects"}, &install_correction_transfer};

} // namespace Zantiq::Orvella::Effects
