// The Zoom Blur dialog: the strength and the direction (kept in persistent
// sources) and the centre, which a click on the document places (the middle
// of the target until then), each change previewed live on the document. It
// stays open beside the document, which takes the clicks.
#pragma once

#include "effects/declared_controls.h"
#include "effects/effects_dialog.h"
#include "effects/focus/zoom_blur_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kZoomBlurLayout = L"EffectsManager/FX Zoom Blur Dialog";

class ZoomBlurDialog : public ArgumentsDialog<ZoomBlurArguments> {
public:
    static constexpr const char* kAmountName = "Zoom-Blur-Amount";
    static constexpr const char* kZoomInName = "Zoom-Blur-ZoomIn";
    static constexpr float kDefaultAmount = 0.1f;
    static constexpr SemiModalHooks kSemiModalHooks{false, false, true, false, true};

    ZoomBlurDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~ZoomBlurDialog() override;

    // Binds the two controls and begins a "ZoomBlur" run (undo code 258) with
    // the centre unset, and the first preview.
    bool setupEffect() override;
    // The sources back to their defaults and the centre unset, one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Stops previewing; the host takes the preview back.
    void onCancel() override;
    // Applies the effect when the preview did not and records it only when it ran.
    void onOK() override;
    // A click places the centre where it falls on the picture (outside it
    // too) and previews.
    void onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) override;
    void onSemiModalMouseMove(const Document::DocEvent& event) override;

private:
    void disconnect();

    // The strength slider and the direction check box of the declaration: a
    // change goes into the record, then one preview (none while resetting).
    DeclaredControls<ZoomBlurArguments> controls;
    bool applyChanges = false;
};

} // namespace Zantiq::Orvella::Effects
