// A plug-in's property list, any bytes. The reader must stay inside them
// (the copy is exactly as large, so any overrun shows) and fill only what
// the record holds.
#include "plugins/host/property_lists.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<unsigned char[]> list(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(list.get(), data, size);
    Zantiq::Orvella::Plugins::Host::PlugInInfo info;
    const bool whole = Zantiq::Orvella::Plugins::Host::get_pipl_info(list.get(), size, info);
    // A whole list needs at least its header and four properties.
    if (whole && size < 8 + 4 * 16) std::abort();
    return 0;
}
