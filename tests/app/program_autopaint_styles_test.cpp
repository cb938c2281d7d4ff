// Auto-painting styles in the started program: the shipped styles are read
// once loading finishes, a document's settings travel in its native file,
// and the quit keeps the chosen style for the next start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/quit.h"
#include "autopaint/ap_document_settings.h"
#include "autopaint/ap_style_files.h"
#include "autopaint/ap_styles.h"
#include "autopaint/autopainting.h"
#include "platform/classic/memory.h"
#include "prefs/settings_store.h"
#include "program_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace program_autopaint_styles_test {

using app_test::DocumentProgramTest;
using namespace Zantiq::Orvella::AutoPaint;

class ProgramAutoPaintingStyles : public DocumentProgramTest {};

TEST_F(ProgramAutoPaintingStyles, StylesAreReadSettingsTravelAndTheChoiceIsKeptAtQuit) {
    AutoPaintingStyleState& state = StyleState();
    EXPECT_TRUE(state.appLoaded);
    // A record built now takes the first shipped style and its passes.
    const AutoPaintingSettings fresh = MakeAutoPaintingSettings();
    EXPECT_GE(state.styles.count, 3);
    EXPECT_TRUE(fresh.smartStrokes);
    EXPECT_EQ(fresh.smartStrokesStyle.passCount, 8);

    // The settings in force for the active document are saved with it and
    // come back exactly.
    ASSERT_NE(doc->autopaint, nullptr);
    AutoPaintingSettings settings = fresh;
    SetTextField(settings.brushVariant, "Kept Variant");
    settings.speed = 0x18000;
    settings.rotation = 0x28354;
    AutoPainting::instance()->SetSettings(settings);
    const std::vector<uint8_t> record = PackSettingsRecord(AutoPainting::instance()->GetSettings());
    const std::string path = scratch.path() + "/styles.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    ASSERT_NE(opened->autopaint, nullptr);
    EXPECT_EQ(PackSettingsRecord(opened->autopaint->settings), record);

    // Quitting with the second style chosen stores its number and leaves no
    // custom style file.
    state.isCustomStyle = false;
    state.currentStyle = 2;
    can_quit = true;
    for (Picture::canvas* c : {doc, opened}) c->changes = false;
    ASSERT_TRUE(quit_check());
    Handle stored = OrvellaSettings::GetByOstAndId(kLastStyleRecordType, 1);
    ASSERT_NE(stored, nullptr);
    int16_t number = 0;
    std::memcpy(&number, *stored, 2);
    DisposeHandle(stored);
    EXPECT_EQ(number, 2);
    EXPECT_FALSE(std::filesystem::exists(w_to_utf8(CustomStylePath())));
}

} // namespace program_autopaint_styles_test
