// Brush-category lookup files: any file read into the lookup table, then a
// lookup both ways.
#include "resources/category_names.h"

#include "fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = orvella_fuzz::ScratchFolder() + "/categories";
    orvella_fuzz::WriteFile(base + ".xml", data, size);
    CCategoryNameLookupTable* table = CCategoryNameLookupTable::getInstance();
    table->load(TKvoStringUTF8(base));
    unsigned char key[256] = {5, 'B', 'r', 'u', 's', 'h'};
    unsigned char name[256];
    table->getName(key, name);
    table->getKey(name, key);
    return 0;
}
