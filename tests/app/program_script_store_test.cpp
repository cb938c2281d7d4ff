// The started program opens the user's script libraries and finds their
// scripts by number.
#include "program_fixture.h"

#include "app/headless_documents.h"
#include "commands/command_table.h"
#include "content/db_library_item.h"
#include "content/types/script_item.h"
#include "workspace/custom_palettes.h"
#include "prefs/sqlite_wrapper.h"
#include "script/recording.h"

#include <gtest/gtest.h>

namespace Picture = Zantiq::Orvella::Picture;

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
            // A page with bytes: start-up lets empty scripts go.
            block.GetNewScriptPage();
            block.Header()->size = 8;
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

class ProgramScriptPlayback : public app_test::DocumentProgramTest {
protected:
    static bool Run(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }
    static std::string Strokes() {
        std::string s;
        for (int k = 0; k < 3; ++k) {
            s += "stroke_start\n";
            for (int i = 0; i < 40; ++i)
                s += "pnt x " + std::to_string(40 + 6 * i) + ".25 y " + std::to_string(60 + 30 * k + (i * i) % 17) +
                     ".5 time " + std::to_string(200 + i) + " prs " + std::to_string(0.3 + 0.015 * i) + "\n";
            s += "stroke_end\n";
        }
        return s;
    }
    // Plays the script on a new blank document; its pixels.
    std::vector<uint32_t> PlayedOnANewDocument(short number) {
        Picture::canvas* fresh = Zantiq::Orvella::App::NewHeadlessDocument(doc->width, doc->height);
        EXPECT_NE(fresh, nullptr);
        EXPECT_TRUE(Zantiq::Orvella::App::PlayLibraryScript(number));
        return Read(Picture::canvas::GetCanvasMainBuffer());
    }
};

// Record Script keeps what is painted as a script of the user's library; the
// script played from there paints the recorded pixels bit for bit, every
// time, and again after the program has been started anew.
TEST_F(ProgramScriptPlayback, AScriptFromItsLibraryPaintsTheRecordedPixelsEveryTime) {
    const std::vector<uint32_t> blank = Read(doc);
    ASSERT_TRUE(Run("MenuScriptsPal|Record_Script"));
    ASSERT_TRUE(script_recording().full_recording);
    EXPECT_EQ(Play(Strokes()), "");
    ASSERT_TRUE(Run("MenuScriptsPal|Record_Script"));
    EXPECT_FALSE(script_recording().full_recording);
    const std::vector<uint32_t> recorded = Read(doc);
    ASSERT_NE(recorded, blank);
    const short number = ScriptStore::Current();
    ASSERT_GE(number, 0) << "the recording is the current script";
    ASSERT_NE(ScriptItemLibrary::Current(), nullptr);
    const std::wstring library = ScriptItemLibrary::Current()->GetKey();

    EXPECT_EQ(PlayedOnANewDocument(number), recorded);
    EXPECT_EQ(PlayedOnANewDocument(number), recorded) << "a second playing paints the same";

    // Started anew, the program finds the script in the library's store.
    shell.reset();
    shell = std::make_unique<Zantiq::Orvella::App::Shell>([] {});
    ASSERT_TRUE(shell->launch({}));
    doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(ScriptItemLibrary::Collection().GetLibraryByKey(library), nullptr);
    ASSERT_EQ(ScriptStore::GetNumberScripts(), 1);
    EXPECT_EQ(PlayedOnANewDocument(ScriptStore::GetNthItem(0)->GetScriptNo(false)), recorded);
}

// The recorded script dropped on the screen becomes a button of a custom
// palette; pressing it on a new document paints the recorded pixels bit for
// bit, every time.
TEST_F(ProgramScriptPlayback, AScriptButtonOfACustomPalettePaintsTheRecordedPixelsEveryTime) {
    ASSERT_TRUE(Run("MenuScriptsPal|Record_Script"));
    EXPECT_EQ(Play(Strokes()), "");
    ASSERT_TRUE(Run("MenuScriptsPal|Record_Script"));
    const std::vector<uint32_t> recorded = Read(doc);
    const short number = ScriptStore::Current();
    ASSERT_GE(number, 0);
    ScriptItem* script = ScriptStore::GetItemByScriptNo(number);
    ASSERT_NE(script, nullptr);
    using Zantiq::Orvella::Workspace::CustomPalettes;
    CustomPalettes& palettes = CustomPalettes::instance();
    ASSERT_TRUE(palettes.DropObject(600, 400, script));
    const std::string button = palettes.palettes().back()->items.back();
    ASSERT_TRUE(dynamic_cast<Zantiq::Orvella::Commands::CCmdDoScript*>(palettes.item(button)->command()));
    for (int run = 0; run < 2; ++run) {
        Picture::canvas* fresh = Zantiq::Orvella::App::NewHeadlessDocument(doc->width, doc->height);
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(Read(fresh), recorded) << "the new document starts blank";
        palettes.executeCommand(button);
        EXPECT_EQ(Read(Picture::canvas::GetCanvasMainBuffer()), recorded) << "run " << run;
    }
    palettes.DeleteAllPalettes();
}

} // namespace
} // namespace program_script_store_test
