// The metal map suite ("XQZ Metal Map Suite"): the environment maps the
// metal layer reflects, each a sphere map of a metal lit through the
// program's environment lighting, and a map made from the clone source.
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::PluginHost {

const void* xqzMetalMapInit();
const void* xqzMetalMapInitCFM();

// The maps offered, numbered from 1: chrome, gold, copper, blue steel.
inline constexpr int16_t kMetalMapCount = 4;
inline constexpr int16_t kMetalMapSize = 128;

// Map `number` (1 .. kMetalMapCount) as rows x columns pixels, row after
// row; empty for another number. The same pixels on every call and run.
const std::vector<uint32_t>& metal_map_pixels(int16_t number);

} // namespace Zantiq::Orvella::PluginHost
