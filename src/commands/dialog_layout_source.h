// Dialog layouts a library makes itself rather than ships as a layout file:
// the framework asks the registered source for a dialog's layout by name
// before it looks for the file, so a library above the commands (the
// effects, which lay out a declared effect's dialog from its declaration)
// answers for its own dialogs. The source also answers the ends of a slider
// over a data source it declares, which a layout file's slider then need not
// write; a library above it joins a link in front of it for its own sliders.
#pragma once

#include <optional>
#include <string>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Commands {

// What a dialog's slider over a declared source shows: its ends in the
// units it shows (the source's own, or for a slider in degrees over a source
// of radians the degrees, as a layout file writes them), its steps per unit,
// and the decimals of a number field over the same source.
struct SliderEnds {
    double least = 0;
    double most = 0;
    int scale = 1;
    int decimals = 0;
};

class IDialogLayoutSource {
public:
    virtual ~IDialogLayoutSource() = default;
    // The layout text (a "<dialog>" element as a layout file holds it) of
    // the dialog named `name` ("EffectsManager/FX Posterize Dialog"); empty
    // when the source makes none of that name, and the file is read.
    virtual std::string dialogLayout(const std::string& /*name*/) const { return {}; }
    // The ends a dialog's slider over data source `source` shows; none when
    // the source declares no slider of it, and the layout gives the ends.
    virtual std::optional<SliderEnds> sliderEnds(const std::string& /*source*/) const {
        return std::nullopt;
    }
};
using DialogLayoutSource = Registered<IDialogLayoutSource>;

// A source joined in front of the one registered before it (join_chain),
// handing that one whatever it does not answer: a library above the
// registered source answers the sliders of its own dialogs.
class ChainedDialogLayoutSource : public IDialogLayoutSource {
public:
    IDialogLayoutSource* behind = nullptr;

    std::string dialogLayout(const std::string& name) const override {
        return behind != nullptr ? behind->dialogLayout(name) : std::string();
    }
    std::optional<SliderEnds> sliderEnds(const std::string& source) const override {
        return behind != nullptr ? behind->sliderEnds(source) : std::nullopt;
    }
};

} // namespace Zantiq::Orvella::Commands
