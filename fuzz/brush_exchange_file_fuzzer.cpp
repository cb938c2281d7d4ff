// A brush exchange file from outside: any bytes read as a variant, a
// category and a library file into a new folder. It is refused or read;
// nothing may be written outside the folder, a refused file leaves no
// folder, and what a read file holds is plain files and folders in the
// layout of its kind.
#include "brushlib/brush_exchange.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    namespace Brushes = Zantiq::Orvella::BrushLib;
    static const std::string root = orvella_fuzz::ScratchFolder() + "/brush-exchange";
    const std::string folder = root + "/in";
    for (Brushes::ExchangeKind kind :
         {Brushes::ExchangeKind::Variant, Brushes::ExchangeKind::Category, Brushes::ExchangeKind::Library}) {
        std::error_code error;
        fs::remove_all(root, error);
        fs::create_directories(root, error);
        Brushes::ExchangeContent content;
        std::string why;
        const bool read = Brushes::ReadExchangeBytes(data, size, kind, utf8_to_w(folder), content, why);
        if (!read && why.empty()) std::abort();
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(root, error)) {
            if (entry.path() != fs::path(folder)) std::abort();
            ++entries;
        }
        if (entries != (read ? 1u : 0u)) std::abort();
        if (!read) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            if (entry.is_symlink() || !(entry.is_regular_file() || entry.is_directory())) std::abort();
        if (kind == Brushes::ExchangeKind::Variant ? content.files.empty() : content.categories.empty()) std::abort();
    }
    return 0;
}
