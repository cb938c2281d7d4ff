// Brush category data files: any bytes read as a category's data; a file
// that reads is written again and must read back to the same data.
#include "brushlib/category_data.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>

using namespace Zantiq::Orvella::BrushLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CategoryData read;
    unsigned long line = 0, column = 0;
    if (parse_category_data(orvella_fuzz::Text(data, size), read, line, column) != CategoryDataResult::kRead)
        return 0;
    CategoryData again;
    again.visible = !read.visible;
    if (parse_category_data(category_data_text(read), again, line, column) != CategoryDataResult::kRead)
        std::abort();
    // The reader keeps a name override only when it is not empty, and the
    // first-use time as a 32-bit number; the rest must come back unchanged.
    if (again.currentVariant != read.currentVariant || again.visible != read.visible ||
        again.hiddenKeys != read.hiddenKeys || again.groupKeys != read.groupKeys ||
        again.firstUseTime != read.firstUseTime || again.nameOverride != read.nameOverride)
        std::abort();
    return 0;
}
