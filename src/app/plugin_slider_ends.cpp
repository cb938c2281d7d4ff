// The plug-in layers' dialogs' slider ends, answered in front of the effects'.
#include "app/plugin_slider_ends.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "app/brightness_contrast_dialog.h"
#include "app/edge_options_dialog.h"
#include "app/liquid_lens_dialog.h"
#include "app/metaball_dialog.h"
#include "app/shell_parts.h"
#include "commands/dialog_layout_source.h"
#include "effects/dialog_slider_ends.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::App {

namespace {

// What the edge layers' slider of `source` shows, where a control states it.
std::optional<Commands::SliderEnds> edgeShown(const std::string& source) {
    // The tear, burn and bevel tables are searched in that order and the first control that states
    // ends for the source wins, so a source named in two tables gets the ends of the earlier one.
    // No match gives nullopt, which lets the caller look further.
    for (const std::span<const EdgeControl> controls :
         {std::span<const EdgeControl>(kTearControls), std::span<const EdgeControl>(kBurnControls),
          std::span<const EdgeControl>(kBevelControls)})
        for (const EdgeControl& control : controls)
            if (std::optional<Commands::SliderEnds> ends =
                    Effects::shown_in(control.slider(), source))
                return ends;
    return std::nullopt;
}

class PluginSliderEnds final : public Commands::ChainedDialogLayoutSource {
public:
    // The edge tables come first, then the metal, liquid lens and brightness tables, each
    // returning as soon as it has an answer.
    std::optional<Commands::SliderEnds> sliderEnds(const std::string& source) const override {
        if (std::optional<Commands::SliderEnds> ends = edgeShown(source)) return ends;
        if (std::optional<Commands::SliderEnds> ends =
                Effects::shown_in_any(source, kMetalShownSliders, kLiquidLensShownSliders,
                                      kBrightnessContrastShownSliders))
            return ends;
        // A source that none of these tables states goes on to the base class, which passes it
        // along the chain. Returning nullopt here would cut off the layouts joined behind this
        // link.
        return ChainedDialogLayoutSource::sliderEnds(source);
    }
};

} // namespace

void join_plugin_slider_ends() {
    join_chain(TheShellParts().held<PluginSliderEnds>(),
               &Commands::ChainedDialogLayoutSource::behind);
}

} // namespace Zantiq::Orvella::App
