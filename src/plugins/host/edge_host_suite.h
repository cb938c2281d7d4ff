// The edge host suite ("XQZ Edge Host Suite"): the burn, tear and bevel
// dialogs and the edge effects' alert for the edge layer plug-in. The
// dialogs belong to the program above the host, which registers them.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzEdgeHostInit();
const void* xqzEdgeHostInitCFM();

// The suite table's row.
inline constexpr SuiteRow kEdgeHostSuiteRow{kXqzEdgeHostSuite, kXqzEdgeHostSuiteVersion, 2,
                                            xqzEdgeHostInit, xqzEdgeHostInitCFM};

// The dialog of an edge layer's effect kind, run until it closes: 0 on OK
// (the request's working copy holds the choice), 'STOP' on cancel. Without
// a window to ask in, the settings stay as they are: 0.
// Owner: app/edge_options_dialog.cpp (the tear, burn and bevel dialogs).
class IEdgeLayerDialog {
public:
    virtual ~IEdgeLayerDialog() = default;
    virtual int32_t show(const XqzEdgeDialogRequest&) { return kXqzNoError; }
};
using EdgeLayerDialog = Registered<IEdgeLayerDialog>;

} // namespace Zantiq::Orvella::Plugins::Host
