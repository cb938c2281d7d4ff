// Tests of the text, preset, path, pixel and resolution formatters and of the
// small generic list types they sit beside.
#include "databinding/text_formatters.h"

#include "databinding/attribute_types.h"
#include "databinding/pair.h"
#include "databinding/palette_item_interfaces.h"
#include "databinding/typed_data_source.h"
#include "formatter_test_support.h"
#include "platform/strings/kvo_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "support/test_support.h"

using Zantiq::Orvella::DataBinding::DPIDataFormatter;
using Zantiq::Orvella::DataBinding::IFormatHost;
using Zantiq::Orvella::DataBinding::IPathDataFormatterHost;
using Zantiq::Orvella::DataBinding::IPathDisplayServices;
using Zantiq::Orvella::DataBinding::PathDataFormatter;
using Zantiq::Orvella::DataBinding::PathDisplayServices;
using Zantiq::Orvella::DataBinding::PathDisplaySlot;
using Zantiq::Orvella::DataBinding::PixelDataFormatter;
using Zantiq::Orvella::DataBinding::PresetDataFormatter;
using Zantiq::Orvella::DataBinding::StringDataFormatter;
using Zantiq::Orvella::DataBinding::IChannel;
using Zantiq::Orvella::DataBinding::Pair;
using Zantiq::Orvella::DataBinding::TypedDataSource;
using Zantiq::Orvella::DataBinding::Testing::FormatterTest;

namespace {

// A field that fits texts up to a given length and counts the questions.
class FieldHost : public IPathDataFormatterHost {
public:
    // The limit is inclusive: with fits at 20, a text of exactly 20 characters fits.
    FieldHost(size_t fits, bool abbreviate) : mFits(fits), mAbbreviate(abbreviate) {}
    bool textFits(const std::wstring& text) override {
        // Counted before the answer is given, so the total is the number of texts measured,
        // including those refused.
        ++fitQuestions;
        return text.size() <= mFits;
    }
    bool shouldAbbreviate() override { return mAbbreviate; }
    int fitQuestions = 0;

private:
    size_t mFits;
    bool mAbbreviate;
};

// A host that is not a path host.
class PlainHost : public IFormatHost {};

// Shows every path in capitals, as a system with display names might.
class UpperCaseDisplay : public IPathDisplayServices {
public:
    std::wstring getLocalizedPath(const std::wstring& path) override {
        std::wstring shown = path;
        // Taken by reference so that the copy is changed in place; the caller's path is left
        // alone.
        for (wchar_t& c : shown)
            c = std::towupper(c);
        return shown;
    }
};

const std::wstring kThirty = L"/home/painter/pictures/cat.png"; // 30 characters

} // namespace

// ---- text ----

TEST(StringDataFormatterText, ShowsAndWritesWideAndUtf8TextUnchanged) {
    StringDataFormatter f;
    const std::wstring text = L"Gr\u00FC\u00DFe \u2603 ";
    TypedDataSource<std::wstring> wide(text);
    // The braces matter: with parentheses this line would declare a function taking a parameter
    // named text, not a source.
    TypedDataSource<TKvoStringUTF8> utf8{TKvoStringUTF8(text)};
    EXPECT_EQ(f.represent(&wide, nullptr), text);
    EXPECT_EQ(f.represent(&utf8, nullptr), text);

    // Spaces at both ends and a character outside ASCII show that parsing neither trims the text
    // nor loses anything on the way through UTF-8.
    const std::wstring typed = L"  spaced  \u00E9 ";
    f.parse(typed, &wide);
    f.parse(typed, &utf8);
    EXPECT_EQ(wide.getValue(), typed);
    EXPECT_EQ(std::wstring(utf8.getValue()), typed);
}

TEST(StringDataFormatterText, OtherSourcesAreIgnored) {
    StringDataFormatter f;
    TypedDataSource<int> number(7);
    // A source holding neither kind of text shows as empty text rather than "7", and parsing
    // leaves its value alone. A null source is accepted in both directions.
    EXPECT_EQ(f.represent(&number, nullptr), L"");
    EXPECT_EQ(f.represent(nullptr, nullptr), L"");
    f.parse(L"12", &number);
    f.parse(L"12", nullptr);
    EXPECT_EQ(number.getValue(), 7);
}

