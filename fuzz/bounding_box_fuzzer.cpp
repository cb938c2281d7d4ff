// A PostScript file's first bytes, any bytes: the bounding-box reader reads
// lines of them through its buffer and parses the numbers of the
// "%%BoundingBox:" line; a number parsed alone stays inside its text.
#include "plugins/host/property_lists.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Plugins::Host;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    Fixed box[4] = {};
    const int result = bounding_box_of(in, box);
    if (result != kBoundingBoxRead && result != kBoundingBoxNone) std::abort();
    const std::string text = bytes.substr(0, bytes.find('\0'));
    const char* cursor = text.c_str();
    Fixed value = 0;
    // Every successful parse moves the cursor on, so this ends.
    while (*cursor != '\0')
        if (!getfixed(cursor, value)) ++cursor;
    return 0;
}
