// An old weave library: any file opened as a resource file, and its first
// entries read as weaves with their drafts and icons, as the legacy weave
// import reads them. A weave that was given a draft must convert into a
// weaving.
#include "content/types/legacy_library_converter.h"
#include "content/types/weaving.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Content;
    static const std::string path = orvella_fuzz::ScratchFolder() + "/weaves.wev";
    orvella_fuzz::WriteFile(path, data, size);
    LegacyWeaveConverter converter(utf8_to_w(path));
    const int count = std::min(converter.GetCount(), 32);
    for (int index = 1; index <= count; ++index) {
        std::unique_ptr<Weave> weave(converter.GetWeave(index));
        if (!weave || !weave->HasData()) continue;
        weaving w;
        if (!weave->ToWeaving(&w)) std::abort();
    }
    return 0;
}
