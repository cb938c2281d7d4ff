// The legacy link file of the data-sources folder: one linker per link
// element of any file.
#include "databinding/legacy_links.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

// The path is worked out on the first call only; later inputs reuse it and overwrite the same
// file.
const std::string& linkFile() {
    static const std::string path = [] {
        orvella_fuzz::ScratchFolder();
        // Joined without a separator, so the user folder path has to end in one already.
        const std::string folder = w_to_utf8(_AppServices()->getUserFolderPath()) + "data-sources";
        std::filesystem::create_directories(folder);
        return Zantiq::Orvella::DataBinding::LegacyLinks::path();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::DataBinding;
    if (linkFile().empty()) std::abort();
    orvella_fuzz::WriteFile(linkFile(), data, size);
    // Starts as missing, so links returned with the status left unset also abort below.
    LegacyLinks::FileStatus status = LegacyLinks::FileStatus::kMissing;
    const auto links = LegacyLinks::load(linkFile(), status);
    // Checked one way only: an empty result passes with any status.
    if (!links.empty() && status != LegacyLinks::FileStatus::kRead) std::abort();
    return 0;
}
