// An old paper library: any file opened as a resource file, and its first
// papers read with their grains and icons, as the paper library's legacy
// import reads them.
#include "content/types/legacy_paper_converter.h"
#include "content/types/paper.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Content;
    static const std::string path = orvella_fuzz::ScratchFolder() + "/papers.pap";
    orvella_fuzz::WriteFile(path, data, size);
    LegacyPaperConverter converter(utf8_to_w(path));
    const int count = std::min(converter.GetCount(), 32);
    for (int index = 1; index <= count; ++index) std::unique_ptr<Paper> paper(converter.GetPaper(index));
    return 0;
}
