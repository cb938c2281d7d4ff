// The Express Texture dialog: what gives the texture (paper, the image's or
// the original's luminance, from the persistent "express-texture-using"
// list, which starts on paper at every opening) and the threshold, grain and
// contrast (kept in persistent sources), each change previewed live on the
// document. It stays open beside the document; a change of paper or pattern
// previews again while that library gives the texture.
#pragma once

#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/surface/express_texture_effect.h"
#include "effects/float_slider_family.h"
#include "effects/surface/express_texture_choices.h"
#include "platform/binding/data_binding_events.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kExpressTextureLayout = L"EffectsManager/FX Express Texture Dialog";

class ExpressTextureDialog : public ArgumentsDialog<ExpressTextureArguments> {
public:
    static constexpr const char* kThresholdName = "express-texture-threshold";
    static constexpr const char* kGrainName = "express-texture-grain";
    static constexpr const char* kContrastName = "express-texture-contrast";
    static constexpr SemiModalHooks kSemiModalHooks{true};

    // The amounts from their remembered values, the list on paper.
    ExpressTextureDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~ExpressTextureDialog() override;

    // Binds the amounts and the list and begins an "ExpressTexture" run (undo
    // code 149) with the first preview; remembered amounts the effect would
    // refuse go back to their defaults first.
    bool setupEffect() override;
    // The amounts back to 1.1, 0.8 and 3, the list to paper, one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Stops previewing; the host takes the preview back.
    void onCancel() override;
    // Applies the effect when the preview did not and records it only when it ran.
    void onOK() override;
    // A paper change previews again while paper gives the texture, a pattern
    // change while the original's luminance does.
    void onLibraryItemChanged(unsigned int libraryCode) override;

    // The list's "selection" announcement: its key becomes the texture
    // source (0, which the effect refuses, when nothing is selected).
    void onUsingSelectedChanged(const DataBinding::IEventSender* sender,
                                const DataBinding::IEventArguments* arguments);

private:
    void disconnect();

    DataBinding::ListDataSource<ExpressTextureUsing> usingList;
    // The threshold, grain and contrast: a change goes into its field, then
    // one preview (none while resetting).
    FloatSliderFamily<ExpressTextureArguments, 3, double> sliders;
    DataBinding::EventHandler<ExpressTextureDialog> usingHandler;
    bool applyChanges = false;
};

// The amounts' sliders: sources, fields, defaults, kept ranges and what each shows.
extern const FloatSliderFamily<ExpressTextureArguments, 3, double>::Rows kExpressSliders;

} // namespace Zantiq::Orvella::Effects
