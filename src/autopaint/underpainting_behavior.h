// The program's one underpainting object and what it does when a setting
// changes: the default form runs the preview again, the form for auto-painting
// with presets waits for auto-painting to start it. Also the doors through
// which the rest of the program commits or drops a pending preview.
#pragma once

#include "autopaint/underpainting.h"

namespace Zantiq::Orvella::Effects {

class UnderpaintingBehavior : public Underpainting {
public:
    // The process-wide object, made on first use; its form follows the
    // feature "AutoPaintingPresets" at that moment and never changes.
    static UnderpaintingBehavior* instance();
    // Deletes the object (harmless when there is none).
    static void finalize();
    // Whether the object exists (asking makes nothing).
    static bool exists();

    void ApplyUnderpainting() { DoUnderpainting(); }
    // Called after a control wrote a new setting.
    virtual void DoEffectIfStyleChanged() = 0;
    // Whether this is the form for auto-painting with presets.
    virtual bool presetsForm() const = 0;
};

class UnderpaintingDefaultBehavior final : public UnderpaintingBehavior {
public:
    // Runs the preview again when any of the six sliders' values differs from
    // its last run at the controls' resolution (hundredths).
    void DoEffectIfStyleChanged() override;
    bool presetsForm() const override { return false; }
};

class UnderpaintingCloneBehavior final : public UnderpaintingBehavior {
public:
    void DoEffectIfStyleChanged() override {}
    bool presetsForm() const override { return true; }
};

// A pending preview becomes its result under its one undo entry (before any
// other undoable operation, a document switch, a save or a close).
void ApplyPendingUnderpainting();
// A pending preview is taken back and its undo entry dropped (before undo).
void ResetPendingUnderpainting();
// Whether an underpainting run is in progress now.
bool UnderpaintingRunning();

// Start-up: the undo services' commit and reset of a pending preview, and
// the Apply and Reset commands. Shut-down deletes the object.
void AttachUnderpainting();
void DetachUnderpainting();

} // namespace Zantiq::Orvella::Effects
