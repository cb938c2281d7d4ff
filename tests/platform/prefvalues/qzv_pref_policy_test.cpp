// Tests of the conversion policies and the two entry points: pointer types
// without a text form, clones, serializability, the exception passing through
// unchanged, and a policy added for a type of another subsystem.
#include "platform/prefvalues/qzv_pref.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// A kind of grid in the way an effect would define it, with the policy that
// the effect adds for it.
enum TestGridKind : unsigned char { kRectangular = 1, kVertical = 2, kHorizontal = 3, kDots = 4 };

// The specialization stands outside the unnamed namespace, because it must be declared in a
// namespace that encloses the template. It must also come before the first use of the policy for
// this type.
template <>
class QzvPref::Detail::ConversionPolicy<TestGridKind> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override {
        switch (holder.Get<TestGridKind>()) {
        case kVertical: return L"gk_vert_lines";
        case kHorizontal: return L"gk_horiz_lines";
        case kDots: return L"gk_dots";
        // Covers kRectangular as well as values that name no kind, so 9 is written as
        // "gk_rectangular".
        default: return L"gk_rectangular";
        }
    }
    ObjectHolder FromString(const std::wstring& text) const override {
        if (text == L"gk_rectangular") return ObjectHolder(kRectangular);
        if (text == L"gk_vert_lines") return ObjectHolder(kVertical);
        if (text == L"gk_horiz_lines") return ObjectHolder(kHorizontal);
        if (text == L"gk_dots") return ObjectHolder(kDots);
        // An unknown text gives kind 0, which is no enumerator, instead of throwing. The
        // comparison is case-sensitive, so "GK_DOTS" ends here. Written again, kind 0 becomes
        // "gk_rectangular".
        return ObjectHolder(TestGridKind(0));
    }
    // The policy holds no state, so a new object serves as the copy; the caller owns it.
    IConversionPolicy* Clone() const override { return new ConversionPolicy<TestGridKind>(); }
};

// A type whose policy throws a marked exception.
struct Unreadable {};
// The extra member shows whether the original object arrives: a copy made as the base class would
// lose both the type and the mark.
struct MarkedBadConversion : QzvPref::Detail::BadConversion {
    int mark = 0;
};

template <>
class QzvPref::Detail::ConversionPolicy<Unreadable> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder&) const override { return L"?"; }
    ObjectHolder FromString(const std::wstring&) const override {
        MarkedBadConversion error;
        error.mark = 1234;
        // Thrown by value, so the exception object has the derived type.
        throw error;
    }
    IConversionPolicy* Clone() const override { return new ConversionPolicy<Unreadable>(); }
};

