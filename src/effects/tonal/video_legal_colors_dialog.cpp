// The Video Legal Colours dialog.
#include "effects/tonal/video_legal_colors_dialog.h"

namespace Zantiq::Orvella::Effects {

// The handler is given this object and the method to call, but hears nothing until setupEffect
// registers it.
VideoLegalColorsDialog::VideoLegalColorsDialog()
    : systems(kVideoSystemList, cs_NTSC, false),
      systemHandler(std::string(), this, &VideoLegalColorsDialog::onVLSystemSelectedChanged) {}

bool VideoLegalColorsDialog::setupEffect() {
    systems.PropertyChanged()->registerForEvent(&systemHandler);
    // The index is unsigned, so a -1 for no selection would become a huge number and fail the test
    // against count().
    const unsigned long chosen = systems.getSelectedIndex();
    params.system = chosen < systems.count() ? int16_t(systems.getSelectedKey()) : int16_t(0);
    if (!createEffect(kVideoLegalColorsName, &params, false, kVideoLegalColorsToken)) return false;
    executeEffect();
    return true;
}

void VideoLegalColorsDialog::onVLSystemSelectedChanged(const DataBinding::IEventSender*,
                                                       const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (changed == nullptr || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    // The effect compares this system with the one its tables were built for and rebuilds them, so
    // no new createEffect is needed.
    params.system = int16_t(systems.getSelectedKey());
    executeEffect();
}

} // namespace Zantiq::Orvella::Effects
