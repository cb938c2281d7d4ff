// The user's language as a language code ("ja", "zh-Hans", "en"...), read
// from the POSIX locale settings, and the test that decides whether the
// system counts as a Chinese, Japanese or Korean one.
#pragma once

#include <string>

// Language code of a locale name such as "ja_JP.UTF-8" or "zh_TW": the
// language, with the script "Hans" or "Hant" added for Chinese when the
// territory or the script modifier names one. Empty for "", "C" and "POSIX".
std::string KvoLanguageCodeFromLocaleName(const char* name);

// Language code of the user's current locale (LC_ALL, LC_MESSAGES, LANG).
std::string KvoUserLanguageCode();

// True when the code, lower-cased, is "zh-hans", "zh-hant", "ja" or "ko".
bool KvoLanguageCodeIsCJK(const std::string& code);
