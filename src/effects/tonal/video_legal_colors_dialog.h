// The Video Legal Colours dialog: the video system chosen from the list
// "VideoLegalColors-Dialog-System" (NTSC at every showing), previewed on the
// document and applied on OK.
#pragma once

#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/tonal/tonal_enumerations.h"
#include "effects/tonal/video_legal_colors_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kVideoLegalColorsLayout = L"EffectsManager/FX VideoLegalColors Dialog";

class VideoLegalColorsDialog : public ArgumentsDialog<VideoLegalColorsArguments> {
public:
    VideoLegalColorsDialog();

    // Listens to the list, takes its selected system (0 when none) and begins
    // the run, previewing at once.
    bool setupEffect() override;
    // A new selection in the list becomes the system and runs the preview;
    // other changes of the list ("list") are ignored.
    void onVLSystemSelectedChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    short system() const { return params.system; }

private:
    DataBinding::ListDataSource<ComponentSystems> systems;
    DataBinding::EventHandler<VideoLegalColorsDialog> systemHandler;
};

} // namespace Zantiq::Orvella::Effects
