// The user's language code from the POSIX locale variables, and the test for
// a Chinese, Japanese or Korean system that the string class remembers.
#include "platform/strings/system_language.h"

#include "platform/strings/kvo_string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

std::string Lower(std::string s) {
    // tolower takes only unsigned char values and EOF, so a byte above 0x7F must be cast first.
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

} // namespace

std::string KvoLanguageCodeFromLocaleName(const char* name) {
    if (!name || !*name) return {};
    const std::string locale(name);
    // "zh_TW.UTF-8" is cut to "zh"; without a separator langEnd is npos, and substr then takes the
    // whole name.
    const size_t langEnd = locale.find_first_of("_.@");
    const std::string language = locale.substr(0, langEnd);
    // Tested after the cut, so "C.UTF-8" gives an empty code as well.
    if (language.empty() || language == "C" || language == "POSIX") return {};
    if (Lower(language) != "zh") return language;

    // Chinese: the script follows from an explicit modifier or the territory.
    std::string territory, modifier;
    if (langEnd != std::string::npos && locale[langEnd] == '_') {
        const size_t end = locale.find_first_of(".@", langEnd + 1);
        territory = locale.substr(langEnd + 1, end == std::string::npos ? std::string::npos : end - langEnd - 1);
    }
    const size_t at = locale.find('@');
    if (at != std::string::npos) modifier = Lower(locale.substr(at + 1));
    territory = Lower(territory);
    // The modifier is tried before the territory and wins over it: "zh_TW@hans" gives "zh-Hans",
    // while "zh_TW" alone gives "zh-Hant".
    if (modifier == "hans" || modifier == "simplified") return language + "-Hans";
    if (modifier == "hant" || modifier == "traditional") return language + "-Hant";
    if (territory == "cn" || territory == "sg") return language + "-Hans";
    if (territory == "tw" || territory == "hk" || territory == "mo") return language + "-Hant";
    return language;
}

std::string KvoUserLanguageCode() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // An empty variable counts as unset. The first non-empty one decides even when its own
        // code is empty: LC_ALL=C with LANG=ja_JP.UTF-8 gives an empty code, not "ja".
        if (value && *value) return KvoLanguageCodeFromLocaleName(value);
    }
    return {};
}

bool KvoLanguageCodeIsCJK(const std::string& code) {
    if (code.empty()) return false;
    TKvoStringUTF8 language;
    language.FromUTF8(code.c_str());
    language.ToLower();
    for (const char* cjk : {"zh-hans", "zh-hant", "ja", "ko"})
        if (language == TKvoStringUTF8(cjk)) return true;
    return false;
}
