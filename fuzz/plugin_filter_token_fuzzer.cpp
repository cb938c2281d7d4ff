// A stored "plugin_filter" token's body: read within exactly its bytes. What
// a body reads as must write out as a body that reads the same again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plugins/host/image_plugin_run_script.h"

using namespace Zantiq::Orvella::Plugins::Host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    PluginFilterLine line;
    if (!read_plugin_filter_body(bytes.data(), bytes.size(), line)) return 0;
    const std::vector<uint8_t> written = plugin_filter_body(line);
    PluginFilterLine again;
    if (!read_plugin_filter_body(written.data(), written.size(), again) || again.category != line.category ||
        again.name != line.name || again.parameters != line.parameters || written.size() != bytes.size())
        std::abort();
    return 0;
}
