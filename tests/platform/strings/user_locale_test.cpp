// Tests of the user's locale as the environment names it: opened once per
// setting, a changed setting answered afresh, an unknown locale answered as
// none.
#include "platform/strings/user_locale.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <langinfo.h>

namespace {

using orvella_test::ScopedEnv;
using Zantiq::Orvella::Platform::UserLocale;

TEST(UserLocale, OpenedOncePerSettingAndCategories) {
    ScopedEnv all("LC_ALL", "C.UTF-8");
    const locale_t numeric = UserLocale(LC_NUMERIC_MASK);
    ASSERT_NE(numeric, locale_t(0));
    EXPECT_EQ(UserLocale(LC_NUMERIC_MASK), numeric);
    EXPECT_STREQ(::nl_langinfo_l(RADIXCHAR, numeric), ".");
    const locale_t both = UserLocale(LC_NUMERIC_MASK | LC_CTYPE_MASK);
    ASSERT_NE(both, locale_t(0));
    EXPECT_NE(both, numeric);
    EXPECT_EQ(UserLocale(LC_NUMERIC_MASK | LC_CTYPE_MASK), both);
    EXPECT_STREQ(::nl_langinfo_l(CODESET, both), "UTF-8");
    {
        // Another setting is another locale; the first comes back unchanged.
        ScopedEnv other("LC_ALL", "C");
        const locale_t plain = UserLocale(LC_NUMERIC_MASK | LC_CTYPE_MASK);
        ASSERT_NE(plain, locale_t(0));
        EXPECT_NE(plain, both);
        EXPECT_STRNE(::nl_langinfo_l(CODESET, plain), "UTF-8");
    }
    EXPECT_EQ(UserLocale(LC_NUMERIC_MASK | LC_CTYPE_MASK), both);
}

TEST(UserLocale, UnknownLocaleIsNone) {
    ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(UserLocale(LC_NUMERIC_MASK), locale_t(0));
    EXPECT_EQ(UserLocale(LC_NUMERIC_MASK), locale_t(0));
}

} // namespace
