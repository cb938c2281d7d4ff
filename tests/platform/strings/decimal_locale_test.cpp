// Tests of the decimal-number locale: numbers read and written with "."
// under a comma-decimal global locale, the remembered instance and its
// renewal after finalize.
#include "platform/strings/decimal_locale.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace {

// Installs a global locale whose decimal separator is a comma, as a user's
// settings would, and restores the old one.
class DecimalLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        CDecimalLocale::finalize();
        _old = std::locale::global(orvella_test::CommaDecimalLocale());
    }
    void TearDown() override {
        std::locale::global(_old);
        CDecimalLocale::finalize();
    }

private:
    std::locale _old;
};

TEST_F(DecimalLocaleTest, ReadsAndWritesWithAFullStop) {
    std::wistringstream plain(L"2.5");
    double d = 0;
    plain >> d;
    EXPECT_EQ(d, 25.0);  // the global locale reads "." as a thousands separator

    std::wistringstream in(L"2.5");
    in.imbue(CDecimalLocale::getLocale());
    in >> d;
    EXPECT_EQ(d, 2.5);

    std::wostringstream out;
    out.imbue(CDecimalLocale::getLocale());
    out << 1234.5;
    EXPECT_EQ(out.str(), L"1234.5");  // no grouping either

    const auto& punct = std::use_facet<std::numpunct<wchar_t>>(CDecimalLocale::getLocale());
    EXPECT_EQ(punct.decimal_point(), L'.');
    EXPECT_EQ(punct.thousands_sep(), L',');
    EXPECT_EQ(punct.grouping(), "");
}

TEST_F(DecimalLocaleTest, RemembersOneLocaleUntilFinalized) {
    const std::locale* first = &CDecimalLocale::getLocale();
    EXPECT_EQ(&CDecimalLocale::getLocale(), first);
    // The other facets are those of the global locale when it was made.
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(*first).decimal_point(), ',');

    std::locale::global(std::locale::classic());
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(CDecimalLocale::getLocale()).decimal_point(), ',');
    CDecimalLocale::finalize();
    CDecimalLocale::finalize();  // harmless twice
    const std::locale& renewed = CDecimalLocale::getLocale();
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(renewed).decimal_point(), '.');
    EXPECT_EQ(std::use_facet<std::numpunct<wchar_t>>(renewed).decimal_point(), L'.');
}

} // namespace
