// The dialog shape Soften and Highpass share: an amount and an aperture
// ("1" Gaussian or "2" circular), both back to their defaults on Reset, and a
// preview switch of the dialog's own (untouched by Reset), all kept from one
// opening and session to the next; the effect is previewed live while both
// that switch and the base's preview are on, and applied and recorded on OK.
#pragma once

#include <string>
#include <vector>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/declared_controls.h"
#include "effects/switched_preview_dialog.h"
#include "imaging/image_processing_arguments.h"

namespace Zantiq::Orvella::Effects {

// A dialog of this shape: its effect, the line whose declaration gives the
// amount's slider (its name and the value it opens with at first), and the
// names it keeps its aperture and preview switch under.
struct ApertureAmountNames {
    const char* effect;
    short token; // undo code and script token
    const Script::TokenDescriptor<Imaging::BaseImageProcessingArguments>& line;
    const std::vector<DeclaredControl>& controls;
    const char* aperture;
    const char* preview;
};

class ApertureAmountDialog : public SwitchedPreviewDialog {
public:
    // The sources leave the registry (storing their values) before the base ends the run.
    ~ApertureAmountDialog() override;

    // Binds the controls, begins the effect's run and previews the restored
    // values; a kept value the effect would refuse comes back as its default
    // first.
    bool setupEffect() override;
    void onApertureRadioChanged(const DataBinding::IDataSource* source);

    const Imaging::BaseImageProcessingArguments& arguments() const {
        return const_cast<ApertureAmountDialog*>(this)->imageArguments();
    }

protected:
    explicit ApertureAmountDialog(const ApertureAmountNames& names);
    // The part of the dialog's argument record the two controls set.
    virtual Imaging::BaseImageProcessingArguments& imageArguments() = 0;

private:
    ApertureAmountNames names;
    // A change of the amount goes into its field, then one preview.
    DeclaredControls<Imaging::BaseImageProcessingArguments> amountSlider;
    DataBinding::ReflectBinding<ApertureAmountDialog> apertureListener;
    DataBinding::ResettableDataSource<std::wstring> apertureSource;
};

} // namespace Zantiq::Orvella::Effects
