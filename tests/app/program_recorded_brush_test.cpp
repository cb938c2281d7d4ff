// A recording opens with the brush it paints with: its variant and the
// settings in which it differs from the variant's file. Played in a program
// whose user changed that variant since (its size, opacity and grain), it
// paints what was recorded, not what the variant holds now.
#include "program_fixture.h"

#include "app/headless_documents.h"
#include "app/quit.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/current_variant.h"
#include "commands/command_table.h"
#include "content/types/script_item.h"
#include "platform/timer/run_loop.h"
#include "script/recording.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <chrono>
#include <filesystem>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_recorded_brush_test {
namespace {

using namespace Zantiq::Orvella::Content;
namespace BrushLib = Zantiq::Orvella::BrushLib;

class ProgramRecordedBrush : public app_test::OwnStartProgramTest {
protected:
    // The brush keys build the brush a moment after the last key, on the
    // run loop's clock, which the test moves on; each test starts the
    // program on a loop of its own.
    void SetUp() override {
        before = Zantiq::Orvella::Platform::RunLoop::setCurrent(&loop);
        DocumentProgramTest::SetUp();
    }
    void TearDown() override {
        DocumentProgramTest::TearDown();
        Zantiq::Orvella::Platform::RunLoop::setCurrent(before);
    }
    Zantiq::Orvella::Platform::RunLoop loop{Zantiq::Orvella::Platform::RunLoop::Clock::Virtual};
    Zantiq::Orvella::Platform::RunLoop* before = nullptr;

    static bool Run(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }
    static std::string Strokes() {
        std::string s;
        for (int k = 0; k < 2; ++k) {
            s += "stroke_start\n";
            for (int i = 0; i < 30; ++i)
                s += "pnt x " + std::to_string(40 + 8 * i) + ".25 y " + std::to_string(80 + 60 * k) + ".5 time " +
                     std::to_string(200 + i) + " prs 0.8\n";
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

TEST_F(ProgramRecordedBrush, AReplayPaintsWithTheRecordedBrushWhateverItsVariantHoldsNow) {
    const float recordedRadius = active_brush().bdef.radius;
    ASSERT_TRUE(Run("MenuScriptsPal|Record_Script"));
    ASSERT_TRUE(script_recording().full_recording);
    EXPECT_EQ(Play(Strokes()), "");
    ASSERT_TRUE(Run("MenuScriptsPal|Record_Script"));
    const std::vector<uint32_t> recorded = Read(doc);
    const short number = ScriptStore::Current();
    ASSERT_GE(number, 0);

    // The user makes the variant's strokes wider and fainter with the keys,
    // picks another variant and comes back to this one: the program keeps
    // the edits as the variant's own.
    for (const char* key : {"MenuOther|Increase_Brush_Size_By10", "MenuOther|Increase_Brush_Size_By10",
                            "MenuOther|Set_Opacity_to_30%", "MenuOther|Increase_Brush_Grain"})
        ASSERT_TRUE(Run(key)) << key;
    loop.advanceBy(std::chrono::seconds(1));
    const float wider = active_brush().bdef.radius;
    ASSERT_GT(wider, recordedRadius + 10);
    ASSERT_TRUE(BrushLib::goto_brush_by_key(L"Basic Round", L"Large Round"));
    ASSERT_TRUE(BrushLib::goto_brush_by_key(L"Basic Round", L"Round"));
    ASSERT_NEAR(active_brush().bdef.radius, wider, 0.01) << "the variant keeps the user's size";
    EXPECT_TRUE(PlayedOnANewDocument(number) == recorded) << "the replay paints with the brush recorded";
    EXPECT_NEAR(active_brush().bdef.radius, recordedRadius, 0.01);
}

TEST_F(ProgramRecordedBrush, AQuitKeepsTheCurrentBrushsUnsavedChangesInItsCache) {
    std::wstring cached;
    ASSERT_TRUE(BrushLib::compute_library_variant_file_path(
        BrushLib::GetCurrentBrushLibraryName(), BrushLib::State().installed_category,
        BrushLib::State().installed_variant, L"c_", L".xml", cached, BrushLib::kUserDomain));
    const std::filesystem::path path(cached);
    std::filesystem::remove(path);
    ASSERT_TRUE(Run("MenuOther|Increase_Brush_Size_By10"));
    loop.advanceBy(std::chrono::seconds(1));
    ASSERT_FALSE(std::filesystem::exists(path)) << "nothing is written before the quit";
    can_quit = true;
    doc->changes = false;
    ASSERT_TRUE(quit_check());
    EXPECT_TRUE(std::filesystem::exists(path)) << "the changed brush is kept for the next start";
}

} // namespace
} // namespace program_recorded_brush_test