namespace {

using QzvPref::ObjectHolder;
using QzvPref::Detail::BadConversion;
using QzvPref::Detail::ConversionPolicy;
using QzvPref::Detail::IConversionPolicy;
using namespace Zantiq::Orvella;
using qzvpref_test::FakePointer;

template <typename T>
void ExpectUnsupported() {
    const ConversionPolicy<T*> policy;
    EXPECT_FALSE(policy.IsSerializable());
    // A null clone is a regular result here, so code that clones policies has to allow for it.
    EXPECT_EQ(policy.Clone(), nullptr);
    EXPECT_EQ(policy.ToString(ObjectHolder(FakePointer<T>())), L"");
    // Even a text that looks like an address gives a null pointer; the text is never turned into
    // one.
    for (const wchar_t* text : {L"", L"0x1234", L"garbage"})
        EXPECT_EQ(policy.FromString(text).template Get<T*>(), nullptr);
    EXPECT_EQ(QzvPref::ToString<T*>(FakePointer<T>()), L"");
    EXPECT_EQ(QzvPref::FromString<T*>(L"12345"), nullptr);
}

TEST(QzvPrefPolicy, PointersHaveNoTextForm) {
    ExpectUnsupported<Platform::ImageBuffer>();
    ExpectUnsupported<DataBinding::IImageListItem>();
    ExpectUnsupported<DataBinding::ILibrary>();
    ExpectUnsupported<DataBinding::ILibraryItem>();
    ExpectUnsupported<DataBinding::ITreeData>();
    ExpectUnsupported<DataBinding::IChannel>();
    ExpectUnsupported<DataBinding::IDataFormatter>();
}

// A sample value of each serializable type and its text.
struct Sample {
    // The members are functions that make a policy or a holder on request. This keeps Sample
    // copyable, which the initializer list in Samples() needs and a unique_ptr member would
    // prevent.
    std::function<std::unique_ptr<IConversionPolicy>()> make;
    std::function<ObjectHolder()> value;
    std::wstring text;
};

// T is deduced from the value and picks the policy under test, so 7u tests unsigned int and 9ul
// unsigned long. The lambda captures a copy, because the reference parameter may be gone by the
// time it runs.
template <typename T>
Sample MakeSample(const T& value, const std::wstring& text) {
    return {[] { return std::make_unique<ConversionPolicy<T>>(); }, [value] { return ObjectHolder(value); }, text};
}

// Each text must be exactly what ToString writes, spacing included: the rectangle has no blank
// after "height:" but one after the other colons. A type added here is covered by the clone test
// as well.
std::vector<Sample> Samples() {
    std::map<TKvoStringUTF8, TKvoStringUTF8> map;
    map[TKvoStringUTF8(std::wstring(L"path"))] = TKvoStringUTF8(std::wstring(L"/tmp"));
    return {
        MakeSample(short(-5), L"-5"),
        MakeSample(123, L"123"),
        MakeSample(7u, L"7"),
        MakeSample(9ul, L"9"),
        MakeSample(0.5f, L"0.5"),
        MakeSample(0.25, L"0.25"),
        MakeSample(true, L"1"),
        MakeSample(std::wstring(L"w"), L"w"),
        MakeSample(std::string("s"), L"s"),
        MakeSample(TKvoStringUTF8(std::wstring(L"k")), L"k"),
        MakeSample(DataBinding::WString(L"ws"), L"ws"),
        MakeSample(std::vector<DataBinding::WString>{L"ab"}, L"<2>ab"),
        MakeSample(map, L"<4>path<4>/tmp"),
        MakeSample(Platform::Rect{1, 2, 3, 4}, L"x: 1; y: 2; width: 3; height:4;"),
        MakeSample(DataBinding::BrushTrackingPoint{1, 2, 3, 4}, L"1 2 3 4"),
        MakeSample(DataBinding::GoodPoint{1, 2}, L"1 2"),
        MakeSample(kDots, L"gk_dots"),
    };
}

TEST(QzvPrefPolicy, ClonesWriteAndReadAsTheOriginal) {
    for (const Sample& s : Samples()) {
        const std::unique_ptr<IConversionPolicy> policy = s.make();
        EXPECT_TRUE(policy->IsSerializable()) << s.text;
        const std::unique_ptr<IConversionPolicy> clone(policy->Clone());
        // Stops the test at a null clone, which the lines below would dereference.
        ASSERT_NE(clone, nullptr) << s.text;
        EXPECT_EQ(policy->ToString(s.value()), s.text);
        EXPECT_EQ(clone->ToString(s.value()), s.text);
        // What either reads, either writes back the same.
        EXPECT_EQ(policy->ToString(clone->FromString(s.text)), s.text);
        // Crossing the two policies shows that neither depends on state that only the other one
        // has.
        EXPECT_EQ(clone->ToString(policy->FromString(s.text)), s.text);
    }
}

TEST(QzvPrefPolicy, StringClassPolicyClonesAsItsBase) {
    const ConversionPolicy<TKvoStringUTF8> policy;
    const std::unique_ptr<IConversionPolicy> clone(policy.Clone());
    // The cast would also succeed for a class derived from the base, so the check does not pin the
    // exact type.
    EXPECT_NE(dynamic_cast<QzvPref::Detail::ConversionPolicyString<TKvoStringUTF8>*>(clone.get()), nullptr);
    EXPECT_EQ(clone->ToString(clone->FromString(L"")), L"");
}

TEST(QzvPrefPolicy, EntryPointsRefuseBadTextWithBadConversion) {
    EXPECT_THROW(QzvPref::FromString<int>(L"abc"), BadConversion);
    EXPECT_THROW(QzvPref::FromString<bool>(L""), BadConversion);
    EXPECT_EQ(QzvPref::FromString<int>(L"-12"), -12);
    EXPECT_EQ(QzvPref::ToString(short(-1)), L"-1");
}

TEST(QzvPrefPolicy, TheExceptionReachesTheCallerUnchanged) {
    try {
        QzvPref::FromString<Unreadable>(L"anything");
        // FAIL records the failure and returns from the test, so the handler below is not entered.
        FAIL() << "no exception";
    } catch (const BadConversion& e) {
        // The handler binds by reference, which keeps the dynamic type that this cast looks for.
        const auto* marked = dynamic_cast<const MarkedBadConversion*>(&e);
        ASSERT_NE(marked, nullptr);
        EXPECT_EQ(marked->mark, 1234);
    }
}

TEST(QzvPrefPolicy, AnotherSubsystemsTypeGoesThroughTheEntryPoints) {
    EXPECT_EQ(QzvPref::ToString(kVertical), L"gk_vert_lines");
    // The enum has a fixed underlying type, so 9 is a valid value although no enumerator has it.
    EXPECT_EQ(QzvPref::ToString(TestGridKind(9)), L"gk_rectangular");
    EXPECT_EQ(QzvPref::FromString<TestGridKind>(L"gk_horiz_lines"), kHorizontal);
    EXPECT_EQ(QzvPref::FromString<TestGridKind>(L"GK_DOTS"), TestGridKind(0));
    // The holder reports the size of the stored value, one byte for an enum based on unsigned
    // char.
    EXPECT_EQ(ObjectHolder(kDots).GetByteCount(), 1u);
}

// Reads random texts made of the characters the forms give meaning to (and a
// few others) as every type: each read gives a value or BadConversion.
template <typename T>
void ReadQuietly(const std::wstring& text) {
    // The value is dropped, since only the kind of outcome matters. Any other exception leaves the
    // function and fails the test.
    try {
        (void)QzvPref::FromString<T>(text);
    } catch (const BadConversion&) {
    }
}

TEST(QzvPrefPolicy, RandomTextsNeverFailOtherwise) {
    // The last three characters are a lone surrogate, a value above the Unicode range and a zero.
    // They are appended one by one, because a zero inside the literal would end the string there.
    // The value 0x110000 needs a wchar_t wider than 16 bits.
    const std::wstring alphabet = std::wstring(L"<>0123456789+-.eEdDx:;%wpuinhcm \t\u00e9\U0001F600") +
                                  wchar_t(0xD800) + wchar_t(0x110000) + wchar_t(0);
    // The fixed seed gives the same texts on each run, so a failure can be repeated. The generator
    // is reduced with % because the results of the standard distributions vary between libraries.
    std::mt19937 random(20240601);
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 39, so empty texts occur too. The blanks are only filler: the loop
        // below replaces each of them.
        std::wstring text(random() % 40, L' ');
        for (wchar_t& c : text) c = alphabet[random() % alphabet.size()];
        // The same text goes to every type, so one that is well formed for one of them is
        // malformed input for others. A newly supported type needs its own line here.
        ReadQuietly<short>(text);
        ReadQuietly<int>(text);
        ReadQuietly<unsigned int>(text);
        ReadQuietly<unsigned long>(text);
        ReadQuietly<float>(text);
        ReadQuietly<double>(text);
        ReadQuietly<bool>(text);
        ReadQuietly<std::wstring>(text);
        ReadQuietly<std::string>(text);
        ReadQuietly<TKvoStringUTF8>(text);
        ReadQuietly<Platform::Rect>(text);
        ReadQuietly<DataBinding::BrushTrackingPoint>(text);
        ReadQuietly<DataBinding::GoodPoint>(text);
        ReadQuietly<std::vector<DataBinding::WString>>(text);
        ReadQuietly<std::map<TKvoStringUTF8, TKvoStringUTF8>>(text);
    }
}

} // namespace
