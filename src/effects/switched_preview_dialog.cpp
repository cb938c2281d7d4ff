// The effect dialogs with a preview switch of their own.
#include "effects/switched_preview_dialog.h"

#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

SwitchedPreviewDialog::SwitchedPreviewDialog(const char* switchName, bool persistent)
    : ownPreview(switchName, true, persistent) {}

SwitchedPreviewDialog::~SwitchedPreviewDialog() {
    ownPreview.unregisterForChangeNotifications(&ownPreviewListener);
    ownPreview.finalize();
}

void SwitchedPreviewDialog::bindPreviewSwitch() {
    ownPreviewListener.bind(&ownPreview, this, &SwitchedPreviewDialog::onPreviewChanged, false);
}

void SwitchedPreviewDialog::executeEffect() {
    if (ownPreview.getValue()) EffectsDialog::executeEffect();
}

void SwitchedPreviewDialog::onPreviewChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(source);
    if (typed == nullptr) return;
    // Both switches must be on for a preview.
    if (typed->getValue())
        executeEffect();
    else if (ownsEffect())
        EffectsManager::getInstance()->cancelPreview();
}

void SwitchedPreviewDialog::onOK() {
    // The document was put back when the preview went off.
    if (!ownPreview.getValue()) EffectsDialog::executeEffect();
    EffectsDialog::onOK();
}

} // namespace Zantiq::Orvella::Effects
