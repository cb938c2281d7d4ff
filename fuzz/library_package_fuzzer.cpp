// A library package from outside: any bytes as a package file, unpacked into
// an empty folder under tight limits. It is refused or unpacked; nothing may
// be written outside the folder, and a refused package leaves it empty.
#include "content/library_package.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const std::string root = orvella_fuzz::ScratchFolder() + "/package";
    const std::string package = root + "/in.lbpr";
    const std::string folder = root + "/out";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(folder, error);
    orvella_fuzz::WriteFile(package, data, size);
    Zantiq::Orvella::Content::Package::Limits limits;
    limits.packageBytes = 1 << 20;
    limits.entryBytes = 1 << 20;
    limits.totalBytes = 4 << 20;
    limits.entries = 64;
    std::string why;
    const bool read = Zantiq::Orvella::Content::Package::Read(utf8_to_w(package), utf8_to_w(folder), why, limits);
    // Only the package and the target folder may be in the root.
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(root, error)) {
        (void)entry;
        ++entries;
    }
    if (entries != 2) std::abort();
    if (!read && !fs::is_empty(folder, error)) std::abort();
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (!entry.is_regular_file() || entry.is_symlink()) std::abort();
    return 0;
}
