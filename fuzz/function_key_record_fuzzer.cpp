// A function key's settings record read from outside bytes: it is refused
// (the entry untouched, a reason given) or read into four texts that each
// fit their 64-byte field; anything else is a fault.
#include "app/function_keys.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::App;
    FunctionKeyEntry entry{"a", "b", "c", "d"};
    std::string error;
    if (!read_function_key_record(data, size, entry, error)) {
        if (error.empty() || entry != FunctionKeyEntry{"a", "b", "c", "d"}) std::abort();
        return 0;
    }
    if (size < kFunctionKeyRecordBytes) std::abort();
    for (size_t field = 0; field < entry.size(); ++field)
        if (entry[field].size() != data[field * kFunctionKeyFieldBytes] || entry[field].size() > 63) std::abort();
    return 0;
}
