// The dialog of a declared effect that does nothing beyond its declaration:
// the declared sliders and check boxes bound to the effect's record (a kept
// value outside a checked range put back first), a run of the effect begun
// under its undo code and previewed on the document at once and after each
// change. `Base` is EffectsDialog (the shared "preview" switch) or
// SwitchedPreviewDialog, whose own switch is the source the declaration's
// dialog names for its preview box.
#pragma once

#include <type_traits>

#include "effects/declared_controls.h"
#include "effects/effect_declaration.h"
#include "effects/effects_dialog.h"
#include "effects/switched_preview_dialog.h"

namespace Zantiq::Orvella::Effects {

template <class Args, class Base = EffectsDialog> class DeclaredEffectDialog : public ArgumentsDialog<Args, Base> {
    static constexpr bool kSwitched = std::is_base_of_v<SwitchedPreviewDialog, Base>;

public:
    DeclaredEffectDialog()
        requires(!kSwitched)
        : controls(declaration<Args>().line, declaration<Args>().dialog) {}
    DeclaredEffectDialog()
        requires(kSwitched)
        : ArgumentsDialog<Args, Base>(declaration<Args>().layout.preview, false),
          controls(declaration<Args>().line, declaration<Args>().dialog) {}
    // The controls leave the registry (storing their values) before the base ends the run.
    ~DeclaredEffectDialog() override {
        controls.disconnect();
        controls.finalize();
    }

    bool setupEffect() override {
        const EffectDeclaration<Args>& d = declaration<Args>();
        controls.hold();
        controls.bind(DeclaredLineOf<Args>::in(this->params), [this] {
            if (declaration<Args>().layout.previewsAtOnce)
                this->executeEffect();
            else
                this->executeEffectSoon();
        });
        if constexpr (kSwitched) this->bindPreviewSwitch();
        if (!this->createEffect(d.name, &this->params, false, d.undoCode)) return false;
        this->executeEffect();
        return true;
    }

private:
    DeclaredControls<typename EffectDeclaration<Args>::Line> controls;
};

} // namespace Zantiq::Orvella::Effects
