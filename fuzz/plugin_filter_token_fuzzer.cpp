// A stored "plugin_filter" token's body: read within exactly its bytes. A
// body that reads must write back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plugins/host/image_plugin_run_script.h"

using namespace Zantiq::Orvella::PluginHost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    PluginFilterLine line;
    if (!read_plugin_filter_body(bytes.data(), bytes.size(), line)) return 0;
    if (plugin_filter_body(line) != bytes) std::abort();
    return 0;
}
