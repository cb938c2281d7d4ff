// A welcome-page address and a language map from outside bytes: the first
// line is the address, the rest the map. Each query argument is added once
// after the address as it was, every "<LangCode>" token is replaced, tab
// names read back as their numbers, and the map answers alike every time; anything else is a fault.
#include "app/welcome_urls.h"
#include "platform/xml/xml_document.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::App;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t line = bytes.find('\n');
    const std::string url = bytes.substr(0, line);
    const std::string rest = line == std::string::npos ? std::string() : bytes.substr(line + 1);

    for (const char* key : {"tab", "isonline", "lang"}) {
        std::string added = url;
        AppendQueryArgument(added, key, "v");
        const std::string assigned = std::string(key) + "=";
        if (url.find(assigned) != std::string::npos) {
            if (added != url) std::abort();
        } else if (added.compare(0, url.size(), url) != 0 || added.size() != url.size() + assigned.size() + 2 ||
                   (added[url.size()] != '?' && added[url.size()] != '&')) {
            std::abort();
        }
        std::string again = added;
        AppendQueryArgument(again, key, "w");
        if (again != added) std::abort();
    }

    static const std::string kToken = "<LangCode>";
    std::size_t tokens = 0;
    for (std::size_t at = url.find(kToken); at != std::string::npos; at = url.find(kToken, at + kToken.size())) ++tokens;
    std::string replaced = url;
    ParseUrlReplaceTokens(replaced, "en");
    if (replaced.find(kToken) != std::string::npos || replaced.size() != url.size() - tokens * (kToken.size() - 2))
        std::abort();

    const int tab = GetTabFromString(url);
    if (tab != 0 && tab != 2 && tab != 3) std::abort();
    if (GetTabFromString(GetTabStringFromTab(tab)) != tab) std::abort();

    Zantiq::Orvella::Platform::XML::Document map;
    if (map.loadFromMemory(rest)) {
        if (LanguageCodeFromMap(map, url) != LanguageCodeFromMap(map, url)) std::abort();
    }
    return 0;
}
