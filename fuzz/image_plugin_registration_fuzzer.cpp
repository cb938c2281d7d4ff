// An image plug-in's property file: its resources are read and every
// property list registered (with the older information and version
// records), then the list is emptied again. Nothing may be read outside the
// file's bytes, and no entry is left half made.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "plugins/host/image_plugin_registry.h"

using namespace Zantiq::Orvella::Plugins::Host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    ImageResourceFile file;
    std::string why;
    if (read_image_resource_file(bytes.get(), size, file, why)) {
        (void)register_image_resources("/fuzz/module.oimg", file);
        for (sPluginInfo* entry : registered_image_plugins(~0))
            if (!entry->usable || entry->readTypeCount > 8 || entry->readExtensionCount > 8) __builtin_trap();
    }
    clear_image_plugins();
    return 0;
}
