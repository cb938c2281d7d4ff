// Old portfolio files: any input read as a port file (every record of its
// attribute chain, each named layer looked up, its first tiles) and as an
// old selection portfolio (its first items built, their bytes handed to a
// reader that accepts the packed mark). Nothing may be read outside the
// input, and every traversal must end.
#include "content/types/legacy_library_converter.h"
#include "content/types/portfolio_port.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella::Content;

struct MarkOnly : IPackedSelections {
    bool measure(const unsigned char* bytes, std::size_t size, int16_t& width, int16_t& height,
                 Zantiq::Orvella::Platform::ImageBuffer*) override {
        if (size < 4 || std::memcmp(bytes, kPackedSelectionMark, 4) != 0) return false;
        width = height = 1;
        return true;
    }
};

void ReadPort(const std::string& bytes) {
    std::unique_ptr<portfolio_port, void (*)(portfolio_port*)> port(open_port_bytes(bytes), close_port_file);
    if (!port) return;
    (void)start_attr_traversal(port.get());
    std::vector<std::vector<unsigned char>> names;
    uint32_t type = 0;
    attr_pointer where;
    // Every record takes at least 16 bytes of the input: the walk is bounded.
    std::size_t records = 0;
    while (PortRecordBody body = next_general_attr(port.get(), &type, &where)) {
        if (++records > bytes.size() / 16 + 4) std::abort();
        if (read_attr(port.get(), &where, &type) == std::nullopt) std::abort();
        if (body->size() >= 120 && names.size() < 4) names.emplace_back(body->begin() + 56, body->begin() + 120);
    }
    for (const std::vector<unsigned char>& name : names) {
        attr_pointer found;
        (void)lookup_FLOT_resource(port.get(), name.data(), &found);
    }
    std::vector<unsigned char> tile(kPortTileSize);
    for (unsigned long index = 0; index < 2; ++index) (void)read_data_tile(port.get(), index, tile.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadPort(bytes);
    static const std::string path = orvella_fuzz::ScratchFolder() + "/selections.fspf";
    orvella_fuzz::WriteFile(path, data, size);
    MarkOnly packed;
    LegacyPortfolioSelectionConverter converter(utf8_to_w(path), packed);
    const long count = std::min<long>(converter.GetCount(), 32);
    for (long index = 1; index <= count; ++index) {
        std::unique_ptr<PortfolioSelection> item(converter.GetPortfolioSelection((unsigned long)index));
        if (item && item->HasData() && item->width != 1) std::abort();
    }
    return 0;
}
