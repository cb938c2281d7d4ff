// An image plug-in's property list as stored: converted to host order in a
// buffer of exactly its size, then every reader runs over it. None may read
// outside the buffer or copy more than its destination holds.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "plugins/host/image_plugin_properties.h"
#include "plugins/host/image_plugin_registry.h"

using namespace Zantiq::Orvella::Plugins::Host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    convert_property_list_to_host(bytes.get(), size);
    const PIPropertyList list{bytes.get(), size};
    uint32_t value = 0;
    (void)PiPL_Access_GetKinD(list, value);
    (void)PiPL_Access_GetImageModesSupported(list, &value);
    (void)PiPL_Access_GetFormatFlags(list, &value);
    (void)PiPL_Access_GetWriteFiletype(list, &value);
    (void)PiPL_Access_GetWriteExtension(list, &value);
    int16_t channels[16];
    (void)PiPL_Access_GetMaxNumberOfChannelsSupportedForEachMode(list, channels, sizeof channels);
    OrvellaFilterCaseInfo cases[OIP_FILTER_CASE_COUNT];
    (void)PiPL_Access_GetFilterCaseInfo(list, cases, sizeof cases);
    std::string name, category;
    (void)PiPL_Access_GetMenuNameCstring(list, name, category);
    sPluginInfo info;
    (void)PiPL_Access_GetCodeLocatioN(list, &info);
    int count = 0;
    uint32_t entries[8];
    (void)PiPL_Access_GetReadFiletypes(list, count, entries, 8);
    count = 0;
    (void)PiPL_Access_GetReadExtensions(list, count, entries, 8);
    return 0;
}
