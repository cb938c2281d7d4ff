// The started program opens the user's script libraries and finds their
// scripts by number.
#include "program_fixture.h"

#include "content/db_library_item.h"
#include "content/types/script_item.h"
#include "prefs/sqlite_wrapper.h"

#include <gtest/gtest.h>

namespace program_script_store_test {
namespace {

using namespace Zantiq::Orvella::Content;
// The script namespace of the stroke tokens shares the name: the item is named in full.
using ScriptItem = Zantiq::Orvella::Content::Script;

class ProgramScriptStore : public app_test::ShellProgramTest {
protected:
    // A script library "Mine" in the user's content folder, with two scripts.
    void WriteLibrary() {
        const std::string folder = scratch.folder("data/Orvella/Content/Default/Scripts/Mine");
        CppSQLite3DB db;
        db.open((folder + "/Default.script").c_str());
        db.execDML(DBLibraryItem::kCreateTable);
        CppSQLite3Statement insert = db.compileStatement("INSERT INTO items VALUES(?,0,'SCRIPT',?,?,NULL);");
        for (int i = 1; i <= 2; ++i) {
            std::string header;
            LibraryItem::MakeHeader({{"key", "Walk " + std::to_string(i)}, {"wsm-visible", "1"}}, header);
            ScriptItem block;
            block.MakeNewScriptHeader();
            block.SetScriptFlags(kScriptRecording);
            unsigned long size = 0;
            const unsigned char* data = block.GetData(size);
            insert.bind(1, i);
            insert.bind(2, reinterpret_cast<const unsigned char*>(header.data()), int(header.size()));
            insert.bind(3, data, int(size));
            insert.execDML();
        }
    }
};

TEST_F(ProgramScriptStore, StartUpOpensTheScriptLibrariesAndNumbersTheirScripts) {
    WriteLibrary();
    ASSERT_TRUE(shell->launch({}));
    ScriptItemLibrary* library = ScriptItemLibrary::Current();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetKey(), L"Mine");
    EXPECT_EQ(ScriptStore::GetNumberScripts(), 2);
    ScriptItem* second = ScriptStore::GetItemByScriptNo(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetKey(), L"Walk 2");
    EXPECT_FALSE(second->IsRecording()) << "a script stored while recording is not recording any more";
    // A new recording's script joins the library with the next number.
    std::string error;
    const short made = ScriptStore::MakeNewScript(*library, &error);
    EXPECT_EQ(made, 2) << error;
    EXPECT_EQ(ScriptStore::Current(), made);
}

} // namespace
} // namespace program_script_store_test
