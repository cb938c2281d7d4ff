// Resource maps decoded from any bytes. What decodes must encode again
// (unless the format cannot express it) and decode to the same resources.
#include "resources/resource_fork.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Resources;
    StoredResourceMap map;
    if (!ParseResourceMap(data, size, map)) return 0;
    std::string bytes;
    if (!SerializeResourceMap(map, bytes)) return 0;
    StoredResourceMap again;
    if (!ParseResourceMap(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          again))
        std::abort();
    // The encoder groups the resources by type, in order of first appearance
    // (a damaged map may list a type twice).
    std::vector<const StoredResource*> expected;
    std::vector<ResType> types;
    for (const StoredResource& r : map.resources)
        if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
    for (ResType type : types)
        for (const StoredResource& r : map.resources)
            if (r.type == type) expected.push_back(&r);
    if (again.resources.size() != expected.size() || again.fileAttributes != map.fileAttributes)
        std::abort();
    for (size_t i = 0; i < expected.size(); ++i) {
        const StoredResource& a = *expected[i];
        const StoredResource& b = again.resources[i];
        if (a.type != b.type || a.id != b.id || a.data != b.data || a.hasName != b.hasName ||
            a.name != b.name || a.attributes != b.attributes)
            std::abort();
    }
    return 0;
}
