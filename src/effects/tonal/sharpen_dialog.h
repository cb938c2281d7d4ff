// The Sharpen dialog: the radius ("sharpen-amount", 1), the highlight and
// shadow strengths ("sharpen-highlight", "sharpen-shadow", 1 each), the
// aperture ("sharpen-apeture", "1" Gaussian or "2" circular) and the channels
// the Gaussian aperture sharpens ("sharpen-red", "-green", "-blue", all on),
// kept from one opening and session to the next and previewed live; it
// writes "enabled-checkbox", on exactly while the Gaussian aperture is chosen,
// for the layout's channel switches.
#pragma once

#include <cstdint>
#include <string>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/declared_controls.h"
#include "effects/effects_dialog.h"
#include "effects/focus/image_processing_effects.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kSharpenLayout = L"EffectsManager/FX Sharpen Dialog";
inline constexpr const char* kSharpenAmountName = "sharpen-amount";
inline constexpr const char* kSharpenHighlightName = "sharpen-highlight";
inline constexpr const char* kSharpenShadowName = "sharpen-shadow";
inline constexpr const char* kSharpenApertureName = "sharpen-apeture";
inline constexpr const char* kSharpenRedName = "sharpen-red";
inline constexpr const char* kSharpenGreenName = "sharpen-green";
inline constexpr const char* kSharpenBlueName = "sharpen-blue";
inline constexpr const char* kSharpenChannelsEnabledName = "enabled-checkbox";

// An aperture choice's text as its number: the decimal number it begins with,
// 0 when it begins with none, held to 16 bits.
int16_t aperture_type_of(const std::wstring& text);

class SharpenDialog : public ArgumentsDialog<SharpenArguments> {
public:
    SharpenDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~SharpenDialog() override;

    // Binds the controls, begins a "Sharpen" run (undo code 20) and previews
    // the restored values; a kept value the effect would refuse comes back
    // as its default first.
    bool setupEffect() override;
    void onApertureChanged(const DataBinding::IDataSource* source);

    const Imaging::SharpenArguments& arguments() const { return params.image; }
    bool channelsEnabled() const { return channelsEnabledSource.getValue(); }

private:
    // The aperture's number from its text, and "enabled-checkbox" from that.
    void checkBoxController();

    // The radius, the two strengths and the channel switches, made from the
    // declaration: a change goes into its field, then one preview.
    DeclaredControls<Imaging::SharpenArguments> controls;
    DataBinding::ReflectBinding<SharpenDialog> apertureListener;
    DataBinding::ResettableDataSource<std::wstring> apertureSource;
    DataBinding::ResettableDataSource<bool> channelsEnabledSource;
};

} // namespace Zantiq::Orvella::Effects
