// The lens dialog suite ("XQZ Lens Dialog Suite"): a lens kind's dialog on
// a copy of its layer's settings. The dialogs belong to the program above
// the host, which registers them.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzLensDialogInit();
const void* xqzLensDialogInitCFM();
const void* xqzLensToolsDialogInit();
const void* xqzLensToolsDialogInitCFM();

// The suite table's rows.
inline constexpr SuiteRow kLensDialogSuiteRow{kXqzLensDialogSuite, kXqzLensDialogSuiteVersion, 1,
                                              xqzLensDialogInit, xqzLensDialogInitCFM};
inline constexpr SuiteRow kLensToolsDialogSuiteRow{
    kXqzLensToolsDialogSuite, kXqzLensToolsDialogSuiteVersion, 1, xqzLensToolsDialogInit,
    xqzLensToolsDialogInitCFM};

// The dialogs of the lens kinds, by identifier. Without a window to ask in,
// the copy stays as it is: 0.
class ILensLayerDialogs {
public:
    virtual ~ILensLayerDialogs() = default;
    virtual int32_t show(const char* /*identifier*/, void* /*layer*/, char** /*settings*/, bool /*is_new*/) {
        return kXqzNoError;
    }
    // A kind whose dialog also edits the layer through `tools`.
    virtual int32_t show_with_tools(const char* /*identifier*/, void* /*layer*/, char** /*settings*/, bool /*is_new*/,
                                    const XqzLensDialogTools& /*tools*/) {
        return kXqzNoError;
    }
};
using LensLayerDialogs = Registered<ILensLayerDialogs>;

} // namespace Zantiq::Orvella::Plugins::Host
