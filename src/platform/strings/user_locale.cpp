// One opened locale per category mask and environment setting, kept.
#include "platform/strings/user_locale.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace Zantiq::Orvella::Platform {

locale_t UserLocale(int categoryMask) {
    // The variables newlocale consults for these categories, in its order.
    std::string setting;
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        setting += value ? value : "";
        setting += '\0';
    }
    static std::mutex mutex;
    // Never destroyed: a converter may run from a static object's destructor.
    static auto* const opened = new std::map<std::pair<int, std::string>, locale_t>;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto key = std::make_pair(categoryMask, std::move(setting));
    const auto found = opened->find(key);
    if (found != opened->end()) return found->second;
    const locale_t made = ::newlocale(categoryMask, "", locale_t(0));
    opened->emplace(key, made);
    return made;
}

} // namespace Zantiq::Orvella::Platform
