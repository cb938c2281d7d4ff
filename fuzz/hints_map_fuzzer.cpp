// Fuzz target: a hints map file. Whatever the text, the reader answers, and
// every page it keeps is a plain relative name inside the hints folder.
#include "remote/hints_panel.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Zantiq::Orvella::HintsPanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    HintsMap map;
    std::string error;
    std::vector<std::string> problems;
    const bool read = read_hints_map(text, [](Context c) { return std::string(context_key(c)); }, map, error,
                                     problems);
    if (!read && (error.empty() || !map.empty())) std::abort();
    if (map.size() > size_t(kContextCount)) std::abort();
    for (const auto& [context, page] : map) {
        if (page.empty()) continue;
        const std::string wrapped = "/" + page + "/";
        if (page.size() > kMaxHintPageName || page.front() == '/' || wrapped.find("/../") != std::string::npos ||
            wrapped.find("/./") != std::string::npos || wrapped.find("//") != std::string::npos ||
            page.find_first_of(":\\") != std::string::npos)
            std::abort();
        if (hint_page_url("/hints/", page).compare(0, 14, "file:///hints/") != 0) std::abort();
    }
    return 0;
}
