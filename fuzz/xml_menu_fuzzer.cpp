// Menus described by XML files: the title and items of any file.
#include "resources/legacy_resources.h"

#include "fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = orvella_fuzz::ScratchFolder() + "/menu.xml";
    orvella_fuzz::WriteFile(path, data, size);
    const Zantiq::Orvella::Resources::Legacy::XmlMenu menu{TKvoStringUTF8(path)};
    for (short item = 0; item <= short(menu.items().size()) + 1 && item < 64; ++item)
        (void)menu.getMenuItemText(item);
    return 0;
}
