// List files of the data-sources folder: the item reader over any file.
#include "databinding/list_data_source.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

// Built on the first call and kept in a static, so the folder is made once and later inputs reuse
// the same path.
const std::string& listFile() {
    static const std::string path = [] {
        // Called only for its effect, so it has to stay ahead of the user folder lookup.
        orvella_fuzz::ScratchFolder();
        const std::string folder = w_to_utf8(_AppServices()->getUserFolderPath()) + "data-sources";
        std::filesystem::create_directories(folder);
        // The name must match the one given to loadListFromXML below, or the bytes written would
        // not be the list loaded.
        return Zantiq::Orvella::DataBinding::ListFiles::path("fuzz");
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::DataBinding;
    orvella_fuzz::WriteFile(listFile(), data, size);
    // Parallel lists: a successful load must leave all three equally long, while after a failed
    // one their sizes go unchecked.
    std::vector<WString> keys, values;
    std::vector<bool> enabled;
    if (ListFiles::loadListFromXML("fuzz", keys, values, enabled) &&
        (keys.size() != values.size() || enabled.size() != keys.size()))
        std::abort();
    return 0;
}
