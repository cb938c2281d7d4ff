// The weave script lines and the weave editor in the started program: a
// script changes the draft and the fibre settings and fills with the weave,
// painting the cloth it describes; what the editor, the fibre controls and
// the weave commands do is recorded, and the recording played back paints
// the same pixels bit for bit.
#include "../commands/quiet_palette_object.h"
#include "app/shell.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_editor.h"
#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/binding/data_binding_events.h"
#include "fill_dialog_answers.h"
#include "program_fixture.h"
#include "selection/paint_bucket.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_weave_commands_test {

namespace Content = Zantiq::Orvella::Content;
namespace DataBinding = Zantiq::Orvella::DataBinding;

// A fibre slider or the fibre-type control, as the palette dispatcher reads it.
class ValueControl : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    bool HasShort() override { return true; }
    short GetShort() override { return value; }
    int fixed = 0;
    short value = 0;
};

// A plain weave of red warp on white weft: treadle 0 lifts shaft 0, treadle 1
// shaft 1, so warp end c lies on top of pick r when c and r are both even or
// both odd.
const char* const kPlainDraft = "weaving_draft\n"
                                "warp_pattern \"12\"\n"
                                "weft_pattern \"12\"\n"
                                "warp_color_pattern \"R\"\n"
                                "weft_color_pattern \"W\"\n"
                                "  tieup 0: 1 0 0 0 0 0 0 0\n"
                                "  tieup 1: 0 1 0 0 0 0 0 0\n"
                                "  tieup 2: 0 0 0 0 0 0 0 0\n"
                                "  tieup 3: 0 0 0 0 0 0 0 0\n"
                                "  tieup 4: 0 0 0 0 0 0 0 0\n"
                                "  tieup 5: 0 0 0 0 0 0 0 0\n"
                                "  tieup 6: 0 0 0 0 0 0 0 0\n"
                                "  tieup 7: 0 0 0 0 0 0 0 0\n"
                                "end_weaving_draft\n";

// Each test starts the program anew: a running program would keep
// the current weave from the test before.
class ProgramWeaveCommands : public app_test::OwnStartProgramTest {
protected:
    void TearDown() override {
        Zantiq::Orvella::Selection::external_set_fill_with(0);
        ShellProgramTest::TearDown();
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0x00FFFFFFu;
    }
    static void Choose(const std::wstring& key) {
        Content::WeaveLibrary* weaves = Content::WeaveLibrary::Current();
        ASSERT_NE(weaves, nullptr);
        const unsigned long row = weaves->List().getIndexOfKey(weaves->GetItem(key));
        ASSERT_LT(row, weaves->List().count());
        weaves->List().setSelectedIndex(row);
    }
    // A control of the weave palette reporting to its function.
    static void Report(const char* function, int fixed, short value = 0) {
        ValueControl control;
        control.fixed = fixed;
        control.value = value;
        function_dispatcher(function, &control, 0, 0);
    }
    template <class T> static DataBinding::DataSource<T>* Source(const char* name) {
        return dynamic_cast<DataBinding::DataSource<T>*>(
            DataBinding::DataSourceRegistry::instance()->find(name, false));
    }
    static void Click(const char* event) {
        DataBinding::EventClick click;
        DataBinding::EventResponderRegistry::instance()->bind(event, &click);
        click.fireEvent(nullptr);
    }
    app_test::FillDialogAnswers fills;
};

TEST_F(ProgramWeaveCommands, AScriptChangesTheDraftAndFibresAndFills) {
    ASSERT_EQ(Play(std::string("weaving \"Orvella Weaves\" \"Tartan\"\n") + kPlainDraft +
                   "h_scale_slider 4\n"
                   "h_thick_slider 50 percent\n"
                   "v_scale_slider 2\n"
                   "v_thick_slider 100 percent\n"
                   "fiber_type unchecked\n"
                   "fill with 3\n"),
              "");
    const Content::weaving* w = Content::weaving::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->threading_text, "12");
    EXPECT_EQ(w->warp_thickness, 2);
    EXPECT_EQ(w->warp_spacing, 2);
    EXPECT_EQ(w->weft_thickness, 2);
    EXPECT_EQ(w->weft_spacing, 0);
    EXPECT_EQ(w->render_type, Content::kWeaveFlat);
    // The controls follow: the scale slider's category holds 4 pixels.
    EXPECT_EQ(Zantiq::Orvella::Commands::DispatchCache::instance()->getFixedValue(Content::kWeaveHScaleCategory), 4 << 16);
    // Flat cells of 4 x 2 from the document's corner.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(Pixel(x, y), (x / 4) % 2 == (y / 2) % 2 ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;

    // A line the setting cannot take stops the script with a message and
    // changes nothing.
    EXPECT_NE(Play("bad.txt", "h_scale_slider 40\n"), "");
    EXPECT_EQ(Content::WeaveGlobals::instance().h_scale, 4 << 16);
}

TEST_F(ProgramWeaveCommands, RecordedEditsReplayToTheSamePixels) {
    // The player starts the list of recording sessions afresh: play once
    // before recording.
    ASSERT_EQ(Play("fiber_type unchecked\n"), "");
    std::vector<unsigned char> recorded;
    {
        orvella_test::RecordingChannel recording;
        Choose(L"Tartan");
        // The editor's texts and tie-up, applied: the draft is recorded.
        auto* threading = Source<std::wstring>("weave-editor-threading");
        auto* tieup = Source<std::wstring>("weave-editor-tieup");
        ASSERT_NE(threading, nullptr);
        ASSERT_NE(tieup, nullptr);
        threading->setValue(L"1-4,3-2", nullptr);
        tieup->setValue(L"1100 0110 0011 1001", nullptr);
        Click("weave-editor-apply");
        ASSERT_EQ(Content::weaving::instance()->threading_text, "1-4,3-2");
        // The fibre controls, through their functions.
        Report("Set Weave H Scale", 5 << 16);
        Report("Set Weave V Thickness", 1 << 15);
        Report("Toggle Weaving Fiber Type", 0, 1);
        ASSERT_EQ(Content::weaving::instance()->render_type, Content::kWeaveShaded);
        ASSERT_EQ(shell->handle({"command", "MenuOther|Fill_Mode_Weave"}), "");
        ASSERT_EQ(fills.Fill(*shell, 3), "");
        recorded = recording.bytes();
    }
    const std::vector<uint32_t> painted = Read(doc);
    const std::string text = orvella_test::session_to_text(recorded);
    for (const char* line : {"weaving \"Orvella Weaves\" \"Tartan\"\n", "warp_pattern \"1-4,3-2\"\n",
                             "  tieup 3: 1 0 0 1 0 0 0 0\n", "h_scale_slider 5\n", "v_thick_slider 50 percent\n",
                             "fiber_type checked\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    // Another weave and the picture undone; the recording played back.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    Choose(L"Plain Weave");
    Report("Toggle Weaving Fiber Type", 0, 0);
    ASSERT_NE(Read(doc), painted);
    ASSERT_EQ(Play("recorded.txt", text), "");
    EXPECT_EQ(Read(doc), painted) << "the same pixels bit for bit";
    EXPECT_EQ(Content::weaving::instance()->threading_text, "1-4,3-2");
}

} // namespace program_weave_commands_test
