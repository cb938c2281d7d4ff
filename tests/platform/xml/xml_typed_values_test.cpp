// Tests of typed values in XML nodes: each type's preference text stored as
// the node's UTF-8 value and read back, refusals passed to the caller with the
// node unchanged, the map's escaping in the written file, and replacing a
// child list by one element per item.
#include "platform/xml/xml_document.h"

#include "platform/services/app_services.h"

#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace Zantiq::Orvella::DataBinding {
// Only pointers to this type are used below, so the incomplete declaration is enough.
class IDataFormatter;
}

namespace {

using namespace Zantiq::Orvella::Platform::XML;
using QzvPref::Detail::BadConversion;
using Zantiq::Orvella::DataBinding::WString;
using Zantiq::Orvella::DataBinding::IDataFormatter;
using Zantiq::Orvella::Platform::ImageBuffer;
using Zantiq::Orvella::Platform::Rect;


TEST(XmlTypedValues, StoresThePreferenceText) {
    Node node("datasource");
    node.attributes.set("name", "n");
    node.setValue(true);
    EXPECT_EQ(node.value, "1");
    node.setValue(false);
    EXPECT_EQ(node.value, "0");
    // The casts and literal suffixes pick the overload under test. This is the lowest 16-bit
    // value, so its sign and all five digits must survive.
    node.setValue(short(-32768));
    EXPECT_EQ(node.value, "-32768");
    node.setValue(-42);
    EXPECT_EQ(node.value, "-42");
    // The largest 32-bit unsigned value; formatted through a signed int it would come out as -1.
    node.setValue(4294967295u);
    EXPECT_EQ(node.value, "4294967295");
    node.setValue(18446744073709551615ul);
    EXPECT_EQ(node.value, "18446744073709551615");
    // Floats are written with six significant digits, so 1234567 is stored as 1.23457e+06 and
    // would read back as 1234570. A value needing more digits does not survive the round trip.
    node.setValue(1234567.0f);
    EXPECT_EQ(node.value, "1.23457e+06");
    // The value holds plain text: the markup characters stay as they are here, and escaping is
    // left to the writing of the file.
    node.setValue(std::wstring(L"caf\u00e9 <&>"));
    EXPECT_EQ(node.value, "caf\xC3\xA9 <&>");
    // A character beyond 16 bits must become one four-byte UTF-8 sequence, even where wchar_t is
    // 16 bits wide and the literal is a surrogate pair.
    node.setValue(TKvoStringUTF8(std::wstring(L"\U0001F600")));
    EXPECT_EQ(node.value, "\xF0\x9F\x98\x80");
    // The text is compared exactly, including the missing space after "height:" and the closing
    // semicolon.
    node.setValue(Rect{10, 20, 300, 400});
    EXPECT_EQ(node.value, "x: 10; y: 20; width: 300; height:400;");
    // Name, attributes and children are untouched.
    EXPECT_EQ(node.name, "datasource");
    EXPECT_EQ(node.attributes["name"], "n");
}

TEST(XmlTypedValues, ReadsTheTypedValueBack) {
    Node node("v");
    node.setValue(-7);
    EXPECT_EQ(node.getValue<int>(), -7);
    node.setValue(short(300));
    EXPECT_EQ(node.getValue<short>(), 300);
    node.setValue(3000000000u);
    EXPECT_EQ(node.getValue<unsigned int>(), 3000000000u);
    node.setValue(5ul);
    EXPECT_EQ(node.getValue<unsigned long>(), 5ul);
    // Exact comparison works because "0.1" parses to the same nearest float that 0.1f denotes.
    node.setValue(0.1f);
    EXPECT_EQ(node.getValue<float>(), 0.1f);
    node.setValue(std::wstring(L"\u00e9 t"));
    EXPECT_EQ(node.getValue<std::wstring>(), L"\u00e9 t");
    EXPECT_EQ(static_cast<std::wstring>(node.getValue<TKvoStringUTF8>()), L"\u00e9 t");
    node.value = "true";
    EXPECT_TRUE(node.getValue<bool>());
    node.value = "false";
    EXPECT_FALSE(node.getValue<bool>());
    // Fields that the text leaves out get different defaults: y becomes 0, but width becomes
    // INT_MIN, so an absent width can be told from a width of zero.
    node.value = "x: 5; height:-2;";
    const Rect r = node.getValue<Rect>();
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, INT_MIN);
    EXPECT_EQ(r.height, -2);
}

