// The started program converts the earlier builds' default script library
// file once: its scripts become a script library of the collection, with
// their session bytes, and the file is set aside so the next start leaves it.
#include "program_fixture.h"

#include "content/types/legacy_script_converter.h"
#include "content/types/script_item.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace program_legacy_scripts_test {
namespace {

using namespace Zantiq::Orvella::Content;
using ScriptItem = Zantiq::Orvella::Content::Script;

void PutLe(std::string& s, std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// The earlier builds' file: the empty library image, then one script.
std::string EarlierFile(const std::string& name, const std::string& session) {
    std::string s(65536, '\0');
    PutLe(s, 2, 796, 2);
    PutLe(s, 4, 3980, 2);
    PutLe(s, 6, 1, 2);
    PutLe(s, 8, 1, 2);
    PutLe(s, 10, 30, 4);
    PutLe(s, 14, 0xA1CE, 4);
    PutLe(s, 18, 0xE000, 4);
    s[0xE000] = 1;
    std::string section = "ORVSCRPT" + std::string(8, '\0') + std::string(1, '\1');
    PutLe(section, 8, 1, 4);
    PutLe(section, 12, 1, 4);
    std::string entry(44, '\0');
    entry[0] = char(name.size());
    entry.replace(1, name.size(), name);
    PutLe(entry, 36, 3061152000u, 4);
    PutLe(entry, 40, uint32_t(session.size()), 4);
    return s + section + entry + session;
}

class ProgramLegacyScripts : public app_test::ShellProgramTest {};

TEST_F(ProgramLegacyScripts, StartUpConvertsTheEarlierDefaultLibraryOnce) {
    const std::string session = "recorded session bytes";
    const std::string old = scratch.write("data/Orvella/Scripts/Orvella Scripts", EarlierFile("Walk", session));
    ASSERT_TRUE(shell->launch({}));
    auto* library =
        dynamic_cast<ScriptItemLibrary*>(ScriptItemLibrary::Collection().GetLibraryByKey(L"Orvella Scripts"));
    ASSERT_NE(library, nullptr);
    auto* walk = dynamic_cast<ScriptItem*>(library->GetItem(L"Walk"));
    ASSERT_NE(walk, nullptr);
    const StoredScriptHeader* header = walk->Header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->size, int32_t(session.size()));
    std::string page(65536, '\0');
    ASSERT_TRUE(walk->LoadScriptPage(1, reinterpret_cast<unsigned char*>(page.data())));
    EXPECT_EQ(page.substr(0, session.size()), session);
    // Scripts of the converted library are found by number like any other.
    const short number = walk->GetScriptNo(false);
    EXPECT_EQ(ScriptStore::GetItemByScriptNo(number), walk);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(old + ".converted"));
    EXPECT_TRUE(std::filesystem::exists(scratch.path() +
                                        "/data/Orvella/Content/Default/Scripts/Orvella Scripts/Converted.script"));
}

} // namespace
} // namespace program_legacy_scripts_test
