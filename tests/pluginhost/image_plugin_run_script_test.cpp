// The "plugin_filter" token's body and the lookup of a recorded filter: the
// lengths it carries must agree with its bytes, and a filter is found again
// by the name it was recorded with, "/" and a category without a group of
// its own included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plugins/host/image_plugin_install.h"
#include "plugins/host/image_plugin_registry.h"
#include "plugins/host/image_plugin_run_script.h"

namespace {

using namespace Zantiq::Orvella::Plugins::Host;
using Bytes = std::vector<uint8_t>;

// A body is the block's length in two bytes, or six in the long form, then category and name, each
// a length byte and its text padded to an even size, then the block padded the same way. For "Ab",
// an empty name and one parameter that is 2 + (1 + 2 + 1) + (1 + 1) + (1 + 1) = 10.
TEST(PluginFilterToken, BodyLengthsAndPadding) {
    struct Case {
        std::string category, name;
        size_t parameters;
        size_t size; // the body's bytes
    } const cases[] = {
        {"Samples", "Sample Negative", 0, 2 + 8 + 16},  // odd texts: no pad
        {"Ab", "", 1, 2 + 4 + 2 + 1 + 1},               // even stored forms padded, odd block padded
        {"C", "N", 32767, 2 + 2 + 2 + 32767 + 1},
        {"C", "N", 32768, 6 + 2 + 2 + 32768},           // the long length
        {"C", "N", 70000, 6 + 2 + 2 + 70000},
    };
    for (const Case& c : cases) {
        PluginFilterLine line{c.category, c.name, Bytes(c.parameters)};
        // Neighbouring bytes differ, the values wrapping at 256, so a long block read back a byte
        // or two off its place does not compare equal.
        for (size_t i = 0; i < c.parameters; ++i) line.parameters[i] = uint8_t(i * 7);
        const Bytes body = plugin_filter_body(line);
        EXPECT_EQ(body.size(), c.size) << c.parameters;
        PluginFilterLine back;
        ASSERT_TRUE(read_plugin_filter_body(body.data(), body.size(), back)) << c.parameters;
        EXPECT_EQ(back.category, c.category);
        EXPECT_EQ(back.name, c.name);
        EXPECT_EQ(back.parameters, line.parameters);
    }
}

TEST(PluginFilterToken, BodiesWhoseLengthsDisagreeAreRefused) {
    // The cases below count on these 16 bytes: 0 and 1 hold the block length 3, high byte first,
    // byte 2 is the length of "Cat", and the last two are the block's final 3 and its pad. Cutting
    // two bytes therefore leaves the block one short, and adding two keeps the size even.
    const Bytes good = plugin_filter_body({"Cat", "Name", Bytes{1, 2, 3}});
    // Patches a copy, so a case differs from the good body in one byte; the index is unchecked and
    // must stay below 16.
    const auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* what;
        Bytes body;
    } const cases[] = {
        {"empty", {}},
        {"block longer than the body", with(1, 40)},
        {"negative block length", with(0, 0x80)},
        {"text longer than the body", with(2, 200)},
        {"bytes after the block", [&] { Bytes b = good; b.push_back(0); b.push_back(0); return b; }()},
        {"cut short", Bytes(good.begin(), good.end() - 2)},
        {"long form for a short block", [] { Bytes b{0xFF, 0xFF, 0, 0, 0, 2, 1, 'C', 1, 'N', 9, 9}; return b; }()},
        {"long form past the limit", [] { Bytes b{0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}; return b; }()},
    };
    for (const Case& c : cases) {
        // Filled in beforehand to show that a refused body leaves the caller's name as it was.
        PluginFilterLine line{"kept", "kept", {}};
        EXPECT_FALSE(read_plugin_filter_body(c.body.data(), c.body.size(), line)) << c.what;
        EXPECT_EQ(line.name, "kept") << c.what;
    }
}

// Puts hand-made filter records in the host's registry without loading a module. The fixture owns
// the records, while each TPSPlugin is built on a bare pointer to one.
class RecordedFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        clear_image_plugins();
        clear_image_plugin_menus();
    }
    void TearDown() override {
        // The menus go before the records they could still lead to are freed.
        clear_image_plugin_menus();
        for (auto& p : owned) p.reset();
    }
    sPluginInfo* Filter(const std::string& category, const std::string& name) {
        // Growing the vector moves the unique_ptrs and not the records, so pointers returned
        // earlier stay valid.
        owned.push_back(std::make_unique<sPluginInfo>());
        sPluginInfo* p = owned.back().get();
        p->kind = OIP_KIND_FILTER;
        p->kindMask = kImageFilter;
        p->usable = true;
        p->category = category;
        p->menuName = name;
        add_plugin(std::make_unique<TPSPlugin>(p));
        return p;
    }
    std::vector<std::unique_ptr<sPluginInfo>> owned;
};

TEST_F(RecordedFilterTest, FoundByTheNameAndCategoryItWasRecordedWith) {
    sPluginInfo* plain = Filter("", "Plain");
    sPluginInfo* slash = Filter("Tools", "Blur/Sharpen");
    sPluginInfo* a = Filter("Tools", "Alpha");
    sPluginInfo* b = Filter("Tools", "Beta");
    std::vector<sPluginInfo*> crowded;
    // Enough further categories to use up the groups, so that the last, "Group 19", is listed
    // without one.
    for (int i = 0; i < 20; ++i) crowded.push_back(Filter("Group " + std::to_string(i), "F" + std::to_string(i)));
    struct Case {
        std::string category, name;
        sPluginInfo* found;
    } const cases[] = {
        {"", "Plain", plain},
        {"Tools", "Beta", b},
        {"Tools", "Alpha", a},
        {"Tools", "Blur/Sharpen", slash},
        {"Group 19", "F19", crowded[19]}, // its category got no group: listed without one
        {"Group 0", "F0", crowded[0]},
        {"Tools", "Plain", nullptr},
        {"Elsewhere", "Alpha", nullptr},
        {"Group 18", "F19", nullptr},
    };
    for (const Case& c : cases) {
        const TPSPlugin* found = find_recorded_filter(c.category, c.name);
        // Comparing records rather than names proves that the right filter was found; a failed
        // lookup counts as a null record.
        EXPECT_EQ(found != nullptr ? found->record() : nullptr, c.found) << c.category << "/" << c.name;
    }
}

} // namespace
