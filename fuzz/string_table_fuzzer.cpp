// Localised string tables: any file read into a table of its own, then a few
// lookups.
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"

#include "fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Zantiq::Orvella::Platform::String::Table;
    static const std::string path = orvella_fuzz::ScratchFolder() + "/strings.xml";
    if (size < 1) return 0;
    orvella_fuzz::WriteFile(path, data + 1, size - 1);
    Table table;
    table.load(TKvoStringUTF8(path), data[0] & 1, data[0] & 2);
    (void)table.getString(L"Menu", L"Open");
    (void)table.getString(L"Menu", 1u);
    (void)table.getKey(L"Menu", 0u);
    (void)table.getString(std::string("Menu|Open"));
    return 0;
}
