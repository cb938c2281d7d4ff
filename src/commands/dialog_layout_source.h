// Dialog layouts a library makes itself rather than ships as a layout file:
// the framework asks the registered source for a dialog's layout by name
// before it looks for the file, so a library above the commands (the
// effects, which lay out a declared effect's dialog from its declaration)
// answers for its own dialogs.
#pragma once

#include <string>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Commands {

class IDialogLayoutSource {
public:
    virtual ~IDialogLayoutSource() = default;
    // The layout text (a "<dialog>" element as a layout file holds it) of
    // the dialog named `name` ("EffectsManager/FX Posterize Dialog"); empty
    // when the source makes none of that name, and the file is read.
    virtual std::string dialogLayout(const std::string& /*name*/) const { return {}; }
};
using DialogLayoutSource = Registered<IDialogLayoutSource>;

} // namespace Zantiq::Orvella::Commands