TEST(TextFormatterFilters, RefusedCharacters) {
    PresetDataFormatter preset;
    PathDataFormatter path;
    struct Case {
        wchar_t c;
        bool pathAccepts;
        bool presetAccepts;
    };
    // Neither filter is a subset of the other: the apostrophe is refused only for paths, while
    // parentheses and the ampersand are refused only for presets.
    const Case cases[] = {
        {L'\'', false, true}, {L'"', false, false},    {L'\\', false, false}, {L'/', false, false},
        {L'*', false, false}, {L'?', false, false},    {L'<', false, false},  {L'>', false, false},
        {L'|', false, false}, {L'(', true, false},     {L')', true, false},   {L'&', true, false},
        {L'a', true, true},   {L' ', true, true},      {L'.', true, true},    {L'\t', true, true},
        {L'\0', true, true},  {L'\u00E9', true, true}, {L':', true, true},
    };
    for (const Case& c : cases) {
        // Cast to int so that a failure prints the character code, which stays readable even for
        // the tab and the null character.
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(path.inputFilter(c.c), c.pathAccepts);
        EXPECT_EQ(preset.inputFilter(c.c), c.presetAccepts);
    }
}

TEST(PresetDataFormatterText, ParsesLikeTheStringFormatter) {
    PresetDataFormatter f;
    TypedDataSource<std::wstring> name(L"old");
    f.parse(L"New (copy) & more", &name); // the filter is for typing only
    EXPECT_EQ(name.getValue(), L"New (copy) & more");
    EXPECT_EQ(f.represent(&name, nullptr), L"New (copy) & more");
}

// ---- paths ----