TEST(XmlTypedValues, RefusalsReachTheCallerAndLeaveTheNode) {
    Node node("v");
    EXPECT_THROW(node.getValue<bool>(), BadConversion); // never set
    EXPECT_THROW(node.getValue<int>(), BadConversion);
    EXPECT_THROW(node.getValue<float>(), BadConversion);
    EXPECT_EQ(node.getValue<std::wstring>(), L"");
    // The whole text has to convert. These fail by being no number, by trailing characters, a
    // comma, a leading space, and a 20-digit value too large even for 64 bits.
    const struct {
        const char* text;
    } bad[] = {{"yes"}, {"12a"}, {"1,5"}, {" 1"}, {"99999999999999999999"}};
    for (const auto& b : bad) {
        node.value = b.text;
        EXPECT_THROW(node.getValue<bool>(), BadConversion) << b.text;
        EXPECT_THROW(node.getValue<int>(), BadConversion) << b.text;
        EXPECT_EQ(node.value, b.text);
    }
    // The bytes FF and FE cannot occur in UTF-8. The number is refused, but the string reads as
    // empty without an exception, so a caller cannot tell broken text from an empty value that
    // way.
    node.value = "\xFF\xFE not UTF-8";
    EXPECT_THROW(node.getValue<int>(), BadConversion);
    EXPECT_EQ(node.getValue<std::wstring>(), L"");
}

TEST(XmlTypedValues, DecimalPointIsAFullStopInEveryLocale) {
    std::string written;
    float read;
    {
        // Both directions run while the comma locale is in force; the results are carried out of
        // the block and compared after it ends.
        orvella_test::ScopedGlobalLocale comma(orvella_test::CommaDecimalLocale());
        Node node("v");
        node.setValue(0.5f);
        written = node.value;
        node.value = "2.25";
        read = node.getValue<float>();
    }
    EXPECT_EQ(written, "0.5");
    EXPECT_EQ(read, 2.25f);
}

TEST(XmlTypedValues, PointersStoreNothingAndReadNull) {
    // Only a non-null address is needed; the test itself does not use it as an object of either
    // type.
    static char somewhere[8];
    Node node("v");
    // The old text is put in first so that an empty value afterwards proves the call cleared it
    // rather than left it alone.
    node.value = "old";
    node.setValue(reinterpret_cast<ImageBuffer*>(somewhere));
    EXPECT_EQ(node.value, "");
    node.value = "old";
    node.setValue(reinterpret_cast<IDataFormatter*>(somewhere));
    EXPECT_EQ(node.value, "");
    // Even text that looks like an address must not be turned into a pointer.
    node.value = "0x1234";
    EXPECT_EQ(node.getValue<ImageBuffer*>(), nullptr);
    EXPECT_EQ(node.getValue<IDataFormatter*>(), nullptr);
}

TEST(XmlTypedValues, MapIsLengthPrefixedAndEscapedInTheFile) {
    Document doc;
    Node* root = doc.create("preferences");
    // The root has no children yet, so the final true is what makes this child; the lookup after
    // loading passes false and must find an existing one.
    Node* node = root->children.get("datasource", "name", "locations", true);
    std::map<TKvoStringUTF8, TKvoStringUTF8> map;
    map[TKvoStringUTF8(std::wstring(L"ab"))] = TKvoStringUTF8(std::wstring(L"c"));
    node->setValue(map);
    EXPECT_EQ(node->value, "<2>ab<1>c");
    std::string out;
    doc.saveToMemory(out);
    // The search includes the tag's closing bracket and the end tag, so the escaped text has to be
    // the element's entire content.
    EXPECT_NE(out.find(">&lt;2&gt;ab&lt;1&gt;c</datasource>"), std::string::npos) << out;
    Document back;
    ASSERT_TRUE(back.loadFromMemory(out));
    Node* readNode = back.root->children.get("datasource", "name", "locations", false);
    ASSERT_NE(readNode, nullptr);
    EXPECT_EQ(readNode->value, "<2>ab<1>c");
}

TEST(XmlTypedValues, SetAllReplacesTheChildrenByOnePerItem) {
    Node list("fonts");
    // One old child has another name, the other shares the new name and has a child of its own;
    // neither may remain or be reused, which the empty child lists below confirm.
    list.children.create("old");
    list.children.create("item")->children.create("nested");
    list.children.setAll<WString>("item", {L"Serif", L"", L"Caf\u00e9 <Sans>"});
    ASSERT_EQ(list.children.size(), 3u);
    const char* expected[] = {"Serif", "", "Caf\xC3\xA9 <Sans>"};
    for (std::size_t i = 0; i < 3; ++i) {
        const Node* child = list.children.at(i);
        EXPECT_EQ(child->name, "item");
        EXPECT_EQ(child->value, expected[i]);
        EXPECT_EQ(child->parent, &list);
        EXPECT_TRUE(child->children.empty());
    }
    // An empty list of items still clears the children left by the previous call.
    list.children.setAll<WString>("item", {});
    EXPECT_TRUE(list.children.empty());
}

} // namespace
