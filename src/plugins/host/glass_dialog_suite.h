// The glass dialog suite ("XQZ Glass Dialog Suite"): the options dialog of
// a glass distortion layer. The dialog belongs to the program above the
// host, which registers it.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzGlassDialogInit();
const void* xqzGlassDialogInitCFM();

// The suite table's row.
inline constexpr SuiteRow kGlassDialogSuiteRow{kXqzGlassDialogSuite, kXqzGlassDialogSuiteVersion, 1,
                                               xqzGlassDialogInit, xqzGlassDialogInitCFM};

// Opens the dialog on the request and returns at once. Without a window to
// ask in, nothing opens: the layer keeps its settings (0).
// Owner: app/glass_dialog.cpp.
class IGlassLayerDialog {
public:
    virtual ~IGlassLayerDialog() = default;
    virtual int32_t show(const XqzGlassDialogRequest&) { return kXqzNoError; }
};
using GlassLayerDialog = Registered<IGlassLayerDialog>;

} // namespace Zantiq::Orvella::Plugins::Host