TEST(PathDataFormatterText, ShortensFromTheLeftOnlyWhenTheFieldAsks) {
    // The cut positions 13 and 27 below are worked out for a length of 30, so a changed path must
    // stop the test here.
    ASSERT_EQ(kThirty.size(), 30u);
    TypedDataSource<std::wstring> source(kThirty);
    PlainHost plain;
    struct Case {
        const char* what;
        IFormatHost* host;
        std::wstring shown;
    };
    FieldHost fits20(20, true), fitsAll(100, true), noAbbreviation(20, false), fits3(3, true),
        fits4(4, true), never(0, true);
    // With room for 20, three dots leave 17 characters, so the text starts at index 13 and reads
    // ".../pictures/cat.png". With room for 4 it is three dots and one character. With room for 3
    // the dots are dropped and the last three characters, "png", are shown. When nothing fits, the
    // result is empty.
    const Case cases[] = {
        {"too long", &fits20, L"..." + kThirty.substr(13)},
        {"fits", &fitsAll, kThirty},
        {"not asked", &noAbbreviation, kThirty},
        {"plain host", &plain, kThirty},
        {"no host", nullptr, kThirty},
        {"three left", &fits3, kThirty.substr(27)},
        {"four left", &fits4, L"...g"},
        {"never fits", &never, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new formatter for each case, because represent leaves the path behind in it.
        PathDataFormatter f;
        EXPECT_EQ(f.represent(&source, c.host), c.shown);
    }
    // Only one case uses this host, so the counter is that case's own: texts of 30 down to 20
    // characters, one question each, make eleven.
    EXPECT_EQ(fits20.fitQuestions, 11); // one per character dropped, and the last
    // The wish to abbreviate is checked before any measuring, so a host that declines is never
    // asked whether a text fits.
    EXPECT_EQ(noAbbreviation.fitQuestions, 0);
}

TEST(PathDataFormatterText, ParseWritesBackTheFullPathOfTheLastRepresent) {
    PathDataFormatter f;
    TypedDataSource<std::wstring> source(kThirty);
    FieldHost fits20(20, true);
    // This call does two things: it returns the shortened text and stores the full path in the
    // formatter, which the parses below depend on.
    EXPECT_NE(f.represent(&source, &fits20), kThirty);

    TypedDataSource<std::wstring> other(L"elsewhere");
    TypedDataSource<TKvoStringUTF8> utf8{TKvoStringUTF8("x")};
    // The text argument plays no part, whether empty or typed. The remembered path goes to
    // whichever source is passed, even one that was never represented.
    f.parse(L"", &other);
    f.parse(L"...whatever was typed", &utf8);
    EXPECT_EQ(other.getValue(), kThirty);
    EXPECT_EQ(std::wstring(utf8.getValue()), kThirty);

    // A source of another type, or none, keeps the remembered path.
    TypedDataSource<int> number(3);
    f.represent(&number, nullptr);
    f.represent(nullptr, nullptr);
    f.parse(L"", &other);
    EXPECT_EQ(other.getValue(), kThirty);
    // A source that cannot hold a path is left unchanged, although the formatter still remembers
    // one.
    f.parse(L"", &number);
    EXPECT_EQ(number.getValue(), 3);
}

TEST(PathDataFormatterText, NewFormatterWritesTheEmptyPath) {
    PathDataFormatter f;
    TypedDataSource<std::wstring> source(L"/keep");
    // Nothing was represented first, so the remembered path is still empty and overwrites "/keep".
    // Callers must represent a source before they parse into it.
    f.parse(L"/typed", &source);
    EXPECT_EQ(source.getValue(), L"");
}

TEST(PathDataFormatterText, ShowsTheDisplayFormButKeepsTheRealPath) {
    UpperCaseDisplay display;
    // Declared after display, so it is destroyed first and the slot object never outlives the
    // service it was given.
    orvella_test::ScopedSlot<PathDisplaySlot> restorePathDisplayServices(&display);
    PathDataFormatter f;
    TypedDataSource<TKvoStringUTF8> source{TKvoStringUTF8(std::string("/tmp/Cat.png"))};
    EXPECT_EQ(f.represent(&source, nullptr), L"/TMP/CAT.PNG");
    TypedDataSource<std::wstring> out;
    // The path was read from a UTF-8 source and is written to a wide one. Its original capitals
    // return because the remembered path is taken before the display conversion.
    f.parse(L"/TMP/CAT.PNG", &out);
    EXPECT_EQ(out.getValue(), L"/tmp/Cat.png");
}

TEST(PathDisplayServicesDefault, ExistingPathsLoseTheTrailingSeparatorOthersStay) {
    orvella_test::ScratchFolder scratch("orvella-path-");
    // Each byte is widened by itself, which gives the right text only while the scratch path is
    // plain ASCII.
    const std::wstring dir(scratch.path().begin(), scratch.path().end());
    IPathDisplayServices* display = PathDisplayServices();
    // The separator is dropped only when the path exists: the folder loses it, the missing entry
    // keeps it. The root keeps its only character, and an empty path stays empty.
    EXPECT_EQ(display->getLocalizedPath(dir + L"/"), dir);
    EXPECT_EQ(display->getLocalizedPath(dir), dir);
    EXPECT_EQ(display->getLocalizedPath(dir + L"/missing/"), dir + L"/missing/");
    EXPECT_EQ(display->getLocalizedPath(L"/"), L"/");
    EXPECT_EQ(display->getLocalizedPath(L""), L"");
}

// ---- pixels and resolutions ----

TEST_F(FormatterTest, PixelTextsCarryASpaceAndTheUnit) {
    // The flag picks the unit text: false gives "pixels", true gives "px".
    PixelDataFormatter longForm(false);
    PixelDataFormatter shortForm(true);
    TypedDataSource<float> source(12.0f);
    EXPECT_EQ(longForm.represent(&source, nullptr), L"12 pixels");
    EXPECT_EQ(shortForm.represent(&source, nullptr), L"12 px");
    EXPECT_EQ(longForm.represent(3.0f), L"3 pixels");
    // The factor divides the stored value for display, so 12 stored with a factor of 4 is shown as
    // 3.
    longForm.setDataScaleFactor(4.0f);
    EXPECT_EQ(longForm.represent(&source, nullptr), L"3 pixels");
    // Unlike the text formatters, a null source here still gives a full text, with zero as the
    // number.
    EXPECT_EQ(longForm.represent(nullptr, nullptr), L"0 pixels");
}

TEST_F(FormatterTest, PixelTextsUseTheUserSeparatorButParsingDoesNot) {
    numberFormat.separator = L",";
    PixelDataFormatter f(false);
    f.setMin(0);
    f.setMax(1000);
    f.setPrecision(1);
    TypedDataSource<float> source(2.5f);
    EXPECT_EQ(f.represent(&source, nullptr), L"2,5 pixels");
    // Parsing takes only a point as the decimal sign, so it stops at the comma and yields 2. In
    // the next text it reads 12.5 and ignores the unit after it.
    f.parse(L"2,5", &source);
    EXPECT_EQ(source.getValue(), 2.0f);
    f.parse(L"12.5 pixels", &source);
    EXPECT_EQ(source.getValue(), 12.5f);
    f.setPrecision(0);
    // The value is far above the maximum of 1000 yet is shown whole, so the limits apply to
    // parsing and not to display. No grouping marks are added either.
    TypedDataSource<float> big(1234567.0f);
    EXPECT_EQ(f.represent(&big, nullptr), L"1234567 pixels");
}

TEST_F(FormatterTest, PixelParsingClampsScalesAndFiltersDigits) {
    PixelDataFormatter f(true);
    f.setMin(1);
    f.setMax(100);
    // Limits apply to the shown number, and the factor is multiplied in afterwards: 40 stores 80,
    // 4000 is limited to 100 and stores 200, and empty text falls to the minimum 1 and stores 2.
    f.setDataScaleFactor(2.0f);
    TypedDataSource<unsigned int> source(10u);
    f.parse(L"40 px", &source);
    EXPECT_EQ(source.getValue(), 80u);
    f.parse(L"4000", &source);
    EXPECT_EQ(source.getValue(), 200u);
    f.parse(L"", &source);
    EXPECT_EQ(source.getValue(), 2u);
    f.setStep(5);
    f.decrement(&source); // 1 shown - 5: limited to 1
    EXPECT_EQ(source.getValue(), 2u);
    // Digits pass, while the sign and both decimal marks are refused. This formatter has a minimum
    // of 1 and no precision set.
    EXPECT_TRUE(f.inputFilter(L'7'));
    EXPECT_FALSE(f.inputFilter(L'-'));
    EXPECT_FALSE(f.inputFilter(L'.'));
    EXPECT_FALSE(f.inputFilter(L','));
}

TEST_F(FormatterTest, ResolutionText) {
    DPIDataFormatter f;
    // The factor works as it does for pixels: 600 stored, divided by 2, is shown as 300.
    f.setDataScaleFactor(2.0f);
    TypedDataSource<double> source(600.0);
    EXPECT_EQ(f.represent(&source, nullptr), L"300 dpi");
    numberFormat.separator = L",";
    f.setPrecision(2);
    f.setDataScaleFactor(1.0f);
    // The sum is 4751360, and dividing by 65536 gives 72.5. An int source is thus read as fixed
    // point, not as a whole number, and a precision of 2 pads the result to "72,50".
    TypedDataSource<int> fixed(72 * 65536 + 32768); // 72.5 in 16.16
    EXPECT_EQ(f.represent(&fixed, nullptr), L"72,50 dpi");
}

// ---- generic list types ----

TEST(PairOfWideText, EqualityIsExact) {
    const Pair<std::wstring> item(L"Brush", L"Shown");
    // The comparison looks at the key only; the second text, "Shown", takes no part. Case and
    // trailing spaces in the key count.
    EXPECT_TRUE(item == L"Brush");
    EXPECT_FALSE(item == L"brush");
    EXPECT_FALSE(item == L"Brush ");
    const Pair<std::wstring> copy(item);
    EXPECT_EQ(copy.key, L"Brush");
    EXPECT_EQ(copy.value, L"Shown");
    // The key may be a pointer while the value stays wide text, and a null key can be compared
    // like any other.
    const Pair<IChannel*> none(nullptr, L"No channel");
    EXPECT_TRUE(none == nullptr);
}

TEST(AttributeTypes, SchemaNames) {
    using namespace Zantiq::Orvella::DataBinding;
    const AttributeType<bool> flag;
    const AttributeType<float> real;
    // The base template names the string type even for bool; only the derived template gives a
    // name that follows the value type.
    const BaseAttributeType<bool> base;
    EXPECT_EQ(flag.getTypeName(), "xs:boolean");
    EXPECT_EQ(real.getTypeName(), "xs:float");
    EXPECT_EQ(base.getTypeName(), "xs:string");
    // Both elements are cast to the interface pointer because a braced list in a range loop needs
    // one common element type.
    for (const IAttributeType* type :
         {static_cast<const IAttributeType*>(&flag), static_cast<const IAttributeType*>(&base)}) {
        EXPECT_TRUE(type->isBaseType());
        EXPECT_EQ(type->getCustomType(), nullptr);
    }
}
