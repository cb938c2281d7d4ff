// The lens host suite ("XQZ Lens Host Suite"): undo checkpoints, handle
// sizes and the lens dialogs for layer plug-ins. The dialogs belong to the
// program above the host, which registers them.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzLensHostInit();
const void* xqzLensHostInitCFM();

// The suite table's row.
inline constexpr SuiteRow kLensHostSuiteRow{kXqzLensHostSuite, kXqzLensHostSuiteVersion, 5,
                                            xqzLensHostInit, xqzLensHostInitCFM};

// The posterize dialog a posterize layer opens on its layer; it may stay
// open beside the document and call the request's calls later. Without a
// window to ask in, no dialog opens and the layer keeps its settings.
class IPosterizeLayerDialog {
public:
    virtual ~IPosterizeLayerDialog() = default;
    virtual void show(const XqzPosterizeDialogRequest&) {}
};
using PosterizeLayerDialog = Registered<IPosterizeLayerDialog>;

// The equalize dialog on a layer's packed 16-byte settings block: 0 on OK
// (the block then holds the chosen values, packed), 'STOP' on cancel.
// Without a window to ask in, the block stays as it is: 0.
class IEqualizeLayerDialog {
public:
    virtual ~IEqualizeLayerDialog() = default;
    virtual int32_t show(void* /*layer*/, char** /*settings*/, bool /*is_new*/) { return kXqzNoError; }
};
using EqualizeLayerDialog = Registered<IEqualizeLayerDialog>;

} // namespace Zantiq::Orvella::Plugins::Host
