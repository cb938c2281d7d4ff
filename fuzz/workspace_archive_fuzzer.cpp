// A workspace archive from outside: any bytes unpacked into a new folder
// under tight limits. It is refused or unpacked; nothing may be written
// outside the folder, a refused archive leaves no folder, and what is
// unpacked is plain files and folders only.
#include "platform/file/compression.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const std::string root = orvella_fuzz::ScratchFolder() + "/workspace-archive";
    const std::string folder = root + "/out";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(root, error);
    // Tight limits, the ratio's floor among them, so that the refusals of
    // too many entries, too many bytes and too high a ratio are all reached.
    Compression::Limits limits;
    limits.maxEntries = 64;
    limits.maxTotalBytes = 4 << 20;
    limits.ratioFloorBytes = 64 << 10;
    TKvoStringUTF8 destination;
    destination.FromUTF8(folder.c_str());
    const bool unpacked = Compression::DecompressBytes(data, size, destination, nullptr, limits) == 0;
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(root, error)) {
        if (entry.path() != fs::path(folder)) std::abort();
        ++entries;
    }
    if (entries != (unpacked ? 1u : 0u)) std::abort();
    if (unpacked)
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            if (entry.is_symlink() || !(entry.is_regular_file() || entry.is_directory())) std::abort();
    return 0;
}
