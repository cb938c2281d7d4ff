// An effect dialog with a preview switch of its own beside the base's: the
// effect previews only while both are on, and OK with its own switch off
// still applies the effect once.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "effects/effects_dialog.h"

namespace Zantiq::Orvella::Effects {

class SwitchedPreviewDialog : public EffectsDialog {
public:
    // Runs only while the dialog's own switch is on.
    void executeEffect() override;
    // Either preview switch: on previews, off puts the document back.
    void onPreviewChanged(const DataBinding::IDataSource* source) override;
    // With the own switch off the effect is applied first.
    void onOK() override;

protected:
    // The switch is the data source `switchName`, on at first; a persistent
    // one is kept from one session to the next.
    SwitchedPreviewDialog(const char* switchName, bool persistent);
    // The switch leaves the registry (storing its value) before the base
    // ends the run.
    ~SwitchedPreviewDialog() override;

    // Makes the switch call onPreviewChanged; setupEffect calls it.
    void bindPreviewSwitch();

private:
    DataBinding::ReflectBinding<SwitchedPreviewDialog> ownPreviewListener;
    DataBinding::DataSource<bool> ownPreview;
};

} // namespace Zantiq::Orvella::Effects
