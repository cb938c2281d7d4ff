// The metal map suite ("XQZ Metal Map Suite"): the environment maps the
// metal layer reflects, each a sphere map of a metal lit through the
// program's environment lighting, and a map made from the clone source;
// and the metal dialog suite ("XQZ Metal Dialog Suite"), through which the
// plug-in shows the layer's dialog with its tools.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/registered.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzMetalMapInit();
const void* xqzMetalMapInitCFM();
const void* xqzMetalDialogInit();
const void* xqzMetalDialogInitCFM();

// The suite table's rows.
inline constexpr SuiteRow kMetalMapSuiteRow{kXqzMetalMapSuite, kXqzMetalMapSuiteVersion, 3,
                                            xqzMetalMapInit, xqzMetalMapInitCFM};
inline constexpr SuiteRow kMetalDialogSuiteRow{kXqzMetalDialogSuite, kXqzMetalDialogSuiteVersion, 1,
                                               xqzMetalDialogInit, xqzMetalDialogInitCFM};

// The metal layer's dialog, which the program above the host registers.
// Without one there is no window to ask in: 0, the layer as it is.
class IMetalLayerDialog {
public:
    virtual ~IMetalLayerDialog() = default;
    virtual int32_t show(void* /*layer*/, char** /*settings*/, bool /*is_new*/, const XqzMetalDialogTools& /*tools*/) {
        return kXqzNoError;
    }
};
using MetalLayerDialog = Registered<IMetalLayerDialog>;

// The maps offered, numbered from 1: chrome, gold, copper, blue steel.
inline constexpr int16_t kMetalMapCount = 4;
inline constexpr int16_t kMetalMapSize = 128;

// Map `number` (1 .. kMetalMapCount) as rows x columns pixels, row after
// row; empty for another number. The same pixels on every call and run.
const std::vector<uint32_t>& metal_map_pixels(int16_t number);

} // namespace Zantiq::Orvella::Plugins::Host
