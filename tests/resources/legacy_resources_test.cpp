// Tests of single-resource files and XML menu files.
#include "resources/flippers.h"
#include "resources/legacy_resources.h"
#include "resources/localized_resources.h"

#include "platform/classic/memory.h"
#include "platform/strings/string_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Zantiq::Orvella::Resources::Legacy::Resource;
using Zantiq::Orvella::Resources::Legacy::XmlMenu;
namespace fs = std::filesystem;

class LegacyFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("legacy_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    TKvoStringUTF8 write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return TKvoStringUTF8(p.string());
    }

    fs::path dir;
};

} // namespace

TEST_F(LegacyFiles, ResourceNameAndData) {
    const std::string bytes = std::string("ABC", 3) + '\0' + std::string("0123456789");
    Resource r(write("abc.rsrc", bytes), FourCC("zzzz"));
    EXPECT_EQ(TKvoStringUTF8("ABC"), r.name());
    ASSERT_EQ(10u, r.size());
    EXPECT_EQ(std::string("0123456789"), std::string(r.data(), r.size()));

    Resource nameOnly(write("n.rsrc", std::string("Only") + '\0'), FourCC("PCOL"));
    EXPECT_EQ(TKvoStringUTF8("Only"), nameOnly.name());
    EXPECT_EQ(0u, nameOnly.size());
    Handle h = nameOnly.createHandle();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(0, GetHandleSize(h));
    DisposeHandle(h);
}

TEST_F(LegacyFiles, ResourceArrivesInNativeOrderAndSwapsAgain) {
    const std::string bytes = std::string("Colour") + '\0' + std::string("\x11\x22\x33\x44", 4);
    Resource r(write("pcol.rsrc", bytes), FourCC("PCOL"));
    ASSERT_EQ(4u, r.size());
    uint32_t v;
    std::memcpy(&v, r.data(), 4);
    EXPECT_EQ(0x11223344u, v);
    EXPECT_EQ(1, r.ByteSwap());
    std::memcpy(&v, r.data(), 4);
    EXPECT_EQ(0x44332211u, v);

    Handle h = r.createHandle();
    ASSERT_NE(nullptr, h);
    ASSERT_EQ(4, GetHandleSize(h));
    EXPECT_EQ(0, std::memcmp(*h, r.data(), 4));
    DisposeHandle(h);
}

TEST_F(LegacyFiles, NameLongerThanOneBlock) {
    const std::string name(3000, 'n');
    Resource r(write("long.rsrc", name + '\0' + "xy"), FourCC("zzzz"));
    EXPECT_EQ(3000u, r.name().Length());
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ('x', r.data()[0]);
}

TEST_F(LegacyFiles, UnreadableOrMalformedFilesGiveAnEmptyResource) {
    const TKvoStringUTF8 paths[] = {
        TKvoStringUTF8((dir / "missing.rsrc").string()),
        write("noterminator.rsrc", std::string(2500, 'q')),
        write("empty.rsrc", ""),
    };
    for (const TKvoStringUTF8& p : paths) {
        Resource r(p, FourCC("PCOL"));
        EXPECT_TRUE(r.name().IsEmpty()) << p.GetUTF8();
        EXPECT_EQ(nullptr, r.data());
        EXPECT_EQ(0u, r.size());
        EXPECT_EQ(1, r.ByteSwap());
    }
    // A truncated record of a known type is read and left as stored.
    Resource shortRec(write("short.rsrc", std::string("G") + '\0' + "abc"), FourCC("GRST"));
    EXPECT_EQ(std::string("abc"), std::string(shortRec.data(), shortRec.size()));
}

TEST_F(LegacyFiles, XmlMenuTitleAndItems) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<menus><menu title=\"File\" id=\"1\">\n"
        "  <item title=\"New\"/><group><item title=\"Open\u2026\">text</item></group>\n"
        "  <item/>\n"
        "  <item title=\"Quit\"/>\n"
        "</menu></menus>\n";
    XmlMenu m(write("file.xml", xml));
    EXPECT_EQ(L"File", m.title());
    ASSERT_EQ(4u, m.items().size());
    EXPECT_EQ(L"New", m.getMenuItemText(1));
    EXPECT_EQ(L"Open\u2026", m.getMenuItemText(2));
    EXPECT_EQ(L"", m.getMenuItemText(3));  // an item without a title still counts
    EXPECT_EQ(L"Quit", m.getMenuItemText(4));
    for (short bad : {short(0), short(5), short(-1), short(32767), short(-32768)})
        EXPECT_EQ(L"", m.getMenuItemText(bad)) << bad;
}

TEST_F(LegacyFiles, XmlMenuFromMissingOrBrokenFiles) {
    XmlMenu missing(TKvoStringUTF8((dir / "none.xml").string()));
    EXPECT_EQ(L"", missing.title());
    EXPECT_TRUE(missing.items().empty());

    XmlMenu broken(write("broken.xml", "<menu title=\"Edit\"><item title=\"Undo\"/><item title="));
    EXPECT_EQ(L"Edit", broken.title());
    EXPECT_EQ(1u, broken.items().size());

    // A second menu element replaces the title; one without a title empties it.
    XmlMenu twice(write("twice.xml", "<r><menu title=\"A\"/><menu title=\"B\"/></r>"));
    EXPECT_EQ(L"B", twice.title());
    XmlMenu untitled(write("untitled.xml", "<r><menu title=\"A\"/><menu/></r>"));
    EXPECT_EQ(L"", untitled.title());

    XmlMenu::XMLTagStart(nullptr, "menu", nullptr);  // no menu: nothing happens
}

TEST_F(LegacyFiles, MenuFilePathFillsThePattern) {
    // The pattern is read once per process: give the table one with the placeholder first.
    const TKvoStringUTF8 table = write(
        "strings.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><category key=\"NTS_General\">"
        "<string key=\"XML menu path\" value=\"Menus/{Menu Name}.xml\"/></category></strings>\n");
    ASSERT_TRUE(Zantiq::Orvella::Platform::String::Table::instance()->load(table, false, false));

    TKvoStringUTF8 expected;
    getNonLocalizedResource(TKvoStringUTF8("Menus/Window.xml"), expected);
    EXPECT_EQ(expected, XmlMenu::getMenuFilePath(TKvoStringUTF8("Window")));
    getNonLocalizedResource(TKvoStringUTF8("Menus/.xml"), expected);
    EXPECT_EQ(expected, XmlMenu::getMenuFilePath(TKvoStringUTF8("")));
}
